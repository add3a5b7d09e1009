// Characters of text: UTF-16 code points, the character sets of the text types, and case folding for labels.
#include <algorithm>

#include "value_layer.h"

namespace host {

using namespace comrt;
using hostapi::VariableType;

bool carried(VariableType t, char32_t c) {
    // PACKED_ASCII admits 0x20 to 0x5F only, which has no lowercase letters. Every other type
    // admits printable ASCII and 0xA0 to 0xFF, leaving out C0, DEL and the C1 controls.
    if (t == VariableType::PACKED_ASCII) return c >= 0x20 && c <= 0x5F;
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF);
}

std::vector<char32_t> code_points(std::u16string_view s) {
    std::vector<char32_t> out;
    // next_code_point advances `at`, so each pass of the loop consumes exactly one code point.
    for (const char16_t *at = s.data(), *end = at + s.size(); at != end;) out.push_back(next_code_point(at, end));
    return out;
}

std::string utf8_of(char32_t c) {
    std::string out;
    append_utf8(out, c);
    return out;
}

std::u32string folded(std::string_view text) { return case_folded(to_utf16(text)); }

std::optional<std::size_t> option_named(const std::vector<std::string>& options, std::string_view text) {
    const std::u32string wanted = folded(text);
    for (std::size_t i = 0; i < options.size(); ++i) {
        std::string_view o = options[i];
        // Spaces and tabs are cut at both ends before folding. For an option of only blanks,
        // `from` is its size and the substring is empty.
        const std::size_t from = std::min(o.find_first_not_of(" \t"), o.size());
        o = o.substr(from, o.find_last_not_of(" \t") + 1 - from);
        // The first match wins, so with a duplicate label the earlier index is returned.
        if (folded(o) == wanted) return i;
    }
    return std::nullopt;
}

}  // namespace host
