/*
 * Allocates, measures and frees length-prefixed strings, and converts text between UTF-8 and
 * UTF-16. A string's block holds a 32-bit byte count, then the characters and a terminating zero.
 * The returned pointer is just past the count, so freeing and measuring step back that many bytes
 * to find the block and read its count.
 */
#include "comrt/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "comrt/text.h"

namespace comrt {

BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length) {
    // The bound keeps the byte count, and the allocation built from it, within 32 bits, so the
    // multiplication below cannot wrap.
    if (length > (std::numeric_limits<std::uint32_t>::max() - 8) / sizeof(OLECHAR) / 2) return nullptr;
    std::uint32_t bytes = length * sizeof(OLECHAR);
    auto* block = static_cast<char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    std::memcpy(block, &bytes, sizeof bytes);
    auto* s = reinterpret_cast<OLECHAR*>(block + sizeof(std::uint32_t));
    // With no text, the string holds `length` zero characters.
    if (text) std::memcpy(s, text, bytes);
    else std::memset(s, 0, bytes);
    // The terminator is not counted in the stored byte count.
    s[length] = 0;
    return s;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    std::uint32_t n = 0;
    while (text[n]) ++n;
    // The length stops at the first zero, so no zero inside the text survives.
    return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR s) {
    if (s) std::free(reinterpret_cast<char*>(s) - sizeof(std::uint32_t));
}

std::uint32_t SysStringLen(BSTR s) {
    // A null string has length 0, as an empty one does.
    if (!s) return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<char*>(s) - sizeof(std::uint32_t), sizeof bytes);
    return bytes / sizeof(OLECHAR);
}

std::string to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char16_t *s = text.data(), *end = s + text.size(); s != end;) append_utf8(out, next_code_point(s, end));
    return out;
}

namespace {

// Decodes UTF-8 into UTF-16. Each ill-formed sequence is its maximal subpart and becomes one U+FFFD, or ends the
// decoding when `strict`.
bool decode_utf8(std::string_view s, bool strict, std::u16string& out) {
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // Bytes below 0x80 are whole characters and skip the sequence decoder.
        if (const auto b = static_cast<unsigned char>(s[i]); b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        const utf8_sequence c = utf8_at(s, i);
        if (!c.well_formed && strict) return false;
        append_utf16(out, c.code_point);
        i += c.length;
    }
    return true;
}

}  // namespace

std::u16string to_utf16(std::string_view utf8) {
    std::u16string out;
    // The lenient mode never fails, so the result is ignored.
    decode_utf8(utf8, false, out);
    return out;
}

std::optional<std::u16string> to_utf16_strict(std::string_view utf8) {
    std::u16string out;
    // On failure the partly decoded output is dropped.
    if (!decode_utf8(utf8, true, out)) return std::nullopt;
    return out;
}

}  // namespace comrt
