// The typed value layer read and shown from a plain description: what a person types becomes the held value,
// and the held value shows as the person reads it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "host/calls.h"
#include "host/objects.h"
#include "host/values.h"
#include "host_fixture.h"

namespace {

using hostapi::VariableType;

comrt::variant whole(std::int64_t n) {
    comrt::variant v;
    v.vt = comrt::VT_I8;
    v.llVal = n;
    return v;
}

// A text typed and what the variable holds for it, or its exact refusal.
struct typed {
    const char* text;
    std::optional<double> held;  // none: refused
    const char* refusal = "";
};
void expect_held(const host::value_type& t, const std::vector<typed>& rows) {
    for (const typed& r : rows) {
        SCOPED_TRACE(r.text);
        host::value_type::entry e = t.parse(r.text);
        ASSERT_EQ(e.value.has_value(), r.held.has_value()) << e.refusal;
        if (r.held) EXPECT_EQ(host::number_in(*e.value), *r.held);
        else EXPECT_EQ(e.refusal, r.refusal);
    }
}

// A 4-byte unsigned burst period: counts of 1/32000 s, shown and typed in seconds.
host::value_type period() {
    host::value_description d;
    d.type = VariableType::UNSIGNED_INTEGER;
    d.size = 4;
    d.scaling_factor = comrt::variant(1.0 / 32000);
    return host::value_type(std::move(d));
}

comrt::variant unsigned_whole(std::uint64_t n) {
    comrt::variant v;
    v.vt = comrt::VT_UI8;
    v.ullVal = n;
    return v;
}

// A numeric variable of `type` and `size` bytes with the MIN/MAX pairs given.
host::value_type numeric(VariableType type, std::int32_t size,
                         std::vector<host::value_description::range> ranges = {}) {
    host::value_description d;
    d.type = type;
    d.size = size;
    d.ranges = std::move(ranges);
    return host::value_type(std::move(d));
}

// A typed number is decided on its digits: whole or not, within the range or not, at every magnitude, and held
// as the variable's own type: a FLOAT rounded once to its own precision and compared with its limits at that
// precision, an 8-byte integer exactly.
TEST(Values, ANumberIsReadExactlyAsTheVariablesTypeHoldsIt) {
    const host::value_type address =
        numeric(VariableType::UNSIGNED_INTEGER, 1, {{{}, comrt::variant(comrt::SHORT{63})}});
    const host::value_type single = numeric(VariableType::FLOAT, 4);
    const host::value_type real = numeric(VariableType::FLOAT, 8);
    const host::value_type tenth =
        numeric(VariableType::FLOAT, 4, {{comrt::variant(0.1f), comrt::variant(10.0f)}});  // VT_R4 limits
    const host::value_type u8 = numeric(VariableType::UNSIGNED_INTEGER, 8);
    const host::value_type i8 = numeric(VariableType::INTEGER, 8);
    // 8-byte limits a double cannot hold.
    const host::value_type u8_limited =
        numeric(VariableType::UNSIGNED_INTEGER, 8,
                {{unsigned_whole(9007199254740993u), unsigned_whole(18446744073709551614u)}});
    const host::value_type i8_limited = numeric(VariableType::INTEGER, 8, {{whole(-9223372036854775807), {}}});
    struct row {
        const host::value_type& type;
        const char* typed;
        const char* held;  // as the trace shows it (a float by its exact double); nullptr: refused
        const char* refusal = "";
    };
    const row rows[] = {
        {address, "62.999999999999999", nullptr, "not a whole number"},
        {address, "0.99999999999999999", nullptr, "not a whole number"},
        {address, "1e-400", nullptr, "not a whole number"},
        {address, "63.0", "I4 63"},
        {address, "6.3e1", "I4 63"},
        {address, "1e1", "I4 10"},
        {address, "0e-999", "I4 0"},
        {address, "-0.0", "I4 0"},
        {address, "1e309", nullptr, "outside 0 to 63"},
        {address, "-1e309", nullptr, "outside 0 to 63"},
        {single, "1e-400", nullptr, "too small for a 4-byte float: it would be 0"},
        {single, "-1e-400", nullptr, "too small for a 4-byte float: it would be 0"},
        {single, "1e-50", nullptr, "too small for a 4-byte float: it would be 0"},
        {single, "1e-45", "R4 1.401298464324817e-45"},  // the smallest float
        {single, "0e-999", "R4 0"},
        // Just past halfway between the floats 1 and 1 + 2^-23: a double first would round to the tie, then to 1.
        {single, "1.000000059604644775390625000001", "R4 1.0000001192092896"},
        {single, "3.4028235e38", "R4 3.4028234663852886e+38"},
        {single, "1e309", nullptr, "outside -3.4028235e38 to 3.4028235e38"},
        {real, "1e-400", nullptr, "too small for an 8-byte float: it would be 0"},
        {real, "5e-324", "R8 5e-324"},
        {real, "0.1", "R8 0.1"},
        {real, "1e309", nullptr, "outside -1.7976931348623157e308 to 1.7976931348623157e308"},
        {tenth, "0.1", "R4 0.10000000149011612"},             // 0.1f
        {tenth, "10.0000001", "R4 10"},                       // the float 10
        {tenth, "0.09999999", nullptr, "outside 0.1 to 10"},  // the float below 0.1f
        {u8, "18446744073709551615", "UI8 18446744073709551615"},
        {u8, "1.8446744073709551615e19", "UI8 18446744073709551615"},
        {u8, "18446744073709551616", nullptr, "outside 0 to 18446744073709551615"},
        {u8, "4294967296", "UI8 4294967296"},
        {u8, "4294967295", "UI4 4294967295"},
        {u8, "1e309", nullptr, "outside 0 to 18446744073709551615"},
        {i8, "-9223372036854775808", "I8 -9223372036854775808"},
        {i8, "9223372036854775807", "I8 9223372036854775807"},
        {i8, "9223372036854775808", nullptr, "outside -9223372036854775808 to 9223372036854775807"},
        {i8, "-2147483649", "I8 -2147483649"},
        {i8, "-2147483648", "I4 -2147483648"},
        {u8_limited, "9007199254740992", nullptr, "outside 9007199254740993 to 18446744073709551614"},
        {u8_limited, "9007199254740993", "UI8 9007199254740993"},
        {u8_limited, "18446744073709551615", nullptr, "outside 9007199254740993 to 18446744073709551614"},
        {i8_limited, "-9223372036854775808", nullptr, "outside -9223372036854775807 to 9223372036854775807"},
        {i8_limited, "-9223372036854775807", "I8 -9223372036854775807"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        host::value_type::entry e = r.type.parse(r.typed);
        std::string got = e.refusal;
        if (e.value) host::detail::append_variant(got, &*e.value);
        EXPECT_EQ(got, r.held ? r.held : r.refusal);
    }
    // The hint names a range the variable's own limits give, or a whole type's in whole digits; a FLOAT's own
    // range is no hint.
    EXPECT_EQ(u8.accepts(), "a whole number 0 to 18446744073709551615");
    EXPECT_EQ(i8.accepts(), "a whole number -9223372036854775808 to 9223372036854775807");
    EXPECT_EQ(tenth.accepts(), "a number 0.1 to 10");
    EXPECT_EQ(single.accepts(), "a number");
    EXPECT_EQ(real.accepts(), "a number");
    EXPECT_EQ(host::value_type::single_local().accepts(), "a number");
}

// A person types the scaled value; the variable holds it divided by the factor, at the nearest count, within
// the type's range taken times the factor.
TEST(Values, AScaledEntryIsHeldInCountsAtTheNearest) {
    const host::value_type t = period();
    EXPECT_EQ(t.accepts(), "a number 0 to 134217.72796875");
    expect_held(t, {
        {"2", 64000},
        {"2.00001", 64000},         // 64000.32 counts
        {"2.00002", 64001},         // 64000.64 counts
        {"0.5", 16000},
        {"134217.72796875", 4294967295.0},  // the largest count
        {"134217.728", {}, "outside 0 to 134217.72796875"},
        {"-0.00001", 0},            // -0.32 counts: the nearest is 0
        {"-1", {}, "outside 0 to 134217.72796875"},
        {"abc", {}, "no finite decimal number"},
    });
}

TEST(Values, AScaledValueShowsTimesItsFactor) {
    const host::value_type t = period();
    EXPECT_EQ(t.readable(comrt::variant(comrt::LONG{64000})), "2");
    EXPECT_EQ(t.bare(comrt::variant(comrt::LONG{16})), "0.0005");
    EXPECT_EQ(t.readable(comrt::variant(comrt::LONG{64000}), "5.2f"), " 2.00");
    // The default factor changes nothing.
    host::value_description d;
    d.type = VariableType::UNSIGNED_INTEGER;
    d.size = 4;
    EXPECT_EQ(host::value_type(d).readable(comrt::variant(comrt::LONG{64000})), "64000");
    EXPECT_EQ(host::value_type(d).accepts(), "a whole number 0 to 4294967295");
}

// A negative factor turns the held range over: the hint and the refusal still go from low to high in what a
// person reads.
TEST(Values, ANegativeFactorGivesTheRangeLowToHigh) {
    host::value_description d;
    d.type = VariableType::UNSIGNED_INTEGER;
    d.size = 1;
    d.scaling_factor = comrt::variant(-1.0);
    const host::value_type t(d);
    EXPECT_EQ(t.accepts(), "a number -255 to 0");
    expect_held(t, {{"-255", 255}, {"-1", 1}, {"1", {}, "outside -255 to 0"}});
    d.type = VariableType::INTEGER;
    d.ranges = {{comrt::variant(comrt::SHORT{-4}), comrt::variant(comrt::SHORT{10})},
                {comrt::variant(comrt::SHORT{20}), {}}};
    d.scaling_factor = comrt::variant(-0.5);
    EXPECT_EQ(host::value_type(d).accepts(), "a number -5 to 2 or -63.5 to -10");
}

// HART's date: day, month and year - 1900, a byte each, the day in the high byte.
host::value_type date(std::int32_t size = 3) {
    host::value_description d;
    d.type = VariableType::DATE;
    d.size = size;
    return host::value_type(std::move(d));
}

// A date is typed as an ISO 8601 date that exists, within the years one byte counts from 1900; nothing else.
TEST(Values, ADateIsTypedAsADateThatExists) {
    const char* const form = "not a date YYYY-MM-DD";
    const char* const years = "outside 1900-01-01 to 2155-12-31";
    const host::value_type t = date();
    EXPECT_EQ(t.accepts(), "a date YYYY-MM-DD, 1900-01-01 to 2155-12-31");
    expect_held(t, {
        {"2025-10-14", 0x0E0A7D},
        {"2024-05-01", 0x01057C},
        {"2024-02-29", 0x1D027C},  // a leap year
        {"2000-02-29", 0x1D0264},  // a century that is a leap year
        {"2023-02-29", {}, "no such date: February 2023 has days 01 to 28"},
        {"1900-02-29", {}, "no such date: February 1900 has days 01 to 28"},  // a century that is not
        {"2024-02-30", {}, "no such date: February 2024 has days 01 to 29"},
        {"2024-04-31", {}, "no such date: April 2024 has days 01 to 30"},
        {"2024-12-31", 0x1F0C7C},
        {"2024-05-00", {}, "no such date: May 2024 has days 01 to 31"},
        {"2024-00-10", {}, "no such date: months are 01 to 12"},
        {"2024-13-01", {}, "no such date: months are 01 to 12"},
        {"1900-01-01", 0x010100},
        {"2155-12-31", 0x1F0CFF},
        {"1899-12-31", {}, years},
        {"2156-01-01", {}, years},
        {"0000-01-01", {}, years},
        {"2024-5-1", {}, form},
        {"20240501", {}, form},
        {"2024-05-01x", {}, form},
        {" 2024-05-01", {}, form},
        {"2024/05/01", {}, form},
        {"+024-05-01", {}, form},
        {"920189", {}, form},  // the held integer is no entry
        {"", {}, form},
    });
}

// A held date shows as an ISO 8601 date; a held value that is no date shows as its number and says so, never as a
// made-up date. A format meant for numbers does not turn a date into one.
TEST(Values, ADateShowsAsADateAndAnythingElseAsNoDate) {
    struct row {
        comrt::variant held;
        const char* shown;
    };
    const row rows[] = {
        {comrt::variant(comrt::LONG{0x0E0A7D}), "2025-10-14"},
        {comrt::variant(comrt::LONG{0x010100}), "1900-01-01"},
        {comrt::variant(comrt::LONG{0x1F0CFF}), "2155-12-31"},
        {comrt::variant(comrt::LONG{0x1D0264}), "2000-02-29"},
        {whole(0x1D027C), "2024-02-29"},
        {comrt::variant(0x01057C * 1.0), "2024-05-01"},
        {comrt::variant(comrt::LONG{0}), "0 (not a date)"},
        {comrt::variant(comrt::LONG{0x00057C}), "1404 (not a date)"},         // day 0
        {comrt::variant(comrt::LONG{0x010D7C}), "68988 (not a date)"},        // month 13
        {comrt::variant(comrt::LONG{0x1D027B}), "1901179 (not a date)"},      // 2023-02-29
        {comrt::variant(comrt::LONG{0x1F0464}), "2032740 (not a date)"},      // 2000-04-31
        {comrt::variant(comrt::LONG{0x1000000}), "16777216 (not a date)"},    // past 3 bytes
        {comrt::variant(comrt::LONG{-1}), "-1 (not a date)"},
        {comrt::variant(2.5), "2.5 (not a date)"},
        {comrt::variant(), ""},
    };
    const host::value_type t = date();
    for (const row& r : rows) {
        SCOPED_TRACE(r.shown);
        EXPECT_EQ(t.readable(r.held), r.shown);
        EXPECT_EQ(t.bare(r.held), r.shown);
        EXPECT_EQ(t.readable(r.held, "d"), r.shown);
    }
}

// Only HART's 3-byte date is read as one; a DATE of another size stays a whole number.
TEST(Values, ADateOfAnotherSizeIsAWholeNumber) {
    const host::value_type t = date(4);
    EXPECT_EQ(t.accepts(), "a whole number 0 to 4294967295");
    EXPECT_EQ(host::number_in(*t.parse("920189").value), 920189);
    EXPECT_FALSE(t.parse("2024-05-01").value);  // refused as a number is
    EXPECT_EQ(t.readable(comrt::variant(comrt::LONG{0x0E0A7D})), "920189");
}

// 64-bit variants read, show, trace and go to JSON as the other integers do, every digit exact.
TEST(Values, SixtyFourBitIntegersAreReadShownTracedAndWrittenExactly) {
    comrt::variant big = whole(9007199254740993);  // past a double's whole digits
    comrt::variant top;
    top.vt = comrt::VT_UI8;
    top.ullVal = 18446744073709551615u;
    EXPECT_EQ(host::integer_in(big), 9007199254740993);
    EXPECT_EQ(host::number_in(whole(-5)), -5.0);
    EXPECT_EQ(host::value_type().readable(big), "9007199254740993");
    EXPECT_EQ(host::value_type().readable(top), "18446744073709551615");
    std::string traced;
    host::detail::append_variant(traced, &big);
    EXPECT_EQ(traced, "I8 9007199254740993");
    traced.clear();
    host::detail::append_variant(traced, &top);
    EXPECT_EQ(traced, "UI8 18446744073709551615");
    EXPECT_EQ(host::to_json(static_cast<const comrt::VARIANT&>(top)).dump(), R"({"UI8":18446744073709551615})");
    EXPECT_EQ(host::to_json(static_cast<const comrt::VARIANT&>(big)).dump(), R"({"I8":9007199254740993})");
}

// An 8-byte value is named by its own label and bits, past 2^53 too, where a double would hold a neighbour; a value
// that no whole number holds (NaN, infinite, huge) is named nothing.
TEST(Values, AnEightByteValueIsNamedByItsOwnLabelAndBits) {
    const std::int64_t even = std::int64_t{1} << 53, odd = even + 1;
    const std::uint64_t top_bit = std::uint64_t{1} << 63;
    host::value_description d;
    d.type = VariableType::ENUMERATED;
    d.size = 8;
    d.labels = {{even, "even", ""}, {odd, "odd", ""}};
    const host::value_type levels(d);
    d.type = VariableType::BIT_ENUMERATED;
    d.labels.clear();
    d.bits = {{1, "lowest", ""}, {std::numeric_limits<std::int64_t>::min(), "highest", ""}};
    const host::value_type flags(d);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct row {
        const host::value_type* type;
        comrt::variant held;
        std::string named;
    };
    const row rows[] = {
        {&levels, whole(odd), "odd"},
        {&levels, whole(even), "even"},
        {&levels, unsigned_whole(odd), "odd"},
        {&flags, whole(odd), "lowest"},
        {&flags, unsigned_whole(top_bit + 1), "lowest, highest"},
        {&levels, comrt::variant(nan), ""},
        {&flags, comrt::variant(inf), ""},
        {&flags, comrt::variant(1e300), ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.named);
        EXPECT_EQ(r.type->named(r.held), r.named);
    }
}

// A label is taken in the language read before English, its case folded beyond ASCII: Latin letters with their
// accents, the sharp s as "ss", Greek (with tonos too) and Cyrillic capitals.
TEST(Values, LabelsAreTakenInTheLanguageReadThenEnglishInAnyCase) {
    host::value_description d;
    d.type = VariableType::ENUMERATED;
    d.size = 1;
    d.labels = {{1, "\u0141\u00F3d\u017A", ""}, {2, "\u03A9mega\u03C2", ""}, {3, "\u0414\u0430\u0432\u0451\u043D", ""},
                {4, "Ma\u00DFe", ""},        {5, "Lo", "Low"},                  {6, "Bas", "Lo"},
                {7, "\u0130z", ""},         {8, "\u0386\u03BB\u03C6\u03B1", ""},
                {9, "\u0388\u0389\u038A\u038C\u038E\u038F", ""}};
    const host::value_type t(std::move(d));
    struct row {
        const char* typed;
        std::optional<std::int64_t> value;
    };
    const row rows[] = {
        {"\u0142\u00D3D\u0179", 1},  // Latin Extended-A and Latin-1 capitals
        {"\u03C9MEGA\u03A3", 2},      // a final sigma is a sigma
        {"\u0434\u0410\u0412\u0401\u041D", 3},
        {"\u03AC\u03BB\u03C6\u03B1", 8},  // capitals with tonos
        {"\u03AD\u03AE\u03AF\u03CC\u03CD\u03CE", 9},
        {"MASSE", 4},
        {"masse", 4},
        {"LOW", 5},                   // English
        {"lo", 5},                    // the language read before English
        {"\u0131z", {}},              // a dotless i is no capital dotted I
        {"Lo ", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        host::value_type::entry e = t.parse(r.typed);
        ASSERT_EQ(e.value.has_value(), r.value.has_value()) << e.refusal;
        if (r.value) {
            EXPECT_EQ(host::integer_in(*e.value), *r.value);
        }
    }
}

// What ddhost prints of a value beside its parts: the value with its unit, the value by its label with the number
// held, and the text of a setting as the variable reads it.
TEST(Values, AValueShowsWithItsUnitAndByItsLabelWithTheNumberHeld) {
    const std::string low = "Low", high = "High", unit = "kPa";
    host::value_description d;
    d.type = VariableType::ENUMERATED;
    d.size = 1;
    d.labels = {{1, low, ""}, {2, high, ""}, {3, "3", ""}};  // a label that is only the number
    const host::value_type levels(d);
    d.type = VariableType::BIT_ENUMERATED;
    d.labels.clear();
    d.bits = {{1, low, ""}, {4, high, ""}};
    const host::value_type flags(d);
    host::value_description p;
    p.type = VariableType::FLOAT;
    p.unit = unit;
    const host::value_type pressure(p);
    p.unit.clear();
    const host::value_type no_unit(p);
    struct row {
        const host::value_type* type;
        comrt::variant held;
        std::string with_unit, named_with_held;
    };
    const row rows[] = {
        {&levels, comrt::variant(comrt::LONG{2}), high, high + " (2)"},
        {&levels, comrt::variant(comrt::LONG{3}), "3", "3"},
        {&levels, comrt::variant(comrt::LONG{9}), "9", "9"},  // no label
        {&flags, comrt::variant(comrt::LONG{5}), low + ", " + high, low + ", " + high + " (5)"},
        {&flags, comrt::variant(comrt::LONG{0}), "0", "0"},
        {&pressure, comrt::variant(2.5f), "2.5 " + unit, "2.5"},
        {&no_unit, comrt::variant(2.5f), "2.5", "2.5"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.named_with_held);
        EXPECT_EQ(r.type->readable_with_unit(r.held), r.with_unit);
        EXPECT_EQ(r.type->named_with_held(r.held), r.named_with_held);
    }
}

// A setting's quotes are taken off where it may be text, so that a text may start or end with blanks: a text
// variable's, and one's of which nothing is known (whose setting then reads as it looks); a number or a label keeps
// them and is refused as it came. A prompt's entry keeps its quotes: they are taken off settings alone.
TEST(Values, ASettingIsUnquotedWhereItMayBeTextAndNowhereElse) {
    host::value_description d;
    d.type = VariableType::ASCII;
    d.size = 8;
    const host::value_type text(d);
    const host::value_type number = numeric(VariableType::UNSIGNED_INTEGER, 1);
    const host::value_type untyped;
    struct row {
        const host::value_type* type;
        const char* given;
        const char* read;
    };
    const row rows[] = {
        {&text, "\" ab \"", " ab "},    {&text, "\"\"", ""},
        {&text, "\"ab", "\"ab"},  // one quote is part of the text
        {&text, "a\"b\"", "a\"b\""},    {&number, "\"5\"", "\"5\""},
        {&untyped, "\" ab \"", " ab "},  // text, blanks kept
        {&untyped, "\"5\"", "5"},        // then read as it looks
        {&untyped, "5\"", "5\""},        // one quote is part of the text
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.given);
        EXPECT_EQ(r.type->setting_text(r.given), r.read);
    }
    for (const host::value_type* t : {&text, &untyped}) {
        host::value_type::entry e = t->parse("\"ab\"");
        ASSERT_TRUE(e.value.has_value()) << e.refusal;
        EXPECT_EQ(comrt::to_utf8(e.value->bstrVal), "\"ab\"");
    }
}

// An INDEX's choices are the element indexes its list holds; an index that no 64-bit integer holds (NaN, infinite,
// past 2^63) is no element's and no choice.
class IndexChoices : public host_testing::HostTest {};

TEST_F(IndexChoices, AnIndexNoWholeNumberHoldsIsNoChoice) {
    using namespace hostapi;
    auto variable = item<IDDVariable>(CLSID_DDVariable, u"index", ItemKind::VARIABLE);
    auto type = make<IDDTypeInfo>(CLSID_DDTypeInfo);
    comrt::LONG index_type = value_of(VariableType::INDEX);
    comrt::check(type->put_Type(&index_type));
    auto list = make<IDDIndexValueList>(CLSID_DDIndexValueList);
    const comrt::variant indexes[] = {comrt::variant(std::numeric_limits<double>::quiet_NaN()),
                                      comrt::variant(comrt::SHORT{2}),
                                      comrt::variant(-std::numeric_limits<double>::infinity()),
                                      comrt::variant(1e300),
                                      unsigned_whole(std::uint64_t{1} << 63),
                                      comrt::variant(comrt::SHORT{7})};
    for (comrt::variant v : indexes) comrt::check(list->Add(&v));
    IDDIndexValueList* raw = list.get();
    comrt::check(type->putref_IndexValues(&raw));
    comrt::check(variable->putref_TypeInfo(type.get()));
    const host::value_description d = host::describe(host::object_as<host::item>(variable.get()), "");
    std::vector<std::int64_t> choices;
    for (const host::choice& c : d.labels) choices.push_back(c.value);
    EXPECT_EQ(choices, (std::vector<std::int64_t>{2, 7}));
}

}  // namespace
