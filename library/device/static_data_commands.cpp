// Commands 128 and 129, the static data of the sensor module and the process connection; commands 130 and
// 131, the sensor trims; command 138, the factory trim recall, with the location it recalls from.
#include "device/device_command.h"
#include "frame/coded_variable.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// The nine construction codes, in the order every list of the two commands carries them.
constexpr data_item construction_codes[] = {
    ref(u"flange_type_code"),
    ref(u"flange_material_code"),
    ref(u"oring_material_code"),
    ref(u"meter_installation_code"),
    ref(u"drain_vent_material_code"),
    ref(u"remote_seal_type_code"),
    ref(u"remote_seal_fill_fluid_code"),
    ref(u"remote_seal_isolator_material_code"),
    ref(u"number_of_remote_seals_code"),
};

// What only the read returns, after the construction codes; the configuration type stands apart, last.
constexpr data_item module_and_trim_data[] = {
    ref(u"module_fill_fluid_code"),
    ref(u"module_isolator_material_code"),
    ref(u"module_type_code"),
    ref(u"module_range_code"),
    ref(u"pressure_trim_units"),
    ref(u"pressure_upper_trim_point"),
    ref(u"pressure_lower_trim_point"),
    constant(250),
    constant(1),
    ref(u"module_configuration_type_code"),
};

constexpr auto static_data_reply = join(status_reply, construction_codes, module_and_trim_data);
constexpr auto construction_codes_reply = join(status_reply, construction_codes);
static_assert(static_data_reply.size() == 21);

constexpr response_code read_static_data_codes[] = {{0, SUCCESS, response_text::no_specific_error}};

constexpr response_code write_static_data_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {16, MODE_ERROR, response_text::access_restricted},
    {70, MISC_ERROR, response_text::nv_failure},
};

// A sensor trim sends its trim point with the trim unit and gets both back.
constexpr data_item upper_trim[] = {ref(u"pressure_trim_units").info(), ref(u"pressure_upper_trim_point")};
constexpr data_item lower_trim[] = {ref(u"pressure_trim_units").info(), ref(u"pressure_lower_trim_point")};
constexpr auto upper_trim_reply = join(status_reply, upper_trim);
constexpr auto lower_trim_reply = join(status_reply, lower_trim);

constexpr response_code sensor_trim_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {3, DATA_ENTRY_ERROR, response_text::value_too_high},
    {4, DATA_ENTRY_ERROR, response_text::value_too_low},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, PROCESS_ERROR, response_text::applied_process_too_high},
    {10, PROCESS_ERROR, response_text::applied_process_too_low},
    {11, MISC_ERROR, response_text::excess_correction},
    {14, DATA_ENTRY_WARNING, response_text::span_too_small},
    {16, MODE_ERROR, response_text::access_restricted},
    {70, MISC_ERROR, response_text::nv_failure},
};

constexpr data_item recall_location[] = {ref(u"factory_trim_recall_location")};
constexpr auto recall_reply = join(status_reply, recall_location);

constexpr own_value recall_locations[] = {{0, u"Sensor Trim"}, {128, u"Analog Output Trim"}};

}  // namespace

void CmdAttrs_read_static_data(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {128, CommandOperation::READ, no_data, static_data_reply, read_static_data_codes});
}

void CmdAttrs_write_static_data(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {129, CommandOperation::WRITE, construction_codes, construction_codes_reply,
                           write_static_data_codes});
}

void CmdAttrs_write_upper_sensor_trim(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {130, CommandOperation::WRITE, upper_trim, upper_trim_reply, sensor_trim_codes});
}

void CmdAttrs_write_lower_sensor_trim(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {131, CommandOperation::WRITE, lower_trim, lower_trim_reply, sensor_trim_codes});
}

void CmdAttrs_perform_factory_trim_recall(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {138, CommandOperation::WRITE, recall_location, recall_reply, selection_write_codes});
}

// Written by the recall method, never read back: the device only acts on it.
void VarAttrs_factory_trim_recall_location(const item_context& c, IDDVariable* obj) {
    BuildCodedVariable(c, obj,
                       {u"Factoty Trim Recall Location", u"The trim to be recalled from this location.",
                        {ClassFlag::class_flag_0}, write_only, VariableType::ENUMERATED, 1},
                       recall_locations);
}

}  // namespace t88
