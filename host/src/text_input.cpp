/*
 * Checks and converts typed text. It trims text and escapes it for messages, finds the first byte
 * that is not well-formed UTF-8, reads decimal integers and numbers, recognizes abort words and
 * splits "name=value" options. decimal_exactly is the strict gate for numbers: decimal_number lets
 * strtod read only text it has already accepted. Forms strtod would take, such as hexadecimal,
 * "inf" or leading blanks, are therefore refused. decimal_integer likewise checks sign and digits
 * before strtoll runs.
 */
#include "host/text_input.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace host {

namespace {

// True only for a non-empty run of ASCII digits.
bool digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Drops at most one leading sign, so "+-5" leaves "-5", which digits then rejects.
std::string_view unsigned_part(std::string_view s) {
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    return s;
}

// Characters that show nothing by themselves: C1 controls, the soft hyphen, zero-width and direction marks,
// line and paragraph separators, the byte-order mark.
bool invisible(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

}  // namespace

std::string trimmed(std::string_view s) {
    // Trims spaces, tabs, CR and LF. A string of only those gives an empty result.
    std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    std::size_t b = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(a, b - a + 1));
}

std::string escaped(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t characters = 0;
    // The limit counts characters, not bytes: a multibyte sequence or an escape counts once. For
    // "abcd" with limit 3 the result is "abc..."; for "abc" the loop ends first and no "..." is
    // added.
    for (std::size_t i = 0; i < text.size(); ++characters) {
        if (characters == limit) return out + "...";
        auto c = static_cast<unsigned char>(text[i]);
        // A character beyond ASCII stands as it is, unless it shows nothing; a byte that starts no well-formed
        // sequence (an overlong form, an encoded surrogate, a stray or cut continuation, which a terminal could show
        // as another character) is escaped alone.
        if (c >= 0x80) {
            if (const comrt::utf8_sequence u = comrt::utf8_at(text, i); u.well_formed) {
                if (invisible(u.code_point)) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(u.code_point));
                    out += buf;
                } else {
                    out.append(text.substr(i, u.length));
                }
                i += u.length;
                continue;
            }
        }
        // Control bytes, DEL and any byte at or above 0x80 that was not part of a well-formed
        // sequence become \xHH. A lone 0xC0, for example, shows as \xC0.
        if (c < 0x20 || c >= 0x7F) {
            static constexpr char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else if (c == '\\') {
            // The backslash is doubled so a literal backslash cannot be read as the start of an
            // escape.
            out += "\\\\";
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

std::optional<std::size_t> not_utf8_at(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const comrt::utf8_sequence u = comrt::utf8_at(text, i);
        // Returns the offset of the first byte that starts no well-formed sequence. Empty or fully
        // well-formed text gives nothing.
        if (!u.well_formed) return i;
        i += u.length;
    }
    return std::nullopt;
}

std::optional<long long> decimal_integer(std::string_view text) {
    // Only an optional sign followed by digits passes, so leading blanks, "1e3" or "1.0" are
    // refused before strtoll could read part of them.
    if (!digits(unsigned_part(text))) return std::nullopt;
    std::string s(text);
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // ERANGE means outside long long's range: "9223372036854775808" gives nothing.
    if (errno == ERANGE || *end) return std::nullopt;
    return v;
}

std::optional<exact_decimal> decimal_exactly(std::string_view text) {
    exact_decimal d;
    d.negative = text.starts_with('-');
    std::string_view s = unsigned_part(text);
    std::size_t e = s.find_first_of("eE");
    std::string_view mantissa = s.substr(0, e);
    if (e != std::string_view::npos) {
        std::string_view exponent = s.substr(e + 1);
        if (!digits(unsigned_part(exponent))) return std::nullopt;
        constexpr std::int64_t far = 1'000'000'000'000'000;
        // The exponent's magnitude is capped at 10^15 so a long run of exponent digits cannot
        // overflow the int64.
        for (char c : unsigned_part(exponent)) d.exponent = std::min(d.exponent * 10 + (c - '0'), far);
        if (exponent.starts_with('-')) d.exponent = -d.exponent;
    }
    std::size_t point = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : mantissa.substr(point + 1);
    // The mantissa needs digits on at least one side of the point. "5." and ".5" pass, while "."
    // and "" fail; a second sign or point in the mantissa fails digits.
    if (!(digits(whole) || whole.empty()) || !(digits(fraction) || fraction.empty()) ||
        (whole.empty() && fraction.empty()))
        return std::nullopt;
    d.digits = std::string(whole).append(fraction);
    // Normalized to an integer digit string times a power of ten. For "12.50e1": digits "1250"
    // with exponent 1-2 = -1; the one trailing zero moves into the exponent, giving "125" and 0.
    d.exponent -= static_cast<std::int64_t>(fraction.size());
    d.digits.erase(0, d.digits.find_first_not_of('0'));
    std::size_t last = d.digits.find_last_not_of('0');
    d.exponent += static_cast<std::int64_t>(d.digits.size() - (last == std::string::npos ? 0 : last + 1));
    d.digits.resize(last == std::string::npos ? 0 : last + 1);
    // Every spelling of zero ends with empty digits and exponent 0.
    if (d.digits.empty()) d.exponent = 0;
    return d;
}

std::optional<double> decimal_number(std::string_view text) {
    if (!decimal_exactly(text)) return std::nullopt;
    std::string copy(text);
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(copy.c_str(), &end);
    // Overflow to infinity is refused. An ERANGE underflow of magnitude at most 1 is kept, so
    // "1e-400" gives a tiny or zero value rather than nothing.
    if (*end || !std::isfinite(v) || (errno == ERANGE && std::fabs(v) > 1.0)) return std::nullopt;
    return v;
}

bool is_abort_word(std::string_view text) {
    // Compared in place: a line of any length is not copied to learn that it is no abort word.
    auto same = [](char typed, char word) { return std::tolower(static_cast<unsigned char>(typed)) == word; };
    // The comparison is case-insensitive and checks the whole length: "Quit" matches, " quit" and
    // "quitting" do not.
    for (std::string_view word : {"a", "abort", "q", "quit"})
        if (std::equal(text.begin(), text.end(), word.begin(), word.end(), same)) return true;
    return false;
}

assignment split_assignment(std::string_view option, const std::string& text, std::string_view form) {
    auto eq = text.find('=');
    // A text with no '=' is refused, as is one with an empty name such as "=5". "a=" gives an
    // empty value.
    if (eq == std::string::npos || eq == 0)
        throw std::invalid_argument(std::string(option) + " wants " + std::string(form) + ", not \"" + escaped(text) +
                                    "\"");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

}  // namespace host
