// The typed value layer read and shown from a plain description: what a person types becomes the held value,
// and the held value shows as the person reads it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/calls.h"
#include "host/objects.h"
#include "host/values.h"

namespace {

using hostapi::VariableType;

comrt::variant whole(std::int64_t n) {
    comrt::variant v;
    v.vt = comrt::VT_I8;
    v.llVal = n;
    return v;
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
    struct row {
        const char* typed;
        std::optional<double> held;  // none: refused
        const char* refusal = "";
    };
    const row rows[] = {
        {"2", 64000},
        {"2.00001", 64000},         // 64000.32 counts
        {"2.00002", 64001},         // 64000.64 counts
        {"0.5", 16000},
        {"134217.72796875", 4294967295.0},  // the largest count
        {"134217.728", {}, "outside 0 to 134217.72796875"},
        {"-0.00001", 0},            // -0.32 counts: the nearest is 0
        {"-1", {}, "outside 0 to 134217.72796875"},
        {"abc", {}, "no finite decimal number"},
    };
    const host::value_type t = period();
    EXPECT_EQ(t.accepts(), "a number 0 to 134217.72796875");
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        host::value_type::entry e = t.parse(r.typed);
        ASSERT_EQ(e.value.has_value(), r.held.has_value()) << e.refusal;
        if (r.held) EXPECT_EQ(host::number_in(*e.value), *r.held);
        else EXPECT_EQ(e.refusal, r.refusal);
    }
}

TEST(Values, AScaledValueShowsTimesItsFactor) {
    const host::value_type t = period();
    EXPECT_EQ(t.show(comrt::variant(comrt::LONG{64000})), "2");
    EXPECT_EQ(t.bare(comrt::variant(comrt::LONG{16})), "0.0005");
    EXPECT_EQ(t.show(comrt::variant(comrt::LONG{64000}), "5.2f"), " 2.00");
    // The default factor changes nothing.
    host::value_description d;
    d.type = VariableType::UNSIGNED_INTEGER;
    d.size = 4;
    EXPECT_EQ(host::value_type(d).show(comrt::variant(comrt::LONG{64000})), "64000");
    EXPECT_EQ(host::value_type(d).accepts(), "a whole number 0 to 4294967295");
}

// 64-bit variants read, show, trace and go to JSON as the other integers do, every digit exact.
TEST(Values, SixtyFourBitIntegersAreReadShownTracedAndWrittenExactly) {
    comrt::variant big = whole(9007199254740993);  // past a double's whole digits
    comrt::variant top;
    top.vt = comrt::VT_UI8;
    top.ullVal = 18446744073709551615u;
    EXPECT_EQ(host::integer_in(big), 9007199254740993);
    EXPECT_EQ(host::number_in(whole(-5)), -5.0);
    EXPECT_EQ(host::value_type().show(big), "9007199254740993");
    EXPECT_EQ(host::value_type().show(top), "18446744073709551615");
    std::string traced;
    host::detail::append_variant(traced, &big);
    EXPECT_EQ(traced, "I8 9007199254740993");
    traced.clear();
    host::detail::append_variant(traced, &top);
    EXPECT_EQ(traced, "UI8 18446744073709551615");
    EXPECT_EQ(host::to_json(static_cast<const comrt::VARIANT&>(top)).dump(), R"({"UI8":18446744073709551615})");
    EXPECT_EQ(host::to_json(static_cast<const comrt::VARIANT&>(big)).dump(), R"({"I8":9007199254740993})");
}

}  // namespace
