// What people type: numbers, NAME=VALUE settings, script lines and the words that abort a prompt, read by one
// set of rules for the command line, answers files and the terminal; and bad input shown safely in messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "comrt/comrt.h"

namespace host {

// Input as a message shows it: control bytes, DEL and bytes that are no UTF-8 as \xNN, characters that show
// nothing by themselves (C1 controls, zero-width and direction marks, the byte-order mark) as \uXXXX, a backslash doubled,
// and at most `limit` characters of it, then "...".
std::string escaped(std::string_view text, std::size_t limit = 80);

// A line as typed, without the blanks, tabs and line ends around it.
std::string trimmed(std::string_view s);

// Where a text stops being UTF-8: the offset of the first byte that starts no valid sequence (an overlong
// form, an encoded surrogate, a stray or cut continuation); nothing when the whole text is UTF-8.
std::optional<std::size_t> not_utf8_at(std::string_view text);

// A whole decimal integer: an optional sign and digits, nothing else (no blanks, no 0x, no overflow).
std::optional<long long> decimal_integer(std::string_view text);
// A whole finite decimal number: an optional sign, digits with at most one point, an optional exponent.
// Hexadecimal, "nan", "inf" and values past the largest double are not numbers here.
std::optional<double> decimal_number(std::string_view text);
// A decimal number exactly as typed, whatever its magnitude: (-)digits x 10^exponent, the digits without leading
// or trailing zeros (none: zero); an exponent past 10^15 is taken as 10^15, far past any value's. Its form is the
// one decimal_number reads; nothing for any other text.
struct exact_decimal {
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
};
std::optional<exact_decimal> decimal_exactly(std::string_view text);

// The words that abort a prompt, in any case: a, abort, q, quit.
bool is_abort_word(std::string_view text);
inline constexpr const char* abort_words = "a/abort/q/quit";

// NAME=VALUE (or COMMAND=CODE, as `form` says): the two sides, or a std::invalid_argument that names `option`
// and shows the text as it came.
struct assignment {
    std::string name;
    std::string value;
};
assignment split_assignment(std::string_view option, const std::string& text, std::string_view form = "NAME=VALUE");

}  // namespace host
