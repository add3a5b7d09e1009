// The typed value layer read and shown from a plain description: what a person types becomes the held value,
// and the held value shows as the person reads it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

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

// A label is taken in the language read before English, its case folded beyond ASCII: Latin letters with their
// accents, the sharp s as "ss", Greek and Cyrillic capitals.
TEST(Values, LabelsAreTakenInTheLanguageReadThenEnglishInAnyCase) {
    host::value_description d;
    d.type = VariableType::ENUMERATED;
    d.size = 1;
    d.language = "xx";
    d.labels = {{1, "\u0141\u00F3d\u017A", ""}, {2, "\u03A9mega\u03C2", ""}, {3, "\u0414\u0430\u0432\u0451\u043D", ""},
                {4, "Ma\u00DFe", ""},        {5, "Lo", "Low"},                  {6, "Bas", "Lo"},
                {7, "\u0130z", ""}};
    const host::value_type t(std::move(d));
    struct row {
        const char* typed;
        std::optional<std::int64_t> value;
    };
    const row rows[] = {
        {"\u0142\u00D3D\u0179", 1},  // Latin Extended-A and Latin-1 capitals
        {"\u03C9MEGA\u03A3", 2},      // a final sigma is a sigma
        {"\u0434\u0410\u0412\u0401\u041D", 3},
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

}  // namespace
