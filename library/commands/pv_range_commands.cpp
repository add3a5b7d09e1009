// Commands 34 to 37: the damping and the range of the primary variable. Commands 34 and 35 carry the damping
// value and the units of whichever device variable the primary variable is mapped to when the host asks;
// 36 and 37 set a range value from the applied process and carry no data. A code value may mean different
// things in different commands, so each command lists its own.
#include "commands/common_practice.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;
using enum CommandOperation;

// Binds device_variable_member to primary_variable_code, so only the member and its source
// position vary between uses.
constexpr data_item of_pv(text member_name, SHORT line, SHORT column) {
    return device_variable_member(u"primary_variable_code", member_name, line, column);
}

constexpr data_item damping_request[] = {of_pv(u"DAMPING_VALUE", 2455, 52)};
constexpr data_item damping_reply_items[] = {of_pv(u"DAMPING_VALUE", 2459, 82)};
// The reply is status_reply joined with the echoed damping value.
constexpr auto damping_reply = join(status_reply, damping_reply_items);

// The units of the mapped device variable come first, marked with .info(), then the upper and
// lower range values in that order.
constexpr data_item range_request[] = {
    of_pv(u"DIGITAL_UNITS", 241, 52).info(),
    ref(u"upperRange_value"),
    ref(u"lowerRange_value"),
};
constexpr data_item range_reply_items[] = {
    of_pv(u"DIGITAL_UNITS", 246, 52).info(),
    ref(u"upperRange_value"),
    ref(u"lowerRange_value"),
};
// Command 35's reply is status_reply joined with these three items.
constexpr auto range_reply = join(status_reply, range_reply_items);

// Damping can be refused as too high or too low (3, 4) or adjusted (8, a warning).
constexpr response_code damping_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {3, DATA_ENTRY_ERROR, response_text::value_too_high},
    {4, DATA_ENTRY_ERROR, response_text::value_too_low},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {8, DATA_ENTRY_WARNING, response_text::set_to_nearest_value},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// Codes 9 to 12 tell which range value failed and in which direction. Code 13 covers both values
// out of limits, and 14 is only a warning that the span is small.
constexpr response_code range_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {8, DATA_ENTRY_WARNING, response_text::set_to_nearest_value},
    {9, DATA_ENTRY_ERROR, response_text::lower_range_value_too_high},
    {10, DATA_ENTRY_ERROR, response_text::lower_range_value_too_low},
    {11, DATA_ENTRY_ERROR, response_text::upper_range_value_too_high},
    {12, DATA_ENTRY_ERROR, response_text::upper_range_value_too_low},
    {13, DATA_ENTRY_ERROR, response_text::range_values_out_of_limits},
    {14, DATA_ENTRY_WARNING, response_text::span_too_small},
    {16, MODE_ERROR, response_text::access_restricted},
    {18, DATA_ENTRY_ERROR, response_text::invalid_unit},
    {29, DATA_ENTRY_ERROR, response_text::invalid_span},
    {32, MODE_ERROR, response_text::busy},
};

// Here 9 and 10 are PROCESS_ERRORs about the applied process, because no value is sent. In
// range_codes the same numbers mean the lower range value is too high or too low.
constexpr response_code upper_range_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {8, DATA_ENTRY_WARNING, response_text::set_to_nearest_value},
    {9, PROCESS_ERROR, response_text::applied_process_too_high},
    {10, PROCESS_ERROR, response_text::applied_process_too_low},
    {14, DATA_ENTRY_WARNING, response_text::span_too_small},
    {16, MODE_ERROR, response_text::access_restricted},
    {29, DATA_ENTRY_ERROR, response_text::invalid_span},
    {32, MODE_ERROR, response_text::busy},
};

// Unlike the upper table, this one has no code 8. Its code 14 means the lower value pushed the
// upper one, not span_too_small.
constexpr response_code lower_range_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, PROCESS_ERROR, response_text::applied_process_too_high},
    {10, PROCESS_ERROR, response_text::applied_process_too_low},
    {14, DATA_ENTRY_WARNING, response_text::lower_range_pushed_upper_range},
    {16, MODE_ERROR, response_text::access_restricted},
    {29, DATA_ENTRY_ERROR, response_text::invalid_span},
    {32, MODE_ERROR, response_text::busy},
};

// Commands 34 and 35 are WRITEs with request data.
constexpr command_description write_pv_damping_value{34, WRITE, damping_request, damping_reply, damping_codes};
constexpr command_description write_pv_range_values{35, WRITE, range_request, range_reply, range_codes};
// Commands 36 and 37 are COMMANDs with no_data and a bare status_reply; only their code tables
// differ.
constexpr command_description set_pv_upper_range_value{36, COMMAND, no_data, status_reply, upper_range_codes};
constexpr command_description set_pv_lower_range_value{37, COMMAND, no_data, status_reply, lower_range_codes};

}  // namespace

// Fills obj for command 34 from its constant description, with c passed through unchanged.
void CmdAttrs_write_pv_damping_value(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_pv_damping_value);
}

// Same for command 35.
void CmdAttrs_write_pv_range_values(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_pv_range_values);
}

// Same for command 36.
void CmdAttrs_set_pv_upper_range_value(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, set_pv_upper_range_value);
}

// Same for command 37.
void CmdAttrs_set_pv_lower_range_value(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, set_pv_lower_range_value);
}

}  // namespace t88
