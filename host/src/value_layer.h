// What the files of the value layer share among themselves; the host sees host/values.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/values.h"

namespace host {

// Characters of text (text_characters.cpp).
// The characters a text type carries: PACKED_ASCII the 64 of 0x20 to 0x5F, ASCII the printable ones of ISO
// Latin-1.
bool carried(hostapi::VariableType t, char32_t c);
// The code points of UTF-16 text, a lone surrogate as itself.
std::vector<char32_t> code_points(std::u16string_view s);
std::string utf8_of(char32_t c);
// UTF-8 text with its case folded, for comparing labels as a person types them (comrt::case_folded: the sharp s
// as "ss" too).
std::u32string folded(std::string_view text);

// VARIANT numbers (variant_numbers.cpp).
// The whole number an 8-byte integer holds (by reference too), exactly: a double keeps only 53 bits of it.
// Nothing for every other value, whose number number_in gives exactly.
std::optional<whole_number> exact_integer_in(const comrt::VARIANT& v);
// The whole number a double is; nothing for a fraction, NaN, an infinity or past 2^65, beyond every whole type.
// A caller that takes the nearest or cuts toward zero rounds first.
std::optional<whole_number> whole_from(double n);
// The whole number a value holds: an 8-byte integer exactly, any other number cut toward zero; nothing for a
// text, NaN, an infinity or past 2^65.
std::optional<whole_number> whole_in(const comrt::VARIANT& v);

// Display formats (display_formats.cpp).
// A general conversion ("%G", the default every numeric variable gets) without a precision of its own: it asks
// for no particular digits, so the value shows in its shortest form rather than cut to six digits.
bool general_without_precision(std::string_view format);
// The number by the format, read as the conversion wants it: integer conversions take it whole (`held` when the
// value is a whole number held exactly, else `n` rounded to the nearest), "d" and "i" signed, "u", "x" and "X"
// unsigned as a variable of `bytes` bytes holds it. Nothing for a format that is no single conversion.
std::optional<std::string> printf_text(std::string_view format, double n, std::optional<whole_number> held, int bytes);
// HART's dates (dates.cpp): day, month and year - 1900, a byte each, the day in the high byte; years 1900 to 2155.
inline constexpr const char* date_form = "a date YYYY-MM-DD, 1900-01-01 to 2155-12-31";
// A held date as an ISO 8601 date; nothing when the value is no date a device can hold.
std::optional<std::string> iso_date(double n);

}  // namespace host
