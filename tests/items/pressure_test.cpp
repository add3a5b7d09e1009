// The pressure device variable (value, limits, units, properties, status fields, unit relation, collection)
// and the field device status byte, driven through a host session.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "failure_leaves.h"
#include "fixture.h"
#include "step_reader.h"

namespace item_testing {
namespace {

// ---- the steps the text gives, as building blocks of the expectations ------------------------------------

// The 27 pressure unit codes, in the order the unit variables list them.
const std::vector<int> pressure_unit_codes = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13, 14,
                                              145, 170, 171, 172, 173, 174, 176, 177, 178, 179, 237, 238, 239};

steps_t unit_values() {
    steps_t s;
    for (int v : pressure_unit_codes) s.push_back("value " + std::to_string(v));
    return s;
}

// One evaluation of the pressure format choice that finds a cell, and the format it writes.
steps_t pressure_format(const std::string& op, const std::string& format) {
    return {"read module_type_code", "read module_range_code", "read pressure_units", op + "(\"" + format + "\")"};
}

// Module type 0, range 0, unit MPa: the cell "10.7f".
void mpa_range_0(host::session& s) {
    s.set_value("module_type_code", comrt::variant(comrt::SHORT(0)));
    s.set_value("module_range_code", comrt::variant(comrt::SHORT(0)));
    s.set_value("pressure_units", comrt::variant(comrt::SHORT(237)));
}

const steps_t pressure_float =
    float_type + pressure_format("DisplayFormat", "10.7f") + pressure_format("EditFormat", "10.7f");

struct block_case {
    const char* item;
    steps_t steps;
};

// The attribute blocks of every variable, in the order the description gives them.
const std::vector<block_case> block_cases = {
    {"pressure_value", steps_t{"label", "help"} + classes({8, 9}) + read_write + pressure_float},
    {"pressure_usl", classes({8}) + steps_t{"label", "help"} + read_only + pressure_float},
    {"pressure_lsl", classes({8}) + steps_t{"label", "help"} + read_only + pressure_float},
    {"pressure_minSpan", classes({8}) + steps_t{"label", "help"} + read_only + pressure_float},
    {"pressure_units", classes({8}) + steps_t{"label", "help"} + enumerated(239) + unit_values()},
    {"pressure_alert_units", classes({8}) + steps_t{"label", "help"} + enumerated(239) + unit_values()},
    {"pressure_damping", classes({8}) + steps_t{"label", "help"} + read_write + float_type +
                             steps_t{R"(DisplayFormat(".2f"))", R"(EditFormat(".2f"))", "unit"}},
    {"pressure_data_quality", steps_t{"label", "help"} + classes({0, 9}) + read_write + enumerated(3) +
                                  steps_t{"value 0", "value 1", "value 2", "value 3"}},
    {"pressure_limit_status",
     classes({8}) + steps_t{"label", "help"} + read_only + enumerated(3) + copied({0, 1, 2, 3}, "limit_status")},
    {"pressure_family_status",
     classes({8}) + steps_t{"label", "help"} + read_only + enumerated(8) + steps_t{"value 8"}},
    {"pressure_classification", classes({8}) + steps_t{"label", "help"} + read_only + enumerated(0) +
                                    copied({0}, "device_variable_classification_codes")},
    {"pressure_family", classes({8}) + steps_t{"label", "help"} + read_only + enumerated(250) +
                            copied({250}, "device_variable_family_codes")},
    {"pressure_serialNum", classes({8}) + steps_t{"label", "help"} + unsigned_type(3)},
    {"pressure_update_period_int", classes({8}) + steps_t{"label"} + unsigned_type(4) + read_only},
    {"pressure_write_dev_var_code", steps_t{"label", "help \"\""} + classes({8, 11}) + write_only + enumerated(1) +
                                        copied({0, 1}, "write_device_variable_codes")},
    {"device_status",
     steps_t{"label", "help"} + classes({7, 9, 10}) + read_only +
         steps_t{"Type(5)", "Size(1)", "MaxBitEnumValue(128)",
                 // Per bit its status-class flags, then its output class (kind, flag 0, flag 1), which the
                 // bit receives before the flags.
                 "bit 1 status 15 output DV false true", "bit 2 status 15 output DV false true",
                 "bit 4 status 15 output AO false true", "bit 8 status 15 output AO true false", "bit 16 status 13 15",
                 "bit 32 status 5 15", "bit 64 status 5 15", "bit 128 status 13 15"}},
};

// Every item of this file, for the checks that hold for all of them.
const std::vector<std::string> all_items = {
    "pressure_value",
    "pressure_usl",
    "pressure_lsl",
    "pressure_minSpan",
    "pressure_units",
    "pressure_alert_units",
    "pressure_relation",
    "pressure_damping",
    "pressure_data_quality",
    "pressure_limit_status",
    "pressure_family_status",
    "pressure_classification",
    "pressure_family",
    "pressure_serialNum",
    "pressure_update_period_int",
    "pressure_write_dev_var_code",
    "devPressure",
    "device_status",
};

// The code tables the copied labels come from, computed so that the host holds their values.
void compute_code_tables(host::session& s) {
    for (const char* t : {"limit_status", "device_variable_classification_codes", "device_variable_family_codes",
                          "write_device_variable_codes"})
        ASSERT_EQ(s.compute(t), comrt::S_OK) << t;
}

void prepare(host::session& s) {
    mpa_range_0(s);
    compute_code_tables(s);
}

class PressureItems : public ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        prepare(session());
    }

    // The label the host holds for value `v` of a variable's enumeration.
    static std::string label_of(const json& item, int v) {
        for (const json& e : item["TypeInfo"]["EnumValues"])
            if (e["key"] == v) return e["value"]["Description"];
        return "(no value " + std::to_string(v) + ")";
    }
};

// ---- block order --------------------------------------------------------------------------------------------

class PressureBlockOrder : public PressureItems, public ::testing::WithParamInterface<block_case> {};

TEST_P(PressureBlockOrder, StepsArriveInTheDescriptionsOrder) {
    EXPECT_EQ(steps_of(trace(GetParam().item)), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Variables, PressureBlockOrder, ::testing::ValuesIn(block_cases),
                         [](const auto& info) { return std::string(info.param.item); });

// ---- what holds for every item ------------------------------------------------------------------------------

class PressureEveryItem : public PressureItems, public ::testing::WithParamInterface<std::string> {};

TEST_P(PressureEveryItem, ASecondRequestMakesTheSameCalls) {
    auto first = trace(GetParam());
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(trace(GetParam()), first);
}

TEST_P(PressureEveryItem, EveryHostCallFailsCleanly) { expect_request_fails_cleanly(GetParam(), prepare); }

INSTANTIATE_TEST_SUITE_P(Items, PressureEveryItem, ::testing::ValuesIn(all_items),
                         [](const auto& info) { return info.param; });

// ---- formats chosen at every request --------------------------------------------------------------------------

struct format_case {
    const char* what;
    std::function<comrt::variant()> module_type;
    comrt::SHORT range;
    comrt::SHORT unit;
    const char* format;
    bool reads_unit;
};

comrt::variant i2(comrt::SHORT v) { return comrt::variant(v); }

class PressureFormats : public PressureItems, public ::testing::WithParamInterface<format_case> {};

// The four pressure-valued floats share one choice: the same reads, evaluated twice, with the same result.
TEST_P(PressureFormats, DisplayAndEditEachFromTheirOwnReads) {
    const format_case& fc = GetParam();
    set("module_type_code", fc.module_type());
    set("module_range_code", fc.range);
    set("pressure_units", fc.unit);
    steps_t evaluation{"read module_type_code", "read module_range_code"};
    if (fc.reads_unit) evaluation.push_back("read pressure_units");
    const steps_t expected = float_type + evaluation + steps_t{std::string("DisplayFormat(\"") + fc.format + "\")"} +
                             evaluation + steps_t{std::string("EditFormat(\"") + fc.format + "\")"};
    for (const char* item : {"pressure_value", "pressure_usl", "pressure_lsl", "pressure_minSpan"}) {
        steps_t s = steps_of(trace(item));
        auto type = std::find(s.begin(), s.end(), "new type info");
        EXPECT_EQ(steps_t(type, s.end()), expected) << item;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PressureFormats,
    ::testing::Values(format_case{"MPaRange0", [] { return i2(0); }, 0, 237, "10.7f", true},
                      format_case{"InH2ORange0", [] { return i2(0); }, 0, 1, "7.4f", true},
                      format_case{"InH2ORange3", [] { return i2(0); }, 3, 1, "8.2f", true},
                      format_case{"GaugePaRange4", [] { return i2(1); }, 4, 11, "10.0f", true},
                      format_case{"AbsolutePaRange4", [] { return i2(2); }, 4, 11, "10.0f", true},
                      format_case{"GaugeRange0HasNoColumn", [] { return i2(1); }, 0, 1, "12.6f", false},
                      format_case{"Range6HasNoColumn", [] { return i2(0); }, 6, 1, "12.6f", false},
                      format_case{"UnitOutsideTheTable", [] { return i2(0); }, 0, 175, "12.6f", true},
                      // A text never equals the constant 0: the other module types' columns, none for range 0.
                      format_case{"TextModuleType", [] { return comrt::variant(std::u16string_view(u"0")); }, 0, 1,
                                  "12.6f", false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PressureItems, ANewUnitShowsAtTheNextRequest) {
    EXPECT_EQ(attributes("pressure_value")["TypeInfo"]["DisplayFormat"], "10.7f");
    set("pressure_units", comrt::SHORT(1));
    json t = attributes("pressure_value")["TypeInfo"];
    EXPECT_EQ(t["DisplayFormat"], "7.4f");
    EXPECT_EQ(t["EditFormat"], "7.4f");
}

// Two sessions of one library at once, each with its own units: every request answers from the values of the
// session that makes it, whichever session was made or asked last (the table's column of module type 0,
// range 0: kPa "7.4f", bar "9.6f").
TEST_F(PressureItems, TwoSessionsAtOnceEachAnswerFromTheirOwnValues) {
    auto other = registered_session();
    prepare(*other);
    struct side {
        host::session& s;
        comrt::SHORT unit;
        std::string format;
    };
    const side kpa{session(), 12, "7.4f"}, bar{*other, 7, "9.6f"};
    for (const side& x : {kpa, bar}) x.s.set_value("pressure_units", comrt::variant(x.unit));
    for (const side& x : {kpa, bar, kpa}) {
        ASSERT_EQ(x.s.compute("pressure_value"), comrt::S_OK);
        json type = x.s.find("pressure_value")->to_json()["TypeInfo"];
        EXPECT_EQ(type["DisplayFormat"], x.format) << x.unit;
        EXPECT_EQ(type["EditFormat"], x.format) << x.unit;
        EXPECT_EQ(x.s.find("pressure_units")->to_json()["Value"], json::object({{"I2", x.unit}})) << x.unit;
    }
}

// ---- what a failure leaves behind ---------------------------------------------------------------------------


class PressureFailureLeaves : public ::testing::TestWithParam<failure_case> {};

TEST_P(PressureFailureLeaves, WhatWasWrittenBefore) {
    expect_failure_leaves(GetParam(), prepare, plain_request);
}

std::vector<int> keys(const json& entries) {
    std::vector<int> k;
    for (const json& e : entries) k.push_back(e["key"]);
    return k;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PressureFailureLeaves,
    ::testing::Values(failure_case{"EditEvaluationRead", "pressure_value",
                                   "IDDKernel.ResolveVariable(module_range_code/VARIABLE)", 2,
                                   [](const json& j) {
                                       EXPECT_EQ(j["TypeInfo"]["DisplayFormat"], "10.7f");
                                       EXPECT_EQ(j["TypeInfo"]["EditFormat"], "%G");
                                       EXPECT_EQ(j["Handling"], json({{"WRITE", true}, {"READ", true}}));
                                   }},
                      failure_case{"UnitLabel", "pressure_units", R"(IDDVariable.put_Label("Pressure Units"))", 1,
                                   [](const json& j) {
                                       EXPECT_FALSE(j.contains("Label"));
                                       for (auto& [name, on] : j["ClassFlags"].items())
                                           EXPECT_EQ(on, name == "DEVICE") << name;
                                   }},
                      failure_case{"FifthDependent", "pressure_relation",
                                   "IDDReferenceList.Add(pressure_minimumLTP/VARIABLE)", 1,
                                   [](const json& j) {
                                       EXPECT_EQ(j["UnitVariable"]["name"], "pressure_units");
                                       EXPECT_EQ(j["Dependents"].size(), 4u);
                                   }},
                      failure_case{"FifteenthMember", "devPressure", "create DDCollectionMember", 15,
                                   [](const json& j) {
                                       EXPECT_EQ(j["Label"], "Pressure");
                                       ASSERT_EQ(j["Members"].size(), 14u);
                                       EXPECT_EQ(j["Members"][13]["Name"], "SENSOR_SERIAL_NUMBER");
                                   }},
                      failure_case{"StatusClassOfBit0x10", "device_status", "IDDBitEnumValue.get_StatusClass()", 13,
                                   [](const json& j) {
                                       EXPECT_TRUE(j.contains("Label") && j.contains("Help") && j.contains("Handling"));
                                       EXPECT_EQ(j["TypeInfo"]["MaxBitEnumValue"], 128);
                                       EXPECT_EQ(keys(j["TypeInfo"]["BitEnumValues"]), (std::vector<int>{1, 2, 4, 8}));
                                   }}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- units ----------------------------------------------------------------------------------------------------

TEST_F(PressureItems, AlertUnitsMakeExactlyTheCallsOfPressureUnits) {
    auto units = trace("pressure_units");
    EXPECT_EQ(units.size(), 1u + 13 + 2 + 2 + 6 + 27 * 6);  // classes, DEVICE, label and help, type, 27 values
    EXPECT_EQ(trace("pressure_alert_units"), units);
}

// The text gives which labels and helps carry language pieces: every help of 1 to 14 and 237 to 239 all
// three, the others none; of the labels only 237 to 239, and 237 the romanised piece alone.
TEST_F(PressureItems, UnitCodesCarryTheirLanguagePieces) {
    json t = attributes("pressure_units")["TypeInfo"];
    EXPECT_EQ(t["MaxEnumValue"], 239);
    ASSERT_EQ(keys(t["EnumValues"]), pressure_unit_codes);
    auto has = [](const std::string& s, const char* marker) { return s.find(marker) != std::string::npos; };
    for (const json& e : t["EnumValues"]) {
        int code = e["key"];
        std::string label = e["value"]["Description"], help = e["value"]["Help"];
        bool translated = code <= 14 || code >= 237;
        SCOPED_TRACE(code);
        EXPECT_EQ(e["value"]["Value"], code);
        EXPECT_FALSE(help.empty());
        for (const char* m : {"|fr|", "|de|", "|kt|"}) EXPECT_EQ(has(help, m), translated) << m;
        EXPECT_EQ(has(label, "|kt|"), code >= 237);
        EXPECT_EQ(has(label, "|fr|") || has(label, "|de|"), code >= 238);
        EXPECT_EQ(std::count(help.begin(), help.end(), '|'), translated ? 6 : 0);
    }
}

TEST_F(PressureItems, UnitVariablesWriteNoHandling) {
    for (const char* item : {"pressure_units", "pressure_alert_units"}) {
        for (const std::string& line : trace(item)) EXPECT_EQ(line.find("put_Handling"), std::string::npos) << item;
        EXPECT_FALSE(attributes(item).contains("Handling")) << item;
    }
}

// ---- the unit relation ---------------------------------------------------------------------------------------

TEST_F(PressureItems, RelationNamesItsSixteenDependentsInTheTextsOrder) {
    auto lines = trace("pressure_relation");
    // The unit variable first, then the empty list, then each dependent through a freshly fetched list.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[2], "IDDUnitRelation.putref_UnitVariable(pressure_units/VARIABLE)");
    EXPECT_EQ(lines[4], "IDDUnitRelation.putref_Dependents(DDReferenceList)");
    std::vector<std::string> added;
    for (std::size_t i = 5; i + 3 < lines.size(); i += 4) {
        std::smatch m;
        ASSERT_EQ(lines[i], "create DDItemRef");
        ASSERT_EQ(lines[i + 2], "IDDUnitRelation.get_Dependents()");
        ASSERT_TRUE(std::regex_match(lines[i + 3], m, std::regex(R"(IDDReferenceList\.Add\((\w+)/VARIABLE\))")));
        added.push_back(m[1]);
    }
    const std::vector<std::string> text_order = {"pressure_value",
                                                 "pressure_usl",
                                                 "pressure_lsl",
                                                 "pressure_minSpan",
                                                 "pressure_minimumLTP",
                                                 "pressure_maximumLTP",
                                                 "pressure_minimumUTP",
                                                 "pressure_maximumUTP",
                                                 "pressure_minimum_trim_diff",
                                                 "pressure_upper_trim_point",
                                                 "pressure_lower_trim_point",
                                                 "pressure_alert_hi_level",
                                                 "pressure_alert_low_level",
                                                 "scaled_point_x_1",
                                                 "scaled_point_x_2",
                                                 "scaled_offset"};
    EXPECT_EQ(added, text_order);
    EXPECT_EQ(lines.size(), 5u + 4 * 16);

    // A second request starts a new list: sixteen again, not thirty-two.
    json j = attributes("pressure_relation");
    ASSERT_EQ(j["Dependents"].size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(j["Dependents"][i]["name"], text_order[i]);
}

// ---- copied labels -----------------------------------------------------------------------------------------------

struct copy_case {
    const char* item;
    const char* table;
    std::vector<int> values;
};

class PressureCopiedLabels : public PressureItems, public ::testing::WithParamInterface<copy_case> {};

// The labels are the table's at the moment of the request: a label changed in the table shows at the next
// request, and the help is always "".
TEST_P(PressureCopiedLabels, FollowTheCodeTablesCurrentLabels) {
    const copy_case& cc = GetParam();
    json before = attributes(cc.item);
    json table = session().find(cc.table)->to_json();
    ASSERT_EQ(keys(before["TypeInfo"]["EnumValues"]), cc.values);
    for (int v : cc.values) {
        EXPECT_EQ(label_of(before, v), label_of(table, v)) << v;
        EXPECT_FALSE(label_of(table, v).empty()) << v;
    }

    // Rewrite the table's label of the last value, as a host's own change would.
    int changed = cc.values.back();
    {
        auto var =
            comrt::com_ptr<comrt::IUnknown>::copy(session().find(cc.table)->identity()).as<hostapi::IDDVariable>();
        comrt::com_ptr<hostapi::IDDTypeInfo> types;
        ASSERT_EQ(var->get_TypeInfo(types.put()), comrt::S_OK);
        comrt::com_ptr<comrt::IDispatch> entry;
        ASSERT_EQ(types->get_EnumValue(changed, entry.put()), comrt::S_OK);
        auto value = entry.as<hostapi::IDDEnumValue>();
        comrt::bstr renamed(u"Renamed|de|Umbenannt");
        ASSERT_EQ(value->put_Description(renamed.get()), comrt::S_OK);
        host::reset();
    }
    // The session recomputes a table whenever the library asks for its variable view; with that off the host
    // answers from the table as it now stands, with the changed label.
    session().compute_on_demand(false);
    json after = attributes(cc.item);
    session().compute_on_demand(true);
    EXPECT_EQ(label_of(after, changed), "Renamed|de|Umbenannt");
    for (int v : cc.values) {
        if (v != changed) {
            EXPECT_EQ(label_of(after, v), label_of(before, v)) << v;
        }
    }
    for (const json& e : after["TypeInfo"]["EnumValues"]) EXPECT_EQ(e["value"]["Help"], "");
}

INSTANTIATE_TEST_SUITE_P(
    Tables, PressureCopiedLabels,
    ::testing::Values(copy_case{"pressure_limit_status", "limit_status", {0, 1, 2, 3}},
                      copy_case{"pressure_classification", "device_variable_classification_codes", {0}},
                      copy_case{"pressure_family", "device_variable_family_codes", {250}},
                      copy_case{"pressure_write_dev_var_code", "write_device_variable_codes", {0, 1}}),
    [](const auto& info) { return std::string(info.param.item); });

// ---- the collection ----------------------------------------------------------------------------------------------

// The member names and the variables they name, as the text's table gives them; the run-time references of
// other items find the members by these names.
TEST_F(PressureItems, CollectionHoldsTheTwentySevenMembersInOrder) {
    const std::vector<std::pair<std::string, std::string>> text_members = {
        {"DIGITAL_VALUE", "pressure_value"},
        {"DIGITAL_UNITS", "pressure_units"},
        {"DATA_QUALITY", "pressure_data_quality"},
        {"LIMIT_STATUS", "pressure_limit_status"},
        {"DEVICE_FAMILY_STATUS", "pressure_family_status"},
        {"CLASSIFICATION", "pressure_classification"},
        {"DEVICE_FAMILY", "pressure_family"},
        {"UPPER_SENSOR_LIMIT", "pressure_usl"},
        {"LOWER_SENSOR_LIMIT", "pressure_lsl"},
        {"MINIMUM_SPAN", "pressure_minSpan"},
        {"DAMPING_VALUE", "pressure_damping"},
        {"UPDATE_TIME_PERIOD", "pressure_update_period_int"},
        {"SIMULATED", "pressure_write_dev_var_code"},
        {"SENSOR_SERIAL_NUMBER", "pressure_serialNum"},
        {"TRIM_POINT_UNITS", "pressure_trim_units"},
        {"LOWER_TRIM_POINT", "pressure_lower_trim_point"},
        {"UPPER_TRIM_POINT", "pressure_upper_trim_point"},
        {"TRIM_POINT_SUPPORT", "pressure_trim_support"},
        {"MINIMUM_LOWER_TRIM_POINT", "pressure_minimumLTP"},
        {"MAXIMUM_LOWER_TRIM_POINT", "pressure_maximumLTP"},
        {"MINIMUM_UPPER_TRIM_POINT", "pressure_minimumUTP"},
        {"MAXIMUM_UPPER_TRIM_POINT", "pressure_maximumUTP"},
        {"MINIMUM_TRIM_DIFFERENTIAL", "pressure_minimum_trim_diff"},
        {"ALERT_MODE", "pressure_alert_mode"},
        {"ALERT_UNITS", "pressure_alert_units"},
        {"ALERT_HI_LEVEL", "pressure_alert_hi_level"},
        {"ALERT_LOW_LEVEL", "pressure_alert_low_level"},
    };
    json j = attributes("devPressure");
    EXPECT_EQ(j["Label"], "Pressure");
    EXPECT_FALSE(j.contains("Help"));
    ASSERT_EQ(j["Members"].size(), text_members.size());
    for (std::size_t i = 0; i < text_members.size(); ++i) {
        const json& m = j["Members"][i];
        SCOPED_TRACE(text_members[i].first);
        EXPECT_EQ(m["Name"], text_members[i].first);
        EXPECT_EQ(m["Reference"], json({{"name", text_members[i].second}, {"kind", "VARIABLE"}}));
        // Each member names a registered variable.
        const host::item* target = session().find(text_members[i].second);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->kind(), 0);
        // Description and help are always written, "" where the text gives none; only the trim members and
        // four others have a description, and only the trim members a help.
        EXPECT_TRUE(m.contains("Description") && m.contains("Help"));
        bool trim = i >= 14 && i <= 22;
        bool described = trim || i == 1 || (i >= 7 && i <= 9);
        EXPECT_EQ(m["Description"] != "", described);
        EXPECT_EQ(m["Help"] != "", trim);
    }
}

// The member list reaches the collection empty, and is fetched afresh for each member once that is complete.
TEST_F(PressureItems, CollectionAddsEachMemberCompleteToAFreshlyFetchedList) {
    auto lines = trace("devPressure");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"(IDDCollection.put_Label("Pressure"))");
    EXPECT_EQ(lines[1], "create DDCollectionMemberList");
    EXPECT_EQ(lines[2], "IDDCollection.putref_Members(DDCollectionMemberList)");
    const char* member[] = {"create DDCollectionMember",
                            "IDDCollectionMember.put_Name(",
                            "create DDItemRef",
                            "IDDItemRef.Init(",
                            "IDDCollectionMember.putref_Reference(",
                            "IDDCollectionMember.put_Description(",
                            "IDDCollectionMember.put_Help(",
                            "IDDCollection.get_Members()",
                            "IDDCollectionMemberList.Add(DDCollectionMember)"};
    ASSERT_EQ(lines.size(), 3u + 27 * std::size(member));
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const std::string prefix = member[(i - 3) % std::size(member)];
        EXPECT_EQ(lines[i].substr(0, prefix.size()), prefix) << "line " << i;
    }
}

}  // namespace
}  // namespace item_testing
