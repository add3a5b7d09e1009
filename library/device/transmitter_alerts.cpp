// Commands 145 to 147: the process alert settings of the device variable that the alert code selects, read
// and written through alertVariables[device_variable_alert_code] at the moment of each request; and the
// status byte that the read returns in place of the device status.
#include "device/device_command.h"
#include "frame/coded_variable.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// alertVariables[device_variable_alert_code].MEMBER, at its line of the description.
constexpr data_item alert(text member_name, SHORT line) {
    // This reads alertVariables indexed by the value device_variable_alert_code holds at request
    // time, then takes the member. Each use passes its own line, so one member appears under
    // several lines; for example, ALERT_UNITS appears at 724 in the request and 732 in the reply.
    return ref(runtime_ref(u"alertVariables", sources::in_pressure_spec(line, 56), at(u"device_variable_alert_code"),
                           member(member_name)));
}

// One item, marked info_index(), opens every request and reply of the three commands.
constexpr data_item alert_code = ref(u"device_variable_alert_code").info_index();

constexpr data_item alert_info_request[] = {alert_code};
// This reply lists response_code and my_device_status directly instead of joining status_reply. It
// then gives the selector, mode, units, high level and low level.
constexpr data_item alert_info_reply[] = {
    ref(u"response_code"),
    ref(u"my_device_status"),
    alert_code,
    alert(u"ALERT_MODE", 669),
    alert(u"ALERT_UNITS", 670),
    alert(u"ALERT_HI_LEVEL", 671),
    alert(u"ALERT_LOW_LEVEL", 672),
};

// The write sends the selector, the units marked info(), then the high and low levels. The reply
// repeats those four after the status.
constexpr data_item alert_levels_request[] = {
    alert_code,
    alert(u"ALERT_UNITS", 724).info(),
    alert(u"ALERT_HI_LEVEL", 725),
    alert(u"ALERT_LOW_LEVEL", 726),
};
constexpr data_item alert_levels_reply_data[] = {
    alert_code,
    alert(u"ALERT_UNITS", 732).info(),
    alert(u"ALERT_HI_LEVEL", 733),
    alert(u"ALERT_LOW_LEVEL", 734),
};
constexpr auto alert_levels_reply = join(status_reply, alert_levels_reply_data);

// The mode is written on its own with the selector, separately from the levels.
constexpr data_item alert_mode_request[] = {alert_code, alert(u"ALERT_MODE", 798)};
constexpr data_item alert_mode_reply_data[] = {alert_code, alert(u"ALERT_MODE", 804)};
constexpr auto alert_mode_reply = join(status_reply, alert_mode_reply_data);

// The read lists only success, too few bytes and code 11, for a selector that names no device
// variable.
constexpr response_code alert_info_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
    {11, MISC_ERROR, response_text::invalid_device_variable_code},
};

// Codes 9, 10 and 13 have texts of their own that say which level was refused. Code 14 is a
// warning, not an error.
constexpr response_code alert_levels_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, DATA_ENTRY_ERROR, u"High Alert value too high"},
    {10, DATA_ENTRY_ERROR, u"Low Alert value too low"},
    {11, MISC_ERROR, response_text::invalid_device_variable_code},
    {12, DATA_ENTRY_ERROR, response_text::invalid_unit},
    {13, DATA_ENTRY_ERROR, u"Low Alert must be less than High Alert"},
    {14, DATA_ENTRY_WARNING, response_text::span_too_small},
    {16, MODE_ERROR, response_text::access_restricted},
    {70, MISC_ERROR, response_text::nv_failure},
};

// Code 2 is the only mode code that is missing from the levels list.
constexpr response_code alert_mode_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {11, MISC_ERROR, response_text::invalid_device_variable_code},
    {16, MODE_ERROR, response_text::access_restricted},
    {70, MISC_ERROR, response_text::nv_failure},
};

// Eight bits without texts, highest first.
constexpr own_value status_bits[] = {{0x80, u""}, {0x40, u""}, {0x20, u""}, {0x10, u""},
                                     {0x08, u""}, {0x04, u""}, {0x02, u""}, {0x01, u""}};

}  // namespace

// An empty label, and no help attribute at all.
void VarAttrs_my_device_status(const item_context& c, IDDVariable* obj) {
    // The variable is one BIT_ENUMERATED byte in which each entry is a single bit. For example, a
    // status of 0xA0 sets the entries 0x80 and 0x20.
    BuildCodedVariable(c, obj,
                       {u"", u"", {ClassFlag::LOCAL}, read_only, VariableType::BIT_ENUMERATED, 1,
                        head_order::without_help},
                       status_bits);
}

void CmdAttrs_read_transmitter_alert_info(const item_context& c, IDDCommand* obj) {
    // Command 145 is the only one of the three that is a READ. Its reply carries my_device_status
    // in place of the device status.
    BuildCmdAttrs(c, obj, {145, CommandOperation::READ, alert_info_request, alert_info_reply, alert_info_codes});
}

void CmdAttrs_write_transmitter_alert_levels(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {146, CommandOperation::WRITE, alert_levels_request, alert_levels_reply, alert_levels_codes});
}

void CmdAttrs_write_transmitter_alert_mode(const item_context& c, IDDCommand* obj) {
    // Commands 146 and 147 share the selector and write protection, but each has its own list of
    // codes.
    BuildCmdAttrs(c, obj, {147, CommandOperation::WRITE, alert_mode_request, alert_mode_reply, alert_mode_codes});
}

}  // namespace t88
