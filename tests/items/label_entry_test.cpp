// Every enumeration of the description is given by its labels as a person types them: in the language the user
// reads or in English, in capitals. Capitals are what folding must undo (accented letters, the sharp s as SS).
#include <optional>
#include <string>

#include "fixture.h"
#include "host/text_input.h"

namespace item_testing {
namespace {

// The piece of a description in `code` ("" English), taken apart at its markers; the English piece when there is
// none in that language. The markers around an untranscribed stretch go; the stretch stays.
std::string piece(const std::string& text, const std::string& code) {
    auto marker = [&](std::size_t from) {
        for (std::size_t i = text.find('|', from); i != std::string::npos; i = text.find('|', i + 1))
            if (i + 3 < text.size() && text[i + 3] == '|' && std::islower(static_cast<unsigned char>(text[i + 1])) &&
                std::islower(static_cast<unsigned char>(text[i + 2])))
                return i;
        return std::string::npos;
    };
    std::size_t from = 0, end = marker(0);
    for (std::size_t m = end; !code.empty() && m != std::string::npos; m = marker(m + 4))
        if (text.compare(m + 1, 2, code) == 0) {
            from = m + 4;
            end = marker(from);
            break;
        }
    std::string out = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    for (const char* stretch : {".b.", ".e."})
        for (std::size_t at = out.find(stretch); at != std::string::npos; at = out.find(stretch)) out.erase(at, 3);
    return out;
}

// Capitals of ASCII and ISO Latin-1 letters in UTF-8; the sharp s as "SS".
std::string capitals(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == 0xC3 && next == 0x9F) {
            out += "SS";
            ++i;
        } else if (c == 0xC3 && next >= 0xA0 && next <= 0xBE && next != 0xB7) {
            out += {static_cast<char>(c), static_cast<char>(next - 0x20)};
            ++i;
        } else {
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
        }
    }
    return out;
}

class LabelEntry : public ItemTest {};

TEST_F(LabelEntry, EveryEnumerationIsGivenByItsLabelsInCapitalsInTheLanguageReadOrInEnglish) {
    int tried = 0;
    for (host::item* it : session().items().items()) {
        if (it->kind() != hostapi::value_of(hostapi::ItemKind::VARIABLE)) continue;
        const std::string name = comrt::to_utf8(it->name());
        const json type = attributes(name).at("TypeInfo");
        if (type.value("Type", "") != "ENUMERATED") continue;
        for (const std::string language : {"", "fr", "de", "kt"}) {
            session().language(language);
            const host::value_type t = session().type_of(name);
            // The key a shown label stands for, in the language read or in English.
            auto named = [&](std::int64_t key, const std::string& typed, bool english) {
                for (const auto& e : type.at("EnumValues"))
                    if (e.at("key") == key) {
                        const std::string d = e.at("value").at("Description");
                        return capitals(piece(d, language)) == typed || (english && capitals(piece(d, "")) == typed);
                    }
                return false;
            };
            for (const auto& e : type.at("EnumValues")) {
                const std::string description = e.at("value").at("Description");
                for (bool english : {false, true}) {
                    const std::string label = piece(description, english ? "" : language);
                    if (label.empty() || host::decimal_number(label)) continue;  // a number stays the value
                    const std::string typed = capitals(label);
                    SCOPED_TRACE(name + " in \"" + language + "\": " + typed);
                    host::value_type::entry entry = t.parse(typed);
                    ASSERT_TRUE(entry.value) << entry.refusal;
                    EXPECT_TRUE(named(*host::integer_in(*entry.value), typed, english));
                    ++tried;
                }
            }
        }
    }
    EXPECT_GT(tried, 0);
}

}  // namespace
}  // namespace item_testing
