// The one set of rules for what people type: numbers, NAME=VALUE, abort words, and bad input in messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/text_input.h"
#include "host/values.h"

namespace {

TEST(TextInput, NumbersAreWholeFiniteDecimals) {
    struct number_case {
        const char* text;
        bool integer;  // decimal_integer takes it
        bool number;   // decimal_number takes it
    };
    const number_case cases[] = {
        {"6", true, true},           {"-32768", true, true},    {"+7", true, true},
        {"1.5", false, true},        {".5", false, true},       {"5.", false, true},
        {"-2.5e-3", false, true},    {"1E10", false, true},     {"1e308", false, true},
        {"0x6", false, false},       {" 6", false, false},      {"6 ", false, false},
        {"", false, false},          {"-", false, false},       {".", false, false},
        {"nan", false, false},       {"inf", false, false},     {"-infinity", false, false},
        {"1e999", false, false},     {"-1e999", false, false},  {"1e", false, false},
        {"1.2.3", false, false},     {"99999999999999999999", false, true},
        {"6abc", false, false},      {"١", false, false},
    };
    for (const number_case& c : cases) {
        EXPECT_EQ(host::decimal_integer(c.text).has_value(), c.integer) << c.text;
        EXPECT_EQ(host::decimal_number(c.text).has_value(), c.number) << c.text;
    }
    // A value past the range of a long long is no integer, but still a number.
    EXPECT_DOUBLE_EQ(*host::decimal_number("99999999999999999999"), 1e20);
    // Tiny values round towards zero and stay numbers.
    EXPECT_TRUE(host::decimal_number("1e-400").has_value());
}

// The digits typed, whatever the magnitude: a fraction too fine for a double and an exponent past its range stay.
TEST(TextInput, ADecimalIsReadExactlyAtAnyMagnitude) {
    struct exact_case {
        const char* text;
        bool negative;
        const char* digits;
        std::int64_t exponent;
    };
    const exact_case cases[] = {
        {"62.999999999999999", false, "62999999999999999", -15},
        {"-0012.3400e2", true, "1234", 0},
        {"+.5", false, "5", -1},
        {"1e-400", false, "1", -400},
        {"-0.0e-5", true, "", 0},  // zero
        {"1e99999999999999999999", false, "1", 1'000'000'000'000'000},
    };
    for (const exact_case& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = host::decimal_exactly(c.text);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->negative, c.negative);
        EXPECT_EQ(d->digits, c.digits);
        EXPECT_EQ(d->exponent, c.exponent);
    }
    for (const char* text : {"0x6", "nan", "inf", "1e", "1.2.3", " 6", ".", "e5", "--1"})
        EXPECT_FALSE(host::decimal_exactly(text).has_value()) << text;
}

TEST(TextInput, ValuesTakeTheNarrowestTypeAndTextStaysText) {
    EXPECT_EQ(host::value_from_text("6").vt, comrt::VT_I2);
    EXPECT_EQ(host::value_from_text("40000").vt, comrt::VT_I4);
    EXPECT_EQ(host::value_from_text("3000000000").vt, comrt::VT_R8);
    EXPECT_EQ(host::value_from_text("true").vt, comrt::VT_BOOL);
    for (const char* text : {"0x6", "nan", "1e999", " 6", "\"6\""}) {
        comrt::variant v = host::value_from_text(text);
        EXPECT_EQ(v.vt, comrt::VT_BSTR) << text;
    }
    EXPECT_EQ(comrt::to_utf8(host::value_from_text("\"quoted\"").bstrVal), "\"quoted\"");
}

TEST(TextInput, AbortWordsInAnyCase) {
    for (const char* word : {"a", "A", "abort", "ABORT", "Abort", "q", "Q", "quit", "QUIT"})
        EXPECT_TRUE(host::is_abort_word(word)) << word;
    for (const char* word : {"", "ab", "aborted", "quitter", " a", "ok", "no"})
        EXPECT_FALSE(host::is_abort_word(word)) << word;
}

// Where a text stops being UTF-8: the first byte that starts no valid sequence.
TEST(TextInput, TheFirstByteThatIsNotUtf8IsFound) {
    struct row {
        const char* text;
        std::optional<std::size_t> at;
    };
    const row rows[] = {
        {"", {}},
        {"caf\xc3\xa9 \xF0\x9F\x98\x80", {}},  // two- and four-byte sequences
        {"PT\xff", 2},
        {"ok\x80", 2},                  // a stray continuation
        {"\xC0\x80", 0},                // an overlong form
        {"a\xED\xA0\x80", 1},           // an encoded surrogate
        {"ab\xE2\x82", 2},              // a sequence cut at the end
        {"\xF4\x90\x80\x80", 0},        // past U+10FFFF
    };
    for (const row& r : rows) EXPECT_EQ(host::not_utf8_at(r.text), r.at) << host::escaped(r.text);
}

TEST(TextInput, BadInputIsShownEscapedAndCut) {
    EXPECT_EQ(host::escaped("plain"), "plain");
    EXPECT_EQ(host::escaped("\x1b[31mred"), "\\x1B[31mred");
    EXPECT_EQ(host::escaped(std::string("nul\0byte", 8)), "nul\\x00byte");
    EXPECT_EQ(host::escaped("tab\there\r\n"), "tab\\x09here\\x0D\\x0A");
    EXPECT_EQ(host::escaped("back\\slash"), "back\\\\slash");
    EXPECT_EQ(host::escaped("caf\xc3\xa9 \xe9"), "caf\xc3\xa9 \\xE9");  // UTF-8 stays, a stray byte is escaped
    EXPECT_EQ(host::escaped("\x7f"), "\\x7F");
    // Overlong, surrogate and past-U+10FFFF forms are escaped byte by byte, never passed on as a character.
    EXPECT_EQ(host::escaped("\xE0\x80\xAF"), "\\xE0\\x80\\xAF");
    EXPECT_EQ(host::escaped("\xED\xA0\xBD"), "\\xED\\xA0\\xBD");
    EXPECT_EQ(host::escaped("\xF0\x80\x80\xAF"), "\\xF0\\x80\\x80\\xAF");
    EXPECT_EQ(host::escaped("\xF4\x90\x80\x80"), "\\xF4\\x90\\x80\\x80");
    EXPECT_EQ(host::escaped("\xE0\xA0\x80\xF4\x8F\xBF\xBF"), "\xE0\xA0\x80\xF4\x8F\xBF\xBF");   // the edges stay
    EXPECT_EQ(host::escaped("\xEF\xBB\xBFok\xE2\x80\x8B\xC2\x85"), "\\uFEFFok\\u200B\\u0085");  // invisible ones named
    std::string line(5'000'000, 'x');
    EXPECT_EQ(host::escaped(line), std::string(80, 'x') + "...");
    EXPECT_EQ(host::escaped(std::string(80, 'y')), std::string(80, 'y'));
    EXPECT_EQ(host::escaped("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9...");  // cut by characters
}

TEST(TextInput, AssignmentsNameTheirOption) {
    auto a = host::split_assignment("--set", "pressure_units=6");
    EXPECT_EQ(a.name, "pressure_units");
    EXPECT_EQ(a.value, "6");
    EXPECT_EQ(host::split_assignment("--set", "tag=a=b").value, "a=b");
    for (const char* bad : {"", "=5", "novalue", "\x1b"}) {
        try {
            host::split_assignment("--device", bad);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).rfind("--device wants NAME=VALUE, not \"", 0), 0u) << e.what();
            EXPECT_EQ(std::string(e.what()).find('\x1b'), std::string::npos);
        }
    }
}

}  // namespace
