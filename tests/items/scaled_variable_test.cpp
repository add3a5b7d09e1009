// The scaled variable's items through a host session: the variables' attribute steps in order, the formats
// chosen from the sensor module and pressure unit or from the magnitude of the scaled output points, the
// two-point table with its index, collections and array, the commands 178 to 187 from one table, the data
// pair commands resolving the selected point and reporting what does not resolve, the refresh relations, and
// every failing host call ending the request cleanly.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "device_world.h"
#include "failure_leaves.h"
#include "command_reader.h"
#include "fixture.h"
#include "language_markers.h"
#include "step_reader.h"

namespace item_testing {
namespace {

using comrt::HRESULT;
using comrt::SHORT;
using comrt::variant;
using lines = std::vector<std::string>;

// Tests for the scaled variable's items, each run against a host session whose SetUp seeds the
// sensor module, range, unit, both scaled output points and the index through prepare. A test asks
// the session for an item, then compares either the recorded host-call trace (through trace,
// steps_of and reads_in) or the item's JSON form (through attributes and to_json) with a table of
// expectations. Parameterised suites carry those tables as small structs whose PrintTo and naming
// lambdas turn each row into a readable test name. Resolution of the data pair commands is shaped
// with a world_kernel over a device_world, whose before_variable hook can also change a value in
// the middle of a request. The failure suites pass prepare to the shared helpers, so every failing
// run starts from the same values.
variant i2(SHORT v) { return variant(v); }
variant r8(double v) { return variant(v); }
// Builds a variant of type VT_NULL, so the magnitude cases can check that a NULL point takes part
// in no bound test.
variant null() {
    variant v;
    v.vt = comrt::VT_NULL;
    return v;
}
// Builds a text variant; a text compares above every number, so "-250" acts as the largest
// magnitude and not as the number -250.
variant str(std::u16string_view s) { return variant(s); }

// ---- the steps the expectations are built from ------------------------------------------------------------

const steps_t texts{"label", "help"};
// Display step then edit step with the same format and no rule steps between them: the form of an
// item whose format is fixed and not computed.
steps_t both_formats(const std::string& f) { return format("DisplayFormat", f) + format("EditFormat", f); }

// Module type 0, range 0, unit 1 ("7.4f"); the points 0 and 50 ("8.3f", three bounds tested); index 0.
void prepare(host::session& s) {
    // set_value writes straight into the session; tests use the fixture's set for later changes,
    // and each of these values is assumed by the expected formats below.
    s.set_value("module_type_code", i2(0));
    s.set_value("module_range_code", i2(0));
    s.set_value("pressure_units", i2(1));
    s.set_value("scaled_point_y_1", i2(0));
    // With the points 0 and 50 the larger magnitude is 50, which passes the first two bounds and
    // fails the third, giving "8.3f" and 3 × 4 × 2 = 24 reads in one request.
    s.set_value("scaled_point_y_2", i2(50));
    s.set_value("scaled_index", i2(0));
}

// Every test in this fixture starts from prepare's values, so an expectation such as "7.4f" or
// "8.3f" holds unless the test changes a value first.
class ScaledVariable : public ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        prepare(session());
    }
};

// The names of the variables read, in order.
lines reads_in(const lines& trace) {
    // Names are returned in trace order with repeats kept, so a count of the result is the number
    // of reads and two evaluations show as the same list twice.
    lines out;
    // regex_match has to match the whole line; kernel calls for arrays, elements or members do not
    // match and are skipped.
    static const std::regex resolve(R"(IDDKernel\.ResolveVariable\((\w+)/VARIABLE\))");
    for (const std::string& l : trace)
        if (std::smatch m; std::regex_match(l, m, resolve)) out.push_back(m[1]);
    return out;
}

// ---- the variables' steps -----------------------------------------------------------------------------------

struct block_case {
    // The name of the item to request; it also serves as the test name.
    const char* item;
    steps_t steps;
};
// Without this gtest would print the step list; the item name is enough to find the failing row.
void PrintTo(const block_case& c, std::ostream* os) { *os << c.item; }

class ScaledBlockOrder : public ScaledVariable, public ::testing::WithParamInterface<block_case> {};

TEST_P(ScaledBlockOrder, StepsArriveInTheDescriptionsOrder) {
    // Compares the whole ordered step list, so a step in the wrong place fails as surely as a
    // missing one.
    EXPECT_EQ(steps_of(trace(GetParam().item)), GetParam().steps);
}

// Enumerated steps with size 1; each enumeration case appends its own MaxEnumValue and value
// steps.
const steps_t enumerated_1 = {"Type(4)", "Size(1)"};
// Text type without a size, because each string case appends its own Size step.
const steps_t ascii = {"Type(7)"};
// An integer opens with a new type info and ends with the shared numeric defaults.
const steps_t integer_1 = steps_t{"new type info", "Type(2)", "Size(1)"} + numeric_defaults;

// The pressure inputs and the offset repeat pressure_rule before each format because each format
// is an evaluation of its own; the cutoff's magnitude_rule(3) follows from the prepared points
// testing three bounds; the y points take the fixed "8.6f".
INSTANTIATE_TEST_SUITE_P(
    Variables, ScaledBlockOrder,
    ::testing::Values(
        block_case{"scaled_transfer_function",
                   texts + classes({2}) + read_write + enumerated_1 + steps_t{"MaxEnumValue(1)", "value 0", "value 1"}},
        block_case{"scaled_transfer_function_ext_local",
                   texts + classes({12}) + read_write + enumerated_1 +
                       steps_t{"MaxEnumValue(2)", "value 0", "value 1", "value 2"}},
        block_case{"scaled_units_string_star", steps_t{"label"} + classes({0}) + read_only + ascii + steps_t{"Size(1)"}},
        block_case{"scaled_units_string_short", texts + classes({0}) + read_write + ascii + steps_t{"Size(5)"}},
        block_case{"scaled_units_string_long", texts + classes({0}) + read_only + ascii + steps_t{"Size(6)"}},
        block_case{"scaled_max_index", steps_t{"label"} + classes({0}) + read_only + integer_1},
        block_case{"scaled_index_used", steps_t{"label"} + classes({0}) + read_only + integer_1},
        block_case{"scaled_point_x_1", texts + classes({0}) + read_write + float_type + pressure_rule +
                                           format("DisplayFormat", "7.4f") + pressure_rule +
                                           format("EditFormat", "7.4f")},
        block_case{"scaled_point_x_2", texts + classes({0}) + read_write + float_type + pressure_rule +
                                           format("DisplayFormat", "7.4f") + pressure_rule +
                                           format("EditFormat", "7.4f")},
        block_case{"scaled_offset", texts + classes({0}) + read_write + float_type + pressure_rule +
                                        format("DisplayFormat", "7.4f") + pressure_rule +
                                        format("EditFormat", "7.4f")},
        block_case{"scaled_point_y_1", texts + classes({0}) + read_write + float_type + both_formats("8.6f")},
        block_case{"scaled_point_y_2", texts + classes({0}) + read_write + float_type + both_formats("8.6f")},
        block_case{"scaled_low_flow_cutoff", texts + classes({0}) + read_write + float_type + magnitude_rule(3) +
                                                 format("DisplayFormat", "8.3f") + magnitude_rule(3) +
                                                 format("EditFormat", "8.3f")},
        block_case{"scaled_low_flow_cutoff_mode",
                   texts + classes({0}) + read_write + enumerated_1 + steps_t{"MaxEnumValue(1)", "value 0", "value 1"}}),
    [](const auto& info) { return std::string(info.param.item); });

// The index makes these calls exactly: its label without help, then the valid values from the array's elements.
TEST_F(ScaledVariable, IndexMakesExactlyTheseCalls) {
    // Label text is taken from the item's own JSON, so only the order and arguments of the calls
    // are fixed here, not the wording.
    lines expected = {"IDDVariable.put_Label(\"" + attributes("scaled_index").at("Label").get<std::string>() + "\")",
                      "IDDVariable.get_ClassFlags()"};
    // Clears flags 0 through 12, thirteen calls, before the single flag 12 is set.
    for (int i = 0; i <= 12; ++i) expected.push_back("IDDClassFlags.put_Flag(" + std::to_string(i) + ", false)");
    // After type 6 with size 1 the index resolves the array, installs it as the indexed array,
    // installs a new value list, then adds each element's index as an I2 in element order.
    expected = expected + lines{"IDDVariable.get_ClassFlags()",
                                "IDDClassFlags.put_Flag(12, true)",
                                "IDDVariable.put_Handling(0, false)",
                                "IDDVariable.put_Handling(1, false)",
                                "IDDVariable.put_Handling(1, true)",
                                "IDDVariable.put_Handling(0, true)",
                                "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.put_Type(6)",
                                "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.put_Size(1)",
                                "create DDItemRef",
                                "IDDItemRef.Init(\"scaled_data_points\", 8)",
                                "IDDKernel.ResolveReferenceArray(scaled_data_points/REFERENCE_ARRAY)",
                                "IDDReferenceArray.get_GenericItem()",
                                "IDDVariable.get_TypeInfo()",
                                "IDDItem.get_ReferenceArray()",
                                "IDDTypeInfo.putref_IndexedArray(scaled_data_points/REFERENCE_ARRAY)",
                                "IDDVariable.get_TypeInfo()",
                                "create DDIndexValueList",
                                "IDDTypeInfo.putref_IndexValues(DDIndexValueList)",
                                "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.get_IndexedArray()",
                                "IDDReferenceArray.get_Elements()",
                                "IDDArrayElementList._NewEnum()",
                                "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.get_IndexValues()",
                                "IDDArrayElement.get_Index()",
                                "IDDIndexValueList.Add(I2 0)",
                                "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.get_IndexValues()",
                                "IDDArrayElement.get_Index()",
                                "IDDIndexValueList.Add(I2 1)"};
    // An exact trace: any added, dropped or reordered host call fails this test.
    EXPECT_EQ(trace("scaled_index"), expected);
}

// Each request installs a new list of the array's two indexes; the second does not add to the first.
TEST_F(ScaledVariable, IndexOffersTheTwoPointsAtEveryRequest) {
    // Two requests on one session: an appending list would show four values at the second pass.
    for (int request = 0; request < 2; ++request) {
        json types = attributes("scaled_index").at("TypeInfo");
        // The array reference is checked by name and kind only.
        EXPECT_EQ(types.at("IndexedArray"), (json{{"name", "scaled_data_points"}, {"kind", "REFERENCE_ARRAY"}}));
        EXPECT_EQ(types.at("IndexValues"), json::parse(R"([{"I2":0},{"I2":1}])"));
    }
}

// The transfer function and its working copy share texts and the first two values; only the copy offers Exit.
// Every value of the three enumerations carries an empty help.
TEST_F(ScaledVariable, EnumerationsShareTheirTextsAndHaveEmptyHelps) {
    json device = attributes("scaled_transfer_function");
    json local = attributes("scaled_transfer_function_ext_local");
    EXPECT_EQ(device.at("Label"), local.at("Label"));
    EXPECT_EQ(device.at("Help"), local.at("Help"));
    const json& d = device.at("TypeInfo").at("EnumValues");
    const json& l = local.at("TypeInfo").at("EnumValues");
    // The sizes are asserted first so that d[i] and l[i] below cannot run past either list.
    ASSERT_EQ(d.size(), 2u);
    ASSERT_EQ(l.size(), 3u);
    // Only the first two values are compared; the copy's third value has no match in the device
    // enumeration.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(d[i], l[i]);
    for (const char* item : {"scaled_transfer_function", "scaled_transfer_function_ext_local",
                             "scaled_low_flow_cutoff_mode"}) {
        json j = attributes(item);
        // An empty languages string means the label has English alone, with no language piece.
        EXPECT_EQ(languages(j.at("Label")), "") << item;
        for (const json& e : j.at("TypeInfo").at("EnumValues")) {
            // The helps are the empty string and not absent.
            EXPECT_EQ(e.at("value").at("Help"), "") << item;
            EXPECT_EQ(languages(e.at("value").at("Description")), "") << item;
        }
    }
}

// The short and the long string share label and help; the star string's label is the empty text.
TEST_F(ScaledVariable, UnitStringsShareTheirTexts) {
    json star = attributes("scaled_units_string_star");
    json shorter = attributes("scaled_units_string_short");
    json longer = attributes("scaled_units_string_long");
    // The star string's label is present but empty.
    EXPECT_EQ(star.at("Label"), "");
    // The star string has no Help key at all, which differs from an empty help.
    EXPECT_FALSE(star.contains("Help"));
    EXPECT_EQ(shorter.at("Label"), longer.at("Label"));
    EXPECT_EQ(shorter.at("Help"), longer.at("Help"));
    // Guards against both labels being empty, which would make the equality above prove nothing.
    EXPECT_NE(shorter.at("Label"), "");
}

// ---- formats --------------------------------------------------------------------------------------------------

// The magnitude rule over the points: the larger magnitude decides, every bound strict, and one request
// makes two full evaluations of 4 reads per bound tested.
struct magnitude_case {
    // Row name, shown in test names and failures.
    const char* what;
    variant y1;
    variant y2;
    const char* format;
    // ResolveVariable calls across both evaluations of one request, that is 8 × bounds tested.
    int reads;  // in one request
};
void PrintTo(const magnitude_case& c, std::ostream* os) { *os << c.what; }

class ScaledCutoffFormats : public ScaledVariable, public ::testing::WithParamInterface<magnitude_case> {};

TEST_P(ScaledCutoffFormats, FollowTheLargerPoint) {
    const magnitude_case& mc = GetParam();
    set("scaled_point_y_1", mc.y1);
    set("scaled_point_y_2", mc.y2);
    // A strict bound such as magnitude 1 against "above one" fails early and shows as fewer reads,
    // so the count pins down where the bound test stopped.
    EXPECT_EQ(reads_in(trace("scaled_low_flow_cutoff")).size(), static_cast<std::size_t>(mc.reads));
    // Formats are read from the item after the traced request, not from a second request.
    json t = session().find("scaled_low_flow_cutoff")->to_json().at("TypeInfo");
    EXPECT_EQ(t.at("DisplayFormat"), mc.format);
    EXPECT_EQ(t.at("EditFormat"), mc.format);
    // A float carries no Size step, so its TypeInfo has no Size key.
    EXPECT_FALSE(t.contains("Size"));
}

INSTANTIATE_TEST_SUITE_P(
    Points, ScaledCutoffFormats,
    ::testing::Values(magnitude_case{"BothZero", i2(0), i2(0), "8.5f", 8},
                      magnitude_case{"MagnitudeOneIsNotAboveOne", i2(1), i2(-1), "8.5f", 8},
                      magnitude_case{"Ten", i2(0), i2(10), "8.4f", 16},
                      magnitude_case{"AboveTen", i2(0), r8(10.5), "8.3f", 24},
                      magnitude_case{"NegativeCountsByMagnitude", i2(-250), i2(3), "8.2f", 32},
                      magnitude_case{"OnlyTheLargerCounts", r8(0.2), i2(-5000), "8.1f", 40},
                      magnitude_case{"TenThousand", i2(10000), i2(0), "8.1f", 40},
                      magnitude_case{"AboveTenThousandHasNoDecimal", r8(10000.5), i2(0), "8.f", 40},
                      // Other values compare as the frame compares: EMPTY as zero, NULL as neither above nor below,
                      // a text as greater than every number.
                      magnitude_case{"EmptyIsZero", variant(), r8(0.5), "8.5f", 8},
                      magnitude_case{"NullTestsNothing", null(), i2(50), "8.3f", 24},
                      magnitude_case{"BothNull", null(), null(), "8.5f", 8},
                      magnitude_case{"TextIsAboveEveryNumber", str(u"-250"), i2(3), "8.f", 40}),
    [](const auto& info) { return std::string(info.param.what); });

// The two pressure inputs and the offset over module type, range and unit; the unit is read only on a range
// that has a column.
struct pressure_case {
    // Row name for the test output.
    const char* what;
    SHORT module_type;
    SHORT range;
    SHORT unit;
    const char* format;
    // Whether pressure_units is read at all; it is skipped when the module type and range select
    // no column.
    bool unit_read;
};
void PrintTo(const pressure_case& c, std::ostream* os) { *os << c.what; }

class ScaledPressureFormats : public ScaledVariable, public ::testing::WithParamInterface<pressure_case> {};

TEST_P(ScaledPressureFormats, FollowTheSensorModuleAndUnit) {
    const pressure_case& pc = GetParam();
    set("module_type_code", pc.module_type);
    set("module_range_code", pc.range);
    set("pressure_units", pc.unit);
    // The reads of one evaluation: module type and range, and the unit only when the range has a
    // column.
    lines one = pc.unit_read ? lines{"module_type_code", "module_range_code", "pressure_units"}
                             : lines{"module_type_code", "module_range_code"};
    for (const char* item : {"scaled_point_x_1", "scaled_point_x_2", "scaled_offset"}) {
        // Two evaluations per request, display then edit, so the list appears twice in a row.
        EXPECT_EQ(reads_in(trace(item)), one + one) << item;
        json t = session().find(item)->to_json().at("TypeInfo");
        EXPECT_EQ(t.at("DisplayFormat"), pc.format) << item;
        EXPECT_EQ(t.at("EditFormat"), pc.format) << item;
    }
}

// A type without range 0, a range past the table and a unit past the table all fall back to
// "12.6f"; only the last of these still reads the unit.
INSTANTIATE_TEST_SUITE_P(
    Modules, ScaledPressureFormats,
    ::testing::Values(pressure_case{"DifferentialRange0Unit1", 0, 0, 1, "7.4f", true},
                      pressure_case{"TypesOneAndTwoShareColumns", 2, 5, 11, "10.0f", true},
                      pressure_case{"GaugeHasNoRange0", 1, 0, 1, "12.6f", false},
                      pressure_case{"RangeBeyondTheTable", 0, 6, 1, "12.6f", false},
                      pressure_case{"UnitBeyondTheTable", 0, 0, 15, "12.6f", true}),
    [](const auto& info) { return std::string(info.param.what); });

// Each format is an evaluation of its own: a value that changes between them shows in the edit format only.
TEST_F(ScaledVariable, FormatsComeFromTwoEvaluations) {
    // One case per kind of rule: the unit, the module type and a scaled point.
    struct change_case {
        const char* item;
        const char* variable;
        variant second;
        const char* display;
        const char* edit;
    };
    // Each case's second value moves its item onto another format: unit 15 and module type 1 give
    // "12.6f", a point of 20000 gives "8.f".
    const change_case cases[] = {
        {"scaled_offset", "pressure_units", i2(15), "7.4f", "12.6f"},
        {"scaled_point_x_1", "module_type_code", i2(1), "7.4f", "12.6f"},
        {"scaled_low_flow_cutoff", "scaled_point_y_1", r8(20000.0), "8.3f", "8.f"},
    };
    for (const change_case& cc : cases) {
        SCOPED_TRACE(cc.item);
        // Restores the values a previous case changed.
        prepare(session());
        // A fresh kernel per case, so no hook from an earlier case stays installed.
        auto kernel = comrt::make_object<world_kernel>(session(), device_world{});
        const std::u16string watched(cc.variable, cc.variable + std::char_traits<char>::length(cc.variable));
        // first_evaluation stays -1 during the first request, so seen + 0 never matches and that
        // pass only counts.
        int seen = 0, first_evaluation = -1;
        // The rule's first read of the watched variable in the second evaluation changes it.
        kernel->before_variable = [&](const std::u16string& name) {
            // Reads of any other variable do not count.
            if (name != watched) return;
            ++seen;
            // The hook runs before the read, so the read that opens the edit evaluation already
            // sees the new value.
            if (seen == first_evaluation + 1) set(cc.variable, cc.second);
        };
        // Counting pass: it changes nothing and records how many watched reads a request makes.
        ASSERT_EQ(compute_with(session(), kernel.get(), cc.item), comrt::S_OK);
        // Both evaluations read the same variables, so half the count is one evaluation; for the
        // offset two reads give 1, and the change fires on the second read.
        first_evaluation = seen / 2;  // reads of one evaluation
        seen = 0;
        // The second pass starts from the prepared values so that the display evaluation gives the
        // prepared format.
        prepare(session());
        ASSERT_EQ(compute_with(session(), kernel.get(), cc.item), comrt::S_OK);
        // The hook is cleared before the results are read so that no later call sets a value.
        kernel->before_variable = nullptr;
        json t = session().find(cc.item)->to_json().at("TypeInfo");
        EXPECT_EQ(t.at("DisplayFormat"), cc.display);
        EXPECT_EQ(t.at("EditFormat"), cc.edit);
    }
}

// ---- the two-point table's collections and array ---------------------------------------------------------------

json reference(const char* kind, const std::string& name) { return json({{"name", name}, {"kind", kind}}); }

// Each point is a collection of exactly two members in order, X_DATA then Y_DATA.
TEST_F(ScaledVariable, EachPointPairsItsPressureInputWithItsScaledOutput) {
    for (int point : {1, 2}) {
        SCOPED_TRACE(point);
        const std::string n = std::to_string(point);
        json c = attributes("scaled_point_" + n);
        EXPECT_EQ(c.at("Label"), "Scaled Point " + n);
        // Help is absent from the collection, while its members carry an empty one.
        EXPECT_FALSE(c.contains("Help"));
        ASSERT_EQ(c.at("Members").size(), 2u);
        const json& x = c.at("Members").at(0);
        const json& y = c.at("Members").at(1);
        EXPECT_EQ(x.at("Name"), "X_DATA");
        EXPECT_EQ(x.at("Reference"), reference("VARIABLE", "scaled_point_x_" + n));
        EXPECT_EQ(y.at("Name"), "Y_DATA");
        EXPECT_EQ(y.at("Reference"), reference("VARIABLE", "scaled_point_y_" + n));
        // Every member's description and help are empty strings.
        for (const json& m : c.at("Members")) {
            EXPECT_EQ(m.at("Description"), "");
            EXPECT_EQ(m.at("Help"), "");
        }
    }
}

TEST_F(ScaledVariable, DataPointsArrayIsLabelledAndHoldsThePointsInOrder) {
    // The elements are numbered from 0 while the points are named from 1: index i holds
    // scaled_point_(i+1).
    json a = attributes("scaled_data_points");
    EXPECT_EQ(a.at("Label"), "Scaled Data");
    ASSERT_EQ(a.at("Elements").size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const json& e = a.at("Elements").at(i);
        EXPECT_EQ(e.at("Index"), i);
        EXPECT_EQ(e.at("Reference"), reference("COLLECTION", "scaled_point_" + std::to_string(i + 1)));
        EXPECT_EQ(e.at("Description"), "");
        EXPECT_EQ(e.at("Help"), "");
    }
}

// ---- refresh relations ------------------------------------------------------------------------------------------

TEST_F(ScaledVariable, UnitsRefreshMakesExactlyTheseCalls) {
    // The update list is installed and filled before the watch list; each added reference is built
    // and initialised first and the list is fetched again for every Add.
    const lines expected = {"create DDReferenceList",
                            "IDDRefreshRelation.putref_UpdateList(DDReferenceList)",
                            "create DDItemRef",
                            "IDDItemRef.Init(\"scaled_units_string_short\", 0)",
                            "IDDRefreshRelation.get_UpdateList()",
                            "IDDReferenceList.Add(scaled_units_string_short/VARIABLE)",
                            "create DDItemRef",
                            "IDDItemRef.Init(\"scaled_units_string_long\", 0)",
                            "IDDRefreshRelation.get_UpdateList()",
                            "IDDReferenceList.Add(scaled_units_string_long/VARIABLE)",
                            "create DDReferenceList",
                            "IDDRefreshRelation.putref_WatchList(DDReferenceList)",
                            "create DDItemRef",
                            "IDDItemRef.Init(\"scaled_variable_units\", 0)",
                            "IDDRefreshRelation.get_WatchList()",
                            "IDDReferenceList.Add(scaled_variable_units/VARIABLE)"};
    // Exact trace for the units refresh relation.
    EXPECT_EQ(trace("scaled_units_string_refresh"), expected);
}

// A change of the short string refreshes the long one only; no relation refreshes the star string.
TEST_F(ScaledVariable, ShortStringRefreshesTheLongOne) {
    json r = attributes("scaled_units_string_short_refresh");
    // The short string's relation updates only the long one; the star string is not in it.
    EXPECT_EQ(r.at("UpdateList"), json::array({reference("VARIABLE", "scaled_units_string_long")}));
    EXPECT_EQ(r.at("WatchList"), json::array({reference("VARIABLE", "scaled_units_string_short")}));
}

// ---- commands ---------------------------------------------------------------------------------------------------


lines operator+(lines a, const lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The two words that open every reply.
const lines status = {"response_code", "device_status"};
// The word for scaled_index with its info and index qualifiers, as it appears in requests and
// replies.
const std::string index_item = "scaled_index+info+index";

// Item words of one transaction's request and reply, in wire order.
struct transaction_shape {
    lines request;
    lines reply;
};

// One row per command, 178 to 187.
struct command_shape {
    const char* name;
    int number;
    const char* operation;
    // The words of 181 and 182 are given for index 0, the value prepare sets.
    std::vector<transaction_shape> transactions;  // numbered from 0; with scaled_index 0
    // Response codes as value and type, in the order the command lists them.
    std::vector<std::pair<int, const char*>> codes;
    // Codes whose description has no language piece; every other code has the French, German and
    // romanised Japanese pieces.
    std::vector<int> english_only;  // codes whose text has no language piece
};

// Shared by 178, 180 and 187; 180 and 187 mark different codes as English-only in their own rows.
const std::vector<std::pair<int, const char*>> write_codes = {{0, "SUCCESS"},    {2, "DATA_ENTRY_ERROR"},
                                                              {5, "MISC_ERROR"}, {7, "MODE_ERROR"},
                                                              {16, "MODE_ERROR"}, {70, "MISC_ERROR"}};
// Adds the codes 9 and 10 to the write codes, for the offset command.
const std::vector<std::pair<int, const char*>> offset_codes = {
    {0, "SUCCESS"},          {2, "DATA_ENTRY_ERROR"},  {5, "MISC_ERROR"}, {7, "MODE_ERROR"},
    {9, "DATA_ENTRY_ERROR"}, {10, "DATA_ENTRY_ERROR"}, {16, "MODE_ERROR"}, {70, "MISC_ERROR"}};

// read_scaled_data has two transactions with empty requests; 181 and 182 carry pressure_units+info
// before the pressure input, and 182 also carries the units of the scaled value, the maximum index
// and the index in use.
const command_shape shapes[] = {
    {"write_scaled_transfer_function", 178, "WRITE",
     {{{"scaled_transfer_function"}, status + lines{"scaled_transfer_function"}}}, write_codes, {70}},
    {"read_scaled_data", 179, "READ",
     {{{}, status + lines{"scaled_transfer_function", "scaled_units_string_long"}},
      {{}, status + lines{"scaled_transfer_function", "scaled_units_string_star", "scaled_units_string_short"}}},
     {{0, "SUCCESS"}},
     {}},
    {"write_scaled_string", 180, "WRITE",
     {{{"scaled_units_string_short"}, status + lines{"scaled_units_string_short"}}}, write_codes, {2, 70}},
    {"write_scaled_data_pair", 181, "WRITE",
     {{{index_item, "pressure_units+info", "scaled_point_x_1", "scaled_point_y_1"},
       status + lines{index_item, "pressure_units+info", "scaled_point_x_1", "scaled_point_y_1"}}},
     {{0, "SUCCESS"},
      {2, "DATA_ENTRY_ERROR"},
      {5, "MISC_ERROR"},
      {7, "MODE_ERROR"},
      {9, "DATA_ENTRY_ERROR"},
      {10, "DATA_ENTRY_ERROR"},
      {11, "DATA_ENTRY_ERROR"},
      {12, "DATA_ENTRY_ERROR"},
      {15, "DATA_ENTRY_ERROR"},
      {16, "MODE_ERROR"},
      {70, "MISC_ERROR"}},
     {9, 10, 11, 12, 70}},
    {"scaled_data_pair", 182, "READ",
     {{{index_item},
       status + lines{index_item, "pressure_units+info", "scaled_point_x_1", "scaled_variable_units+info",
                      "scaled_point_y_1", "scaled_max_index", "scaled_index_used"}}},
     {{0, "SUCCESS"}, {2, "DATA_ENTRY_ERROR"}, {5, "MISC_ERROR"}},
     {}},
    {"write_scaled_offset", 183, "WRITE",
     {{{"pressure_units+info", "scaled_offset"}, status + lines{"pressure_units+info", "scaled_offset"}}},
     offset_codes, {9, 10, 70}},
    {"read_scaled_offset", 184, "READ", {{{}, status + lines{"pressure_units", "scaled_offset"}}}, {{0, "SUCCESS"}},
     {}},
    {"write_scaled_low_flow_cutoff", 185, "WRITE",
     {{{"scaled_low_flow_cutoff"}, status + lines{"scaled_low_flow_cutoff"}}},
     {{0, "SUCCESS"},
      {5, "MISC_ERROR"},
      {7, "MODE_ERROR"},
      {9, "DATA_ENTRY_ERROR"},
      {10, "DATA_ENTRY_ERROR"},
      {16, "MODE_ERROR"},
      {70, "MISC_ERROR"}},
     {9, 10, 70}},
    {"read_scaled_low_flow_cutoff", 186, "READ",
     {{{}, status + lines{"scaled_variable_units+info", "scaled_low_flow_cutoff", "scaled_low_flow_cutoff_mode"}}},
     {{0, "SUCCESS"}},
     {}},
    {"write_scaled_low_flow_cutoff_mode", 187, "WRITE",
     {{{"scaled_low_flow_cutoff_mode"}, status + lines{"scaled_low_flow_cutoff_mode"}}}, write_codes, {70}},
};

// An own fixture name for the command tests, on the same prepared values.
class ScaledCommands : public ScaledVariable {};

// Number, operation, each transaction in wire order with its request list present even when empty, and the
// response codes with empty helps; reading a command reads no variable unless it resolves a point.
TEST_F(ScaledCommands, EachCommandHasItsShape) {
    for (const command_shape& s : shapes) {
        SCOPED_TRACE(s.name);
        // The trace is taken before to_json so that the read count below covers exactly one
        // request.
        auto calls = trace(s.name);
        json c = session().find(s.name)->to_json();
        EXPECT_EQ(c.at("Number"), s.number);
        EXPECT_EQ(c.at("Operation"), s.operation);
        // The size is asserted so that the per-transaction loop below cannot index past the list.
        ASSERT_EQ(c.at("Transactions").size(), s.transactions.size());
        for (std::size_t t = 0; t < s.transactions.size(); ++t) {
            const json& tr = c.at("Transactions").at(t);
            // Transaction numbers restart at 0 within each command.
            EXPECT_EQ(tr.at("Number"), t);
            // An empty request must still be an array and not absent.
            EXPECT_TRUE(tr.at("Request").is_array());
            EXPECT_EQ(words(tr.at("Request")), s.transactions[t].request);
            EXPECT_EQ(words(tr.at("Reply")), s.transactions[t].reply);
        }
        std::vector<std::pair<int, std::string>> codes;
        for (const json& rc : c.at("ResponseCodes")) {
            codes.emplace_back(rc.at("Value").get<int>(), rc.at("Type").get<std::string>());
            EXPECT_EQ(rc.at("Help"), "");
        }
        // Values and types are compared as ordered pairs, so a reordered code list fails.
        EXPECT_EQ(codes, (std::vector<std::pair<int, std::string>>(s.codes.begin(), s.codes.end())));
        // Only 181 and 182 resolve a point through the index, and they are the only commands that
        // read any variable.
        bool resolves = s.number == 181 || s.number == 182;
        EXPECT_EQ(reads_in(calls).empty(), !resolves);
    }
    // With index 0 every point resolves, so no report may be left.
    EXPECT_TRUE(take_reports().empty());
}

// A text is English alone or English with French, German and the romanised Japanese piece; one English text
// is one whole text in every command, except that code 2 of command 180 names its own refusal and code 15 of
// command 181 repeats the text of code 2.
TEST_F(ScaledCommands, ResponseCodeTextsHaveTheirLanguagePieces) {
    // Maps each English part to the first whole text seen with it.
    std::map<std::string, std::string> by_english;
    // Collects, per code value, the distinct English parts across all commands.
    std::map<int, std::set<std::string>> texts_of_value;
    for (const command_shape& s : shapes) {
        json c = attributes(s.name);
        std::map<int, std::string> own;
        for (const json& rc : c.at("ResponseCodes")) {
            std::string d = rc.at("Description");
            int value = rc.at("Value");
            own[value] = d;
            bool english_only =
                std::find(s.english_only.begin(), s.english_only.end(), value) != s.english_only.end();
            // "fr de kt" lists the pieces present; an English-only text gives the empty string.
            EXPECT_EQ(languages(d), english_only ? "" : "fr de kt") << s.name << " code " << value;
            // The English part ends at the first '|'; a text without one is all English, since
            // find returns npos and substr then takes everything.
            std::string english = d.substr(0, d.find('|'));
            // emplace keeps the first text; a later text with the same English and different
            // pieces fails the check below.
            auto [it, fresh] = by_english.emplace(english, d);
            EXPECT_EQ(it->second, d) << s.name;
            texts_of_value[value].insert(english);
        }
        if (s.number == 181) {
            // Code 15 of 181 is the same whole text as its code 2.
            EXPECT_EQ(own.at(15), own.at(2));
        }
    }
    // Value 2 has two English texts: the shared one and the one 180 gives for the string.
    EXPECT_EQ(texts_of_value.at(2).size(), 2u);   // the shared selection text and the string's character
    EXPECT_EQ(texts_of_value.at(9).size(), 3u);   // pressure, offset, cutoff too large
    EXPECT_EQ(texts_of_value.at(10).size(), 3u);
    // Code 15 exists only in 181, so it has exactly one text.
    EXPECT_EQ(texts_of_value.at(15).size(), 1u);
}

// The session empties the transaction list before each request; the library only appends, both transactions
// in order.
TEST_F(ScaledCommands, TransactionsAreAppended) {
    // The first request goes through the session's usual start, which empties the list.
    ASSERT_EQ(compute_with(session(), session().kernel(), "read_scaled_data"), comrt::S_OK);
    // The false argument leaves the list from the first request in place, so the library's appends
    // become visible.
    ASSERT_EQ(compute_with(session(), session().kernel(), "read_scaled_data", false), comrt::S_OK);
    json c = session().find("read_scaled_data")->to_json();
    ASSERT_EQ(c.at("Transactions").size(), 4u);
    // Four transactions numbered 0, 1, 0, 1: each request appends both in order.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.at("Transactions").at(i).at("Number"), i % 2);
    // One code only: the response codes are replaced, not appended like the transactions.
    EXPECT_EQ(c.at("ResponseCodes").size(), 1u);  // a new list at every request
}

// ---- the data pair commands resolve the point selected now --------------------------------------------------

const char* const pressure_source =
    "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_pressure_spec.dd";
// The message given for a reference whose element or member does not exist.
const std::string nothing = "reference evaluates to Nothing";
// The message given for a member that names something other than a variable.
const std::string not_variable = "reference must evaluate to variable";

std::string report_at(int line, const std::string& message) {
    char position[32];
    std::snprintf(position, sizeof position, ":%4d,%3d: ", line, 46);
    return pressure_source + std::string(position) + message;
}
// One report per line, in the order given, so the expected list also fixes the order of
// resolution.
lines reported(std::initializer_list<int> source_lines, const std::string& message) {
    lines r;
    for (int line : source_lines) r.push_back(report_at(line, message));
    return r;
}

// The X and Y items of both commands as words, request and reply.
struct pair_items {
    // Each list holds the X word then the Y word.
    lines write_request, write_reply, read_reply;
};
// The positions follow the shapes table: request 2 and 3 after the index and unit words; write
// reply 4 and 5 after the status words; read reply 4 and 6, since the units of the scaled value
// sit between X and Y.
pair_items pair_words(const json& write, const json& read) {
    auto pick = [](const json& list, std::initializer_list<int> at) {
        lines w;
        for (int i : at) w.push_back(word(list.at(i)));
        return w;
    };
    // each request appends its transaction: the last one is this request's
    const json& wt = write.at("Transactions").back();
    // Taken from the last transaction, for the same reason as the write command above.
    const json& rt = read.at("Transactions").back();
    return {pick(wt.at("Request"), {2, 3}), pick(wt.at("Reply"), {4, 5}), pick(rt.at("Reply"), {4, 6})};
}

TEST_F(ScaledCommands, DataPairItemsFollowTheIndexAtEachRequest) {
    // Going back to 0 after 1 shows that nothing resolved for index 1 stays behind.
    for (SHORT index : {0, 1, 0}) {
        SCOPED_TRACE(index);
        set("scaled_index", index);
        pair_items p = pair_words(attributes("write_scaled_data_pair"), attributes("scaled_data_pair"));
        // Points are numbered from 1 while the index counts from 0.
        const std::string n = std::to_string(index + 1);
        const lines point = {"scaled_point_x_" + n, "scaled_point_y_" + n};
        EXPECT_EQ(p.write_request, point);
        EXPECT_EQ(p.write_reply, point);
        EXPECT_EQ(p.read_reply, point);
        // Every index in range resolves, so each pass leaves no report.
        EXPECT_TRUE(take_reports().empty());
    }
}

// Every reference repeats every step: the array, the index, the element from the generic item's array view, the
// member; the references resolve in the order the lists are built, each list from its last item.
TEST_F(ScaledCommands, EachReferenceResolvesEveryStepInListOrder) {
    set("scaled_index", SHORT(1));
    // For index 1 each reference walks the array, the index, element 1, which is scaled_point_2,
    // and then the member.
    auto steps = [](const char* member) {
        return lines{"IDDKernel.ResolveReferenceArray(scaled_data_points/REFERENCE_ARRAY)",
                     "IDDKernel.ResolveVariable(scaled_index/VARIABLE)",
                     "IDDKernel.GetElement(scaled_data_points/REFERENCE_ARRAY, I2 1)",
                     std::string("IDDKernel.GetMember(scaled_point_2/COLLECTION, BSTR \"") + member + "\")"};
    };
    // Keeps only kernel calls: rfind at position 0 tests the prefix without scanning the rest of
    // the line.
    auto kernel_calls = [this](const char* name) {
        lines out;
        for (const std::string& l : trace(name))
            if (l.rfind("IDDKernel.", 0) == 0) out.push_back(l);
        return out;
    };
    // The write command resolves four references, request then reply, each list Y before X; the
    // read command resolves only its reply's two, since its request holds only the index.
    EXPECT_EQ(kernel_calls("write_scaled_data_pair"), steps("Y_DATA") + steps("X_DATA") + steps("Y_DATA") +
                                                          steps("X_DATA"));
    EXPECT_EQ(kernel_calls("scaled_data_pair"), steps("Y_DATA") + steps("X_DATA"));
}

// A world the test shapes: which points the array holds and what their members name.
device_world points_world() {
    // Mirrors the described array, two elements with two members each, so a case changes only the
    // part it tests.
    device_world w;
    w.arrays = {{u"scaled_data_points", {{0, u"scaled_point_1"}, {1, u"scaled_point_2"}}}};
    w.collections = {{u"scaled_point_1", {{u"X_DATA", u"scaled_point_x_1"}, {u"Y_DATA", u"scaled_point_y_1"}}},
                     {u"scaled_point_2", {{u"X_DATA", u"scaled_point_x_2"}, {u"Y_DATA", u"scaled_point_y_2"}}}};
    return w;
}

struct unresolved_case {
    // Row name for the test output.
    const char* what;
    // Changes the world before the kernel is built from it.
    std::function<void(device_world&)> shape;
    // Index set before both requests; 2 is past the array's elements 0 and 1.
    SHORT index;
    // Expected X and Y words, with "-" for an item left without a reference.
    pair_items items;  // as words
    lines write_reports;
    lines read_reports;
};
void PrintTo(const unresolved_case& c, std::ostream* os) { *os << c.what; }

class ScaledUnresolvedPoints : public ScaledVariable, public ::testing::WithParamInterface<unresolved_case> {};

// What does not resolve is reported in the order of resolution and leaves its item without a reference; the
// other items, the transaction and the codes are complete.
TEST_P(ScaledUnresolvedPoints, AreReportedAndLeftEmpty) {
    const unresolved_case& uc = GetParam();
    device_world w = points_world();
    // The world is a copy, so one row's change does not reach the next.
    uc.shape(w);
    auto kernel = comrt::make_object<world_kernel>(session(), w);
    set("scaled_index", uc.index);
    ASSERT_EQ(compute_with(session(), kernel.get(), "write_scaled_data_pair"), comrt::S_OK);
    // Reports are taken after each request, so each command's list is checked alone.
    EXPECT_EQ(take_reports(), uc.write_reports);
    ASSERT_EQ(compute_with(session(), kernel.get(), "scaled_data_pair"), comrt::S_OK);
    EXPECT_EQ(take_reports(), uc.read_reports);
    json write = session().find("write_scaled_data_pair")->to_json();
    json read = session().find("scaled_data_pair")->to_json();
    pair_items p = pair_words(write, read);
    EXPECT_EQ(p.write_request, uc.items.write_request);
    EXPECT_EQ(p.write_reply, uc.items.write_reply);
    EXPECT_EQ(p.read_reply, uc.items.read_reply);
    // The item counts match the shapes table, so unresolved items keep their places and are not
    // dropped.
    EXPECT_EQ(write.at("Transactions").at(0).at("Request").size(), 4u);
    EXPECT_EQ(write.at("Transactions").at(0).at("Reply").size(), 6u);
    EXPECT_EQ(read.at("Transactions").at(0).at("Reply").size(), 9u);
    // Failed resolution does not cut the codes short: 11 for the write command and 3 for the read
    // command.
    EXPECT_EQ(write.at("ResponseCodes").size(), 11u);
    EXPECT_EQ(read.at("ResponseCodes").size(), 3u);
}

// Words of an X and a Y item that have no reference.
const lines none = {"-", "-"};

// With no element every reference reports its line twice; a missing Y member leaves X resolved and
// reports once per reference; a member naming a collection is refused as not a variable.
INSTANTIATE_TEST_SUITE_P(
    Worlds, ScaledUnresolvedPoints,
    ::testing::Values(
        unresolved_case{"NoElement", [](device_world&) {}, 2, {none, none, none},
                        reported({1435, 1435, 1434, 1434, 1443, 1443, 1442, 1442}, nothing),
                        reported({1479, 1479, 1477, 1477}, nothing)},
        unresolved_case{"NoMember", [](device_world& w) { w.collections.at(u"scaled_point_1").erase(u"Y_DATA"); }, 0,
                        {{"scaled_point_x_1", "-"}, {"scaled_point_x_1", "-"}, {"scaled_point_x_1", "-"}},
                        reported({1435, 1443}, nothing), reported({1479}, nothing)},
        unresolved_case{"MemberNoVariable",
                        [](device_world& w) { w.collections.at(u"scaled_point_2").at(u"X_DATA") = u"scaled_point_1"; },
                        1,
                        {{"-", "scaled_point_y_2"}, {"-", "scaled_point_y_2"}, {"-", "scaled_point_y_2"}},
                        reported({1434, 1442}, not_variable), reported({1477}, not_variable)}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- failures -------------------------------------------------------------------------------------------------

// Without the array the index and the data pair commands fail as on a null host answer, with no report and
// with what they wrote before kept.
TEST_F(ScaledVariable, AMissingArrayFailsWithoutReport) {
    // The entries are copied before clearing so that all but the array can be added back.
    auto kept = session().items().entries();
    session().items().clear();
    for (auto& it : kept) {
        // Skips only the array; every other item returns to the session.
        if (host::object_as<host::item>(it.get())->name() == u"scaled_data_points") continue;
        hostapi::IDDItem* raw = it.get();
        ASSERT_EQ(session().items().Add(&raw), comrt::S_OK);
    }
    // The index fails with E_POINTER at the point where it needs the array.
    EXPECT_EQ(session().compute("scaled_index"), comrt::E_POINTER);
    json index = session().find("scaled_index")->to_json();
    // Everything written before the array lookup stays: label, local flag, handling and size.
    EXPECT_TRUE(index.contains("Label"));
    EXPECT_TRUE(index.at("ClassFlags").at("LOCAL").get<bool>());
    EXPECT_EQ(index.at("Handling"), json({{"WRITE", true}, {"READ", true}}));
    EXPECT_EQ(index.at("TypeInfo").at("Size"), 1);
    // The index values are written after the array is found, so they are absent.
    EXPECT_FALSE(index.at("TypeInfo").contains("IndexValues"));

    EXPECT_EQ(session().compute("scaled_data_pair"), comrt::E_POINTER);
    json read = session().find("scaled_data_pair")->to_json();
    EXPECT_EQ(read.at("Number"), 182);
    // The number was written before the failure and the codes were not.
    EXPECT_FALSE(read.contains("ResponseCodes"));
    // This failure produces no report, unlike a reference that resolves to nothing.
    EXPECT_TRUE(take_reports().empty());
}


// Not derived from ItemTest: the helper receives prepare and sets up its own session.
class ScaledFailureLeaves : public ::testing::TestWithParam<failure_case> {};

TEST_P(ScaledFailureLeaves, WhatWasWrittenBefore) {
    // plain_request is passed as the way to issue the request.
    expect_failure_leaves(GetParam(), prepare, plain_request);
}

// The trace line of a y2 read, the call made to fail in the cutoff cases.
const char* const y2_read = "IDDKernel.ResolveVariable(scaled_point_y_2/VARIABLE)";
// The trace line of a module type read, the call made to fail in the pressure cases.
const char* const type_read = "IDDKernel.ResolveVariable(module_type_code/VARIABLE)";

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledFailureLeaves,
    ::testing::Values(
        failure_case{"CutoffDisplayEvaluation", "scaled_low_flow_cutoff", y2_read, 1,
                     [](const json& j) {
                         // "%G" is the format left when the display evaluation fails at the first
                         // y2 read: neither format is written.
                         EXPECT_EQ(j.at("TypeInfo").at("DisplayFormat"), "%G");
                         EXPECT_EQ(j.at("TypeInfo").at("EditFormat"), "%G");
                     }},
        // the points 0 and 50 test three bounds: the fourth read of y2 opens the edit evaluation
        failure_case{"CutoffEditEvaluation", "scaled_low_flow_cutoff", y2_read, 7,
                     [](const json& j) {
                         // At count 7 the display evaluation has already finished, so its "8.3f"
                         // stays and only the edit format keeps "%G".
                         EXPECT_EQ(j.at("TypeInfo").at("DisplayFormat"), "8.3f");
                         EXPECT_EQ(j.at("TypeInfo").at("EditFormat"), "%G");
                     }},
        failure_case{"OffsetFirstRead", "scaled_offset", type_read, 1,
                     [](const json& j) {
                         // Failing the first module type read leaves the steps before the display
                         // rule in place: texts, class flag, handling and the FLOAT type.
                         EXPECT_TRUE(j.contains("Label") && j.contains("Help"));
                         EXPECT_TRUE(j.at("ClassFlags").at("class_flag_0").get<bool>());
                         EXPECT_EQ(j.at("Handling"), json({{"WRITE", true}, {"READ", true}}));
                         EXPECT_EQ(j.at("TypeInfo").at("Type"), "FLOAT");
                         EXPECT_EQ(j.at("TypeInfo").at("DisplayFormat"), "%G");
                         EXPECT_EQ(j.at("TypeInfo").at("EditFormat"), "%G");
                     }},
        failure_case{"PressureInputEditEvaluation", "scaled_point_x_2", type_read, 2,
                     [](const json& j) {
                         // The second type read opens the edit evaluation, so the display format
                         // is written and the edit format is not.
                         EXPECT_EQ(j.at("TypeInfo").at("DisplayFormat"), "7.4f");
                         EXPECT_EQ(j.at("TypeInfo").at("EditFormat"), "%G");
                     }}),
    [](const auto& info) { return std::string(info.param.what); });

// One item per distinct path of host calls, and every command; the data pair commands also along the path of
// their reports.
const std::vector<std::string> fault_items = {
    "scaled_transfer_function", "scaled_units_string_star", "scaled_units_string_short", "scaled_index",
    "scaled_max_index", "scaled_point_x_1", "scaled_point_y_1", "scaled_low_flow_cutoff",
    "scaled_point_1", "scaled_data_points", "scaled_units_string_refresh",
    "write_scaled_transfer_function", "read_scaled_data", "write_scaled_string", "write_scaled_data_pair",
    "scaled_data_pair", "write_scaled_offset", "read_scaled_offset", "write_scaled_low_flow_cutoff",
    "read_scaled_low_flow_cutoff", "write_scaled_low_flow_cutoff_mode"};

// Uses ItemTest directly; prepare is handed to the helper, which applies it itself.
class ScaledFailingCalls : public ItemTest, public ::testing::WithParamInterface<std::string> {};

// The helper makes the calls of the named item fail one by one and expects each failure to end the
// request with its code.
TEST_P(ScaledFailingCalls, EndTheRequestWithTheirCode) { expect_request_fails_cleanly(GetParam(), prepare); }

// The item name becomes the test name.
INSTANTIATE_TEST_SUITE_P(Items, ScaledFailingCalls, ::testing::ValuesIn(fault_items),
                         [](const auto& info) { return info.param; });

TEST_F(ScaledVariable, FailingCallsAlongTheReportsEndTheRequest) {
    // Only these two commands reach the report path, when a reference resolves to nothing.
    for (const char* name : {"write_scaled_data_pair", "scaled_data_pair"})
        expect_request_fails_cleanly(name, [](host::session& s) {
            prepare(s);
            // Index 2 is past the array's two elements, so the requests go through the reports and
            // each failing call there is tried.
            s.set_value("scaled_index", i2(2));
        });
}

}  // namespace
}  // namespace item_testing
