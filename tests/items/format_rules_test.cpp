// The value-dependent format rules over a source of values that records each read: which format each
// combination of values gives, and which values are read, in which order, how often.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "variables/format_rules.h"

namespace {

using namespace t88;
using comrt::VARIANT;
using comrt::variant;

// ---- values of every kind -------------------------------------------------------------------------------

variant empty() { return variant(); }
// Sets the type tag by hand on an empty variant to get VT_NULL. In these tests NULL is a module
// code that does not equal 0, a range or unit with no cell, and a point that never exceeds a
// threshold.
variant null() {
    variant v;
    v.vt = comrt::VT_NULL;
    return v;
}
variant i2(SHORT x) { return variant(x); }
variant i4(LONG x) { return variant(x); }
variant r8(double x) { return variant(x); }
variant r4(float x) { return variant(x); }
variant text_value(std::u16string_view s) { return variant(s); }
// Each of these builders sets `vt` and writes only the union member that `vt` names. They cover
// the VARIANT types the plain `variant` constructors are not used for here, so the rules are
// checked on codes that arrive as UI1, I1, UI2 or UI4.
variant ui1(unsigned char x) {
    variant v;
    v.vt = comrt::VT_UI1;
    v.bVal = x;
    return v;
}
variant i1(signed char x) {
    variant v;
    v.vt = comrt::VT_I1;
    v.cVal = static_cast<char>(x);
    return v;
}
variant ui2(unsigned short x) {
    variant v;
    v.vt = comrt::VT_UI2;
    v.uiVal = x;
    return v;
}
variant ui4(unsigned x) {
    variant v;
    v.vt = comrt::VT_UI4;
    v.ulVal = x;
    return v;
}
variant boolean(bool x) { return variant(x); }

// Gives SCOPED_TRACE a readable name for each input, so a failing case shows which combination
// broke. A BSTR shows only its type, not its text, and any type not listed shows its raw `vt`
// number.
std::string describe(const VARIANT& v) {
    switch (v.vt) {
    case comrt::VT_EMPTY: return "EMPTY";
    case comrt::VT_NULL: return "NULL";
    case comrt::VT_BSTR: return "BSTR";
    case comrt::VT_I1: return "I1 " + std::to_string(v.cVal);
    case comrt::VT_UI1: return "UI1 " + std::to_string(v.bVal);
    case comrt::VT_I2: return "I2 " + std::to_string(v.iVal);
    case comrt::VT_UI2: return "UI2 " + std::to_string(v.uiVal);
    case comrt::VT_I4: return "I4 " + std::to_string(v.lVal);
    case comrt::VT_UI4: return "UI4 " + std::to_string(v.ulVal);
    case comrt::VT_R4: return "R4 " + std::to_string(v.fltVal);
    case comrt::VT_R8: return "R8 " + std::to_string(v.dblVal);
    case comrt::VT_BOOL: return v.boolVal ? "BOOL true" : "BOOL false";
    default: return "vt " + std::to_string(v.vt);
    }
}

// ---- a recording source of values -----------------------------------------------------------------------

struct recording_values {
    // The values a rule is allowed to read, by variable name. Any name not in this map fails the
    // test when read.
    std::map<std::u16string, variant> current;
    // Every name read, in order, with repeats kept, so a test can check which values a rule reads,
    // in what order and how often.
    std::vector<std::u16string> reads;

    value_source source() {
        // The lambda captures `this`, so the source works only while this `recording_values` is
        // alive. Because it looks values up at each call, changes made to `current` after
        // `source()` is taken are seen by the next read. A read of an unknown name records a
        // failure and returns EMPTY, so the rule can still finish.
        return [this](text name) {
            reads.emplace_back(name);
            auto it = current.find(std::u16string(name));
            if (it == current.end()) {
                ADD_FAILURE() << "read of a variable the rule has no business with";
                return variant();
            }
            return it->second;
        };
    }
};

// Narrows each UTF-16 unit to a char. This is exact only for the ASCII names and format texts
// compared here, and it lets a mismatch print as plain text.
std::string utf8(std::u16string_view s) { return std::string(s.begin(), s.end()); }

std::vector<std::string> names(const std::vector<std::u16string>& reads) {
    std::vector<std::string> out;
    for (auto& r : reads) out.push_back(utf8(r));
    return out;
}

// The order the pressure rule reads in when it goes on to the table. `module_reads` is the shorter
// order seen when the module codes alone already rule out a cell: then `pressure_units` is never
// read.
const std::vector<std::string> pressure_reads = {"module_type_code", "module_range_code", "pressure_units"};
const std::vector<std::string> module_reads = {"module_type_code", "module_range_code"};

// ---- the pressure table -------------------------------------------------------------------------------

// The 27 pressure unit codes of pressure_units, ascending: the rows are tested in this order.
TEST(PressureFormatTable, HasOneRowPerPressureUnitCodeInAscendingOrder) {
    // Builds the expected codes: 14 (1–14) + 1 (145) + 5 (170–174) + 4 (176–179) + 3 (237–239) =
    // 27. The gap at 175 is probed again by the fallback test.
    std::vector<SHORT> codes;
    for (SHORT c = 1; c <= 14; ++c) codes.push_back(c);
    codes.push_back(145);
    for (SHORT c = 170; c <= 174; ++c) codes.push_back(c);
    for (SHORT c = 176; c <= 179; ++c) codes.push_back(c);
    for (SHORT c = 237; c <= 239; ++c) codes.push_back(c);
    ASSERT_EQ(codes.size(), 27u);
    std::vector<SHORT> rows;
    for (const auto& row : PressureFormatTable) rows.push_back(row.unit);
    EXPECT_EQ(rows, codes);
    // Every cell must be a non-empty format ending in 'f' with no leading '%'.
    for (const auto& row : PressureFormatTable)
        for (text cell : row.cells) {
            EXPECT_FALSE(cell.empty()) << "unit " << row.unit;
            EXPECT_EQ(cell.back(), u'f') << "unit " << row.unit;
            EXPECT_NE(cell.front(), u'%') << "formats carry no percent sign";
        }
}

struct module_case {
    variant type;
    variant range;
    SHORT unit;
    text expected;
};

// Cells of the table, covering all eleven columns with a row whose neighbouring cells differ, so that a
// shifted column shows; the module codes in several VARIANT types.
TEST(SelectPressureFormat, ChoosesTheCellOfModuleTypeRangeAndUnit) {
    // From these rows, module type 0 picks a column by range 0–5, and any other type picks one by
    // range 1–5, eleven columns in all. For example, unit 237 with type 0 and range 3 gives
    // "8.5f", and so does type 1 with range 1.
    const module_case cases[] = {
        // MPa: every column
        {i2(0), i2(0), 237, u"10.7f"}, {i2(0), i2(1), 237, u"10.7f"}, {i2(0), i2(2), 237, u"9.6f"},
        {i2(0), i2(3), 237, u"8.5f"},  {i2(0), i2(4), 237, u"7.4f"},  {i2(0), i2(5), 237, u"7.3f"},
        {i2(1), i2(1), 237, u"8.5f"},  {i2(1), i2(2), 237, u"7.4f"},  {i2(2), i2(3), 237, u"6.3f"},
        {i2(2), i2(4), 237, u"7.3f"},  {i2(1), i2(5), 237, u"6.2f"},
        // the cells that follow no formula
        {i2(0), i2(3), 12, u"7.2f"}, {i2(0), i2(3), 1, u"8.2f"}, {i2(0), i2(2), 173, u"8.2f"},
        {i2(0), i2(3), 173, u"6.0f"},
        // first and last rows, the wide Pa cells
        {i2(0), i2(0), 1, u"7.4f"}, {i2(1), i2(5), 1, u"8.0f"}, {i2(0), i2(5), 11, u"10.0f"},
        {i2(2), i2(4), 11, u"10.0f"}, {i2(0), i2(0), 239, u"6.2f"}, {i2(2), i2(5), 239, u"9.0f"},
        {i2(1), i2(2), 179, u"6.3f"}, {i2(0), i2(4), 145, u"6.0f"},
        // codes of other types: compared by value
        {ui1(0), ui1(3), 12, u"7.2f"}, {i4(0), i4(3), 12, u"7.2f"}, {r8(0.0), r8(3.0), 12, u"7.2f"},
        {r4(0.0f), ui2(3), 12, u"7.2f"}, {i1(0), ui4(3), 12, u"7.2f"}, {boolean(false), i2(3), 12, u"7.2f"},
        // EMPTY counts as 0 for the module type and for the range
        {empty(), i2(3), 12, u"7.2f"}, {empty(), empty(), 237, u"10.7f"},
        // any type that does not equal 0 selects the other group: NULL, text, 255, true (-1)
        {null(), i2(1), 237, u"8.5f"}, {text_value(u"0"), i2(1), 237, u"8.5f"}, {ui1(255), i2(1), 237, u"8.5f"},
        {boolean(true), i2(5), 237, u"6.2f"}, {r8(0.5), i2(2), 237, u"7.4f"},
    };
    // A fresh recorder for each case, so `reads` holds only this evaluation's reads.
    for (const module_case& k : cases) {
        recording_values values;
        values.current = {{u"module_type_code", k.type}, {u"module_range_code", k.range},
                          {u"pressure_units", i2(k.unit)}};
        SCOPED_TRACE("type " + describe(k.type) + ", range " + describe(k.range) + ", unit " + std::to_string(k.unit));
        EXPECT_EQ(utf8(SelectPressureFormat(values.source())), utf8(k.expected));
        EXPECT_EQ(names(values.reads), pressure_reads);
    }
}

// Every row is reached by its code, in whichever numeric type the unit arrives.
TEST(SelectPressureFormat, ReachesEveryRowByItsCodeInAnyNumericType) {
    // For each row, the unit code is tried as I2, I4, R8, R4, UI2 and UI4. With type 0 and range
    // 5, every form must reach column 5 of that row.
    for (const auto& row : PressureFormatTable) {
        const variant units[] = {i2(row.unit), i4(row.unit), r8(row.unit), r4(static_cast<float>(row.unit)),
                                 ui2(static_cast<unsigned short>(row.unit)), ui4(static_cast<unsigned>(row.unit))};
        for (const variant& unit : units) {
            recording_values values;
            values.current = {{u"module_type_code", i2(0)}, {u"module_range_code", i2(5)}, {u"pressure_units", unit}};
            SCOPED_TRACE(describe(unit));
            EXPECT_EQ(utf8(SelectPressureFormat(values.source())), utf8(row.cells[5]));
        }
        // The guard keeps the cast to unsigned char exact; every code in the table is at most 239.
        // Type 7 with range 1 must give `cells[6]`: the first column of the other-type group.
        if (row.unit <= 255) {
            recording_values values;
            values.current = {{u"module_type_code", i2(7)},
                              {u"module_range_code", i2(1)},
                              {u"pressure_units", ui1(static_cast<unsigned char>(row.unit))}};
            EXPECT_EQ(utf8(SelectPressureFormat(values.source())), utf8(row.cells[6])) << row.unit;
        }
    }
}

struct no_cell_case {
    const char* what;
    variant type;
    variant range;
    variant unit;
    std::vector<std::string> reads;
};

// Each of these cases must give the fallback "12.6f". Where the module codes already leave no
// column (range 0 for another type, range out of 0–5, or a range that is not numeric), the units
// are never read.
TEST(SelectPressureFormat, GivesTheFallbackWhereTheTableHasNoCell) {
    const no_cell_case cases[] = {
        {"other type, range 0", i2(1), i2(0), i2(6), module_reads},
        {"other type, range 0 as R8", i2(2), r8(0.0), i2(6), module_reads},
        {"NULL type, range 0", null(), i2(0), i2(6), module_reads},
        {"type 0, range 6", i2(0), i2(6), i2(6), module_reads},
        {"type 0, range -1", i2(0), i2(-1), i2(6), module_reads},
        {"other type, range 6", i2(1), i2(6), i2(6), module_reads},
        {"other type, range -1", i2(1), i2(-1), i2(6), module_reads},
        {"type 0, range 2.5", i2(0), r8(2.5), i2(6), module_reads},
        {"type 0, range NULL", i2(0), null(), i2(6), module_reads},
        {"other type, range NULL", i2(1), null(), i2(6), module_reads},
        {"type 0, range text", i2(0), text_value(u"1"), i2(6), module_reads},
        {"other type, range EMPTY", i2(1), empty(), i2(6), module_reads},
        {"unit 0", i2(0), i2(1), i2(0), pressure_reads},
        {"unit 15", i2(0), i2(1), i2(15), pressure_reads},
        {"unit 175, between 174 and 176", i2(0), i2(1), i2(175), pressure_reads},
        {"unit 240", i2(1), i2(1), i2(240), pressure_reads},
        {"unit 144", i2(0), i2(1), i2(144), pressure_reads},
        {"unit 6.5", i2(0), i2(1), r8(6.5), pressure_reads},
        {"unit EMPTY", i2(0), i2(1), empty(), pressure_reads},
        {"unit NULL", i2(0), i2(1), null(), pressure_reads},
        {"unit text", i2(0), i2(1), text_value(u"6"), pressure_reads},
        {"unit NaN", i2(0), i2(1), r8(std::nan("")), pressure_reads},
    };
    for (const no_cell_case& k : cases) {
        recording_values values;
        // The type and range change per case; unit 6 is a row of the table, so any fallback in the
        // first twelve cases comes from the module codes alone.
        values.current = {{u"module_type_code", k.type}, {u"module_range_code", k.range}, {u"pressure_units", k.unit}};
        SCOPED_TRACE(k.what);
        EXPECT_EQ(utf8(SelectPressureFormat(values.source())), "12.6f");
        EXPECT_EQ(names(values.reads), k.reads);
    }
}

// ---- the magnitude rule -------------------------------------------------------------------------------

struct points_case {
    variant y1;
    variant y2;
    const char* expected;
};

// Reads per evaluation: each threshold tested reads y2, y1, y1, y2.
std::vector<std::string> magnitude_reads(std::size_t thresholds_tested) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < thresholds_tested; ++i)
        for (const char* n : {"scaled_point_y_2", "scaled_point_y_1", "scaled_point_y_1", "scaled_point_y_2"})
            out.push_back(n);
    return out;
}

// Thresholds are tested in rising order until one is not exceeded. "8.5f" stops at the first test;
// "8.f" means all five were exceeded.
std::size_t tests_for(std::string_view format) {
    if (format == "8.5f") return 1;
    if (format == "8.4f") return 2;
    if (format == "8.3f") return 3;
    if (format == "8.2f") return 4;
    return 5;
}

TEST(SelectMagnitudeFormat, FollowsTheLargestThresholdExceededByEitherPoint) {
    // Reading the cases, the thresholds are 1, 10, 100, 1000 and 10000, and a point must exceed
    // one in magnitude. 1 and -1 still give "8.5f", while 1.0001 gives "8.4f". Traced: y2 = 500
    // exceeds 1, 10 and 100 but not 1000, so four tests give "8.2f". A NaN point and a NULL point
    // never exceed, and text exceeds everything.
    const points_case cases[] = {
        // at and just beyond every threshold, above and below, on either point
        {i2(0), i2(0), "8.5f"},         {i2(0), i2(1), "8.5f"},          {i2(1), i2(0), "8.5f"},
        {r8(-1.0), i2(0), "8.5f"},      {i2(0), r8(-1.0), "8.5f"},       {r8(1.0001), i2(0), "8.4f"},
        {i2(0), r8(-1.0001), "8.4f"},   {i2(0), i2(10), "8.4f"},         {r8(-10.0), i2(0), "8.4f"},
        {i2(0), r8(10.5), "8.3f"},      {r8(-10.5), i2(0), "8.3f"},      {i2(100), i2(0), "8.3f"},
        {i2(0), r8(-100.25), "8.2f"},   {r8(100.25), i2(0), "8.2f"},     {i2(1000), i2(-1000), "8.2f"},
        {r8(-1000.5), i2(0), "8.1f"},   {i2(0), r8(1000.5), "8.1f"},     {i2(0), i2(10000), "8.1f"},
        {i2(-10000), i2(0), "8.1f"},    {r8(10000.5), i2(0), "8.f"},     {i2(0), r8(-10000.5), "8.f"},
        {i4(1000000), i4(-1000000), "8.f"},
        // the larger of the two decides, whichever it is
        {i2(5), i2(500), "8.2f"},       {i2(-500), i2(5), "8.2f"},       {r8(0.5), r8(-20000.0), "8.f"},
        // other numeric types
        {r4(10.5f), r4(0.0f), "8.3f"},  {ui1(200), ui1(0), "8.2f"},      {ui2(20000), i2(0), "8.f"},
        {i1(-128), i1(0), "8.2f"},      {ui4(50000), i2(0), "8.f"},      {boolean(true), boolean(false), "8.5f"},
        // EMPTY counts as 0; NULL never holds, so the other point decides
        {empty(), empty(), "8.5f"},     {null(), i2(50), "8.3f"},        {i2(-50), null(), "8.3f"},
        {null(), null(), "8.5f"},       {empty(), r8(-2.0), "8.4f"},     {r8(std::nan("")), i2(0), "8.5f"},
        // a text is greater than every number
        {text_value(u"1"), i2(0), "8.f"}, {i2(0), text_value(u""), "8.f"},
    };
    for (const points_case& k : cases) {
        recording_values values;
        values.current = {{u"scaled_point_y_1", k.y1}, {u"scaled_point_y_2", k.y2}};
        SCOPED_TRACE("y1 " + describe(k.y1) + ", y2 " + describe(k.y2));
        EXPECT_EQ(utf8(SelectMagnitudeFormat(values.source())), k.expected);
        // Checks that the rule reads exactly as many times as its result implies, so it stops at
        // the first threshold not exceeded.
        EXPECT_EQ(names(values.reads), magnitude_reads(tests_for(k.expected)));
    }
}

// ---- the range-value rule -----------------------------------------------------------------------------

struct range_value_case {
    variant code;
    bool pressure;
};

TEST(SelectRangeValueFormat, TakesThePressureRuleOnlyWhileThePrimaryVariableIsCodeZero) {
    // `primary_variable_code` counts as zero when it is 0 in any numeric type or EMPTY. NULL,
    // text, 0.1, -1, 255 and true all choose the magnitude rule.
    const range_value_case cases[] = {
        {i2(0), true},    {i4(0), true},    {r8(0.0), true},  {ui1(0), true},        {empty(), true},
        {i2(2), false},   {i4(2), false},   {r8(0.1), false}, {null(), false},       {text_value(u"0"), false},
        {i2(-1), false},  {ui1(255), false}, {boolean(true), false},
    };
    for (const range_value_case& k : cases) {
        recording_values values;
        // The module values make the pressure rule give "10.7f". Both points are 0, so the
        // magnitude rule stops after one threshold with "8.5f". The two results differ, so the
        // branch taken shows.
        values.current = {{u"primary_variable_code", k.code}, {u"module_type_code", i2(0)},
                          {u"module_range_code", i2(1)},      {u"pressure_units", i2(237)},
                          {u"scaled_point_y_1", i2(0)},       {u"scaled_point_y_2", i2(0)}};
        SCOPED_TRACE(describe(k.code));
        std::vector<std::string> expected_reads = {"primary_variable_code"};
        // The code is read first, then exactly the reads of the chosen rule follow, with none from
        // the other rule.
        const auto& rule = k.pressure ? pressure_reads : magnitude_reads(1);
        expected_reads.insert(expected_reads.end(), rule.begin(), rule.end());
        EXPECT_EQ(utf8(SelectRangeValueFormat(values.source())), k.pressure ? "10.7f" : "8.5f");
        EXPECT_EQ(names(values.reads), expected_reads);
    }
}

// Each evaluation starts from the values as they are now: nothing read earlier is reused.
TEST(SelectRangeValueFormat, ReadsEverythingAgainInEachEvaluation) {
    // Traced: code 0 → pressure rule, "10.7f", 1 + 3 reads. Code 2 → magnitude rule: y2 = 50
    // exceeds 1 and 10 but not 100, so "8.3f", 1 + 3×4 = 13 reads. Code 0 with unit 1 → "7.3f", 4
    // reads. That makes 21 in all.
    recording_values values;
    values.current = {{u"primary_variable_code", i2(0)}, {u"module_type_code", i2(0)}, {u"module_range_code", i2(1)},
                      {u"pressure_units", i2(237)},      {u"scaled_point_y_1", i2(0)}, {u"scaled_point_y_2", i2(50)}};
    // One source is kept across all three evaluations, so the edits to `values.current` between
    // calls are what each call reads.
    auto source = values.source();
    EXPECT_EQ(utf8(SelectRangeValueFormat(source)), "10.7f");
    values.current[u"primary_variable_code"] = i2(2);
    EXPECT_EQ(utf8(SelectRangeValueFormat(source)), "8.3f");
    values.current[u"primary_variable_code"] = i2(0);
    values.current[u"pressure_units"] = i2(1);
    EXPECT_EQ(utf8(SelectRangeValueFormat(source)), "7.3f");
    EXPECT_EQ(values.reads.size(), 4u + 13u + 4u);
}

// A read that fails ends the evaluation there: nothing after it is read.
TEST(FormatRules, AFailingReadEndsTheEvaluation) {
    // Every name reads as SHORT 0, so the code selects the pressure rule. The read of
    // `pressure_units` throws, and the exception must reach the caller with no read recorded after
    // it.
    std::vector<std::u16string> reads;
    value_source failing_units = [&](text name) {
        reads.emplace_back(name);
        if (name == u"pressure_units") throw comrt::hresult_error(comrt::E_FAIL);
        return variant(SHORT(0));
    };
    EXPECT_THROW(SelectRangeValueFormat(failing_units), comrt::hresult_error);
    EXPECT_EQ(names(reads), (std::vector<std::string>{"primary_variable_code", "module_type_code",
                                                      "module_range_code", "pressure_units"}));
}

}  // namespace
