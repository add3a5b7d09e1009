// Characters of text: UTF-16 code points, the character sets of the text types, and case folding for labels.
#include <algorithm>

#include "value_layer.h"

namespace host {

using namespace comrt;
using hostapi::VariableType;

bool carried(VariableType t, char32_t c) {
    if (t == VariableType::PACKED_ASCII) return c >= 0x20 && c <= 0x5F;
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF);
}

std::vector<char32_t> code_points(std::u16string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        out.push_back(c);
    }
    return out;
}

std::string utf8_of(char32_t c) {
    std::u16string u;
    if (c >= 0x10000) {
        u += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        u += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        u += static_cast<char16_t>(c);
    }
    return to_utf8(u);
}

std::u32string folded(std::string_view text) {
    std::u32string out;
    for (char32_t c : code_points(to_utf16(text))) {
        if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
            (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
            c += 0x20;
        else if (c >= 0x400 && c <= 0x40F) c += 0x50;
        else if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) c |= 1;
        else if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) c += c % 2;
        else if (c == 0x178) c = 0xFF;
        else if (c == 0x17F) c = U's';
        else if (c == 0xB5) c = 0x3BC;
        else if (c == 0x3C2) c = 0x3C3;
        // Greek capitals with tonos, which lie apart from the other capitals.
        else if (c == 0x386) c = 0x3AC;
        else if (c >= 0x388 && c <= 0x38A) c += 0x25;
        else if (c == 0x38C) c = 0x3CC;
        else if (c == 0x38E || c == 0x38F) c += 0x3F;
        else if (c == 0xDF || c == 0x1E9E) {
            out += U"ss";
            continue;
        }
        out += c;
    }
    return out;
}

std::optional<std::size_t> option_named(const std::vector<std::string>& options, std::string_view text) {
    const std::u32string wanted = folded(text);
    for (std::size_t i = 0; i < options.size(); ++i) {
        std::string_view o = options[i];
        const std::size_t from = std::min(o.find_first_not_of(" \t"), o.size());
        o = o.substr(from, o.find_last_not_of(" \t") + 1 - from);
        if (folded(o) == wanted) return i;
    }
    return std::nullopt;
}

}  // namespace host
