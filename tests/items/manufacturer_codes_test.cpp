// The manufacturer identification code table: which values it holds, the forms of their labels, the calls
// that write them, and what a failing call leaves behind. The expected numbers are the ones the description
// states; nothing here is derived from the library's own table.
#include "case_names.h"
#include "fixture.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace item_testing {
namespace {

constexpr std::string_view table = "company_identification_code";

// Three unbroken runs of values; nothing lies between them.
struct value_run {
    std::int32_t first;
    std::int32_t last;
};
constexpr value_run runs[] = {{0, 224}, {249, 253}, {24576, 24633}};
constexpr std::size_t value_count = 288;
constexpr std::int32_t highest_value = 24633;
// The values that name no manufacturer.
const std::set<std::int32_t> special_values = {0, 224, 250, 251, 252, 253};

std::vector<std::int32_t> expected_values() {
    std::vector<std::int32_t> r;
    for (const value_run& run : runs)
        for (std::int32_t v = run.first; v <= run.last; ++v) r.push_back(v);
    return r;
}

// A label cut into its pieces: the English text under "", then each "|xx|" piece under xx, in order.
using pieces = std::vector<std::pair<std::string, std::string>>;

pieces split_label(const std::string& label) {
    pieces r{{"", ""}};
    for (std::size_t i = 0; i < label.size();) {
        if (label[i] == '|' && i + 3 < label.size() && label[i + 3] == '|') {
            r.emplace_back(label.substr(i + 1, 2), "");
            i += 4;
        } else {
            r.back().second += label[i++];
        }
    }
    return r;
}

std::vector<std::string> languages(const pieces& p) {
    std::vector<std::string> r;
    for (std::size_t i = 1; i < p.size(); ++i) r.push_back(p[i].first);
    return r;
}

bool plain_ascii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= 0x20 && ch < 0x7f; });
}

class ManufacturerCodesTest : public ItemTest {
protected:
    // The enumeration values the host holds after one request: value -> {Value, Description, Help}.
    std::map<std::int32_t, json> values_after_request() {
        json types = attributes(table).at("TypeInfo");
        std::map<std::int32_t, json> r;
        for (const json& e : types.at("EnumValues")) r.emplace(e.at("key").get<std::int32_t>(), e.at("value"));
        return r;
    }
    std::map<std::int32_t, std::string> labels() {
        std::map<std::int32_t, std::string> r;
        for (auto& [v, e] : values_after_request()) r.emplace(v, e.at("Description").get<std::string>());
        return r;
    }
};

// ---- the calls ----------------------------------------------------------------------------------------------

// Class LOCAL alone, the type into the type description the variable holds, then each value complete before
// the next, in ascending order; no label, help or handling of the variable's own.
TEST_F(ManufacturerCodesTest, WritesClassTypeAndEveryValueInOrder) {
    auto lines = trace(table);

    std::vector<std::string> head = {"IDDVariable.get_ClassFlags()"};
    for (int i = 0; i <= 12; ++i) head.push_back("IDDClassFlags.put_Flag(" + std::to_string(i) + ", false)");
    for (std::string line : {"IDDVariable.get_ClassFlags()", "IDDClassFlags.put_Flag(12, true)",
                             "IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_Type(4)", "IDDVariable.get_TypeInfo()",
                             "IDDTypeInfo.put_Size(2)", "IDDVariable.get_TypeInfo()",
                             "IDDTypeInfo.put_MaxEnumValue(24633)"})
        head.push_back(line);
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);

    constexpr std::size_t per_value = 6;
    ASSERT_EQ(lines.size(), head.size() + per_value * value_count);
    std::size_t at = head.size();
    for (std::int32_t v : expected_values()) {
        std::string n = std::to_string(v);
        SCOPED_TRACE("value " + n);
        EXPECT_EQ(lines[at], "create DDEnumValue");
        EXPECT_EQ(lines[at + 1], "IDDEnumValue.put_Value(" + n + ")");
        EXPECT_TRUE(lines[at + 2].starts_with("IDDEnumValue.put_Description(\"")) << lines[at + 2];
        EXPECT_EQ(lines[at + 3], "IDDEnumValue.put_Help(\"\")");
        EXPECT_EQ(lines[at + 4], "IDDVariable.get_TypeInfo()");
        EXPECT_EQ(lines[at + 5], "IDDTypeInfo.putref_EnumValue(" + n + ", DDEnumValue)");
        at += per_value;
    }
}

// ---- what the host holds --------------------------------------------------------------------------------------

TEST_F(ManufacturerCodesTest, HoldsTheValuesOfTheThreeRunsAndNothingElse) {
    json item = attributes(table);
    EXPECT_FALSE(item.contains("Label"));
    EXPECT_FALSE(item.contains("Help"));
    EXPECT_FALSE(item.contains("Handling"));
    for (auto& [flag, set] : item.at("ClassFlags").items()) EXPECT_EQ(set.get<bool>(), flag == "LOCAL") << flag;

    const json& types = item.at("TypeInfo");
    EXPECT_EQ(types.at("Type"), "ENUMERATED");
    EXPECT_EQ(types.at("Size"), 2);
    EXPECT_EQ(types.at("MaxEnumValue"), highest_value);

    std::vector<std::int32_t> keys;
    for (const json& e : types.at("EnumValues")) {
        auto key = e.at("key").get<std::int32_t>();
        keys.push_back(key);
        EXPECT_EQ(e.at("value").at("Value"), key);
        EXPECT_EQ(e.at("value").at("Help"), "") << key;
    }
    EXPECT_EQ(keys.size(), value_count);
    EXPECT_EQ(keys, expected_values());
    EXPECT_EQ(keys.back(), highest_value);
}

// The edges of the gaps, each side.
TEST_F(ManufacturerCodesTest, LeavesTheGapsEmpty) {
    auto values = values_after_request();
    for (std::int32_t absent : {-1, 225, 230, 248, 254, 255, 256, 4096, 24575, 24634})
        EXPECT_FALSE(values.contains(absent)) << absent;
    for (std::int32_t present : {0, 224, 249, 253, 24576, 24633}) EXPECT_TRUE(values.contains(present)) << present;
}

// ---- labels ---------------------------------------------------------------------------------------------------

TEST_F(ManufacturerCodesTest, SpecialValuesCarryTheirLanguagePieces) {
    struct special_case {
        std::int32_t value;
        std::vector<std::string> languages;
    };
    const std::vector<std::string> all = {"fr", "de", "kt"};
    const special_case cases[] = {{0, all}, {224, {}}, {250, all}, {251, all}, {252, all}, {253, all}};
    auto l = labels();
    for (const special_case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(l.contains(c.value));
        pieces p = split_label(l.at(c.value));
        EXPECT_EQ(languages(p), c.languages);
        for (auto& [language, text] : p) EXPECT_FALSE(text.empty()) << "empty piece " << language;
    }
}

// 209 English names alone, 58 with the name again between ".b." and ".e.", 15 with a romanised Japanese form
// (one of them beginning with a Latin-script part); no French or German piece.
TEST_F(ManufacturerCodesTest, ManufacturerLabelsTakeTheThreeForms) {
    int english_only = 0, latin_script = 0, romanised = 0, romanised_with_latin_part = 0;
    for (auto& [v, label] : labels()) {
        if (special_values.contains(v)) continue;
        SCOPED_TRACE(v);
        pieces p = split_label(label);
        const std::string& english = p[0].second;
        EXPECT_FALSE(english.empty());
        if (p.size() == 1) {
            ++english_only;
            continue;
        }
        ASSERT_EQ(languages(p), std::vector<std::string>{"kt"}) << label;
        const std::string& kt = p[1].second;
        if (kt == ".b." + english + ".e.") {
            ++latin_script;
            continue;
        }
        ++romanised;
        EXPECT_TRUE(plain_ascii(kt)) << label;
        EXPECT_NE(kt, english);
        if (kt.find(".b.") != std::string::npos) {
            ++romanised_with_latin_part;
            EXPECT_TRUE(kt.starts_with(".b.")) << label;
            auto end = kt.find(".e.");
            ASSERT_NE(end, std::string::npos) << label;
            EXPECT_LT(end + 3, kt.size()) << "nothing romanised after the Latin-script part: " << label;
        }
    }
    EXPECT_EQ(english_only, 209);
    EXPECT_EQ(latin_script, 58);
    EXPECT_EQ(romanised, 15);
    EXPECT_EQ(romanised_with_latin_part, 1);
}

// Exactly these groups of values share a label; every other label is its own.
TEST_F(ManufacturerCodesTest, SharedLabelsAreExactlyTheGroups) {
    const std::set<std::set<std::int32_t>> groups = {{5, 18, 22, 26}, {25, 144}, {47, 87}, {84, 88}, {177, 186}};
    std::map<std::string, std::set<std::int32_t>> by_label;
    for (auto& [v, label] : labels()) by_label[label].insert(v);
    std::set<std::set<std::int32_t>> shared;
    for (auto& [label, values] : by_label)
        if (values.size() > 1) shared.insert(values);
    EXPECT_EQ(shared, groups);
}

// ---- requests -------------------------------------------------------------------------------------------------

// Nothing depends on the device's current values, and nothing is kept between requests.
TEST_F(ManufacturerCodesTest, EveryRequestWritesTheSame) {
    json first = attributes(table);
    auto first_calls = trace(table);
    set("pressure_units", comrt::SHORT(12));
    set(table, comrt::SHORT(26));
    json again = attributes(table);
    EXPECT_EQ(again.at("TypeInfo"), first.at("TypeInfo"));
    EXPECT_EQ(again.at("ClassFlags"), first.at("ClassFlags"));
    EXPECT_EQ(trace(table), first_calls);
}

TEST_F(ManufacturerCodesTest, EveryFailingCallEndsTheRequestWithoutLeaks) { expect_request_fails_cleanly(std::string(table)); }

// A failing call ends the request where it happens: the values before it stay, none after it is added.
struct cut_case {
    const char* failing_call;  // the first call of the request with this trace line
    std::size_t values_kept;   // how many of the values, from the lowest, the host then holds
    bool max_written;
};
void PrintTo(const cut_case& c, std::ostream* os) { *os << c.failing_call; }

class ManufacturerCodesCutTest : public ::testing::TestWithParam<cut_case> {};

TEST_P(ManufacturerCodesCutTest, KeepsWhatWasWrittenBeforeTheFailure) {
    const cut_case& c = GetParam();
    long live = comrt::live_objects();
    std::uint64_t k = 0;
    {
        auto s = registered_session();
        host::reset();
        host::record_nested(false);
        host::start_recording();
        ASSERT_EQ(s->compute(table), comrt::S_OK);
        host::stop_recording();
        std::uint64_t counted = host::calls_made();
        auto lines = host::take_lines();
        host::reset();
        ASSERT_EQ(lines.size(), counted) << "every counted call is one trace line";
        auto at = std::find(lines.begin(), lines.end(), c.failing_call);
        ASSERT_NE(at, lines.end()) << c.failing_call;
        k = static_cast<std::uint64_t>(at - lines.begin()) + 1;
    }
    {
        auto s = registered_session();
        host::reset();
        host::fail_call(k, testing_support::injected_failure);
        EXPECT_EQ(s->compute(table), testing_support::injected_failure);
        host::reset();
        json types = s->find(table)->to_json().at("TypeInfo");
        EXPECT_EQ(types.at("Type"), "ENUMERATED");
        EXPECT_EQ(types.contains("MaxEnumValue"), c.max_written);
        std::vector<std::int32_t> kept;
        if (types.contains("EnumValues"))
            for (const json& e : types.at("EnumValues")) kept.push_back(e.at("key").get<std::int32_t>());
        auto all = expected_values();
        EXPECT_EQ(kept, std::vector<std::int32_t>(all.begin(), all.begin() + c.values_kept));
    }
    EXPECT_EQ(comrt::live_objects(), live);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, ManufacturerCodesCutTest,
    ::testing::Values(cut_case{"IDDTypeInfo.put_MaxEnumValue(24633)", 0, false},
                      cut_case{"create DDEnumValue", 0, true},
                      cut_case{"IDDTypeInfo.putref_EnumValue(0, DDEnumValue)", 0, true},
                      cut_case{"IDDEnumValue.put_Value(249)", 225, true},
                      cut_case{"IDDTypeInfo.putref_EnumValue(24576, DDEnumValue)", 230, true},
                      cut_case{"IDDTypeInfo.putref_EnumValue(24633, DDEnumValue)", 287, true}),
    testing_support::printed_name());

}  // namespace
}  // namespace item_testing
