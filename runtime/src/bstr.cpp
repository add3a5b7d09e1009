#include "comrt/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace comrt {

BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length) {
    if (length > (std::numeric_limits<std::uint32_t>::max() - 8) / sizeof(OLECHAR) / 2) return nullptr;
    std::uint32_t bytes = length * sizeof(OLECHAR);
    auto* block = static_cast<char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    std::memcpy(block, &bytes, sizeof bytes);
    auto* s = reinterpret_cast<OLECHAR*>(block + sizeof(std::uint32_t));
    if (text) std::memcpy(s, text, bytes);
    else std::memset(s, 0, bytes);
    s[length] = 0;
    return s;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    std::uint32_t n = 0;
    while (text[n]) ++n;
    return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR s) {
    if (s) std::free(reinterpret_cast<char*>(s) - sizeof(std::uint32_t));
}

std::uint32_t SysStringLen(BSTR s) {
    if (!s) return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<char*>(s) - sizeof(std::uint32_t), sizeof bytes);
    return bytes / sizeof(OLECHAR);
}

std::string to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // a lone surrogate
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// Decodes UTF-8 into UTF-16. Each ill-formed sequence is its maximal subpart (the longest start of a
// well-formed sequence, or else one byte) and becomes one U+FFFD, or ends the decoding when `strict`.
bool decode_utf8(std::string_view s, bool strict, std::u16string& out) {
    out.reserve(s.size());
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = byte(i);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // The continuation bytes a lead byte takes, and the range of the first of them (which rules out
        // overlong forms, encoded surrogates and values past U+10FFFF).
        int extra = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) extra = 1;
        else if (b == 0xE0) extra = 2, lo = 0xA0;
        else if (b == 0xED) extra = 2, hi = 0x9F;
        else if (b >= 0xE1 && b <= 0xEF) extra = 2;
        else if (b == 0xF0) extra = 3, lo = 0x90;
        else if (b >= 0xF1 && b <= 0xF3) extra = 3;
        else if (b == 0xF4) extra = 3, hi = 0x8F;
        char32_t c = b & (0x7F >> (extra + 1));
        int k = 1;
        for (; k <= extra && i + k < s.size(); ++k) {
            const unsigned char x = byte(i + k);
            if (x < (k == 1 ? lo : 0x80) || x > (k == 1 ? hi : 0xBF)) break;
            c = (c << 6) | (x & 0x3F);
        }
        if (extra == 0 || k <= extra) {
            if (strict) return false;
            out += u'\uFFFD';
            i += static_cast<std::size_t>(k);  // the lead byte and the continuations that fit it
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return true;
}

}  // namespace

std::u16string to_utf16(std::string_view utf8) {
    std::u16string out;
    decode_utf8(utf8, false, out);
    return out;
}

std::optional<std::u16string> to_utf16_strict(std::string_view utf8) {
    std::u16string out;
    if (!decode_utf8(utf8, true, out)) return std::nullopt;
    return out;
}

}  // namespace comrt
