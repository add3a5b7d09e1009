// The device's own items: the construction and sensor module codes, the lock values, the alarm and
// saturation levels, the alert status byte, the model numbers and the analog output cutoff, and the device
// commands 128 to 131, 138, 142 to 149, 160 to 165, 170 and 171. Each variable's host calls are compared whole,
// step by step; the commands by their lists in wire order and their response codes; the run-time references
// of commands 145 to 147 and 164 in worlds the tests shape; and every item under a failing host call.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "device_world.h"
#include "command_reader.h"
#include "fixture.h"
#include "language_markers.h"
#include "step_reader.h"

namespace item_testing {
namespace {

using comrt::LONG;
using comrt::SHORT;

// ---- variables ------------------------------------------------------------------------------------------

// The enumeration values a variable stored, in the order first stored: value -> label.
std::vector<std::pair<LONG, std::string>> values_of(const json& variable) {
    // Walks TypeInfo.EnumValues in stored order. Each entry's Value must repeat its key and its
    // Help must be empty. A mismatch is recorded as a non-fatal failure, and the entry is still
    // collected, so later checks can go on.
    std::vector<std::pair<LONG, std::string>> out;
    for (const json& e : variable.at("TypeInfo").at("EnumValues")) {
        EXPECT_EQ(e.at("value").at("Value"), e.at("key"));
        EXPECT_EQ(e.at("value").at("Help"), "");
        out.emplace_back(e.at("key").get<LONG>(), e.at("value").at("Description").get<std::string>());
    }
    return out;
}

// Searches the list that values_of rebuilds on every call, so its per-entry checks run again on
// each lookup. On a miss it records a failure naming the variable and returns an empty label, so
// the caller's comparison fails instead of throwing.
std::string label_of(const json& variable, LONG value) {
    for (const auto& [v, label] : values_of(variable))
        if (v == value) return label;
    ADD_FAILURE() << variable.at("name") << " has no value " << value;
    return {};
}

// The last three type steps of a one-byte enumeration, closed by the highest stored value. For
// example, enumerated(253) gives Type(4), Size(1) and MaxEnumValue(253).
steps_t enumerated(LONG highest) { return {"Type(4)", "Size(1)", "MaxEnumValue(" + std::to_string(highest) + ")"}; }

// The steps of a variable up to its first value, and how many values follow, ascending, the last being the
// highest that the type received. Variables whose every step is fixed list their values in `head`.
struct variable_shape {
    // Used both to trace the item and, unchanged, as the parameterised test's name, so it must
    // stay a valid identifier.
    const char* name;
    // Compared exactly against the start of the traced steps. For variables with no counted values
    // this is the whole trace, "value" steps included.
    steps_t head;
    // How many "value N" steps must follow the head. Zero means the head already ends the trace.
    std::size_t values = 0;
    // Listed in the same ascending order as the trace's values; empty when no value exceeds 249.
    std::vector<LONG> above_249 = {};  // the reserved and special codes of the list
};

// The two help forms: a help text of its own, or an explicitly empty help string.
const steps_t label_help{"label", "help"};
const steps_t label_no_help{"label", "help \"\""};

// Static data codes are class 8 and read-write. Module codes differ only in being read-only.
steps_t construction(LONG highest) { return label_help + classes({8}) + read_write + enumerated(highest); }
steps_t module(LONG highest) { return label_help + classes({8}) + read_only + enumerated(highest); }

// The special codes shared by most construction lists. Their labels are checked against
// oring_material_code's below.
const std::vector<LONG> none_unknown_special = {251, 252, 253};

// The first nine entries must stay the construction codes, because the ninety-nine-value test sums
// exactly the first nine. Example: flange_type_code expects 24 values ending at 255, six of them
// above 249, so its head ends MaxEnumValue(255). Note that meter_installation_code has no help
// step, and the remote seal fill fluid sets read_write before its classes.
const variable_shape variable_shapes[] = {
    // Read and written with the static data.
    {"flange_type_code", construction(255), 24, {250, 251, 252, 253, 254, 255}},
    {"flange_material_code", construction(24), 5},
    {"oring_material_code", construction(253), 9, none_unknown_special},
    {"meter_installation_code", steps_t{"label"} + classes({8}) + read_write + enumerated(253), 10,
     none_unknown_special},
    {"drain_vent_material_code", construction(253), 6, none_unknown_special},
    {"remote_seal_type_code", construction(253), 17, none_unknown_special},
    {"remote_seal_fill_fluid_code", label_help + read_write + classes({8}) + enumerated(253), 16,
     none_unknown_special},
    {"remote_seal_isolator_material_code", construction(253), 8, none_unknown_special},
    {"number_of_remote_seals_code", construction(252), 4, {251, 252}},
    // Reported by the device alone.
    {"module_fill_fluid_code", module(7), 3},
    {"module_isolator_material_code", module(253), 9, {253}},
    {"module_type_code", module(2), 3},
    {"module_range_code", module(5), 6},
    {"module_configuration_type_code", module(252), 6, {252}},
    {"device_lock_on", label_no_help + classes({12}) + read_only + enumerated(0) + steps_t{"value 0"}},
    {"device_lock_off", label_no_help + classes({12}) + read_only + enumerated(0) + steps_t{"value 0"}},
    {"factory_trim_recall_location",
     label_help + classes({0}) + write_only + enumerated(128) + steps_t{"value 0", "value 128"}},
    {"high_alarm_level", label_help + classes({4}) + read_write + float_type + steps_t{R"(DisplayFormat(".4f"))", "unit"}},
    {"low_alarm_level", label_help + classes({4}) + read_write + float_type + steps_t{R"(DisplayFormat(".4f"))", "unit"}},
    {"high_saturation_level",
     label_help + classes({4}) + read_write + float_type + steps_t{R"(DisplayFormat(".4f"))", "unit"}},
    {"low_saturation_level",
     label_help + classes({4}) + read_write + float_type + steps_t{R"(DisplayFormat(".4f"))", "unit"}},
    {"my_device_status",
     steps_t{"label"} + classes({12}) + read_only +
         steps_t{"Type(5)", "Size(1)", "MaxBitEnumValue(128)", "bit 128 no status", "bit 64 no status",
                 "bit 32 no status", "bit 16 no status", "bit 8 no status", "bit 4 no status", "bit 2 no status",
                 "bit 1 no status"}},
    // The model numbers set their handling after their type, the cutoff pair before it.
    {"model_number_1", label_help + classes({8}) + steps_t{"Type(8)", "Size(32)"} + read_write},
    {"model_number_2", label_help + classes({8}) + steps_t{"Type(8)", "Size(32)"} + read_write},
    {"model_number_3", label_help + classes({8}) + steps_t{"Type(8)", "Size(32)"} + read_write},
    {"ao_low_flow_cutoff", label_no_help + classes({0}) + read_write + float_type +
                               steps_t{R"(DisplayFormat(".2f"))", R"(EditFormat(".2f"))", "unit"}},
    {"ao_low_flow_cutoff_mode",
     label_no_help + classes({0}) + read_write + enumerated(1) + steps_t{"value 0", "value 1"}},
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const variable_shape& s, std::ostream* os) { *os << s.name; }

class DeviceVariables : public ItemTest, public ::testing::WithParamInterface<variable_shape> {};

// The table's name is traced and its recorded host calls are reduced to steps. The steps must
// begin with exactly the head, and every later step must be a "value N" step, with the N values
// strictly ascending. When any values follow, the last one must match the head's closing
// MaxEnumValue step.
TEST_P(DeviceVariables, MakeTheStepsOfTheirShapeWithAscendingValues) {
    const variable_shape& s = GetParam();
    // ASSERT first, so that slicing the head can never run past the end of the trace.
    steps_t got = steps_of(trace(s.name));
    ASSERT_GE(got.size(), s.head.size());
    // The cast is needed because iterator arithmetic takes a signed difference.
    steps_t head(got.begin(), got.begin() + static_cast<long>(s.head.size()));
    EXPECT_EQ(head, s.head);
    std::vector<LONG> values;
    for (std::size_t i = s.head.size(); i < got.size(); ++i) {
        ASSERT_TRUE(got[i].starts_with("value ")) << got[i];
        // substr(6) skips the six characters of "value ", so "value 253" becomes 253.
        values.push_back(std::stol(got[i].substr(6)));
    }
    EXPECT_EQ(values.size(), s.values);
    // Sorted with no equal neighbours means strictly ascending: a duplicate value fails here.
    EXPECT_TRUE(std::ranges::is_sorted(values) && std::ranges::adjacent_find(values) == values.end());
    if (!values.empty()) {
        // Example: flange_material_code's values end at 24, and its head ends MaxEnumValue(24).
        // Head-only variables such as device_lock_on have no values and skip this check.
        EXPECT_EQ("MaxEnumValue(" + std::to_string(values.back()) + ")", s.head.back());
    }
    std::vector<LONG> reserved;
    // Example: number_of_remote_seals_code must yield exactly {251, 252}, in that order.
    std::ranges::copy_if(values, std::back_inserter(reserved), [](LONG v) { return v > 249; });
    EXPECT_EQ(reserved, s.above_249);
    // Every text of these variables is English alone, but the cutoff's unit.
    json v = session().find(s.name)->to_json();
    // An empty result from languages means the text carries no language pieces.
    EXPECT_EQ(languages(v.at("Label")), "");
    if (v.contains("Help")) {
        EXPECT_EQ(languages(v.at("Help")), "");
    }
    if (v.contains("ConstantUnit")) {
        // Only the low flow cutoff's unit carries the three language pieces; every other constant
        // unit must have none.
        EXPECT_EQ(languages(v.at("ConstantUnit")), std::string(s.name) == "ao_low_flow_cutoff" ? "fr de kt" : "");
    }
}

// The generator turns each param's name into its test name, which is why names must be
// identifiers.
INSTANTIATE_TEST_SUITE_P(Each, DeviceVariables, ::testing::ValuesIn(variable_shapes),
                         [](const ::testing::TestParamInfo<variable_shape>& i) { return std::string(i.param.name); });

class DeviceVariableTexts : public ItemTest {};

// The description counts 99 values over the nine construction codes.
TEST_F(DeviceVariableTexts, TheNineConstructionCodesHoldNinetyNineValues) {
    std::size_t total = 0;
    // 24 + 5 + 9 + 10 + 6 + 17 + 16 + 8 + 4 = 99, taken from the first nine table entries in their
    // stored order.
    for (const variable_shape& s : std::span(variable_shapes, 9)) total += s.values;
    EXPECT_EQ(total, 99u);
}

// The codes from 251 up read alike in every list, but for the process connection, whose 251 is reserved like
// its 250, 254 and 255.
TEST_F(DeviceVariableTexts, ReservedAndSpecialCodesReadAlikeAcrossTheLists) {
    json flange = attributes("flange_type_code");
    json oring = attributes("oring_material_code");
    for (const variable_shape& s : variable_shapes) {
        // Skips lists without special codes, and flange_type_code itself, whose codes are checked
        // on their own below.
        if (s.above_249.empty() || s.name == std::string("flange_type_code")) continue;
        json v = attributes(s.name);
        // Each code checked here is 251, 252 or 253, all of which oring_material_code holds, so
        // the reference lookup always finds a label.
        for (LONG code : s.above_249) EXPECT_EQ(label_of(v, code), label_of(oring, code)) << s.name << " " << code;
    }
    std::set<std::string> distinct;
    // Six codes give three labels: 250, 251, 254 and 255 share one, while 252 and 253 each have
    // their own.
    for (LONG code : {250, 251, 252, 253, 254, 255}) distinct.insert(label_of(flange, code));
    EXPECT_EQ(distinct.size(), 3u);
    for (LONG code : {251, 254, 255}) EXPECT_EQ(label_of(flange, code), label_of(flange, 250));
    EXPECT_NE(label_of(flange, 251), label_of(oring, 251));
    EXPECT_EQ(label_of(flange, 252), label_of(oring, 252));
    EXPECT_EQ(label_of(flange, 253), label_of(oring, 253));
}

TEST_F(DeviceVariableTexts, SharedFluidsAndMaterialsCarryOneLabelUnderTheirOwnNumbers) {
    json seal_fluid = attributes("remote_seal_fill_fluid_code");
    json module_fluid = attributes("module_fill_fluid_code");
    EXPECT_EQ(seal_fluid.at("Label"), module_fluid.at("Label"));
    // The same label sits under different numbers: the seal list's 4 matches the module list's 2,
    // while 7 matches 7.
    EXPECT_EQ(label_of(seal_fluid, 4), label_of(module_fluid, 2));
    EXPECT_EQ(label_of(seal_fluid, 7), label_of(module_fluid, 7));
    json seal_isolator = attributes("remote_seal_isolator_material_code");
    json module_isolator = attributes("module_isolator_material_code");
    // Only these four isolator codes are required to agree. Other codes of the two lists may
    // differ.
    for (LONG code : {2, 3, 5, 34}) EXPECT_EQ(label_of(seal_isolator, code), label_of(module_isolator, code)) << code;
    json drain_vent = attributes("drain_vent_material_code");
    json flange_material = attributes("flange_material_code");
    for (LONG code : {2, 3, 4}) EXPECT_EQ(label_of(drain_vent, code), label_of(flange_material, code)) << code;
}

TEST_F(DeviceVariableTexts, RangeLabelsAreTheirDigitsAndLockValuesDifferOnlyInTheirOneLabel) {
    // Example: the range code 3 must be labelled "3".
    for (const auto& [value, label] : values_of(attributes("module_range_code")))
        EXPECT_EQ(label, std::to_string(value));
    json on = attributes("device_lock_on");
    json off = attributes("device_lock_off");
    EXPECT_NE(label_of(on, 0), label_of(off, 0));
    // at() throws if a key is absent, which gtest reports as an exception. Once the values and
    // names are removed, the rest of both items must be identical.
    on.at("TypeInfo").erase("EnumValues");
    off.at("TypeInfo").erase("EnumValues");
    on.erase("name");
    off.erase("name");
    EXPECT_EQ(on, off);
}

TEST_F(DeviceVariableTexts, SecondAndThirdModelNumbersShareTheirHelp) {
    json first = attributes("model_number_1"), second = attributes("model_number_2"), third = attributes("model_number_3");
    EXPECT_EQ(second.at("Help"), third.at("Help"));
    EXPECT_NE(first.at("Help"), second.at("Help"));
    // Three distinct labels in a set means no two model numbers share a label.
    EXPECT_EQ((std::set<std::string>{first.at("Label"), second.at("Label"), third.at("Label")}).size(), 3u);
}

// ---- commands: lists in wire order and response codes ---------------------------------------------------


using names = std::vector<std::string>;
// Takes the left list by value and appends the right. So status + construction_codes + names{...}
// builds a new list from left to right, leaving the shared constants untouched.
names operator+(names a, const names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Opens most replies. Command 145 instead opens with response_code and my_device_status.
const names status{"response_code", "device_status"};
const names construction_codes{"flange_type_code",
                               "flange_material_code",
                               "oring_material_code",
                               "meter_installation_code",
                               "drain_vent_material_code",
                               "remote_seal_type_code",
                               "remote_seal_fill_fluid_code",
                               "remote_seal_isolator_material_code",
                               "number_of_remote_seals_code"};
// The alert code entry as words renders it. It leads both the request and the reply of commands
// 145 to 147.
const names alert_code{"device_variable_alert_code+info+index"};
const names pressure_alerts{"pressure_alert_mode", "pressure_alert_units", "pressure_alert_hi_level",
                            "pressure_alert_low_level"};

using codes = std::vector<std::pair<int, std::string>>;
// Response code tables that several commands share; each pair is a value and its type name, in
// stored order.
const codes nv_read{{0, "SUCCESS"}, {112, "MISC_WARNING"}};
const codes write_model{{0, "SUCCESS"}, {5, "MISC_ERROR"}, {7, "MODE_ERROR"}, {16, "MODE_ERROR"}, {70, "MISC_ERROR"}};
const codes levels_write{{0, "SUCCESS"},          {5, "MISC_ERROR"},        {7, "MODE_ERROR"},
                         {9, "DATA_ENTRY_ERROR"},  {10, "DATA_ENTRY_ERROR"}, {11, "DATA_ENTRY_ERROR"},
                         {12, "DATA_ENTRY_ERROR"}, {13, "DATA_ENTRY_ERROR"}, {16, "MODE_ERROR"},
                         {28, "DATA_ENTRY_ERROR"}, {70, "MISC_ERROR"}};
const codes sensor_trim{{0, "SUCCESS"},         {2, "DATA_ENTRY_ERROR"}, {3, "DATA_ENTRY_ERROR"},
                        {4, "DATA_ENTRY_ERROR"}, {5, "MISC_ERROR"},       {7, "MODE_ERROR"},
                        {9, "PROCESS_ERROR"},    {10, "PROCESS_ERROR"},   {11, "MISC_ERROR"},
                        {14, "DATA_ENTRY_WARNING"}, {16, "MODE_ERROR"},   {70, "MISC_ERROR"}};

// One command's expected stored form. The lists are compared as words renders them, and the codes
// are compared as a whole, in order.
struct command_shape {
    const char* name;
    int number;
    const char* operation;
    // Empty for commands whose request carries no items; that request must still be an array.
    names request;
    names reply;
    // A vector comparison, so both the order and the type names must match.
    codes response_codes;
    std::set<int> english_only;  // codes whose text has no language pieces
};

// With the session's own arrays and the alert code at its default 0.
const command_shape command_shapes[] = {
    {"read_static_data", 128, "READ", {},
     status + construction_codes +
         names{"module_fill_fluid_code", "module_isolator_material_code", "module_type_code", "module_range_code",
               "pressure_trim_units", "pressure_upper_trim_point", "pressure_lower_trim_point", "=250", "=1",
               "module_configuration_type_code"},
     {{0, "SUCCESS"}}, {}},
    {"write_static_data", 129, "WRITE", construction_codes, status + construction_codes,
     {{0, "SUCCESS"}, {5, "DATA_ENTRY_ERROR"}, {7, "MODE_ERROR"}, {16, "MODE_ERROR"}, {70, "MISC_ERROR"}}, {70}},
    {"write_upper_sensor_trim", 130, "WRITE", {"pressure_trim_units+info", "pressure_upper_trim_point"},
     status + names{"pressure_trim_units+info", "pressure_upper_trim_point"}, sensor_trim, {70}},
    {"write_lower_sensor_trim", 131, "WRITE", {"pressure_trim_units+info", "pressure_lower_trim_point"},
     status + names{"pressure_trim_units+info", "pressure_lower_trim_point"}, sensor_trim, {70}},
    {"perform_factory_trim_recall", 138, "WRITE", {"factory_trim_recall_location"},
     status + names{"factory_trim_recall_location"},
     {{0, "SUCCESS"}, {2, "DATA_ENTRY_ERROR"}, {5, "MISC_ERROR"}, {7, "MODE_ERROR"}, {16, "MODE_ERROR"},
      {70, "MISC_ERROR"}},
     {70}},
    {"read_new_alarm_and_saturation_levels", 142, "READ", {},
     status + names{"high_alarm_level", "low_alarm_level", "high_saturation_level", "low_saturation_level"},
     {{0, "SUCCESS"}}, {}},
    {"write_alarm_levels", 143, "WRITE", {"high_alarm_level", "low_alarm_level"},
     status + names{"high_alarm_level", "low_alarm_level"}, levels_write, {9, 10, 11, 12, 13, 28, 70}},
    {"write_saturation_levels", 144, "WRITE", {"high_saturation_level", "low_saturation_level"},
     status + names{"high_saturation_level", "low_saturation_level"}, levels_write, {9, 10, 11, 12, 13, 28, 70}},
    {"read_transmitter_alert_info", 145, "READ", alert_code,
     names{"response_code", "my_device_status"} + alert_code + pressure_alerts,
     {{0, "SUCCESS"}, {5, "MISC_ERROR"}, {11, "MISC_ERROR"}}, {}},
    {"write_transmitter_alert_levels", 146, "WRITE",
     alert_code + names{"pressure_alert_units+info", "pressure_alert_hi_level", "pressure_alert_low_level"},
     status + alert_code + names{"pressure_alert_units+info", "pressure_alert_hi_level", "pressure_alert_low_level"},
     {{0, "SUCCESS"},
      {5, "MISC_ERROR"},
      {7, "MODE_ERROR"},
      {9, "DATA_ENTRY_ERROR"},
      {10, "DATA_ENTRY_ERROR"},
      {11, "MISC_ERROR"},
      {12, "DATA_ENTRY_ERROR"},
      {13, "DATA_ENTRY_ERROR"},
      {14, "DATA_ENTRY_WARNING"},
      {16, "MODE_ERROR"},
      {70, "MISC_ERROR"}},
     {9, 10, 13, 70}},
    {"write_transmitter_alert_mode", 147, "WRITE", alert_code + names{"pressure_alert_mode"},
     status + alert_code + names{"pressure_alert_mode"},
     {{0, "SUCCESS"}, {2, "DATA_ENTRY_ERROR"}, {5, "MISC_ERROR"}, {7, "MODE_ERROR"}, {11, "MISC_ERROR"},
      {16, "MODE_ERROR"}, {70, "MISC_ERROR"}},
     {70}},
    {"read_model_number_1", 148, "READ", {}, status + names{"model_number_1"}, nv_read, {112}},
    {"write_model_number_1", 149, "WRITE", {"model_number_1"}, status + names{"model_number_1"}, write_model, {70}},
    {"read_model_number_2", 160, "READ", {}, status + names{"model_number_2"}, nv_read, {112}},
    {"write_model_number_2", 161, "WRITE", {"model_number_2"}, status + names{"model_number_2"}, write_model, {70}},
    {"read_model_number_3", 162, "READ", {}, status + names{"model_number_3"}, nv_read, {112}},
    {"write_model_number_3", 163, "WRITE", {"model_number_3"}, status + names{"model_number_3"}, write_model, {70}},
    {"write_alarm_direction", 164, "WRITE", {"loop_alarm_code"}, status + names{"loop_alarm_code"},
     {{0, "SUCCESS"}, {2, "DATA_ENTRY_ERROR"}, {5, "MISC_ERROR"}, {7, "MODE_ERROR"}, {16, "MODE_ERROR"},
      {70, "MISC_ERROR"}},
     {70}},
    {"write_software_write_protect", 165, "WRITE", {"write_protect"}, status + names{"write_protect"},
     {{0, "SUCCESS"}, {2, "DATA_ENTRY_ERROR"}, {5, "MISC_ERROR"}, {16, "MODE_ERROR"}, {70, "MISC_ERROR"}}, {70}},
    {"read_ao_low_flow_cutoff", 170, "READ", {}, status + names{"ao_low_flow_cutoff", "ao_low_flow_cutoff_mode"},
     nv_read, {112}},
    {"write_ao_low_flow_cutoff", 171, "WRITE", {"ao_low_flow_cutoff", "ao_low_flow_cutoff_mode"},
     status + names{"ao_low_flow_cutoff", "ao_low_flow_cutoff_mode"},
     {{0, "SUCCESS"}, {2, "DATA_ENTRY_ERROR"}, {5, "MISC_ERROR"}, {7, "MODE_ERROR"}, {9, "DATA_ENTRY_ERROR"},
      {10, "DATA_ENTRY_ERROR"}, {16, "MODE_ERROR"}, {70, "MISC_ERROR"}},
     {9, 10, 70}},
};

// Lets gtest print a failing parameter by its command name.
void PrintTo(const command_shape& s, std::ostream* os) { *os << s.name; }

class DeviceCommands : public ItemTest, public ::testing::WithParamInterface<command_shape> {};

TEST_P(DeviceCommands, CarryTheirListsInWireOrderAndTheirCodes) {
    const command_shape& s = GetParam();
    json c = attributes(s.name);
    EXPECT_EQ(c.at("Number"), s.number);
    EXPECT_EQ(c.at("Operation"), s.operation);
    // ASSERT on the count, so that indexing transaction 0 below is always in range.
    ASSERT_EQ(c.at("Transactions").size(), 1u);
    const json& t = c.at("Transactions")[0];
    EXPECT_EQ(t.at("Number"), 0);
    ASSERT_TRUE(t.at("Request").is_array());  // an empty request is still a list of its own
    EXPECT_EQ(words(t.at("Request")), s.request);
    EXPECT_EQ(words(t.at("Reply")), s.reply);
    codes got;
    for (const json& code : c.at("ResponseCodes")) {
        got.emplace_back(code.at("Value").get<int>(), code.at("Type").get<std::string>());
        EXPECT_EQ(code.at("Help"), "");
        // Codes listed in english_only expect no language pieces; all others expect "fr de kt".
        std::string expected = s.english_only.contains(code.at("Value").get<int>()) ? "" : "fr de kt";
        EXPECT_EQ(languages(code.at("Description")), expected) << "code " << code.at("Value");
    }
    EXPECT_EQ(got, s.response_codes);
    // In the default world no reference reports anything.
    EXPECT_TRUE(take_reports().empty());
}

INSTANTIATE_TEST_SUITE_P(Each, DeviceCommands, ::testing::ValuesIn(command_shapes),
                         [](const ::testing::TestParamInfo<command_shape>& i) { return std::string(i.param.name); });

class DeviceCommandTexts : public ItemTest {};

// One string per English text across these commands, and the same string the process value commands carry.
TEST_F(DeviceCommandTexts, EachEnglishTextIsOneStringEverywhere) {
    // Keyed by the English part, meaning the text before the first '|', or the whole text when
    // there is none. The value is the full description as first seen.
    std::map<std::string, std::string> by_english;
    auto collect = [&](const char* command) {
        json c = attributes(command);
        for (const json& code : c.at("ResponseCodes")) {
            std::string d = code.at("Description");
            // emplace keeps the first entry. When the English part is already there, the full
            // strings must match, so one English text stored with differing translations fails.
            auto [it, fresh] = by_english.emplace(d.substr(0, d.find('|')), d);
            EXPECT_EQ(it->second, d) << command;
        }
    };
    // The universal command is collected first, so its texts can be subtracted from the total.
    collect("read_pv_current_and_percent_range");
    std::size_t universal = by_english.size();
    for (const command_shape& s : command_shapes) collect(s.name);
    // 0 and 16 were known; added: 2, 3, 4, 5, 7, 9, 10, 11 and 14 of the sensor trims, 70, 112, 11 and 12 of
    // the alerts, and the English texts of 143, 144, 146 and 171 (6 + 6 + 3 + 2).
    EXPECT_EQ(by_english.size() - universal, 9u + 2u + 2u + 17u);
}

TEST_F(DeviceCommandTexts, TwinCommandsDifferOnlyWhereTheirTextsNameTheirOwnPair) {
    json upper = attributes("write_upper_sensor_trim"), lower = attributes("write_lower_sensor_trim");
    // The two sensor trims must store identical response codes, texts included.
    EXPECT_EQ(upper.at("ResponseCodes"), lower.at("ResponseCodes"));
    json alarm = attributes("write_alarm_levels").at("ResponseCodes");
    json saturation = attributes("write_saturation_levels").at("ResponseCodes");
    // ASSERT on the sizes, so that pairing by index below stays in range.
    ASSERT_EQ(alarm.size(), saturation.size());
    std::set<int> differing;
    for (std::size_t i = 0; i < alarm.size(); ++i)
        if (alarm[i] != saturation[i]) differing.insert(alarm[i].at("Value").get<int>());
    // The pairs are compared position by position. They must differ exactly at the six data entry
    // codes and be equal at 0, 5, 7, 16 and 70.
    EXPECT_EQ(differing, (std::set<int>{9, 10, 11, 12, 13, 28}));
}

// ---- the exact calls of command 164 ---------------------------------------------------------------------

TEST_F(DeviceCommandTexts, AlarmDirectionMakesExactlyTheseCalls) {
    // The eight calls that add one named variable to the reply, with kind 1 and mask 0.
    auto by_name = [](const char* name) {
        return std::vector<std::string>{"create DDDataItem",
                                        "IDDDataItem.put_Kind(1)",
                                        "create DDItemRef",
                                        std::string("IDDItemRef.Init(\"") + name + "\", 0)",
                                        std::string("IDDDataItem.putref_Reference(") + name + "/VARIABLE)",
                                        "IDDDataItem.put_Mask(0)",
                                        "IDDTransaction.get_Reply()",
                                        "IDDDataItemList.Add(DDDataItem, 1, 0)"};
    };
    // The eighteen calls that resolve element 0 of dynamic_variables, then its DAQ member, then
    // that member's ALARM_CODE member, down to loop_alarm_code. They end by adding the result to
    // the Request or Reply list named by the argument.
    auto alarm_code = [](const char* list) {
        return std::vector<std::string>{"create DDDataItem",
                                        "IDDDataItem.put_Kind(1)",
                                        "create DDItemRef",
                                        "IDDItemRef.Init(\"dynamic_variables\", 8)",
                                        "IDDKernel.ResolveReferenceArray(dynamic_variables/REFERENCE_ARRAY)",
                                        "IDDReferenceArray.get_GenericItem()",
                                        "IDDItem.get_ReferenceArray()",
                                        "IDDKernel.GetElement(dynamic_variables/REFERENCE_ARRAY, I2 0)",
                                        "IDDItem.get_Collection()",
                                        "IDDKernel.GetMember(primary_variable/COLLECTION, BSTR \"DAQ\")",
                                        "IDDItem.get_Collection()",
                                        "IDDKernel.GetMember(analog_io/COLLECTION, BSTR \"ALARM_CODE\")",
                                        "IDDItem.get_ItemRef()",
                                        "IDDItemRef.get_Kind()",
                                        "IDDDataItem.putref_Reference(loop_alarm_code/VARIABLE)",
                                        "IDDDataItem.put_Mask(0)",
                                        std::string("IDDTransaction.get_") + list + "()",
                                        "IDDDataItemList.Add(DDDataItem, 1, 0)"};
    };
    // The codes' texts as the command stored them; their values and types as the table gives them.
    json stored = attributes("write_alarm_direction");
    // Built from the stored codes, so that their descriptions need not be written out twice. Each
    // code takes seven calls.
    std::vector<std::string> codes_calls;
    for (const json& code : stored.at("ResponseCodes")) {
        // Only the four types that command 164 uses need a number. at() throws on any other type
        // name.
        static const std::map<std::string, int> type = {{"SUCCESS", 0}, {"DATA_ENTRY_ERROR", 3}, {"MODE_ERROR", 4},
                                                        {"MISC_ERROR", 6}};
        // dump() renders the value as a number and the description as a quoted JSON string, as the
        // trace records them.
        codes_calls = codes_calls + names{"create DDResponseCode",
                                          "IDDResponseCode.put_Value(" + code.at("Value").dump() + ")",
                                          "IDDResponseCode.put_Type(" + std::to_string(type.at(code.at("Type"))) + ")",
                                          "IDDResponseCode.put_Description(" + code.at("Description").dump() + ")",
                                          "IDDResponseCode.put_Help(\"\")",
                                          "IDDCommand.get_ResponseCodes()",
                                          "IDDResponseCodeList.Add(DDResponseCode)"};
    }
    // The reply is built with the alarm code first, then device_status, then response_code, which
    // is the reverse of the order its words list.
    std::vector<std::string> expected =
        names{"IDDCommand.put_Number(164)", "IDDCommand.put_Operation(1)", "create DDTransaction",
              "IDDTransaction.put_Number(0)", "create DDDataItemList",
              "IDDTransaction.putref_Request(DDDataItemList)"} +
        alarm_code("Request") + names{"create DDDataItemList", "IDDTransaction.putref_Reply(DDDataItemList)"} +
        alarm_code("Reply") + by_name("device_status") + by_name("response_code") +
        names{"IDDCommand.get_Transactions()", "IDDTransactionList.Add(DDTransaction)", "create DDResponseCodeList",
              "IDDCommand.putref_ResponseCodes(DDResponseCodeList)"} +
        codes_calls;
    EXPECT_EQ(trace("write_alarm_direction"), expected);
    // Six response codes at seven calls each gives 42 calls.
    EXPECT_EQ(codes_calls.size(), 6u * 7u);
}

// ---- run-time references in shaped worlds ---------------------------------------------------------------

const std::string nothing = "reference evaluates to Nothing";
const std::string not_variable = "reference must evaluate to variable";

// Pads the first number to four places and the second to three. For example, (7, 3) gives ":   7,
// 3: ", and (1031, 36) gives ":1031, 36: ". The result is prefixed with the description's path and
// followed by the message.
std::string at(int line, int column, const std::string& message) {
    char position[32];
    std::snprintf(position, sizeof position, ":%4d,%3d: ", line, column);
    return "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_pressure_spec.dd" +
           std::string(position) + message;
}

// Builds n copies of one report, for references that report the same place more than once.
names times(int n, const std::string& report) { return names(static_cast<std::size_t>(n), report); }

// The four alert members of one quantity. For example, u"pressure" maps ALERT_MODE to
// pressure_alert_mode.
members alerts_of(const std::u16string& prefix) {
    return {{u"ALERT_MODE", prefix + u"_alert_mode"},
            {u"ALERT_UNITS", prefix + u"_alert_units"},
            {u"ALERT_HI_LEVEL", prefix + u"_alert_hi_level"},
            {u"ALERT_LOW_LEVEL", prefix + u"_alert_low_level"}};
}

// The paths of the two references as the description builds them.
device_world device_paths() {
    // alertVariables holds only elements 0 and 1, so an alert code of 5 finds no element. The
    // chain dynamic_variables[0] → DAQ → ALARM_CODE ends at loop_alarm_code, which is the path the
    // command 164 trace follows.
    device_world w;
    w.arrays = {{u"alertVariables", {{0, u"devPressure"}, {1, u"devTemperature"}}},
                {u"dynamic_variables", {{0, u"primary_variable"}}}};
    w.collections = {{u"devPressure", alerts_of(u"pressure")},
                     {u"devTemperature", alerts_of(u"temperature")},
                     {u"primary_variable", {{u"DAQ", u"analog_io"}}},
                     {u"analog_io", {{u"ALARM_CODE", u"loop_alarm_code"}}}};
    return w;
}

// Leaves the default world as it is.
void no_change(device_world&) {}

struct reference_case {
    const char* title;
    const char* command;
    // Written to device_variable_alert_code before computing. It chooses the alertVariables
    // element, with 0 for pressure and 1 for temperature.
    SHORT alert_code;
    // Applied to a fresh default world before the kernel is built over it.
    std::function<void(device_world&)> change;
    // Words as rendered after computing, with "-" wherever a reference did not resolve.
    names request;
    names reply;
    names reports;  // of the whole request, in order
};

const names temperature_alerts{"temperature_alert_mode", "temperature_alert_units", "temperature_alert_hi_level",
                               "temperature_alert_low_level"};
const names alert_status{"response_code", "my_device_status"};

// Order matters: the failing-call worlds take these cases by index. Breaking the alarm chain
// earlier gives more reports: without element 0 there are six, without DAQ four, and without
// ALARM_CODE two.
const reference_case reference_cases[] = {
    {"alarm direction resolves", "write_alarm_direction", 0, no_change, {"loop_alarm_code"},
     status + names{"loop_alarm_code"}, {}},
    {"alarm direction without element 0", "write_alarm_direction", 0,
     [](device_world& w) { w.arrays.at(u"dynamic_variables").clear(); }, {"-"}, status + names{"-"},
     names{at(1031, 36, nothing)} + times(2, at(1031, 40, nothing)) + names{at(1036, 36, nothing)} +
         times(2, at(1036, 40, nothing))},
    {"alarm direction without DAQ", "write_alarm_direction", 0,
     [](device_world& w) { w.collections.at(u"primary_variable").clear(); }, {"-"}, status + names{"-"},
     times(2, at(1031, 40, nothing)) + times(2, at(1036, 40, nothing))},
    {"alarm direction without ALARM_CODE", "write_alarm_direction", 0,
     [](device_world& w) { w.collections.at(u"analog_io").clear(); }, {"-"}, status + names{"-"},
     {at(1031, 40, nothing), at(1036, 40, nothing)}},
    {"alarm direction reaching a collection", "write_alarm_direction", 0,
     [](device_world& w) { w.collections.at(u"analog_io").at(u"ALARM_CODE") = u"devPressure"; }, {"-"},
     status + names{"-"}, {at(1031, 40, not_variable), at(1036, 40, not_variable)}},
    {"alert info of the temperature", "read_transmitter_alert_info", 1, no_change, alert_code,
     alert_status + alert_code + temperature_alerts, {}},
    {"alert levels of the temperature", "write_transmitter_alert_levels", 1, no_change,
     alert_code + names{"temperature_alert_units+info", "temperature_alert_hi_level", "temperature_alert_low_level"},
     status + alert_code + names{"temperature_alert_units+info", "temperature_alert_hi_level", "temperature_alert_low_level"},
     {}},
    {"alert mode of the temperature", "write_transmitter_alert_mode", 1, no_change,
     alert_code + names{"temperature_alert_mode"}, status + alert_code + names{"temperature_alert_mode"}, {}},
    {"alert info without its element", "read_transmitter_alert_info", 5, no_change, alert_code,
     alert_status + alert_code + names{"-", "-", "-", "-"},
     times(2, at(672, 56, nothing)) + times(2, at(671, 56, nothing)) + times(2, at(670, 56, nothing)) +
         times(2, at(669, 56, nothing))},
    {"alert levels without their element", "write_transmitter_alert_levels", 5, no_change,
     alert_code + names{"-+info", "-", "-"}, status + alert_code + names{"-+info", "-", "-"},
     times(2, at(726, 56, nothing)) + times(2, at(725, 56, nothing)) + times(2, at(724, 56, nothing)) +
         times(2, at(734, 56, nothing)) + times(2, at(733, 56, nothing)) + times(2, at(732, 56, nothing))},
    {"alert mode without its element", "write_transmitter_alert_mode", 5, no_change, alert_code + names{"-"},
     status + alert_code + names{"-"}, times(2, at(798, 56, nothing)) + times(2, at(804, 56, nothing))},
    {"alert info without a member", "read_transmitter_alert_info", 0,
     [](device_world& w) { w.collections.at(u"devPressure").erase(u"ALERT_UNITS"); }, alert_code,
     alert_status + alert_code +
         names{"pressure_alert_mode", "-", "pressure_alert_hi_level", "pressure_alert_low_level"},
     {at(670, 56, nothing)}},
    {"alert mode reaching a collection", "write_transmitter_alert_mode", 0,
     [](device_world& w) { w.collections.at(u"devPressure").at(u"ALERT_MODE") = u"devTemperature"; },
     alert_code + names{"-"}, status + alert_code + names{"-"}, {at(798, 56, not_variable), at(804, 56, not_variable)}},
};

// Lets gtest print a failing parameter by its title.
void PrintTo(const reference_case& c, std::ostream* os) { *os << c.title; }

// Replaces every non-alphanumeric character with '_', so "alarm direction resolves" becomes
// alarm_direction_resolves.
std::string test_name(std::string title) {
    for (char& ch : title)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return title;
}

class DeviceReferences : public ItemTest, public ::testing::WithParamInterface<reference_case> {};

TEST_P(DeviceReferences, ReachTheWorldsVariablesOrReport) {
    const reference_case& c = GetParam();
    device_world world = device_paths();
    c.change(world);
    set("device_variable_alert_code", c.alert_code);
    auto k = comrt::make_object<world_kernel>(session(), world);
    // Computing still succeeds when references fail. The failures appear only as "-" words and as
    // reports.
    ASSERT_EQ(compute_with(session(), k.get(), c.command), comrt::S_OK);
    json command = session().find(c.command)->to_json();
    const json& t = command.at("Transactions").at(0);
    EXPECT_EQ(words(t.at("Request")), c.request);
    EXPECT_EQ(words(t.at("Reply")), c.reply);
    // A failed reference must not change the response codes. Dereferencing find_if relies on each
    // case's command being in command_shapes, which holds for the three commands used.
    EXPECT_EQ(command.at("ResponseCodes").size(), (*std::ranges::find_if(command_shapes, [&](const command_shape& s) {
                                                      return s.name == std::string(c.command);
                                                  })).response_codes.size());
    // take_reports also empties the reports, and the order of the reports must match exactly.
    EXPECT_EQ(take_reports(), c.reports);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceReferences, ::testing::ValuesIn(reference_cases),
                         [](const ::testing::TestParamInfo<reference_case>& i) { return test_name(i.param.title); });

class AlertReferences : public ItemTest {};

// Nothing is kept between requests, nor between the references of one request.
TEST_F(AlertReferences, EveryReferenceReadsTheAlertCodeAfreshAndFollowsItsChange) {
    // One kernel serves all six computations, so anything it kept between requests would show up
    // in the counts.
    auto k = comrt::make_object<world_kernel>(session(), device_paths());
    auto count = [](const names& lines, const std::string& line) { return std::ranges::count(lines, line); };
    const std::pair<const char*, int> references[] = {
        {"read_transmitter_alert_info", 4}, {"write_transmitter_alert_levels", 6}, {"write_transmitter_alert_mode", 2}};
    for (const auto& [command, n] : references) {
        SCOPED_TRACE(command);
        for (SHORT code : {SHORT{0}, SHORT{1}}) {
            set("device_variable_alert_code", code);
            // Recording is reset around each computation, so that only this command's calls are
            // counted.
            host::reset();
            host::record_nested(false);
            host::start_recording();
            ASSERT_EQ(compute_with(session(), k.get(), command), comrt::S_OK);
            names lines = host::take_lines();
            host::reset();
            // Each alert reference resolves the array once and reads the alert code once: four
            // times for 145, six for 146 (three requested plus three replied) and two for 147.
            EXPECT_EQ(count(lines, "IDDKernel.ResolveReferenceArray(alertVariables/REFERENCE_ARRAY)"), n);
            EXPECT_EQ(count(lines, "IDDKernel.ResolveVariable(device_variable_alert_code/VARIABLE)"), n);
            const char* prefix = code == 0 ? "pressure_alert_" : "temperature_alert_";
            std::size_t reached = 0;
            for (const std::string& w : words(session().find(command)->to_json().at("Transactions")[0].at("Reply")))
                reached += w.starts_with(prefix);
            // Counts the reply words that start with the chosen quantity's prefix, "+info" forms
            // included: 145 replies with four alert members, 146 with three and 147 with one.
            EXPECT_EQ(reached, command == std::string("read_transmitter_alert_info") ? 4u
                               : command == std::string("write_transmitter_alert_levels") ? 3u
                                                                                           : 1u);
        }
    }
}

// An array or index variable the host cannot find fails the request; nothing is reported.
TEST_F(AlertReferences, AMissingArrayOrIndexVariableFailsTheRequest) {
    const std::pair<const char*, const char16_t*> cases[] = {
        {"read_transmitter_alert_info", u"alertVariables"},
        {"write_transmitter_alert_mode", u"device_variable_alert_code"},
        {"write_alarm_direction", u"dynamic_variables"},
    };
    for (const auto& [command, missing] : cases) {
        SCOPED_TRACE(command);
        // A copy of the entries is kept, so the session can be refilled after each case.
        auto kept = session().items().entries();
        session().items().clear();
        for (auto& it : kept) {
            // Every item except the one whose name matches is added back.
            if (host::object_as<host::item>(it.get())->name() == missing) continue;
            hostapi::IDDItem* raw = it.get();
            ASSERT_EQ(session().items().Add(&raw), comrt::S_OK);
        }
        // A missing array or index variable ends the request with E_POINTER, not with a report.
        EXPECT_EQ(session().compute(command), comrt::E_POINTER);
        json c = session().find(command)->to_json();
        EXPECT_TRUE(c.contains("Number"));        // written before the failure
        EXPECT_FALSE(c.contains("ResponseCodes"));  // never reached
        EXPECT_TRUE(take_reports().empty());
        // The full item list is restored before the next case, so each case removes only its own
        // item.
        session().items().clear();
        for (auto& it : kept) {
            hostapi::IDDItem* raw = it.get();
            ASSERT_EQ(session().items().Add(&raw), comrt::S_OK);
        }
    }
}

// ---- failing host calls ---------------------------------------------------------------------------------

std::vector<std::string> every_item() {
    // Every variable of the table, then every command: 27 names followed by 21.
    std::vector<std::string> all;
    for (const variable_shape& s : variable_shapes) all.push_back(s.name);
    for (const command_shape& s : command_shapes) all.push_back(s.name);
    return all;
}

class DeviceFailingCalls : public ItemTest, public ::testing::WithParamInterface<std::string> {};

// Each item's request is put through the fixture's failing-call check.
TEST_P(DeviceFailingCalls, EndTheRequestWithTheirCode) { expect_request_fails_cleanly(GetParam()); }

// Item names are identifiers, so they serve directly as test names.
INSTANTIATE_TEST_SUITE_P(EveryItem, DeviceFailingCalls, ::testing::ValuesIn(every_item()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

// The same where the references report, so that the reports themselves are under injection.
class DeviceFailingCallsInShapedWorlds : public ItemTest, public ::testing::WithParamInterface<reference_case> {};

TEST_P(DeviceFailingCallsInShapedWorlds, EndTheRequestWithTheirCode) {
    const reference_case& c = GetParam();
    // The setup lambda shapes the given session and world. It returns a callable that runs the
    // computation: k is captured by value, so the kernel lives as long as that callable.
    expect_fails_cleanly_in_session([&c](host::session& s) {
        s.set_value("device_variable_alert_code", comrt::variant(c.alert_code));
        device_world w = device_paths();
        c.change(w);
        auto k = comrt::make_object<world_kernel>(s, w);
        return [&s, k, name = std::string(c.command)] { return compute_with(s, k.get(), name); };
    });
}

// The chosen cases are without element 0, reaching a collection, alert mode without its element,
// and alert info without a member. Each of them makes reports, so report writing runs under the
// injected failures.
INSTANTIATE_TEST_SUITE_P(Worlds, DeviceFailingCallsInShapedWorlds,
                         ::testing::Values(reference_cases[1], reference_cases[4], reference_cases[10],
                                           reference_cases[11]),
                         [](const ::testing::TestParamInfo<reference_case>& i) { return test_name(i.param.title); });

}  // namespace
}  // namespace item_testing
