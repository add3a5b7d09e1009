// The analog output loop, the range of the primary variable and the dynamic-variable mapping, driven through
// a host session. The run-time references run against a kernel whose arrays and collections each test
// shapes, so that they do not depend on how far the items of the device variables are built.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "device_world.h"
#include "failure_leaves.h"
#include "fixture.h"
#include "language_markers.h"
#include "report_text.h"
#include "step_reader.h"

namespace item_testing {
namespace {

using comrt::HRESULT;
using comrt::SHORT;
using comrt::variant;

// Each helper wraps a number in a variant of a fixed numeric form, so the tests can give the same
// code as I2, I4 or R8 and show that the rules depend on the value and not on its form.
variant i2(SHORT v) { return variant(v); }
variant i4(comrt::LONG v) { return variant(v); }
variant r8(double v) { return variant(v); }
// A default-made variant stays EMPTY; this one is set to VT_NULL. The tests treat the two
// differently: an EMPTY code counts as the pressure, while a NULL code selects no device variable.
variant null() {
    variant v;
    v.vt = comrt::VT_NULL;
    return v;
}

// ---- the steps the text gives, as building blocks of the expectations ------------------------------------

const steps_t texts{"label", "help"};

// ---- the session with its world --------------------------------------------------------------------------

// Module type 0, range 0, unit MPa ("10.7f"); points 0 and 50 ("8.3f", three thresholds tested); the PV the
// pressure; the other slots the temperature, the scaled variable and the analog output.
void prepare(host::session& s) {
    // Every fixture and fault case calls this first. Tests that change a value inside a loop call
    // it again, so each pass starts from the same values.
    s.set_value("module_type_code", i2(0));
    s.set_value("module_range_code", i2(0));
    s.set_value("pressure_units", i2(237));
    s.set_value("scaled_point_y_1", i2(0));
    s.set_value("scaled_point_y_2", i2(50));
    s.set_value("primary_variable_code", i2(0));
    s.set_value("secondary_variable_code", i2(1));
    s.set_value("tertiary_variable_code", i2(2));
    s.set_value("quaternary_variable_code", i2(245));
}

// Fixture for the session-driven tests. SetUp runs the base setup first, so the session exists. It
// then sets the values and only then builds the kernel over that session and the described world.
class LoopRangeDynamic : public ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        prepare(session());
        kernel_ = comrt::make_object<world_kernel>(session(), device_world::described());
    }
    // The kernel is released before the base fixture's own teardown runs, so it does not outlive
    // the session it was built with.
    void TearDown() override {
        kernel_.reset();
        ItemTest::TearDown();
    }

    // Tests reach the kernel's world (its collections) and its before_variable hook through this
    // accessor.
    world_kernel& kernel() { return *kernel_; }

    // The status is checked with a non-fatal EXPECT, so a failed compute is reported and the
    // caller still gets the host's JSON for whatever the request left.
    json attributes_of(const std::string& name) {
        EXPECT_EQ(compute_with(session(), kernel_.get(), name), comrt::S_OK) << name;
        return session().find(name)->to_json();
    }
    // Records one request with nested recording off. The recorder is reset before recording and
    // again after the lines are taken, so no other request's calls leak into the result. steps_of,
    // reads_in and the trace comparisons all consume these lines.
    std::vector<std::string> trace_of(const std::string& name) {
        host::reset();
        host::record_nested(false);
        host::start_recording();
        HRESULT hr = compute_with(session(), kernel_.get(), name);
        host::stop_recording();
        EXPECT_EQ(hr, comrt::S_OK) << name;
        auto lines = host::take_lines();
        host::reset();
        return lines;
    }

private:
    // Owns the kernel for the whole test; TearDown clears it.
    comrt::com_ptr<world_kernel> kernel_;
};

// The fifteen items that the every-item and fault suites run over. Each name also becomes a test
// name, so every entry must be a valid gtest name.
const std::vector<std::string> all_items = {
    "loopCurrent",      "loop_alarm_code",    "loop_flags",         "analog_io",           "percentRange",
    "transfer_function", "upperRange_value",  "lowerRange_value",   "scaling",             "primary_variable",
    "secondary_variable", "tertiary_variable", "quaternary_variable", "dynamic_variables", "pv_units_relation"};

// ---- block order of the variables ---------------------------------------------------------------------------

struct block_case {
    // The item requested, the primary-variable code set before the request, and the steps its
    // trace must reduce to.
    const char* item;
    SHORT primary_variable_code;
    steps_t steps;
};
// Makes gtest name a failing case by its item rather than dumping the struct's bytes.
void PrintTo(const block_case& c, std::ostream* os) { *os << c.item; }

class LoopRangeBlockOrder : public LoopRangeDynamic, public ::testing::WithParamInterface<block_case> {};

// The code is set before trace_of, so the recorded request is the only one whose calls are
// compared.
TEST_P(LoopRangeBlockOrder, StepsArriveInTheDescriptionsOrder) {
    set("primary_variable_code", GetParam().primary_variable_code);
    EXPECT_EQ(steps_of(trace_of(GetParam().item)), GetParam().steps);
}

// Expected steps are built by joining step pieces with +. For the range values, the format rule
// appears twice: once for DisplayFormat and once for EditFormat, each time after a fresh read of
// primary_variable_code. With code 2 it is magnitude_rule(3) for lowerRange_value, and with code 0
// the pressure_rule for upperRange_value. For transfer_function, the handling step reads the code
// before READ and WRITE, and the values come as 1 then 0.
INSTANTIATE_TEST_SUITE_P(
    Variables, LoopRangeBlockOrder,
    ::testing::Values(
        block_case{"loopCurrent", 0,
                   texts + classes({4, 9}) + read_only + float_type + format("DisplayFormat", ".3f") +
                       format("EditFormat", "8.3f") + steps_t{"unit"}},
        block_case{"loop_alarm_code", 0,
                   texts + classes({4}) + read_write + enumerated(1) +
                       steps_t{"value 0 from alarm_selection_code", "value 1 from alarm_selection_code"}},
        block_case{"loop_flags", 0,
                   texts + classes({4}) + read_only + bit_enumerated(1) +
                       steps_t{"bit 1 from analog_channel_flags value 1"}},
        block_case{"percentRange", 0,
                   texts + classes({2, 9}) + read_only + float_type + format("DisplayFormat", ".3f") + steps_t{"unit"}},
        block_case{"transfer_function", 0,
                   texts + classes({2}) + steps_t{"handling cleared", "read primary_variable_code", "READ", "WRITE"} +
                       enumerated(1) + steps_t{"value 1", "value 0"}},
        block_case{"upperRange_value", 0,
                   texts + classes({2}) + float_type + reads({"primary_variable_code"}) + pressure_rule +
                       format("DisplayFormat", "10.7f") + reads({"primary_variable_code"}) + pressure_rule +
                       format("EditFormat", "10.7f")},
        block_case{"lowerRange_value", 2,
                   texts + classes({2}) + float_type + reads({"primary_variable_code"}) + magnitude_rule(3) +
                       format("DisplayFormat", "8.3f") + reads({"primary_variable_code"}) + magnitude_rule(3) +
                       format("EditFormat", "8.3f")}),
    [](const auto& info) { return std::string(info.param.item); });


// ---- what holds for every item ------------------------------------------------------------------------------

class LoopRangeEveryItem : public LoopRangeDynamic, public ::testing::WithParamInterface<std::string> {};

// Two requests in a row must record the same non-empty calls, so nothing kept from the first
// request changes what the second one does.
TEST_P(LoopRangeEveryItem, ASecondRequestMakesTheSameCalls) {
    auto first = trace_of(GetParam());
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(trace_of(GetParam()), first);
}

INSTANTIATE_TEST_SUITE_P(All, LoopRangeEveryItem, ::testing::ValuesIn(all_items), [](const auto& info) { return info.param; });

// Every host call of a request fails in turn, on the path where the references resolve and on the paths where
// they do not (reports) or where the other rule is taken.
struct fault_case {
    // The test name, the item requested, and an optional function that moves the session onto
    // another rule after prepare. A null shape keeps the default path.
    std::string what;
    std::string item;
    std::function<void(host::session&)> shape;
};
void PrintTo(const fault_case& c, std::ostream* os) { *os << c.what; }

// Not derived from LoopRangeDynamic: the fault harness hands its own session to the setup lambda,
// so the fixture's session and kernel would go unused.
class LoopRangeEveryCallFails : public ::testing::TestWithParam<fault_case> {};

// The setup lambda shapes each session it gets and returns the request as a callable. The code
// tables are computed before the kernel exists, and comrt::check makes a failing setup call stand
// out from the request's own calls.
TEST_P(LoopRangeEveryCallFails, TheRequestEndsWithItsCodeAndLeavesNothingAlive) {
    const fault_case& fc = GetParam();
    expect_fails_cleanly_in_session([fc](host::session& s) {
        prepare(s);
        for (const char* table : {"alarm_selection_code", "analog_channel_flags"}) comrt::check(s.compute(table));
        if (fc.shape) fc.shape(s);
        auto k = comrt::make_object<world_kernel>(s, device_world::described());
        // k is captured by value, so the kernel lives as long as the callable. s is captured by
        // reference and is only valid while the harness keeps that session.
        return [&s, k, item = fc.item] { return compute_with(s, k.get(), item); };
    });
}

// One default case per item, then shaped cases. Code 2 sends the range values and the transfer
// function down the scaled rule. Code 3 leaves the device-variable references unresolved, which is
// the path that writes reports.
std::vector<fault_case> fault_cases() {
    std::vector<fault_case> cases;
    for (const std::string& item : all_items) cases.push_back({item, item, nullptr});
    // variable is always a string literal here, so copying the pointer into the returned setter is
    // enough to keep the name valid.
    auto code = [](const char* variable, SHORT v) {
        return [variable, v](host::session& s) { s.set_value(variable, i2(v)); };
    };
    cases.push_back({"upperRange_value_scaled", "upperRange_value", code("primary_variable_code", 2)});
    cases.push_back({"lowerRange_value_scaled", "lowerRange_value", code("primary_variable_code", 2)});
    cases.push_back({"transfer_function_scaled", "transfer_function", code("primary_variable_code", 2)});
    cases.push_back({"scaling_unresolved", "scaling", code("primary_variable_code", 3)});
    cases.push_back({"primary_variable_unresolved", "primary_variable", code("primary_variable_code", 3)});
    cases.push_back({"pv_units_relation_unresolved", "pv_units_relation", code("primary_variable_code", 3)});
    cases.push_back({"secondary_variable_unresolved", "secondary_variable", code("secondary_variable_code", 3)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Items, LoopRangeEveryCallFails, ::testing::ValuesIn(fault_cases()),
                         [](const auto& info) { return info.param.what; });

// ---- texts: what the text says of them, checked without retyping them ----------------------------------------

TEST_F(LoopRangeDynamic, TextsCarryTheLanguagePiecesTheTextGives) {
    // markers is the text that languages() returns for the property; "" means a text with no
    // language pieces at all.
    struct expectation {
        const char* item;
        const char* property;
        const char* markers;
    };
    // The marker sets differ between items: analog_io's and scaling's Help carry "fr de" without
    // kt, and loopCurrent's ConstantUnit carries kt alone.
    const expectation cases[] = {
        {"loopCurrent", "Label", ""},           {"loopCurrent", "Help", ""},
        {"loopCurrent", "ConstantUnit", "kt"},  {"loop_flags", "Label", ""},
        {"loop_flags", "Help", ""},             {"loop_alarm_code", "Label", "fr de kt"},
        {"loop_alarm_code", "Help", "fr de kt"}, {"analog_io", "Label", "fr de kt"},
        {"analog_io", "Help", "fr de"},         {"percentRange", "Label", "fr de kt"},
        {"percentRange", "Help", "fr de kt"},   {"percentRange", "ConstantUnit", "kt"},
        {"transfer_function", "Label", "fr de kt"}, {"transfer_function", "Help", "fr de kt"},
        {"upperRange_value", "Label", "fr de kt"},  {"upperRange_value", "Help", "fr de kt"},
        {"lowerRange_value", "Label", "fr de kt"},  {"lowerRange_value", "Help", "fr de kt"},
        {"scaling", "Label", "fr de kt"},       {"scaling", "Help", "fr de"},
    };
    for (const expectation& e : cases) {
        json j = attributes_of(e.item);
        // ASSERT stops at a missing property, because languages() would otherwise be handed a null
        // value.
        ASSERT_TRUE(j.contains(e.property)) << e.item << " " << e.property;
        EXPECT_EQ(languages(j[e.property]), e.markers) << e.item << " " << e.property;
    }
}

// The members of the analog channel repeat, or deliberately do not repeat, the texts of their variables.
TEST_F(LoopRangeDynamic, AnalogChannelMembersAndTheirVariablesTexts) {
    json io = attributes_of("analog_io");
    json current = attributes_of("loopCurrent"), alarm = attributes_of("loop_alarm_code"),
         flags = attributes_of("loop_flags");
    // Members are matched by position: the value, the alarm code and the channel flags, in that
    // order.
    ASSERT_EQ(io["Members"].size(), 3u);
    const json& value = io["Members"][0];
    const json& alarm_code = io["Members"][1];
    const json& channel = io["Members"][2];
    EXPECT_EQ(value["Name"], "ANALOG_VALUE");
    EXPECT_EQ(value["Reference"], json({{"name", "loopCurrent"}, {"kind", "VARIABLE"}}));
    // The value member shares the loop current's label but has a Help of its own. The alarm member
    // keeps the variable's Help but has its own Description. The flags member repeats both.
    EXPECT_EQ(value["Description"], current["Label"]);
    EXPECT_NE(value["Help"], current["Help"]);
    EXPECT_EQ(languages(value["Help"]), "fr de kt");
    EXPECT_EQ(alarm_code["Name"], "ALARM_CODE");
    EXPECT_EQ(alarm_code["Reference"], json({{"name", "loop_alarm_code"}, {"kind", "VARIABLE"}}));
    EXPECT_NE(alarm_code["Description"], alarm["Label"]);
    EXPECT_EQ(languages(alarm_code["Description"]), "fr de kt");
    EXPECT_EQ(alarm_code["Help"], alarm["Help"]);
    EXPECT_EQ(channel["Name"], "ANALOG_CHANNEL_FLAGS");
    EXPECT_EQ(channel["Reference"], json({{"name", "loop_flags"}, {"kind", "VARIABLE"}}));
    EXPECT_EQ(channel["Description"], flags["Label"]);
    EXPECT_EQ(channel["Help"], flags["Help"]);
}

// The range collection carries the analog channel's label and help, and its static members the helps of the
// range variables.
TEST_F(LoopRangeDynamic, RangeCollectionRepeatsTheTextsOfItsItems) {
    json scaling = attributes_of("scaling"), io = attributes_of("analog_io");
    EXPECT_EQ(scaling["Label"], io["Label"]);
    EXPECT_EQ(scaling["Help"], io["Help"]);
    const std::vector<std::pair<std::string, std::string>> members = {{"RANGE_UNITS", "pressure_units"},
                                                                      {"PERCENT_RANGE", "percentRange"},
                                                                      {"TRANSFER_FUNCTION", "transfer_function"},
                                                                      {"UPPER_RANGE_VALUE", "upperRange_value"},
                                                                      {"LOWER_RANGE_VALUE", "lowerRange_value"}};
    // Positions matter: the members list must have the same length and order as the table below.
    ASSERT_EQ(scaling["Members"].size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        const json& m = scaling["Members"][i];
        SCOPED_TRACE(members[i].first);
        EXPECT_EQ(m["Name"], members[i].first);
        EXPECT_EQ(m["Reference"], json({{"name", members[i].second}, {"kind", "VARIABLE"}}));
        EXPECT_EQ(languages(m["Description"]), "fr de kt");
        EXPECT_EQ(languages(m["Help"]), "fr de kt");
        // RANGE_UNITS points at a different variable depending on the primary-variable code, and
        // its texts are not compared with a variable's; the other four are.
        if (i == 0) continue;
        json variable = attributes_of(members[i].second);
        EXPECT_EQ(m["Help"], variable["Help"]);
        // Of the four, only TRANSFER_FUNCTION reuses its variable's label as Description; the
        // others must differ from it.
        EXPECT_EQ(m["Description"] == variable["Label"], members[i].first == "TRANSFER_FUNCTION");
    }
}

// ---- loop output --------------------------------------------------------------------------------------------

// The label the host holds for value `v` of a variable's enumeration (or bit `v`).
std::string label_of(const json& item, int v, const char* list = "EnumValues") {
    // Linear search by key in the chosen list. A key that is absent yields a placeholder naming
    // it, so an EXPECT_EQ fails with a readable value instead of throwing on a null lookup.
    for (const json& e : item["TypeInfo"][list])
        if (e["key"] == v) return e["value"]["Description"];
    return "(no value " + std::to_string(v) + ")";
}

// Keeps the host's order, so tests can check the order of the values (for example 1 before 0) as
// well as the keys themselves.
std::vector<int> keys(const json& entries) {
    std::vector<int> k;
    for (const json& e : entries) k.push_back(e["key"]);
    return k;
}

class LoopRangeOutput : public LoopRangeDynamic {
protected:
    // Both code tables are computed before any loop-output request, because the alarm and flag
    // labels are copied from them. ASSERT in SetUp ends the test if a table cannot be computed.
    void SetUp() override {
        LoopRangeDynamic::SetUp();
        for (const char* table : {"alarm_selection_code", "analog_channel_flags"})
            ASSERT_EQ(session().compute(table), comrt::S_OK) << table;
        // The tables keep what they hold now, including a label a test changes, until asked for again.
        session().compute_on_demand(false);
    }

    // Rewrites the label of value `v` in the code table, as a host's own change would.
    void rename(const char* table, int v, std::u16string_view label) {
        // Reaches the table's enumeration entry through its COM identity and type info and
        // rewrites that entry's Description directly on the host object, bypassing any request.
        auto var = comrt::com_ptr<comrt::IUnknown>::copy(session().find(table)->identity()).as<hostapi::IDDVariable>();
        comrt::com_ptr<hostapi::IDDTypeInfo> types;
        ASSERT_EQ(var->get_TypeInfo(types.put()), comrt::S_OK);
        comrt::com_ptr<comrt::IDispatch> entry;
        ASSERT_EQ(types->get_EnumValue(v, entry.put()), comrt::S_OK);
        comrt::bstr renamed(label);
        ASSERT_EQ(entry.as<hostapi::IDDEnumValue>()->put_Description(renamed.get()), comrt::S_OK);
        host::reset();
    }
};

// The table holds more than two values, but only keys 0 and 1 are copied, and they are copied with
// their language pieces ("fr de") and an empty Help.
TEST_F(LoopRangeOutput, AlarmTypeCopiesTheTwoLabelsOfTheCodeTableAtEachRequest) {
    json table = session().find("alarm_selection_code")->to_json();
    ASSERT_GT(table["TypeInfo"]["EnumValues"].size(), 2u) << "the table holds more values than are copied";
    json alarm = attributes_of("loop_alarm_code");
    EXPECT_EQ(alarm["TypeInfo"]["MaxEnumValue"], 1);
    ASSERT_EQ(keys(alarm["TypeInfo"]["EnumValues"]), (std::vector<int>{0, 1}));
    for (int v : {0, 1}) {
        EXPECT_EQ(label_of(alarm, v), label_of(table, v)) << v;
        EXPECT_EQ(languages(label_of(alarm, v)), "fr de") << v;
    }
    for (const json& e : alarm["TypeInfo"]["EnumValues"]) EXPECT_EQ(e["value"]["Help"], "");

    // After value 1 is renamed, the next request must show the new text while value 0 stays as
    // before. So the copy is made at each request, not kept from the first one.
    rename("alarm_selection_code", 1, u"Low|de|Niedrig");
    json after = attributes_of("loop_alarm_code");
    EXPECT_EQ(label_of(after, 1), "Low|de|Niedrig");
    EXPECT_EQ(label_of(after, 0), label_of(alarm, 0));
}

// Only the table's value 1 becomes a bit, with key 1, an empty Help and no status class. Value 0's
// label must not appear.
TEST_F(LoopRangeOutput, ChannelFlagsTakeTheLabelOfValueOneAsTheirOnlyBit) {
    json table = session().find("analog_channel_flags")->to_json();
    json flags = attributes_of("loop_flags");
    EXPECT_EQ(flags["TypeInfo"]["MaxBitEnumValue"], 1);
    ASSERT_EQ(keys(flags["TypeInfo"]["BitEnumValues"]), (std::vector<int>{1}));
    const json& bit = flags["TypeInfo"]["BitEnumValues"][0]["value"];
    EXPECT_EQ(bit["Description"], label_of(table, 1));
    EXPECT_NE(bit["Description"], label_of(table, 0));
    EXPECT_EQ(bit["Help"], "");
    EXPECT_TRUE(bit["StatusClass"].is_null());

    // As with the alarm code, a renamed table label shows at the next request.
    rename("analog_channel_flags", 1, u"Output");
    EXPECT_EQ(label_of(attributes_of("loop_flags"), 1, "BitEnumValues"), "Output");
}

// loopCurrent has both formats fixed. percentRange fixes only DisplayFormat, so its EditFormat
// stays "%G". Neither gains a Size.
TEST_F(LoopRangeDynamic, FixedFormatsReplaceTheDefaults) {
    json current = attributes_of("loopCurrent")["TypeInfo"];
    EXPECT_EQ(current["DisplayFormat"], ".3f");
    EXPECT_EQ(current["EditFormat"], "8.3f");
    EXPECT_FALSE(current.contains("Size"));
    json percent = attributes_of("percentRange")["TypeInfo"];
    EXPECT_EQ(percent["DisplayFormat"], ".3f");
    EXPECT_EQ(percent["EditFormat"], "%G");
    EXPECT_FALSE(percent.contains("Size"));
}

// ---- range ----------------------------------------------------------------------------------------------------

// Writable only while the primary variable is the pressure: code 0 in any numeric form, or EMPTY. The cases
// alternate, so each request shows the value of that moment.
TEST_F(LoopRangeDynamic, TransferFunctionIsWritableOnlyWhileThePrimaryVariableIsThePressure) {
    struct handling_case {
        const char* what;
        std::function<void()> set_code;
        bool writable;
    };
    // Returns a setter capturing the variant by value, so every case keeps its own code until the
    // loop runs it.
    auto code = [this](variant v) { return [this, v] { set("primary_variable_code", v); }; };
    // Only numeric zero in I2, I4 or R8 form, or an EMPTY value, makes the item writable. NULL,
    // the text "0", 0.25 and 2 do not. The order alternates, so a value kept from the previous
    // request would show as a failure.
    const handling_case cases[] = {
        {"I2 0", code(i2(0)), true},          {"I2 2", code(i2(2)), false},
        {"I4 0", code(i4(0)), true},          {"NULL", code(null()), false},
        {"R8 0", code(r8(0.0)), true},        {"text 0", code(variant(std::u16string_view(u"0"))), false},
        {"EMPTY", [this] { session().clear_value("primary_variable_code"); }, true},
        {"R8 0.25", code(r8(0.25)), false},   {"I4 2", code(i4(2)), false},
    };
    for (const handling_case& hc : cases) {
        hc.set_code();
        json j = attributes_of("transfer_function");
        // READ stays true in every case; only WRITE follows the code.
        EXPECT_EQ(j["Handling"], json({{"WRITE", hc.writable}, {"READ", true}})) << hc.what;
    }
}

TEST_F(LoopRangeDynamic, TransferFunctionListsSquareRootBeforeLinear) {
    json t = attributes_of("transfer_function")["TypeInfo"];
    EXPECT_EQ(t["MaxEnumValue"], 1);
    // Key order {1, 0}: square root comes before linear, and neither value carries language pieces
    // or Help.
    ASSERT_EQ(keys(t["EnumValues"]), (std::vector<int>{1, 0}));
    for (const json& e : t["EnumValues"]) {
        EXPECT_EQ(languages(e["value"]["Description"]), "");
        EXPECT_EQ(e["value"]["Help"], "");
    }
}

// The names of the variables read, in order.
std::vector<std::string> reads_in(const std::vector<std::string>& lines) {
    // regex_match must match the whole line, so only ResolveVariable lines of kind VARIABLE count.
    // All other kernel calls are dropped, and the order of the reads is kept.
    std::vector<std::string> out;
    static const std::regex resolve(R"(IDDKernel\.ResolveVariable\((\w+)/VARIABLE\))");
    for (const std::string& l : lines)
        if (std::smatch m; std::regex_match(l, m, resolve)) out.push_back(m[1]);
    return out;
}

// What one request reads: the rule twice from the beginning, as many reads as the text counts.
TEST_F(LoopRangeDynamic, RangeValueRequestsReadForTwoEvaluations) {
    set("module_range_code", SHORT(1));
    set("scaled_point_y_2", SHORT(0));
    // The pressure rule reads four variables. The magnitude rule reads five: y2, y1, y1, y2 after
    // the code. Each request evaluates its rule twice, once per format, which gives 8 and 10
    // reads.
    const std::vector<std::string> pressure = {"primary_variable_code", "module_type_code", "module_range_code",
                                               "pressure_units"};
    const std::vector<std::string> magnitude = {"primary_variable_code", "scaled_point_y_2", "scaled_point_y_1",
                                                "scaled_point_y_1", "scaled_point_y_2"};
    for (const char* item : {"upperRange_value", "lowerRange_value"}) {
        set("primary_variable_code", SHORT(0));
        auto r = reads_in(trace_of(item));
        // The count is checked on its own so a wrong number of reads shows plainly before the full
        // list is compared.
        EXPECT_EQ(r.size(), 8u) << item;
        EXPECT_EQ(r, (steps_t(pressure) + pressure)) << item;
        set("primary_variable_code", SHORT(2));
        r = reads_in(trace_of(item));
        EXPECT_EQ(r.size(), 10u) << item;
        EXPECT_EQ(r, (steps_t(magnitude) + magnitude)) << item;
    }
}

// Every input is a variant, so a case can vary the numeric form, or use EMPTY or NULL, as well as
// the value.
struct format_case {
    const char* what;
    variant primary_variable_code;
    variant module_type;
    variant range;
    variant y1;
    variant y2;
    const char* format;
};
void PrintTo(const format_case& c, std::ostream* os) { *os << c.what; }

class LoopRangeValueFormats : public LoopRangeDynamic, public ::testing::WithParamInterface<format_case> {};

TEST_P(LoopRangeValueFormats, DisplayAndEditFollowThePrimaryVariable) {
    const format_case& fc = GetParam();
    set("primary_variable_code", fc.primary_variable_code);
    set("module_type_code", fc.module_type);
    set("module_range_code", fc.range);
    set("scaled_point_y_1", fc.y1);
    set("scaled_point_y_2", fc.y2);
    for (const char* item : {"upperRange_value", "lowerRange_value"}) {
        json t = attributes_of(item)["TypeInfo"];
        // Nothing changes between the two evaluations, so display and edit must agree.
        EXPECT_EQ(t["DisplayFormat"], fc.format) << item;
        EXPECT_EQ(t["EditFormat"], fc.format) << item;
    }
}

// Under the scaled rule, the points' larger magnitude sets the decimals: 0.5/-1.0 gives 8.5f, 10
// gives 8.4f, 10.5 or 50 gives 8.3f, -1000.5 gives 8.1f and 10000.5 gives "8.f". A negative point
// counts by its magnitude. A NULL code falls to this rule, while an EMPTY code and an I4 code stay
// on the pressure rule.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopRangeValueFormats,
    ::testing::Values(format_case{"PressureMPaRange0", i2(0), i2(0), i2(0), i2(0), i2(0), "10.7f"},
                      format_case{"PressureAsI4", i4(0), i2(0), i2(3), i2(0), i2(0), "8.5f"},
                      format_case{"PressureEmptyCode", variant(), i2(0), i2(1), i2(0), i2(0), "10.7f"},
                      format_case{"PressureGaugeRange0HasNoCell", i2(0), i2(1), i2(0), i2(0), i2(0), "12.6f"},
                      format_case{"ScaledSmall", i2(2), i2(0), i2(0), r8(0.5), r8(-1.0), "8.5f"},
                      format_case{"ScaledAbove10", i2(2), i2(0), i2(0), r8(10.5), i2(0), "8.3f"},
                      format_case{"ScaledBelowMinus1000", i2(2), i2(0), i2(0), i2(0), r8(-1000.5), "8.1f"},
                      format_case{"ScaledBeyond10000", i2(2), i2(0), i2(0), r8(10000.5), i2(0), "8.f"},
                      format_case{"NullCodeTakesTheMagnitude", null(), i2(0), i2(0), null(), i2(50), "8.3f"},
                      format_case{"CodeAsR8Two", r8(2.0), i2(0), i2(0), i2(1), i2(10), "8.4f"}),
    [](const auto& info) { return std::string(info.param.what); });

// A value that changes between the two evaluations of one request shows in the edit format only; for the
// range values the two can even come from different rules.
TEST_F(LoopRangeDynamic, ValuesChangedBetweenTheEvaluationsOfOneRequest) {
    struct change_case {
        const char* variable;
        variant second;
        const char* edit;
    };
    // Changing the code to 2 at its second read moves only the edit evaluation to the scaled rule
    // (8.3f with the prepared points). Changing pressure_units keeps the pressure rule but changes
    // its result.
    const change_case cases[] = {{"primary_variable_code", i2(2), "8.3f"}, {"pressure_units", i2(1), "7.4f"}};
    for (const change_case& cc : cases) {
        SCOPED_TRACE(cc.variable);
        // Resets the values before each case, because the previous case changed one of them.
        prepare(session());
        int seen = 0;
        // Each of the two evaluations reads the variable once, so its second read is the first
        // read of the edit evaluation. The value set there reaches only EditFormat. The name is
        // widened char by char to compare with the kernel's UTF-16 name.
        kernel().before_variable = [&](const std::u16string& name) {
            if (name == std::u16string(cc.variable, cc.variable + std::char_traits<char>::length(cc.variable)) &&
                ++seen == 2)
                set(cc.variable, cc.second);
        };
        json t = attributes_of("upperRange_value")["TypeInfo"];
        // The hook is cleared right after the request, since it captures seen and cc by reference
        // and would otherwise run in later requests.
        kernel().before_variable = nullptr;
        // Exactly two reads prove the change landed in the second evaluation and not in some extra
        // read.
        EXPECT_EQ(seen, 2);
        EXPECT_EQ(t["DisplayFormat"], "10.7f");
        EXPECT_EQ(t["EditFormat"], cc.edit);
    }
}

// ---- what a failure leaves behind ---------------------------------------------------------------------------


class LoopRangeFailureLeaves : public ::testing::TestWithParam<failure_case> {};

TEST_P(LoopRangeFailureLeaves, WhatWasWrittenBefore) {
    // Each session the harness gives gets its own kernel, so a failure left in one session's
    // kernel cannot affect the next.
    expect_failure_leaves(GetParam(), prepare, [](host::session& s, const std::string& item) {
        auto kernel = comrt::make_object<world_kernel>(s, device_world::described());
        return compute_with(s, kernel.get(), item);
    });
}

// The counts match the traces: the code is read once per evaluation, so the second read is the
// edit evaluation's, leaving DisplayFormat written and EditFormat at "%G". The handling step is
// the first read, so a failure there leaves both accesses false and no values. Failing the second
// copied label leaves key 0 alone, and failing the third element leaves two.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopRangeFailureLeaves,
    ::testing::Values(
        failure_case{"EditEvaluation", "upperRange_value", "IDDKernel.ResolveVariable(primary_variable_code/VARIABLE)",
                     2,
                     [](const json& j) {
                         EXPECT_EQ(j["TypeInfo"]["DisplayFormat"], "10.7f");
                         EXPECT_EQ(j["TypeInfo"]["EditFormat"], "%G");
                     }},
        failure_case{"HandlingRead", "transfer_function", "IDDKernel.ResolveVariable(primary_variable_code/VARIABLE)",
                     1,
                     [](const json& j) {
                         EXPECT_EQ(j["Handling"], json({{"WRITE", false}, {"READ", false}}));
                         EXPECT_TRUE(j["ClassFlags"]["class_flag_2"]);
                         EXPECT_FALSE(j.contains("TypeInfo") && j["TypeInfo"].contains("EnumValues"));
                     }},
        failure_case{"SecondCopiedLabel", "loop_alarm_code", "IDDTypeInfo.get_EnumValue(1)", 1,
                     [](const json& j) { EXPECT_EQ(keys(j["TypeInfo"]["EnumValues"]), std::vector<int>{0}); }},
        failure_case{"ThirdSlot", "dynamic_variables", "create DDArrayElement", 3,
                     [](const json& j) {
                         ASSERT_EQ(j["Elements"].size(), 2u);
                         EXPECT_EQ(j["Elements"][1]["Reference"]["name"], "secondary_variable");
                     }}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- dynamic-variable mapping ---------------------------------------------------------------------------------

std::string nothing_at(int line, int column) {
    return report_text("../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_main", line,
                       column, "reference evaluates to Nothing");
}
// Positions of the three references that can evaluate to Nothing: scaling's unit member, the PV's
// device variable and the relation's unit variable.
const std::string scaling_nothing = nothing_at(576, 84);
const std::string pv_nothing = nothing_at(538, 61);
const std::string relation_nothing = nothing_at(600, 44);
// Spelled out whole because its message differs from the one nothing_at fixes.
const std::string relation_not_variable =
    "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_main: 600, 44: reference must "
    "evaluate to variables";

// A report as the library writes it, spelled out whole once, so that the position helpers above cannot drift
// along with the library's format.
class LoopRangeReportTexts : public LoopRangeDynamic {};

// Code 3 resolves no device variable, so scaling's unit member gives the first report. Comparing
// against a literal ties the helper's output to the library's real format.
TEST_F(LoopRangeReportTexts, AreTheConstantTextsOfTheirPositions) {
    set("primary_variable_code", SHORT(3));
    attributes_of("scaling");
    const std::vector<std::string> reports = take_reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(),
              "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_main: 576, 84: reference "
              "evaluates to Nothing");
}

json reference(const char* kind, const char* name) { return json({{"name", name}, {"kind", kind}}); }

// One primary-variable code and what it must resolve to; a null name means that reference is
// expected to stay unresolved.
struct pv_case {
    const char* what;
    variant code;
    const char* device_variable;  // null: not resolved
    const char* units;            // null: not resolved
    int unit_reports;             // reports of each of scaling and the relation when the units do not resolve
};
void PrintTo(const pv_case& c, std::ostream* os) { *os << c.what; }

class LoopRangePrimaryVariableMapping : public LoopRangeDynamic, public ::testing::WithParamInterface<pv_case> {};

// Three requests run in turn, and take_reports is called after each one, so every report is
// checked against the request that wrote it.
TEST_P(LoopRangePrimaryVariableMapping, ReferencesFollowTheCodeAndReportWhatDoesNotResolve) {
    const pv_case& pc = GetParam();
    set("primary_variable_code", pc.code);

    json pv = attributes_of("primary_variable");
    ASSERT_EQ(pv["Members"].size(), 3u);
    EXPECT_EQ(pv["Members"][0]["Name"], "DEVICE_VARIABLE");
    if (pc.device_variable) {
        EXPECT_EQ(pv["Members"][0]["Reference"], reference("COLLECTION", pc.device_variable));
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
    } else {
        EXPECT_FALSE(pv["Members"][0].contains("Reference"));
        EXPECT_EQ(take_reports(), std::vector<std::string>{pv_nothing});
    }
    // Members 1 and 2 do not depend on the code: they always point at scaling and analog_io.
    EXPECT_EQ(pv["Members"][1]["Reference"], reference("COLLECTION", "scaling"));
    EXPECT_EQ(pv["Members"][2]["Reference"], reference("COLLECTION", "analog_io"));

    json scaling = attributes_of("scaling");
    ASSERT_EQ(scaling["Members"].size(), 5u);
    const json& units = scaling["Members"][0];
    EXPECT_EQ(units["Name"], "RANGE_UNITS");
    EXPECT_NE(units["Description"], "");
    if (pc.units) {
        EXPECT_EQ(units["Reference"], reference("VARIABLE", pc.units));
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
    } else {
        EXPECT_FALSE(units.contains("Reference"));
        EXPECT_EQ(take_reports(), std::vector<std::string>(pc.unit_reports, scaling_nothing));
    }

    auto lines = trace_of("pv_units_relation");
    json relation = session().find("pv_units_relation")->to_json();
    // rfind(prefix, 0) == 0 is a starts-with test. The unit variable counts as set only if exactly
    // one such call was recorded.
    bool unit_set = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                        return l.rfind("IDDUnitRelation.putref_UnitVariable(", 0) == 0;
                    }) == 1;
    if (pc.units) {
        EXPECT_TRUE(unit_set);
        EXPECT_EQ(relation["UnitVariable"], reference("VARIABLE", pc.units));
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
    } else {
        EXPECT_FALSE(unit_set);
        EXPECT_EQ(take_reports(), std::vector<std::string>(pc.unit_reports, relation_nothing));
    }
    // The dependents are the two range values in every case, whether or not the unit resolved.
    EXPECT_EQ(relation["Dependents"], json::array({reference("VARIABLE", "upperRange_value"),
                                                   reference("VARIABLE", "lowerRange_value")}));
}

// Codes 1, 244 and 245 select no PV device variable and give one report, but their units still
// resolve. Code 3 and NULL resolve neither, with two reports each for scaling and for the
// relation. EMPTY behaves like code 0, and I4 2 like I2 2.
INSTANTIATE_TEST_SUITE_P(
    Codes, LoopRangePrimaryVariableMapping,
    ::testing::Values(pv_case{"Pressure", i2(0), "devPressure", "pressure_units", 0},
                      pv_case{"TemperatureIsNoPV", i2(1), nullptr, "temperature_units", 0},
                      pv_case{"Scaled", i2(2), "devScaled", "scaled_variable_units", 0},
                      pv_case{"ScaledAsI4", i4(2), "devScaled", "scaled_variable_units", 0},
                      pv_case{"PercentRangeIsNoPV", i2(244), nullptr, "percent_range_units", 0},
                      pv_case{"AnalogOutputIsNoPV", i2(245), nullptr, "ao_units", 0},
                      pv_case{"NoDeviceVariable3", i2(3), nullptr, nullptr, 2},
                      pv_case{"EmptyCountsAsPressure", variant(), "devPressure", "pressure_units", 0},
                      pv_case{"NullIsNoIndex", null(), nullptr, nullptr, 2}),
    [](const auto& info) { return std::string(info.param.what); });

// Unlike the PV, these slots map codes 1, 244 and 245 to device variables; only 3 and 243 stay
// unresolved. Each slot reports at its own position, at column 67.
TEST_F(LoopRangeDynamic, OtherSlotsFollowTheirOwnCodesIntoTheMappableVariables) {
    struct slot {
        const char* item;
        const char* code;
        int line;
    };
    struct mapping {
        SHORT code;
        const char* device_variable;
    };
    const slot slots[] = {{"secondary_variable", "secondary_variable_code", 546},
                          {"tertiary_variable", "tertiary_variable_code", 554},
                          {"quaternary_variable", "quaternary_variable_code", 562}};
    const mapping mappings[] = {{0, "devPressure"},      {1, "devTemperature"}, {2, "devScaled"},
                                {244, "devPercentRange"}, {245, "devAO"},       {3, nullptr}, {243, nullptr}};
    for (const slot& sl : slots) {
        for (const mapping& m : mappings) {
            SCOPED_TRACE(std::string(sl.item) + " " + std::to_string(m.code));
            // Resets all codes for each pass, so the code set for an earlier slot or mapping does
            // not linger.
            prepare(session());
            set(sl.code, m.code);
            json j = attributes_of(sl.item);
            EXPECT_FALSE(j.contains("Label") || j.contains("Help"));
            ASSERT_EQ(j["Members"].size(), 1u);
            const json& member = j["Members"][0];
            EXPECT_EQ(member["Name"], "DEVICE_VARIABLE");
            EXPECT_EQ(member["Description"], "");
            EXPECT_EQ(member["Help"], "");
            if (m.device_variable) {
                EXPECT_EQ(member["Reference"], reference("COLLECTION", m.device_variable));
                EXPECT_EQ(take_reports(), std::vector<std::string>{});
            } else {
                EXPECT_FALSE(member.contains("Reference"));
                EXPECT_EQ(take_reports(), std::vector<std::string>{nothing_at(sl.line, 67)});
            }
        }
    }
}

// A device variable without a unit member, and one whose unit member is no variable: the range collection
// takes whatever the member reaches, the relation only a variable.
TEST_F(LoopRangeDynamic, UnitMemberMissingOrOfAnotherKind) {
    set("primary_variable_code", SHORT(1));
    // With the unit member erased from devTemperature (the device variable of code 1), scaling and
    // the relation each leave their unit unresolved and write one report.
    kernel().world().collections[u"devTemperature"].erase(u"DIGITAL_UNITS");
    EXPECT_FALSE(attributes_of("scaling")["Members"][0].contains("Reference"));
    EXPECT_EQ(take_reports(), std::vector<std::string>{scaling_nothing});
    attributes_of("pv_units_relation");
    EXPECT_EQ(take_reports(), std::vector<std::string>{relation_nothing});

    // Pointing the member at a collection: scaling takes it as a COLLECTION reference, while the
    // relation writes no unit variable and reports instead. Its dependents are still written.
    kernel().world().collections[u"devTemperature"][u"DIGITAL_UNITS"] = u"analog_io";
    EXPECT_EQ(attributes_of("scaling")["Members"][0]["Reference"], reference("COLLECTION", "analog_io"));
    EXPECT_EQ(take_reports(), std::vector<std::string>{});
    auto lines = trace_of("pv_units_relation");
    for (const std::string& l : lines) EXPECT_EQ(l.find("putref_UnitVariable"), std::string::npos) << l;
    EXPECT_EQ(take_reports(), std::vector<std::string>{relation_not_variable});
    EXPECT_EQ(session().find("pv_units_relation")->to_json()["Dependents"].size(), 2u);
}

// What a request cannot resolve it leaves as the host holds it; every request starts a fresh dependent list.
TEST_F(LoopRangeDynamic, AnUnresolvedUnitVariableKeepsTheEarlierOne) {
    // The first request sets pressure_units. After code 3, the relation keeps it while still
    // writing two reports. Two dependents rather than four show the list is rebuilt, not appended
    // to.
    EXPECT_EQ(attributes_of("pv_units_relation")["UnitVariable"], reference("VARIABLE", "pressure_units"));
    set("primary_variable_code", SHORT(3));
    json relation = attributes_of("pv_units_relation");
    EXPECT_EQ(relation["UnitVariable"], reference("VARIABLE", "pressure_units"));
    EXPECT_EQ(relation["Dependents"].size(), 2u);
    EXPECT_EQ(take_reports().size(), 2u);
}

// The mapping is resolved again at each request, for scaling and for the relation alike, so a code
// change shows at once in either direction.
TEST_F(LoopRangeDynamic, AChangedMappingShowsAtTheNextRequest) {
    EXPECT_EQ(attributes_of("scaling")["Members"][0]["Reference"], reference("VARIABLE", "pressure_units"));
    set("primary_variable_code", SHORT(2));
    EXPECT_EQ(attributes_of("scaling")["Members"][0]["Reference"], reference("VARIABLE", "scaled_variable_units"));
    set("primary_variable_code", SHORT(0));
    EXPECT_EQ(attributes_of("pv_units_relation")["UnitVariable"], reference("VARIABLE", "pressure_units"));
    set("primary_variable_code", SHORT(2));
    EXPECT_EQ(attributes_of("pv_units_relation")["UnitVariable"], reference("VARIABLE", "scaled_variable_units"));
}

// The unit of the PV is reached through the element and then its member: the element step reads the code.
TEST_F(LoopRangeDynamic, RangeUnitsResolveStepByStep) {
    set("primary_variable_code", SHORT(2));
    // Only kernel calls are kept (lines beginning "IDDKernel."). The array is resolved first, then
    // the code is read, and the code as I2 2 selects devScaled, whose DIGITAL_UNITS member gives
    // the unit.
    auto lines = trace_of("scaling");
    std::vector<std::string> steps;
    for (const std::string& l : lines)
        if (l.find("IDDKernel.") == 0) steps.push_back(l);
    EXPECT_EQ(steps, (std::vector<std::string>{"IDDKernel.ResolveReferenceArray(deviceVariables/REFERENCE_ARRAY)",
                                               "IDDKernel.ResolveVariable(primary_variable_code/VARIABLE)",
                                               "IDDKernel.GetElement(deviceVariables/REFERENCE_ARRAY, I2 2)",
                                               "IDDKernel.GetMember(devScaled/COLLECTION, BSTR \"DIGITAL_UNITS\")"}));
}

TEST_F(LoopRangeDynamic, PrimaryVariableWritesNoLabelOrHelp) {
    // The member list is created and attached first, before any other call, and no Label or Help
    // is written at any point.
    auto lines = trace_of("primary_variable");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "create DDCollectionMemberList");
    EXPECT_EQ(lines[1], "IDDCollection.putref_Members(DDCollectionMemberList)");
    json j = session().find("primary_variable")->to_json();
    EXPECT_FALSE(j.contains("Label") || j.contains("Help"));
    for (const json& m : j["Members"]) {
        EXPECT_EQ(m["Description"], "");
        EXPECT_EQ(m["Help"], "");
    }
}

// The four slot collections are numbered 0 to 3 in order, with an empty Help. The last one's
// Description lacks the de piece that the other three carry.
TEST_F(LoopRangeDynamic, DynamicVariablesNumberTheFourSlots) {
    json j = attributes_of("dynamic_variables");
    EXPECT_FALSE(j.contains("Label"));
    const char* slots[] = {"primary_variable", "secondary_variable", "tertiary_variable", "quaternary_variable"};
    ASSERT_EQ(j["Elements"].size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const json& e = j["Elements"][i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e["Index"], i);
        EXPECT_EQ(e["Reference"], reference("COLLECTION", slots[i]));
        EXPECT_EQ(e["Help"], "");
        EXPECT_EQ(languages(e["Description"]), i == 3 ? "fr kt" : "fr de kt");
    }
}

}  // namespace
}  // namespace item_testing
