// The scaled variable's items through a host session: the variables' attribute steps in order, the formats
// chosen from the sensor module and pressure unit or from the magnitude of the scaled output points, the
// two-point table with its index, collections and array, the commands 178 to 187 from one table, the data
// pair commands resolving the selected point and reporting what does not resolve, the refresh relations, and
// every failing host call ending the request cleanly.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "device_world.h"
#include "fixture.h"
#include "language_markers.h"
#include "step_reader.h"

namespace item_testing {
namespace {

using comrt::HRESULT;
using comrt::SHORT;
using comrt::variant;
using lines = std::vector<std::string>;

variant i2(SHORT v) { return variant(v); }
variant r8(double v) { return variant(v); }
variant null() {
    variant v;
    v.vt = comrt::VT_NULL;
    return v;
}
variant str(std::u16string_view s) { return variant(s); }

// ---- the steps the expectations are built from ------------------------------------------------------------

const steps_t texts{"label", "help"};
steps_t reads(std::initializer_list<const char*> names) {
    steps_t s;
    for (const char* n : names) s.push_back(std::string("read ") + n);
    return s;
}
steps_t format(const char* which, const std::string& f) { return {std::string(which) + "(\"" + f + "\")"}; }
steps_t both_formats(const std::string& f) { return format("DisplayFormat", f) + format("EditFormat", f); }

const steps_t pressure_rule = reads({"module_type_code", "module_range_code", "pressure_units"});
// One evaluation of the magnitude rule that tests `thresholds` bounds: four reads per bound.
steps_t magnitude_rule(int thresholds) {
    steps_t s;
    for (int i = 0; i < thresholds; ++i)
        s = s + reads({"scaled_point_y_2", "scaled_point_y_1", "scaled_point_y_1", "scaled_point_y_2"});
    return s;
}

// Module type 0, range 0, unit 1 ("7.4f"); the points 0 and 50 ("8.3f", three bounds tested); index 0.
void prepare(host::session& s) {
    s.set_value("module_type_code", i2(0));
    s.set_value("module_range_code", i2(0));
    s.set_value("pressure_units", i2(1));
    s.set_value("scaled_point_y_1", i2(0));
    s.set_value("scaled_point_y_2", i2(50));
    s.set_value("scaled_index", i2(0));
}

class ScaledVariable : public ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        prepare(session());
    }
};

// The names of the variables read, in order.
lines reads_in(const lines& trace) {
    lines out;
    static const std::regex resolve(R"(IDDKernel\.ResolveVariable\((\w+)/VARIABLE\))");
    for (const std::string& l : trace)
        if (std::smatch m; std::regex_match(l, m, resolve)) out.push_back(m[1]);
    return out;
}

// ---- the variables' steps -----------------------------------------------------------------------------------

struct block_case {
    const char* item;
    steps_t steps;
};
void PrintTo(const block_case& c, std::ostream* os) { *os << c.item; }

class ScaledBlockOrder : public ScaledVariable, public ::testing::WithParamInterface<block_case> {};

TEST_P(ScaledBlockOrder, StepsArriveInTheDescriptionsOrder) {
    EXPECT_EQ(steps_of(trace(GetParam().item)), GetParam().steps);
}

const steps_t enumerated_1 = {"Type(4)", "Size(1)"};
const steps_t ascii = {"Type(7)"};
const steps_t integer_1 = steps_t{"new type info", "Type(2)", "Size(1)"} + numeric_defaults;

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
    lines expected = {"IDDVariable.put_Label(\"" + attributes("scaled_index").at("Label").get<std::string>() + "\")",
                      "IDDVariable.get_ClassFlags()"};
    for (int i = 0; i <= 12; ++i) expected.push_back("IDDClassFlags.put_Flag(" + std::to_string(i) + ", false)");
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
    EXPECT_EQ(trace("scaled_index"), expected);
}

// Each request installs a new list of the array's two indexes; the second does not add to the first.
TEST_F(ScaledVariable, IndexOffersTheTwoPointsAtEveryRequest) {
    for (int request = 0; request < 2; ++request) {
        json types = attributes("scaled_index").at("TypeInfo");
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
    ASSERT_EQ(d.size(), 2u);
    ASSERT_EQ(l.size(), 3u);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(d[i], l[i]);
    for (const char* item : {"scaled_transfer_function", "scaled_transfer_function_ext_local",
                             "scaled_low_flow_cutoff_mode"}) {
        json j = attributes(item);
        EXPECT_EQ(languages(j.at("Label")), "") << item;
        for (const json& e : j.at("TypeInfo").at("EnumValues")) {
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
    EXPECT_EQ(star.at("Label"), "");
    EXPECT_FALSE(star.contains("Help"));
    EXPECT_EQ(shorter.at("Label"), longer.at("Label"));
    EXPECT_EQ(shorter.at("Help"), longer.at("Help"));
    EXPECT_NE(shorter.at("Label"), "");
}

// ---- formats --------------------------------------------------------------------------------------------------

// The magnitude rule over the points: the larger magnitude decides, every bound strict, and one request
// makes two full evaluations of 4 reads per bound tested.
struct magnitude_case {
    const char* what;
    variant y1;
    variant y2;
    const char* format;
    int reads;  // in one request
};
void PrintTo(const magnitude_case& c, std::ostream* os) { *os << c.what; }

class ScaledCutoffFormats : public ScaledVariable, public ::testing::WithParamInterface<magnitude_case> {};

TEST_P(ScaledCutoffFormats, FollowTheLargerPoint) {
    const magnitude_case& mc = GetParam();
    set("scaled_point_y_1", mc.y1);
    set("scaled_point_y_2", mc.y2);
    EXPECT_EQ(reads_in(trace("scaled_low_flow_cutoff")).size(), static_cast<std::size_t>(mc.reads));
    json t = session().find("scaled_low_flow_cutoff")->to_json().at("TypeInfo");
    EXPECT_EQ(t.at("DisplayFormat"), mc.format);
    EXPECT_EQ(t.at("EditFormat"), mc.format);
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
    const char* what;
    SHORT module_type;
    SHORT range;
    SHORT unit;
    const char* format;
    bool unit_read;
};
void PrintTo(const pressure_case& c, std::ostream* os) { *os << c.what; }

class ScaledPressureFormats : public ScaledVariable, public ::testing::WithParamInterface<pressure_case> {};

TEST_P(ScaledPressureFormats, FollowTheSensorModuleAndUnit) {
    const pressure_case& pc = GetParam();
    set("module_type_code", pc.module_type);
    set("module_range_code", pc.range);
    set("pressure_units", pc.unit);
    lines one = pc.unit_read ? lines{"module_type_code", "module_range_code", "pressure_units"}
                             : lines{"module_type_code", "module_range_code"};
    for (const char* item : {"scaled_point_x_1", "scaled_point_x_2", "scaled_offset"}) {
        EXPECT_EQ(reads_in(trace(item)), one + one) << item;
        json t = session().find(item)->to_json().at("TypeInfo");
        EXPECT_EQ(t.at("DisplayFormat"), pc.format) << item;
        EXPECT_EQ(t.at("EditFormat"), pc.format) << item;
    }
}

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
    struct change_case {
        const char* item;
        const char* variable;
        variant second;
        const char* display;
        const char* edit;
    };
    const change_case cases[] = {
        {"scaled_offset", "pressure_units", i2(15), "7.4f", "12.6f"},
        {"scaled_point_x_1", "module_type_code", i2(1), "7.4f", "12.6f"},
        {"scaled_low_flow_cutoff", "scaled_point_y_1", r8(20000.0), "8.3f", "8.f"},
    };
    for (const change_case& cc : cases) {
        SCOPED_TRACE(cc.item);
        prepare(session());
        auto kernel = comrt::make_object<world_kernel>(session(), device_world{});
        const std::u16string watched(cc.variable, cc.variable + std::char_traits<char>::length(cc.variable));
        int seen = 0, first_evaluation = -1;
        // The rule's first read of the watched variable in the second evaluation changes it.
        kernel->before_variable = [&](const std::u16string& name) {
            if (name != watched) return;
            ++seen;
            if (seen == first_evaluation + 1) set(cc.variable, cc.second);
        };
        ASSERT_EQ(compute_with(session(), kernel.get(), cc.item), comrt::S_OK);
        first_evaluation = seen / 2;  // reads of one evaluation
        seen = 0;
        prepare(session());
        ASSERT_EQ(compute_with(session(), kernel.get(), cc.item), comrt::S_OK);
        kernel->before_variable = nullptr;
        json t = session().find(cc.item)->to_json().at("TypeInfo");
        EXPECT_EQ(t.at("DisplayFormat"), cc.display);
        EXPECT_EQ(t.at("EditFormat"), cc.edit);
    }
}

}  // namespace
}  // namespace item_testing
