// Commands 6, 7, 8, 14 and 15: the polling address and loop current mode, the classification of the four
// dynamic variables, and what the device tells about the sensor and the output of the primary variable.
// Commands 8, 14 and 15 name variables that the current mapping selects.
#include "frame/command.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// These two items are command 6's request and, after status_reply, the reply of both commands 6
// and 7, so a change here alters both commands.
constexpr data_item loop_configuration[] = {ref(u"polling_address"), ref(u"loop_current_mode")};

// dynamic_variables[k].DEVICE_VARIABLE.CLASSIFICATION: its element is checked at column 36, its members
// and the final item at column 52.
constexpr data_item classification_of(SHORT k, SHORT line) {
    return ref(runtime_ref(u"dynamic_variables", sources::in_universal(line, 52), at(k, 36),
                           member(u"DEVICE_VARIABLE"), member(u"CLASSIFICATION")));
}

constexpr data_item classifications[] = {
    classification_of(0, 699),
    classification_of(1, 700),
    classification_of(2, 701),
    classification_of(3, 702),
};

// deviceVariables[primary_variable_code].MEMBER.
constexpr data_item of_pv(text member_name, SHORT line) {
    // Unlike classification_of, the index is the variable primary_variable_code rather than a
    // fixed number. The referenced device variable therefore follows the primary-variable mapping
    // in force when the command is handled.
    return ref(runtime_ref(u"deviceVariables", sources::in_universal(line, 52), at(u"primary_variable_code"),
                           member(member_name)));
}

constexpr data_item pv_sensor[] = {
    of_pv(u"SENSOR_SERIAL_NUMBER", 722), of_pv(u"DIGITAL_UNITS", 723), of_pv(u"UPPER_SENSOR_LIMIT", 724),
    of_pv(u"LOWER_SENSOR_LIMIT", 725),   of_pv(u"MINIMUM_SPAN", 726),
};

// The output reply mixes fixed variables with two members of the mapped device variable (its units
// and damping). constant(250) holds its position with a fixed value instead of a variable.
constexpr data_item pv_output[] = {
    ref(u"loop_alarm_code"),
    ref(u"transfer_function"),
    of_pv(u"DIGITAL_UNITS", 758),
    ref(u"upperRange_value"),
    ref(u"lowerRange_value"),
    of_pv(u"DAMPING_VALUE", 761),
    ref(u"write_protect"),
    constant(250),
    ref(u"analog_channel_flags"),
};

// Each of the four replies is built from status_reply joined with its own items. They are
// constexpr, so they are built at compile time.
constexpr auto loop_configuration_reply = join(status_reply, loop_configuration);
constexpr auto classification_reply = join(status_reply, classifications);
constexpr auto pv_sensor_reply = join(status_reply, pv_sensor);
constexpr auto pv_output_reply = join(status_reply, pv_output);

// Only the write can fail on its data. Code 2 here carries a poll-address text instead of the
// shared invalid_selection text, and code 12 is typed as a MODE_ERROR.
constexpr response_code write_polling_address_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, u"Invalid poll address selection"},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {12, MODE_ERROR, u"Invalid mode selection"},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// Commands 7 and 8 share this two-code table.
constexpr response_code configuration_read_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {16, MODE_ERROR, response_text::access_restricted},
};

// Commands 14 and 15 share this table; it adds busy (32) to the codes of the table above.
constexpr response_code pv_information_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// Command 6 uses loop_configuration as its request and loop_configuration_reply as its reply.
// Command 7 reuses that reply with no request data.
constexpr command_description write_polling_address{6, CommandOperation::WRITE, loop_configuration,
                                                    loop_configuration_reply, write_polling_address_codes};
constexpr command_description read_loop_configuration{7, CommandOperation::READ, no_data, loop_configuration_reply,
                                                      configuration_read_codes};
constexpr command_description read_dynamic_variable_classification{8, CommandOperation::READ, no_data,
                                                                   classification_reply, configuration_read_codes};
constexpr command_description read_pv_sensor_info{14, CommandOperation::READ, no_data, pv_sensor_reply,
                                                  pv_information_codes};
constexpr command_description read_pv_output_info{15, CommandOperation::READ, no_data, pv_output_reply,
                                                  pv_information_codes};

}  // namespace

// Fills obj for command 6 from its constant description, with c passed through unchanged.
void CmdAttrs_write_polling_address(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_polling_address);
}

void CmdAttrs_read_loop_configuration(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_loop_configuration);
}

// Fills obj for command 8, whose reply holds the four classifications.
void CmdAttrs_read_dynamic_variable_classification(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_dynamic_variable_classification);
}

void CmdAttrs_read_pv_sensor_info(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_pv_sensor_info);
}

// Fills obj for command 15, the primary variable's output information.
void CmdAttrs_read_pv_output_info(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_pv_output_info);
}

}  // namespace t88
