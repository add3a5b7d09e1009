// Characters of text: UTF-8 and UTF-16 read and written a character at a time, and characters compared without
// regard to case. The runtime's conversions (to_utf8, to_utf16) and collection keys go by these, and so may
// any part that reads or writes text by its characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "comrt/base.h"

namespace comrt {

// The code point of UTF-16 text at s (s < end), a surrogate pair joined; s moves past it. A surrogate without its
// partner is itself.
inline char32_t next_code_point(const char16_t*& s, const char16_t* end) {
    char32_t c = *s++;
    if (c >= 0xD800 && c < 0xDC00 && s != end && *s >= 0xDC00 && *s < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (*s++ - 0xDC00);
    return c;
}

// The UTF-8 bytes of a code point (at most U+10FFFF), at most four, written at p; returns their end. A surrogate,
// which UTF-8 cannot carry, is written as U+FFFD.
inline char* encode_utf8(char32_t c, char* p) {
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

inline void append_utf8(std::string& out, char32_t c) {
    char bytes[4];
    out.append(bytes, encode_utf8(c, bytes));
}

// A code point (at most U+10FFFF) in UTF-16: one unit, or a surrogate pair.
inline void append_utf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// The character whose UTF-8 sequence starts at s[at] (at < s.size()).
struct utf8_sequence {
    char32_t code_point;  // U+FFFD when the sequence is not well-formed
    std::size_t length;   // its bytes; of one that is not well-formed, its maximal subpart's (the longest start of
                          // a well-formed sequence, or else one byte), which Unicode replaces by one U+FFFD
    bool well_formed;     // false for an overlong form, an encoded surrogate, a value past U+10FFFF, a sequence cut
                          // short, a stray continuation byte
};
inline utf8_sequence utf8_at(std::string_view s, std::size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    if (lead < 0x80) return {lead, 1, true};
    // The continuation bytes a lead byte takes, and the range of the first of them (which rules out overlong
    // forms, encoded surrogates and values past U+10FFFF).
    std::size_t extra = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) extra = 1;
    else if (lead == 0xE0) extra = 2, lo = 0xA0;
    else if (lead == 0xED) extra = 2, hi = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) extra = 2;
    else if (lead == 0xF0) extra = 3, lo = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) extra = 3;
    else if (lead == 0xF4) extra = 3, hi = 0x8F;
    char32_t c = lead & (0x7F >> (extra + 1));
    std::size_t k = 1;
    for (; k <= extra && at + k < s.size(); ++k) {
        const auto x = static_cast<unsigned char>(s[at + k]);
        if (x < (k == 1 ? lo : 0x80) || x > (k == 1 ? hi : 0xBF)) break;
        c = (c << 6) | (x & 0x3F);
    }
    if (extra == 0 || k <= extra) return {0xFFFD, k, false};
    return {c, k, true};
}

// The simple case folding of a character, as Unicode's case folding gives it: its lower case as a rule, and the
// one form of letters that have several in lower case (a final sigma is a sigma, the long s an s, the micro sign a
// mu). The capital I with a dot stays itself: only Turkish folds it, to an i. Texts whose characters fold alike
// are the same text without regard to case.
COMRT_API char32_t fold_case(char32_t c);

// A text folded for comparing as a person types it: each character by fold_case, and the sharp s (small or
// capital) as "ss", as Unicode's full folding has it, so that "SS" is typed for it.
COMRT_API std::u32string case_folded(std::u16string_view text);

}  // namespace comrt
