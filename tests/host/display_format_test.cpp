// Display formats in the typed value layer: a value shown by a printf conversion, whole and at its variable's size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/values.h"

namespace {

using hostapi::VariableType;

struct format_case {
    const char* format;
    VariableType type;
    int size;
    double value;
    std::string expected;
};

// The exact decimal expansion of the double nearest 0.1, then zeros up to 200 places.
std::string tenth_to_200_places() {
    std::string digits = "0.1000000000000000055511151231257827021181583404541015625";
    return digits + std::string(202 - digits.size(), '0');
}

TEST(DisplayFormat, ShowsAnyWidthAndPrecisionWholeIntegersAtTheirSizeAndFractionsRounded) {
    const format_case cases[] = {
        // Wider than any fixed buffer: every pad and every digit.
        {"200f", VariableType::FLOAT, 4, 5, std::string(192, ' ') + "5.000000"},
        {"%300d", VariableType::INTEGER, 4, 7, std::string(299, ' ') + "7"},
        {".200f", VariableType::FLOAT, 8, 0.1, tenth_to_200_places()},
        // A width or precision printf cannot count: the value's plain form, not nothing.
        {"2147483648f", VariableType::FLOAT, 4, 5, "5"},
        {".2147483648f", VariableType::FLOAT, 8, 2.5, "2.5"},
        // Unsigned conversions of a negative value at the variable's size.
        {"x", VariableType::INTEGER, 1, -1, "ff"},
        {"X", VariableType::INTEGER, 2, -2, "FFFE"},
        {"u", VariableType::INTEGER, 1, -128, "128"},
        {"04x", VariableType::INTEGER, 3, -1, "ffffff"},
        // A fraction under an integer conversion at the nearest whole number, either sign.
        {"d", VariableType::FLOAT, 4, 2.9, "3"},
        {"d", VariableType::INTEGER, 1, -1.6, "-2"},
        {"5i", VariableType::FLOAT, 8, 2.5, "    3"},
        {"x", VariableType::FLOAT, 4, 254.7, "ff"},
    };
    for (const format_case& c : cases) {
        host::value_description d;
        d.type = c.type;
        d.size = c.size;
        EXPECT_EQ(host::value_type(d).readable(comrt::variant(c.value), c.format), c.expected) << c.format << " of " << c.value;
    }
}

comrt::variant eight_bytes(std::int64_t n) {
    comrt::variant v;
    v.vt = comrt::VT_I8;
    v.llVal = n;
    return v;
}

comrt::variant eight_bytes_unsigned(std::uint64_t n) {
    comrt::variant v;
    v.vt = comrt::VT_UI8;
    v.ullVal = n;
    return v;
}

// An 8-byte integer under an integer conversion keeps every digit: a double holds only 53 bits of it.
TEST(DisplayFormat, EightByteIntegersShowEveryDigit) {
    struct row {
        const char* format;
        VariableType type;
        comrt::variant value;
        std::string expected;
    };
    const row rows[] = {
        {"d", VariableType::INTEGER, eight_bytes(9007199254740993), "9007199254740993"},  // 2^53 + 1
        {"20i", VariableType::INTEGER, eight_bytes(-9007199254740993), "   -9007199254740993"},
        {"d", VariableType::INTEGER, eight_bytes(INT64_MIN), "-9223372036854775808"},
        {"x", VariableType::INTEGER, eight_bytes(-1), "ffffffffffffffff"},
        {"x", VariableType::UNSIGNED_INTEGER, eight_bytes_unsigned(UINT64_MAX), "ffffffffffffffff"},
        {"X", VariableType::UNSIGNED_INTEGER, eight_bytes_unsigned(UINT64_MAX - 1), "FFFFFFFFFFFFFFFE"},
        {"u", VariableType::UNSIGNED_INTEGER, eight_bytes_unsigned(9007199254740993), "9007199254740993"},
        // Past what "d" holds: the value's plain form, still exact.
        {"d", VariableType::UNSIGNED_INTEGER, eight_bytes_unsigned(UINT64_MAX), "18446744073709551615"},
    };
    for (const row& r : rows) {
        host::value_description d;
        d.type = r.type;
        d.size = 8;
        EXPECT_EQ(host::value_type(d).readable(r.value, r.format), r.expected) << r.format << " of " << r.expected;
    }
}

}  // namespace
