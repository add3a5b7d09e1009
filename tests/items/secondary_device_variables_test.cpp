// The trim and alert variables of the pressure, the other device variables (sensor temperature, scaled
// variable, percent of range, analog output) with their status fields and collections, the placeholders, and
// the unit and refresh relations that tie them together, driven through a host session.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "device_world.h"
#include "fixture.h"
#include "step_reader.h"

namespace item_testing {
namespace {

using comrt::SHORT;

comrt::variant i2(SHORT v) { return comrt::variant(v); }
comrt::variant r8(double v) { return comrt::variant(v); }

// ---- the steps the text gives, as building blocks of the expectations ------------------------------------

steps_t unsigned_type(int size) { return steps_t{"Type(3)", "Size(" + std::to_string(size) + ")"} + numeric_defaults; }
// Builds the three type steps of a one-byte enumeration. For example, enumerated(3) gives Type(4),
// Size(1), MaxEnumValue(3); the highest value need not be among the listed values.
steps_t enumerated(int highest) { return {"Type(4)", "Size(1)", "MaxEnumValue(" + std::to_string(highest) + ")"}; }
// Gives one "value N" step per argument, in argument order. The order matters because step lists
// are compared as whole sequences.
steps_t values(std::initializer_list<int> vs) {
    steps_t s;
    for (int v : vs) s.push_back("value " + std::to_string(v));
    return s;
}
// Like values, but each step names the code table its label comes from. For example, copied({250},
// "device_variable_family_codes") gives "value 250 from device_variable_family_codes".
steps_t copied(std::initializer_list<int> vs, const std::string& table) {
    steps_t s;
    for (int v : vs) s.push_back("value " + std::to_string(v) + " from " + table);
    return s;
}
// The edit step is added only for a non-empty edit text. So formats("6.2f") stands for items whose
// tracing sets a display format and no edit format.
steps_t formats(const std::string& display, const std::string& edit = "") {
    steps_t s{"DisplayFormat(\"" + display + "\")"};
    if (!edit.empty()) s.push_back("EditFormat(\"" + edit + "\")");
    return s;
}

// One evaluation of the pressure format choice that finds a cell.
steps_t pressure_choice(const std::string& op, const std::string& format) {
    // An evaluation reads the module type, module range and pressure unit in this order before
    // setting the chosen format. Each format runs the choice on its own, so the reads repeat for
    // display and edit.
    return {"read module_type_code", "read module_range_code", "read pressure_units", op + "(\"" + format + "\")"};
}
// One evaluation of the magnitude rule with both outputs within 1: the first test reads all four operands.
steps_t magnitude_choice(const std::string& op) {
    // With both outputs within 1, one evaluation reads y2, y1, y1, y2, which is four output reads.
    // The ScaledMagnitude cases count these reads and see them grow as the outputs cross each
    // bound.
    return {"read scaled_point_y_2", "read scaled_point_y_1", "read scaled_point_y_1", "read scaled_point_y_2",
            op + "(\"8.5f\")"};
}

// Holds the pressure unit codes in the order the enumeration lists them. The highest, 239, is the
// MaxEnumValue the trim units declare.
const std::vector<int> pressure_unit_codes = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13, 14,
                                              145, 170, 171, 172, 173, 174, 176, 177, 178, 179, 237, 238, 239};
// Turns each pressure unit code into a "value N" step, in list order.
steps_t pressure_unit_values() {
    steps_t s;
    for (int v : pressure_unit_codes) s.push_back("value " + std::to_string(v));
    return s;
}

// Label, then help. Items whose texts come before or after their classes place this block
// differently, and the order is checked.
const steps_t texts{"label", "help"};
// Float type, then a full display choice, then a full edit choice. With the codes set in prepare,
// both choices land on "10.7f".
const steps_t pressure_float =
    float_type + pressure_choice("DisplayFormat", "10.7f") + pressure_choice("EditFormat", "10.7f");
// Holds only the display choice. scaled_value appends its own edit choice, while the limits and
// span do not, so their edit format stays at its default.
const steps_t magnitude_float = float_type + magnitude_choice("DisplayFormat");

// The steps of each kind of status field, the same for every device variable that has the kind.
steps_t data_quality(const steps_t& handling) {
    // Only the handling step varies. Measured device variables pass read_write and derived ones
    // pass read_only. Texts come before classes 0 and 9 here, unlike the other status kinds.
    return texts + classes({0, 9}) + handling + enumerated(3) + values({0, 1, 2, 3});
}
// Labels for 0 to 3 are copied from the limit_status table, which prepare computes first so the
// host holds its values.
const steps_t limit_status =
    classes({8}) + texts + read_only + enumerated(3) + copied({0, 1, 2, 3}, "limit_status");
// Declares a highest value of 8 and lists only the value 8.
const steps_t family_status = classes({8}) + texts + read_only + enumerated(8) + values({8});
// Has one value, 0, which is also its declared maximum, with its label taken from the
// classification table.
const steps_t classification =
    classes({8}) + texts + read_only + enumerated(0) + copied({0}, "device_variable_classification_codes");
const steps_t family = classes({8}) + texts + read_only + enumerated(250) + copied({250}, "device_variable_family_codes");
// Has no handling step at all; SerialNumbersLeaveTheHandlingAsItWas checks that nothing sets it.
const steps_t serial_number = classes({8}) + texts + unsigned_type(3);
// Has a label without help, and the handling comes after the type steps rather than before them.
const steps_t update_period = classes({8}) + steps_t{"label"} + unsigned_type(4) + read_only;
// The only status kind with an explicitly empty help, classes 8 and 11, and write-only handling.
const steps_t write_code = steps_t{"label", "help \"\""} + classes({8, 11}) + write_only + enumerated(1) +
                           copied({0, 1}, "write_device_variable_codes");

// Pairs an item name with the exact step sequence its tracing must reduce to. The name also
// becomes the test name, so names must be unique and usable as identifiers.
struct block_case {
    std::string item;
    steps_t steps;
};

// The literal list comes first, then the loops append the trim limits and the status fields.
// all_items keeps this order.
std::vector<block_case> block_cases() {
    std::vector<block_case> cases = {
        {"pressure_lower_trim_point", texts + classes({0}) + read_write + pressure_float},
        {"pressure_upper_trim_point", texts + classes({0}) + read_write + pressure_float},
        {"pressure_trim_support",
         classes({8}) + texts + read_only + enumerated(3) + copied({1, 2, 3}, "trim_point_codes")},
        {"pressure_trim_units", classes({8}) + enumerated(239) + pressure_unit_values()},
        {"pressure_alert_mode", texts + classes({0}) + read_write + enumerated(1) + values({0, 1})},
        {"pressure_alert_hi_level", texts + classes({0}) + read_write + pressure_float},
        {"pressure_alert_low_level", texts + classes({0}) + read_write + pressure_float},
        {"temperature_alert_mode", texts + classes({0}) + read_write + enumerated(1) + values({0, 1})},
        {"temperature_alert_hi_level", texts + classes({0}) + read_write + float_type + formats("6.2f", "6.2f")},
        {"temperature_alert_low_level", texts + classes({0}) + read_write + float_type + formats("6.2f", "6.2f")},
        {"dummy_variable", classes({8}) + read_only + unsigned_type(1)},
        {"dummy_variable_float", classes({8}) + read_only + float_type},
        {"dummy_variable_unsigned_3", classes({8}) + read_only + unsigned_type(3)},
        {"dummy_variable_time_int", classes({8}) + read_only + unsigned_type(4)},
        {"temperature_value", texts + classes({8, 9}) + read_write + float_type + formats("6.2f", "6.2f")},
        {"sensor_temperature_usl", classes({8}) + texts + read_only + float_type + formats("6.2f")},
        {"sensor_temperature_lsl", classes({8}) + texts + read_only + float_type + formats("6.2f")},
        {"temperature_minSpan", classes({8}) + texts + read_only + float_type + formats("6.2f")},
        {"temperature_damping", classes({8}) + texts + read_write + float_type + steps_t{"unit"}},
        {"temperature_units", classes({8}) + texts + enumerated(33) + values({32, 33})},
        {"temperature_alert_units", classes({8}) + texts + enumerated(33) + values({32, 33})},
        {"scaled_value", texts + classes({8, 9}) + read_write + magnitude_float + magnitude_choice("EditFormat")},
        {"scaled_usl", classes({8}) + texts + read_only + magnitude_float},
        {"scaled_lsl", classes({8}) + texts + read_only + magnitude_float},
        {"scaled_minSpan", classes({8}) + texts + read_only + magnitude_float},
        {"percent_range_usl", classes({8}) + steps_t{"label", "help \"\""} + read_only + float_type},
        {"percent_range_lsl", classes({8}) + steps_t{"label", "help \"\""} + read_only + float_type},
        {"percent_range_units", classes({8}) + steps_t{"label"} + enumerated(57) + values({57})},
        {"ao_value", texts + classes({8, 9}) + read_only + float_type + formats(".3f", "8.3f")},
        {"ao_units", classes({8}) + steps_t{"label"} + enumerated(39) + values({39})},
    };
    // The five trim limits share one step list: class 8, texts, read only, float, and a ".3f"
    // display format with no edit format.
    for (const char* trim_limit : {"pressure_minimumLTP", "pressure_maximumLTP", "pressure_minimumUTP",
                                   "pressure_maximumUTP", "pressure_minimum_trim_diff"})
        cases.push_back({trim_limit, classes({8}) + texts + read_only + float_type + formats(".3f")});
    // The measured device variables carry all eight status kinds; the derived ones three, read only.
    for (std::string dv : {"temperature", "scaled"}) {
        cases.push_back({dv + "_data_quality", data_quality(read_write)});
        cases.push_back({dv + "_limit_status", limit_status});
        cases.push_back({dv + "_family_status", family_status});
        cases.push_back({dv + "_classification", classification});
        cases.push_back({dv + "_family", family});
        cases.push_back({dv + "_serialNum", serial_number});
        cases.push_back({dv + "_update_period_int", update_period});
        cases.push_back({dv + "_write_dev_var_code", write_code});
    }
    // Derived device variables carry only data quality, limit status and family status, and their
    // data quality is read only.
    for (std::string dv : {"percent_range", "ao"}) {
        cases.push_back({dv + "_data_quality", data_quality(read_only)});
        cases.push_back({dv + "_limit_status", limit_status});
        cases.push_back({dv + "_family_status", family_status});
    }
    // Each item appears once, because the parameter name of SecondaryBlockOrder is taken from it.
    return cases;
}

// Every item of this file.
std::vector<std::string> all_items() {
    // Collects every block item plus the collections and relations that have no step expectation,
    // so SecondaryEveryItem covers all of them.
    std::vector<std::string> items;
    for (const block_case& b : block_cases()) items.push_back(b.item);
    for (const char* other : {"scaled_variable_units", "devTemperature", "devScaled", "devPercentRange", "devAO",
                              "scratchData", "temperature_relation", "scaled_units_refresh", "ao_relation",
                              "temp_relation", "pres_relation", "pressue_refresh", "range_refresh"})
        items.push_back(other);
    return items;
}

// These are the tables whose labels are copied into enumerations; prepare computes each one before
// any test runs.
const char* const code_tables[] = {"limit_status", "device_variable_classification_codes",
                                   "device_variable_family_codes", "write_device_variable_codes", "trim_point_codes"};

// Module type 0, range 0, unit MPa ("10.7f"); both scaled outputs 0 ("8.5f"); a unit text; the code tables
// computed so that the host holds their values.
void prepare(host::session& s) {
    // The host values are set before the tables are computed, so every later request in a test
    // sees them.
    s.set_value("module_type_code", i2(0));
    s.set_value("module_range_code", i2(0));
    s.set_value("pressure_units", i2(237));
    s.set_value("scaled_point_y_1", i2(0));
    s.set_value("scaled_point_y_2", i2(0));
    s.set_value("scaled_units_string_long", comrt::variant(std::u16string_view(u"m3/h")));
    // ASSERT_EQ inside a void helper returns from prepare on the first table that does not
    // compute. The table name is streamed so the failing one is named.
    for (const char* t : code_tables) ASSERT_EQ(s.compute(t), comrt::S_OK) << t;
}

// Fixture shared by the tests below: every test starts from a session prepared as above.
class SecondaryItems : public ItemTest {
protected:
    // The base SetUp runs first so that session() exists before prepare writes to it.
    void SetUp() override {
        ItemTest::SetUp();
        prepare(session());
    }

    // Scans the enumeration for key v and returns its Description. When v is absent, it returns a
    // marker text instead of throwing, so the comparison fails readably.
    static std::string label_of(const json& item, int v) {
        for (const json& e : item["TypeInfo"]["EnumValues"])
            if (e["key"] == v) return e["value"]["Description"];
        return "(no value " + std::to_string(v) + ")";
    }
};

// ---- block order --------------------------------------------------------------------------------------------

class SecondaryBlockOrder : public SecondaryItems, public ::testing::WithParamInterface<block_case> {};

// steps_of reduces the trace to steps, and the whole sequence is compared, so an added, dropped or
// reordered step fails the case.
TEST_P(SecondaryBlockOrder, StepsArriveInTheDescriptionsOrder) {
    EXPECT_EQ(steps_of(trace(GetParam().item)), GetParam().steps);
}

// The lambda names each instance after its item, which is why block item names must be unique.
INSTANTIATE_TEST_SUITE_P(Variables, SecondaryBlockOrder, ::testing::ValuesIn(block_cases()),
                         [](const auto& info) { return info.param.item; });

// ---- what holds for every item ------------------------------------------------------------------------------

class SecondaryEveryItem : public SecondaryItems, public ::testing::WithParamInterface<std::string> {};

// A first request must make at least one call, and a second request on the same session must
// repeat it call for call with no report left behind.
TEST_P(SecondaryEveryItem, ASecondRequestMakesTheSameCalls) {
    auto first = trace(GetParam());
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(trace(GetParam()), first);
    EXPECT_EQ(take_reports(), std::vector<std::string>{});
}

// prepare is passed along so the setup that SetUp applies can be applied again inside the helper.
TEST_P(SecondaryEveryItem, EveryHostCallFailsCleanly) { expect_request_fails_cleanly(GetParam(), prepare); }

INSTANTIATE_TEST_SUITE_P(Items, SecondaryEveryItem, ::testing::ValuesIn(all_items()),
                         [](const auto& info) { return info.param; });

// ---- the status fields: one builder per kind --------------------------------------------------------------

// A status field writes the same calls for every device variable that has its kind, except the texts that
// name the device variable: the data quality's help and the write code's label.
TEST_F(SecondaryItems, StatusFieldsDifferOnlyInTheTextsThatNameTheirDeviceVariable) {
    // suffix picks the status kind, holders[0] is the reference trace, and differing_lines is the
    // exact count of lines allowed to differ from it.
    struct kind {
        const char* suffix;
        std::vector<std::string> holders;
        std::size_t differing_lines;
    };
    // Data quality appears twice. Measured holders differ in one help line naming the device
    // variable, while derived holders match their reference line for line.
    const kind kinds[] = {
        {"_data_quality", {"pressure", "temperature", "scaled"}, 1},
        {"_data_quality", {"percent_range", "ao"}, 0},
        {"_limit_status", {"pressure", "temperature", "scaled", "percent_range", "ao"}, 0},
        {"_family_status", {"pressure", "temperature", "scaled", "percent_range", "ao"}, 0},
        {"_classification", {"pressure", "temperature", "scaled"}, 0},
        {"_family", {"pressure", "temperature", "scaled"}, 0},
        {"_serialNum", {"pressure", "temperature", "scaled"}, 0},
        {"_update_period_int", {"pressure", "temperature", "scaled"}, 0},
        {"_write_dev_var_code", {"pressure", "temperature", "scaled"}, 1},
    };
    // Each kind's first holder is traced once and every other holder is compared against it.
    for (const kind& k : kinds) {
        const auto first = trace(k.holders[0] + k.suffix);
        for (std::size_t h = 1; h < k.holders.size(); ++h) {
            const std::string item = k.holders[h] + k.suffix;
            const auto lines = trace(item);
            // Lengths must match before the index-wise comparison, otherwise lines[i] and first[i]
            // would not correspond.
            ASSERT_EQ(lines.size(), first.size()) << item;
            std::size_t differing = 0;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (lines[i] == first[i]) continue;
                ++differing;
                // A differing line must be a "Status for ..." help or a label; any other
                // difference fails with the item and line. For example, temperature_data_quality
                // against pressure_data_quality differs in one help line only.
                EXPECT_TRUE(lines[i].starts_with("IDDVariable.put_Help(\"Status for ") ||
                            lines[i].starts_with("IDDVariable.put_Label("))
                    << item << ": " << lines[i];
            }
            // An exact count, so a kind expected to match fully (0) fails on any text difference
            // too.
            EXPECT_EQ(differing, k.differing_lines) << item;
        }
    }
}

// For both serial numbers, no traced call sets the handling and the resulting attributes have no
// Handling key.
TEST_F(SecondaryItems, SerialNumbersLeaveTheHandlingAsItWas) {
    for (const char* item : {"temperature_serialNum", "scaled_serialNum"}) {
        for (const std::string& line : trace(item)) EXPECT_EQ(line.find("put_Handling"), std::string::npos) << item;
        EXPECT_FALSE(attributes(item).contains("Handling")) << item;
    }
}

// Every copied label is the code table's label of the same value, language pieces and all.
TEST_F(SecondaryItems, CopiedLabelsAreTheCodeTablesLabels) {
    // Items that copy from one table, the table's name, and the values each item must list in that
    // order.
    struct copy_case {
        std::vector<std::string> items;
        const char* table;
        std::vector<int> values;
    };
    // pressure_trim_support copies 1, 2, 3 but not 0, so the keys check also shows that values
    // left out of an item are not copied.
    const copy_case cases[] = {
        {{"temperature_limit_status", "scaled_limit_status", "percent_range_limit_status", "ao_limit_status"},
         "limit_status",
         {0, 1, 2, 3}},
        {{"temperature_classification", "scaled_classification"}, "device_variable_classification_codes", {0}},
        {{"temperature_family", "scaled_family"}, "device_variable_family_codes", {250}},
        {{"temperature_write_dev_var_code", "scaled_write_dev_var_code"}, "write_device_variable_codes", {0, 1}},
        {{"pressure_trim_support"}, "trim_point_codes", {1, 2, 3}},
    };
    for (const copy_case& cc : cases) {
        // Reads the table prepare computed; if find returned null here, dereferencing it would
        // crash the test.
        const json table = session().find(cc.table)->to_json();
        for (const std::string& item : cc.items) {
            const json j = attributes(item);
            std::vector<int> keys;
            // Every copied value has an empty help, whatever the table's help is.
            for (const json& e : j["TypeInfo"]["EnumValues"]) {
                keys.push_back(e["key"]);
                EXPECT_EQ(e["value"]["Help"], "") << item;
            }
            // The item's keys must equal the listed values in order, so an extra or missing value
            // fails before the labels are compared.
            EXPECT_EQ(keys, cc.values) << item;
            for (int v : cc.values) {
                // Labels must match the table's labels exactly, and the table's label must not be
                // empty, so two empty labels cannot pass as equal.
                EXPECT_EQ(label_of(j, v), label_of(table, v)) << item << " " << v;
                EXPECT_FALSE(label_of(table, v).empty()) << cc.table << " " << v;
            }
        }
    }
    // The family's one label carries the table's three language pieces.
    const std::string family_label = label_of(attributes("scaled_family"), 250);
    // The single family label keeps all three language pieces copied from its table.
    for (const char* marker : {"|fr|", "|de|", "|kt|"}) EXPECT_NE(family_label.find(marker), std::string::npos);
}

// ---- the pressure trim units -------------------------------------------------------------------------------

// The trim units hold the pressure unit's values, texts included, and nothing of its label, help or handling.
TEST_F(SecondaryItems, TrimUnitsAreThePressureUnitsValuesWithoutTheirHead) {
    // Both traces are raw host calls, not steps, so the comparison covers every call.
    auto units = trace("pressure_units");
    auto trim = trace("pressure_trim_units");
    const auto text_line = [](const std::string& l) {
        return l.starts_with("IDDVariable.put_Label(") || l.starts_with("IDDVariable.put_Help(");
    };
    // Removing the pressure unit's label and help lines must leave exactly the trim units' trace.
    // Any handling call on pressure_units would therefore also have to appear in the trim trace.
    units.erase(std::remove_if(units.begin(), units.end(), text_line), units.end());
    EXPECT_EQ(trim, units);
    // The attributes confirm that no handling reached the trim units.
    EXPECT_FALSE(attributes("pressure_trim_units").contains("Handling"));
}

// ---- the magnitude rule of the scaled variable -------------------------------------------------------------

struct magnitude_case {
    // Used as the test name suffix.
    const char* what;
    // Value set for scaled_point_y_1 before tracing.
    double y1;
    // Value set for scaled_point_y_2 before tracing.
    double y2;
    // Expected format for both display and edit of scaled_value, and for the display of the
    // limits.
    const char* format;
    // Four per bound reached: 4 within 1, then 8, 12, 16, and 20 at 10000 and above.
    int reads;  // reads of the two outputs in one evaluation
};

class ScaledMagnitude : public SecondaryItems, public ::testing::WithParamInterface<magnitude_case> {};

// Counts the reads of either scaled output among the steps. One magnitude_choice alone gives 4.
int output_reads(const steps_t& steps) {
    return static_cast<int>(std::count_if(steps.begin(), steps.end(), [](const std::string& s) {
        return s == "read scaled_point_y_1" || s == "read scaled_point_y_2";
    }));
}

// The value takes both formats from an evaluation each; the limits and the span only the display format.
TEST_P(ScaledMagnitude, FormatsAndReadsAtTheBounds) {
    // Each case overwrites the zero outputs set in prepare with doubles before any item is traced.
    const magnitude_case& mc = GetParam();
    set("scaled_point_y_1", r8(mc.y1));
    set("scaled_point_y_2", r8(mc.y2));
    const std::string display = std::string("DisplayFormat(\"") + mc.format + "\")";
    const std::string edit = std::string("EditFormat(\"") + mc.format + "\")";

    steps_t value = steps_of(trace("scaled_value"));
    // The value needs at least a display step and an edit step, and back() is read next.
    ASSERT_GE(value.size(), 2u);
    // The edit format is set last; the display format appears once, so the two evaluations do not
    // repeat display.
    EXPECT_EQ(value.back(), edit);
    EXPECT_EQ(std::count(value.begin(), value.end(), display), 1);
    // Two evaluations, one per format, so the value reads the outputs twice as often as a limit
    // does.
    EXPECT_EQ(output_reads(value), 2 * mc.reads);

    for (const char* item : {"scaled_usl", "scaled_lsl", "scaled_minSpan"}) {
        steps_t s = steps_of(trace(item));
        // Limits and span end on the display format and run the choice once.
        EXPECT_EQ(s.back(), display) << item;
        EXPECT_EQ(output_reads(s), mc.reads) << item;
        // With no edit step traced, the attribute keeps "%G".
        EXPECT_EQ(attributes(item)["TypeInfo"]["EditFormat"], "%G") << item;
    }
}

// Bounds are inclusive downward. For example, 1 and -1 still give 8.5f and 10 still gives 8.4f,
// while 1.0001 moves to 8.4f with 8 reads. Magnitude counts, so -10.5 gives 8.3f like a positive
// 10.5 would. 10000 gives 8.1f, and 10000.5 reaches "8.f" with 20 reads.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ScaledMagnitude,
    ::testing::Values(magnitude_case{"BothZero", 0, 0, "8.5f", 4},
                      magnitude_case{"OneAndMinusOneFallToTheFinerFormat", 1, -1, "8.5f", 4},
                      magnitude_case{"JustAboveOne", 1.0001, 0, "8.4f", 8},
                      magnitude_case{"TenIsStillFourDecimals", 0, 10, "8.4f", 8},
                      magnitude_case{"NegativeCountsByItsMagnitude", -10.5, 0, "8.3f", 12},
                      magnitude_case{"AThousand", 0, -1000, "8.2f", 16},
                      magnitude_case{"TenThousand", 0, 10000, "8.1f", 20},
                      magnitude_case{"AboveTenThousand", 0, 10000.5, "8.f", 20}),
    [](const auto& info) { return std::string(info.param.what); });

// The format is computed at each request rather than kept. After y2 becomes 250, the next request
// gives 8.2f for both display and edit, where it was 8.5f with both outputs at 0.
TEST_F(SecondaryItems, NewScaledOutputsShowAtTheNextRequest) {
    EXPECT_EQ(attributes("scaled_value")["TypeInfo"]["DisplayFormat"], "8.5f");
    set("scaled_point_y_2", r8(250));
    json t = attributes("scaled_value")["TypeInfo"];
    EXPECT_EQ(t["DisplayFormat"], "8.2f");
    EXPECT_EQ(t["EditFormat"], "8.2f");
}

// ---- the scaled unit: labels copied from the unit text -------------------------------------------------------

std::vector<std::string> unit_text_copy(int value, const std::string& label) {
    // The calls for one custom code, in order. They create the enum value, set its number, resolve
    // scaled_units_string_long through an item reference and read its value. Then they set that
    // text as the description with an empty help and attach the enum value under the same number.
    const std::string v = std::to_string(value);
    return {"create DDEnumValue",
            "IDDEnumValue.put_Value(" + v + ")",
            "create DDItemRef",
            "IDDItemRef.Init(\"scaled_units_string_long\", 0)",
            "IDDKernel.ResolveVariable(scaled_units_string_long/VARIABLE)",
            "IDDVariable.get_GenericItem()",
            "IDDItem.get_Variable()",
            "IDDVariable.get_Value()",
            "IDDEnumValue.put_Description(\"" + label + "\")",
            "IDDEnumValue.put_Help(\"\")",
            "IDDVariable.get_TypeInfo()",
            "IDDTypeInfo.putref_EnumValue(" + v + ", DDEnumValue)"};
}

// One unit text to set on the host and the label the copy must produce.
struct unit_text_case {
    const char* what;
    // Text written into scaled_units_string_long before tracing.
    std::u16string text;
    // Label the host must receive for both custom codes.
    std::string label;  // as the host receives it
};

// Lets gtest print a case by its name rather than as raw bytes of its strings.
void PrintTo(const unit_text_case& c, std::ostream* os) { *os << c.what; }

class ScaledUnitText : public SecondaryItems, public ::testing::WithParamInterface<unit_text_case> {};

// Both custom codes carry the text as the host returns it; a bar in it would open a false language piece, so
// it arrives as a broken bar and the label stays one piece.
TEST_P(ScaledUnitText, BothCustomCodesCarryTheTextAsOnePiece) {
    // The text is set as UTF-16 on the host, replacing "m3/h" from prepare.
    const unit_text_case& uc = GetParam();
    set("scaled_units_string_long", comrt::variant(std::u16string_view(uc.text)));
    // The whole call list is taken raw, since the check below matches exact host calls.
    const auto lines = trace("scaled_variable_units");
    // These three handling calls end the head of scaled_variable_units, and everything after them
    // is checked exactly.
    const std::vector<std::string> head = {"IDDVariable.put_Handling(0, false)", "IDDVariable.put_Handling(1, false)",
                                           "IDDVariable.put_Handling(1, true)"};
    auto handling = std::search(lines.begin(), lines.end(), head.begin(), head.end());
    // Without the head, the slice below would start past the end.
    ASSERT_NE(handling, lines.end());
    // Enumeration type steps first, declaring 241 as the highest value, then one full copy for 240
    // and one for 241.
    std::vector<std::string> expected = {"IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_Type(4)",
                                         "IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_Size(1)",
                                         "IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_MaxEnumValue(241)"};
    for (int v : {240, 241})
        for (std::string& l : unit_text_copy(v, uc.label)) expected.push_back(std::move(l));
    // handling + 3 skips the three head calls, so nothing may follow the 241 copy.
    EXPECT_EQ(std::vector<std::string>(handling + 3, lines.end()), expected);

    json j = attributes("scaled_variable_units");
    EXPECT_EQ(j["TypeInfo"]["MaxEnumValue"], 241);
    EXPECT_EQ(label_of(j, 240), uc.label);
    EXPECT_EQ(label_of(j, 241), uc.label);
    // No bar survives in the label. For example, u"kg|de|" arrives as "kg¦de¦" and stays a single
    // piece.
    EXPECT_EQ(std::count(uc.label.begin(), uc.label.end(), '|'), 0);
}

// Blanks and the empty text pass unchanged, and every bar becomes U+00A6, whether or not it forms
// a language marker.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScaledUnitText,
    ::testing::Values(unit_text_case{"FiveCharacters", u"m3/hr", "m3/hr"},
                      unit_text_case{"BlanksKept", u" gal ", " gal "},
                      unit_text_case{"Empty", u"", ""},
                      unit_text_case{"LanguageMarker", u"kg|de|", "kg\u00A6de\u00A6"},
                      unit_text_case{"LoneBar", u"a|b", "a\u00A6b"}),
    [](const auto& info) { return std::string(info.param.what); });

// Labels copied from a code table keep their pieces: only a value copied into a label is made one piece.
TEST_F(SecondaryItems, CodeTableLabelsKeepTheirBars) {
    // A label copied from a code table is not converted: it keeps "|de|" and has no broken bar.
    const std::string label = label_of(attributes("temperature_classification"), 0);
    EXPECT_NE(label.find("|de|"), std::string::npos);
    EXPECT_EQ(label.find("\u00A6"), std::string::npos);
}

// ---- collections ----------------------------------------------------------------------------------------------

using member_list = std::vector<std::pair<std::string, std::string>>;  // member name, variable

// The fourteen standard member names, in the order every device variable collection lists them.
const std::vector<std::string> standard_names = {
    "DIGITAL_VALUE",      "DIGITAL_UNITS", "DATA_QUALITY",  "LIMIT_STATUS",       "DEVICE_FAMILY_STATUS",
    "CLASSIFICATION",     "DEVICE_FAMILY", "UPPER_SENSOR_LIMIT", "LOWER_SENSOR_LIMIT", "MINIMUM_SPAN",
    "DAMPING_VALUE",      "UPDATE_TIME_PERIOD", "SIMULATED", "SENSOR_SERIAL_NUMBER"};

// The standard members naming the variables of one device variable, then what follows them.
member_list device_variable(const std::vector<std::string>& targets, const member_list& more = {}) {
    // Pairs standard names with targets by index, so targets must hold at least fourteen entries.
    // Any extra targets are ignored.
    member_list m;
    for (std::size_t i = 0; i < standard_names.size(); ++i) m.emplace_back(standard_names[i], targets[i]);
    // Extra members follow the standard ones, as with the temperature alerts or the scaled
    // transfer function.
    m.insert(m.end(), more.begin(), more.end());
    return m;
}

// Collection name, expected members in order, and the indexes whose description must be non-empty.
struct collection_case {
    const char* name;
    member_list members;
    std::vector<std::size_t> described;  // the positions with a description
};

// Placeholder variables fill standard members where a derived device variable or scratchData has
// no own variable. The same placeholder can fill several members.
const std::string code = "dummy_variable", value = "dummy_variable_float", period = "dummy_variable_time_int",
                  serial = "dummy_variable_unsigned_3";

// Positions 7, 8 and 9 are the upper limit, lower limit and minimum span, which carry descriptions
// for temperature and scaled. devScaled also describes position 1, its units.
const std::vector<collection_case> collection_cases = {
    {"devTemperature",
     device_variable({"temperature_value", "temperature_units", "temperature_data_quality", "temperature_limit_status",
                      "temperature_family_status", "temperature_classification", "temperature_family",
                      "sensor_temperature_usl", "sensor_temperature_lsl", "temperature_minSpan", "temperature_damping",
                      "temperature_update_period_int", "temperature_write_dev_var_code", "temperature_serialNum"},
                     {{"ALERT_MODE", "temperature_alert_mode"},
                      {"ALERT_UNITS", "temperature_alert_units"},
                      {"ALERT_HI_LEVEL", "temperature_alert_hi_level"},
                      {"ALERT_LOW_LEVEL", "temperature_alert_low_level"}}),
     {7, 8, 9}},
    {"devScaled",
     device_variable({"scaled_value", "scaled_variable_units", "scaled_data_quality", "scaled_limit_status",
                      "scaled_family_status", "scaled_classification", "scaled_family", "scaled_usl", "scaled_lsl",
                      "scaled_minSpan", "pressure_damping", "scaled_update_period_int", "scaled_write_dev_var_code",
                      "scaled_serialNum"},
                     {{"TRANSFER_FUNCTION", "scaled_transfer_function"}}),
     {1, 7, 8, 9}},
    {"devPercentRange",
     device_variable({"percentRange", "percent_range_units", "percent_range_data_quality",
                      "percent_range_limit_status", "percent_range_family_status", code, code, "percent_range_usl",
                      "percent_range_lsl", value, value, period, code, serial}),
     {}},
    {"devAO",
     device_variable({"ao_value", "ao_units", "ao_data_quality", "ao_limit_status", "ao_family_status", code, code,
                      value, value, value, value, period, code, serial}),
     {}},
    {"scratchData",
     device_variable({value, code, code, code, code, code, code, value, value, value, value, period, code, serial}),
     {}},
};

class SecondaryCollections : public SecondaryItems, public ::testing::WithParamInterface<collection_case> {};

// Each member names a registered variable by name; a second request replaces the list, not extends it.
TEST_P(SecondaryCollections, MembersInTheTextsOrder) {
    const collection_case& cc = GetParam();
    // Requests the collection once and checks only the second request. A member count equal to the
    // list shows that the second request replaced the members rather than appending.
    attributes(cc.name);
    json j = attributes(cc.name);
    // A collection has a non-empty label and no Help key at all.
    EXPECT_FALSE(j["Label"].get<std::string>().empty());
    EXPECT_FALSE(j.contains("Help"));
    ASSERT_EQ(j["Members"].size(), cc.members.size());
    for (std::size_t i = 0; i < cc.members.size(); ++i) {
        const json& m = j["Members"][i];
        SCOPED_TRACE(cc.members[i].first);
        EXPECT_EQ(m["Name"], cc.members[i].first);
        EXPECT_EQ(m["Reference"], json({{"name", cc.members[i].second}, {"kind", "VARIABLE"}}));
        // Each member's variable must be registered in the session and have kind 0; ASSERT stops
        // before a null target is dereferenced.
        const host::item* target = session().find(cc.members[i].second);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->kind(), 0);
        bool described = std::find(cc.described.begin(), cc.described.end(), i) != cc.described.end();
        // A description is present exactly at the listed positions, and every member's help is
        // empty.
        EXPECT_EQ(m["Description"] != "", described);
        EXPECT_EQ(m["Help"], "");
    }
}

INSTANTIATE_TEST_SUITE_P(Collections, SecondaryCollections, ::testing::ValuesIn(collection_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- unit relations ------------------------------------------------------------------------------------------

json ref(const std::string& name) { return json({{"name", name}, {"kind", "VARIABLE"}}); }
// Builds the reference array in the given order, which must match the order of the relation's
// lists.
json refs(const std::vector<std::string>& names) {
    json a = json::array();
    for (const std::string& n : names) a.push_back(ref(n));
    return a;
}

// Unit relations set their references directly, and their traces contain no kernel resolve call.
TEST_F(SecondaryItems, UnitRelationsNameTheirSidesWithoutLookups) {
    struct relation_case {
        const char* name;
        const char* unit;
        std::vector<std::string> dependents;
    };
    const relation_case cases[] = {
        {"temperature_relation",
         "temperature_units",
         {"temperature_value", "sensor_temperature_usl", "sensor_temperature_lsl", "temperature_minSpan",
          "temperature_alert_hi_level", "temperature_alert_low_level"}},
        {"scaled_units_refresh",
         "scaled_variable_units",
         {"scaled_value", "scaled_usl", "scaled_lsl", "scaled_minSpan", "scaled_low_flow_cutoff"}},
        {"ao_relation", "ao_units", {"ao_value"}},
    };
    for (const relation_case& rc : cases) {
        SCOPED_TRACE(rc.name);
        // The unit side is set first, through a new item reference, and then an empty reference
        // list is attached as the dependents.
        std::vector<std::string> expected = {"create DDItemRef",
                                             "IDDItemRef.Init(\"" + std::string(rc.unit) + "\", 0)",
                                             "IDDUnitRelation.putref_UnitVariable(" + std::string(rc.unit) +
                                                 "/VARIABLE)",
                                             "create DDReferenceList",
                                             "IDDUnitRelation.putref_Dependents(DDReferenceList)"};
        for (const std::string& d : rc.dependents) {
            // Each dependent gets its own reference and is added through get_Dependents, in the
            // relation's order.
            expected.insert(expected.end(), {"create DDItemRef", "IDDItemRef.Init(\"" + d + "\", 0)",
                                             "IDDUnitRelation.get_Dependents()",
                                             "IDDReferenceList.Add(" + d + "/VARIABLE)"});
        }
        // Exact comparison, so any lookup or extra call fails the case.
        EXPECT_EQ(trace(rc.name), expected);
        json j = attributes(rc.name);
        EXPECT_EQ(j["UnitVariable"], ref(rc.unit));
        EXPECT_EQ(j["Dependents"], refs(rc.dependents));
    }
}

// ---- refresh relations ---------------------------------------------------------------------------------------

std::string report_at(int line, int column, const char* message) {
    // Sixteen bytes hold "%4d,%3d" for the positions used here; snprintf truncates anything
    // longer.
    char position[16];
    std::snprintf(position, sizeof position, "%4d,%3d", line, column);
    return std::string("../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_main.dd:") +
           position + ": " + message;
}
// Report for an entry that resolved to no item.
std::string nothing_at(int line, int column) { return report_at(line, column, "reference evaluates to Nothing"); }
// Report for an entry that resolved to something other than a variable.
std::string not_variable_at(int line, int column) {
    return report_at(line, column, "reference must evaluate to variables");
}

// With the description's own arrays and collections every run-time entry resolves.
TEST_F(SecondaryItems, RefreshRelationsResolveThroughTheDescribedDeviceVariables) {
    // Relation name, primary variable code to set, and the expected update and watch lists.
    struct relation_case {
        const char* name;
        SHORT primary_variable;
        std::vector<std::string> refreshed;
        std::vector<std::string> watched;
    };
    // Names listed twice in pres_relation appear because the relation itself names them twice.
    // range_refresh is listed once per code: 0 picks the pressure value and span, 2 picks the
    // scaled ones.
    const relation_case cases[] = {
        {"temp_relation",
         0,
         {"temperature_value", "sensor_temperature_usl", "sensor_temperature_lsl"},
         {"temperature_units"}},
        {"pres_relation",
         0,
         {"pressure_value", "pressure_usl", "pressure_lsl", "pressure_usl", "pressure_lsl"},
         {"pressure_units"}},
        {"pressue_refresh",
         0,
         {"compat_burst_trig_mode_1", "compat_burst_trig_mode_2", "trigger_level", "compat_burst_trig_level_1",
          "compat_burst_trig_level_2", "upperRange_value", "lowerRange_value"},
         {"pressure_units", "temperature_units", "primary_variable_code"}},
        {"range_refresh",
         0,
         {"pressure_value", "pressure_minSpan", "pressure_data_quality", "scaled_data_quality", "loopCurrent",
          "percentRange", "temperature_data_quality"},
         {"upperRange_value", "lowerRange_value"}},
        {"range_refresh",
         2,
         {"scaled_value", "scaled_minSpan", "pressure_data_quality", "scaled_data_quality", "loopCurrent",
          "percentRange", "temperature_data_quality"},
         {"upperRange_value", "lowerRange_value"}},
    };
    // Each case sets the code and requests twice, and only the second result is checked.
    for (const relation_case& rc : cases) {
        SCOPED_TRACE(std::string(rc.name) + " " + std::to_string(rc.primary_variable));
        set("primary_variable_code", rc.primary_variable);
        attributes(rc.name);
        json j = attributes(rc.name);
        EXPECT_EQ(j["UpdateList"], refs(rc.refreshed));
        EXPECT_EQ(j["WatchList"], refs(rc.watched));
        // Every entry resolved, so nothing was reported.
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
    }
}

// The described world with the members the refresh relations reach.
device_world relation_world() {
    // Starts from the described world and adds the four collection members the refresh relations
    // reach.
    device_world w = device_world::described();
    w.collections[u"devPressure"][u"UPPER_SENSOR_LIMIT"] = u"pressure_usl";
    w.collections[u"devPressure"][u"LOWER_SENSOR_LIMIT"] = u"pressure_lsl";
    w.collections[u"devPressure"][u"MINIMUM_SPAN"] = u"pressure_minSpan";
    w.collections[u"devScaled"][u"MINIMUM_SPAN"] = u"scaled_minSpan";
    return w;
}

// Describes one world change on top of relation_world and its expected outcome.
struct refresh_case {
    const char* what;
    const char* relation;
    // Applied to the world before the kernel takes it over.
    std::function<void(device_world&)> change;
    std::vector<std::string> refreshed;
    std::vector<std::string> watched;
    // Reports in the order they are emitted, compared whole.
    std::vector<std::string> reports;
};
void PrintTo(const refresh_case& c, std::ostream* os) { *os << c.what; }

class SecondaryRefresh : public SecondaryItems, public ::testing::WithParamInterface<refresh_case> {};

// An entry that does not resolve is reported at its own position (an element twice, a member once, a wrong
// kind once) and left out; the request goes on and succeeds.
TEST_P(SecondaryRefresh, EntriesThatDoNotResolveAreReportedAndLeftOut) {
    // The world is changed before it is moved into the kernel, so the kernel only ever sees the
    // changed world.
    const refresh_case& rc = GetParam();
    device_world w = relation_world();
    rc.change(w);
    auto kernel = comrt::make_object<world_kernel>(session(), std::move(w));
    set("primary_variable_code", SHORT(0));
    // The request must succeed even when entries are dropped.
    ASSERT_EQ(compute_with(session(), kernel.get(), rc.relation), comrt::S_OK);
    json j = session().find(rc.relation)->to_json();
    EXPECT_EQ(j["UpdateList"], refs(rc.refreshed));
    EXPECT_EQ(j["WatchList"], refs(rc.watched));
    // take_reports also empties the queue, so each case sees only its own reports.
    EXPECT_EQ(take_reports(), rc.reports);
}

// These range_refresh entries do not depend on the primary element, so they survive every change
// below.
const std::vector<std::string> range_named = {"pressure_data_quality", "scaled_data_quality", "loopCurrent",
                                              "percentRange", "temperature_data_quality"};
// Appends b to a copy of a; used to put one surviving primary entry ahead of range_named.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// For example, with element 1 erased, temp_relation loses temperature_value and its units watch,
// and reports two positions twice each. With element 0 erased, pres_relation keeps only the two
// entries that do not go through it and reports four positions twice. A missing member or a wrong
// kind is reported once.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondaryRefresh,
    ::testing::Values(
        refresh_case{"TempAllResolve", "temp_relation", [](device_world&) {},
                     {"temperature_value", "sensor_temperature_usl", "sensor_temperature_lsl"},
                     {"temperature_units"},
                     {}},
        refresh_case{"TempWithoutElement1", "temp_relation",
                     [](device_world& w) { w.device_variables().erase(1); },
                     {"sensor_temperature_usl", "sensor_temperature_lsl"},
                     {},
                     {nothing_at(1262, 28), nothing_at(1262, 28), nothing_at(1261, 24), nothing_at(1261, 24)}},
        refresh_case{"TempUnitsNotAVariable", "temp_relation",
                     [](device_world& w) { w.collections[u"devTemperature"][u"DIGITAL_UNITS"] = u"devScaled"; },
                     {"temperature_value", "sensor_temperature_usl", "sensor_temperature_lsl"},
                     {},
                     {not_variable_at(1261, 24)}},
        refresh_case{"PresAllResolve", "pres_relation", [](device_world&) {},
                     {"pressure_value", "pressure_usl", "pressure_lsl", "pressure_usl", "pressure_lsl"},
                     {"pressure_units"},
                     {}},
        refresh_case{"PresWithoutUpperLimitMember", "pres_relation",
                     [](device_world& w) { w.collections[u"devPressure"].erase(u"UPPER_SENSOR_LIMIT"); },
                     {"pressure_value", "pressure_lsl", "pressure_usl", "pressure_lsl"},
                     {"pressure_units"},
                     {nothing_at(1278, 28)}},
        refresh_case{"PresUnitsNotAVariable", "pres_relation",
                     [](device_world& w) { w.collections[u"devPressure"][u"DIGITAL_UNITS"] = u"scaling"; },
                     {"pressure_value", "pressure_usl", "pressure_lsl", "pressure_usl", "pressure_lsl"},
                     {},
                     {not_variable_at(1276, 24)}},
        refresh_case{"PresWithoutElement0", "pres_relation",
                     [](device_world& w) { w.device_variables().erase(0); },
                     {"pressure_usl", "pressure_lsl"},
                     {},
                     {nothing_at(1277, 28), nothing_at(1277, 28), nothing_at(1278, 28), nothing_at(1278, 28),
                      nothing_at(1279, 28), nothing_at(1279, 28), nothing_at(1276, 24), nothing_at(1276, 24)}},
        refresh_case{"RangeWithoutThePrimaryElement", "range_refresh",
                     [](device_world& w) { w.device_variables().erase(0); },
                     range_named,
                     {"upperRange_value", "lowerRange_value"},
                     {nothing_at(4213, 44), nothing_at(4213, 44), nothing_at(4214, 44), nothing_at(4214, 44)}},
        refresh_case{"RangeSpanNotAVariable", "range_refresh",
                     [](device_world& w) { w.collections[u"devPressure"][u"MINIMUM_SPAN"] = u"devScaled"; },
                     std::vector<std::string>{"pressure_value"} + range_named,
                     {"upperRange_value", "lowerRange_value"},
                     {not_variable_at(4214, 44)}},
        refresh_case{"RangeWithoutValueMember", "range_refresh",
                     [](device_world& w) { w.collections[u"devPressure"].erase(u"DIGITAL_VALUE"); },
                     std::vector<std::string>{"pressure_minSpan"} + range_named,
                     {"upperRange_value", "lowerRange_value"},
                     {nothing_at(4213, 44)}}),
    [](const auto& info) { return std::string(info.param.what); });

// Reports as the library writes them, spelled out whole once, so that the position helpers above cannot drift
// along with the library's format.
class SecondaryReportTexts : public SecondaryItems {};

// Two cases compare the first report with the whole literal text instead of going through
// report_at.
TEST_F(SecondaryReportTexts, AreTheConstantTextsOfTheirPositions) {
    struct text_case {
        const char* relation;
        std::function<void(device_world&)> change;
        const char* first_report;
    };
    const text_case cases[] = {
        {"temp_relation", [](device_world& w) { w.device_variables().erase(1); },
         "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_main.dd:1262, 28: "
         "reference evaluates to Nothing"},
        {"range_refresh", [](device_world& w) { w.collections[u"devPressure"][u"MINIMUM_SPAN"] = u"devScaled"; },
         "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_main.dd:4214, 44: "
         "reference must evaluate to variables"},
    };
    set("primary_variable_code", SHORT(0));
    for (const text_case& tc : cases) {
        SCOPED_TRACE(tc.relation);
        device_world w = relation_world();
        tc.change(w);
        auto kernel = comrt::make_object<world_kernel>(session(), std::move(w));
        ASSERT_EQ(compute_with(session(), kernel.get(), tc.relation), comrt::S_OK);
        // At least one report must exist before front() is read.
        const std::vector<std::string> reports = take_reports();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.front(), tc.first_report);
    }
}

// Each run-time entry resolves step by step, every entry anew; range_refresh reads the primary variable's
// code for each of its two entries.
TEST_F(SecondaryItems, RangeRefreshResolvesEachEntryFromTheCurrentCode) {
    set("primary_variable_code", SHORT(2));
    // Keeps only kernel calls, so the order of lookups is checked apart from the other calls.
    std::vector<std::string> lookups;
    for (const std::string& l : trace("range_refresh"))
        if (l.starts_with("IDDKernel.")) lookups.push_back(l);
    // One entry resolves the array, reads the code, takes element 2 and asks devScaled for its
    // member.
    const std::vector<std::string> one_entry_value = {
        "IDDKernel.ResolveReferenceArray(deviceVariables/REFERENCE_ARRAY)",
        "IDDKernel.ResolveVariable(primary_variable_code/VARIABLE)",
        "IDDKernel.GetElement(deviceVariables/REFERENCE_ARRAY, I2 2)",
        "IDDKernel.GetMember(devScaled/COLLECTION, BSTR \"DIGITAL_VALUE\")"};
    std::vector<std::string> expected = one_entry_value;
    // The second entry repeats the first three lookups, including reading the code again, and then
    // asks for MINIMUM_SPAN instead of DIGITAL_VALUE.
    expected.insert(expected.end(), one_entry_value.begin(), one_entry_value.end() - 1);
    expected.push_back("IDDKernel.GetMember(devScaled/COLLECTION, BSTR \"MINIMUM_SPAN\")");
    EXPECT_EQ(lookups, expected);
}

// A kernel that answers success without an object for the array or the code ends the request; nothing is
// reported.
TEST_F(SecondaryItems, NoObjectForTheArrayOrTheCodeEndsTheRequest) {
    // Forwards every lookup to the session's own kernel, except that the one named by absent
    // answers S_OK with a null object.
    struct absent_kernel final : comrt::implements<absent_kernel, hostapi::IDDKernel> {
        host::session& s;
        const char* absent;
        absent_kernel(host::session& session, const char* what) : s(session), absent(what) {}
        // "variable" makes every variable resolution return nothing, including the primary
        // variable code.
        comrt::HRESULT ResolveVariable(hostapi::IDDItemRef** r, comrt::IDispatch** out) override {
            if (std::string_view(absent) == "variable") {
                *out = nullptr;
                return comrt::S_OK;
            }
            return s.kernel()->ResolveVariable(r, out);
        }
        // "array" makes the reference array resolve to nothing.
        comrt::HRESULT ResolveReferenceArray(hostapi::IDDItemRef** r, comrt::IDispatch** out) override {
            if (std::string_view(absent) == "array") {
                *out = nullptr;
                return comrt::S_OK;
            }
            return s.kernel()->ResolveReferenceArray(r, out);
        }
        comrt::HRESULT GetElement(hostapi::IDDReferenceArray** a, comrt::VARIANT* i, hostapi::IDDItem** out) override {
            return s.kernel()->GetElement(a, i, out);
        }
        comrt::HRESULT GetMember(hostapi::IDDCollection** c, comrt::VARIANT* m, hostapi::IDDItem** out) override {
            return s.kernel()->GetMember(c, m, out);
        }
        // Method lookups are not used by range_refresh, so they are refused.
        comrt::HRESULT ResolveMethod(hostapi::IDDItemRef**, comrt::IDispatch**) override { return comrt::E_NOTIMPL; }
    };
    // Either missing object makes range_refresh end with E_POINTER, and no report is queued.
    for (const char* absent : {"array", "variable"}) {
        auto kernel = comrt::make_object<absent_kernel>(session(), absent);
        EXPECT_EQ(compute_with(session(), kernel.get(), "range_refresh"), comrt::E_POINTER) << absent;
        EXPECT_EQ(take_reports(), std::vector<std::string>{}) << absent;
    }
}

}  // namespace
}  // namespace item_testing
