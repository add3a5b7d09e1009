// Commands 80 to 83: the trim points, trim guidelines and trim reset of the device variable that
// `device_variable_trim_code` names. The references go through deviceVariables, not through the array the
// code takes its valid values from; both hold the pressure at index 0.
#include "commands/common_practice.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// deviceVariables[device_variable_trim_code].MEMBER; every one of these stands in column 56.
constexpr data_item trimmed(text member_name, SHORT line) {
    // The index variable is passed by name, so each member is read from whichever device variable
    // device_variable_trim_code holds when a command runs; the last argument is fixed, while the
    // other number differs for every entry in this file.
    return device_variable_member(u"device_variable_trim_code", member_name, line, 56);
}

// The single request item of commands 80, 81 and 83; the write, command 82, sends its own list
// that starts with the same item.
constexpr data_item trim_code_request[] = {ref(u"device_variable_trim_code").info_index()};

// Command 80's reply: the response code, device status and echoed trim code lead it, as they lead
// every reply list in this file, and the units and both trim points follow.
constexpr data_item trim_point_reply[] = {
    ref(u"response_code"),
    ref(u"device_status"),
    ref(u"device_variable_trim_code").info_index(),
    trimmed(u"TRIM_POINT_UNITS", 1636),
    trimmed(u"LOWER_TRIM_POINT", 1637),
    trimmed(u"UPPER_TRIM_POINT", 1638),
};

// Command 81's reply lists TRIM_POINT_SUPPORT and TRIM_POINT_UNITS again, each with its own
// number, so it shares no entry with command 80's reply beyond the three leading ones.
constexpr data_item trim_guidelines_reply[] = {
    ref(u"response_code"),
    ref(u"device_status"),
    ref(u"device_variable_trim_code").info_index(),
    trimmed(u"TRIM_POINT_SUPPORT", 1665),
    trimmed(u"TRIM_POINT_UNITS", 1666),
    trimmed(u"MINIMUM_LOWER_TRIM_POINT", 1667),
    trimmed(u"MAXIMUM_LOWER_TRIM_POINT", 1668),
    trimmed(u"MINIMUM_UPPER_TRIM_POINT", 1669),
    trimmed(u"MAXIMUM_UPPER_TRIM_POINT", 1670),
    trimmed(u"MINIMUM_TRIM_DIFFERENTIAL", 1671),
};

// Command 82 sends the trim code, support, units and value; TRIM_POINT_SUPPORT carries info() here
// and in the write reply, but not in command 81's reply.
constexpr data_item write_trim_point_request[] = {
    ref(u"device_variable_trim_code").info_index(),
    trimmed(u"TRIM_POINT_SUPPORT", 1693).info(),
    trimmed(u"TRIM_POINT_UNITS", 1694),
    trimmed(u"DIGITAL_VALUE", 1695),
};
// The write reply repeats the request's four entries in the same order after the two status
// entries, each with a new number.
constexpr data_item write_trim_point_reply[] = {
    ref(u"response_code"),
    ref(u"device_status"),
    ref(u"device_variable_trim_code").info_index(),
    trimmed(u"TRIM_POINT_SUPPORT", 1701).info(),
    trimmed(u"TRIM_POINT_UNITS", 1702),
    trimmed(u"DIGITAL_VALUE", 1703),
};

// Command 83 echoes only the trim code, so the reset reply carries no trim member.
constexpr data_item trim_code_reply[] = {
    ref(u"response_code"),
    ref(u"device_status"),
    ref(u"device_variable_trim_code").info_index(),
};

// Shared by commands 80 and 81; code 19 uses its own literal text here, as it does in the write
// and reset lists.
constexpr response_code read_trim_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {17, DATA_ENTRY_ERROR, response_text::invalid_device_variable_code},
    {19, DATA_ENTRY_ERROR, u"Device variable not allowed"},
    {32, MODE_ERROR, response_text::busy},
};

// Code 14 is the only warning type in this list; every other nonzero code is an error type.
constexpr response_code write_trim_point_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {3, DATA_ENTRY_ERROR, response_text::value_too_high},
    {4, DATA_ENTRY_ERROR, response_text::value_too_low},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, PROCESS_ERROR, response_text::applied_process_too_high},
    {10, PROCESS_ERROR, response_text::applied_process_too_low},
    {11, MISC_ERROR, u"Excess correction attempted"},
    {13, MISC_ERROR, u"Computational error, values unchanged"},
    {14, DATA_ENTRY_WARNING, response_text::span_too_small},
    {16, MODE_ERROR, response_text::access_restricted},
    {17, DATA_ENTRY_ERROR, response_text::invalid_device_variable_code},
    {18, DATA_ENTRY_ERROR, response_text::invalid_unit},
    {19, DATA_ENTRY_ERROR, u"Device variable not allowed"},
    {32, MODE_ERROR, response_text::busy},
    {33, MODE_ERROR, u"Delayed response initiated"},
    {34, MODE_ERROR, u"Delayed response running"},
    {35, MODE_ERROR, u"Delayed response dead"},
    {36, MODE_ERROR, u"Delayed response conflict"},
};

// The reset list is a subset of the write codes: 3, 4, 6, 9, 10, 11, 13, 14 and 18 are absent from
// it.
constexpr response_code reset_trim_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {16, MODE_ERROR, response_text::access_restricted},
    {17, DATA_ENTRY_ERROR, response_text::invalid_device_variable_code},
    {19, DATA_ENTRY_ERROR, u"Device variable not allowed"},
    {32, MODE_ERROR, response_text::busy},
    {33, MODE_ERROR, u"Delayed response initiated"},
    {34, MODE_ERROR, u"Delayed response running"},
    {35, MODE_ERROR, u"Delayed response dead"},
    {36, MODE_ERROR, u"Delayed response conflict"},
};

// Commands 80 and 81 differ only in number and reply list; both take the same request and the same
// response codes.
constexpr command_description read_device_variable_trim_point{80, CommandOperation::READ, trim_code_request,
                                                              trim_point_reply, read_trim_codes};
constexpr command_description read_device_variable_trim_guidelines{81, CommandOperation::READ, trim_code_request,
                                                                   trim_guidelines_reply, read_trim_codes};
constexpr command_description write_device_variable_trim_point{82, CommandOperation::WRITE, write_trim_point_request,
                                                               write_trim_point_reply, write_trim_point_codes};
// Command 83 is a COMMAND operation, not a WRITE, and sends the read request as its only data.
constexpr command_description reset_device_variable_trim{83, CommandOperation::COMMAND, trim_code_request,
                                                         trim_code_reply, reset_trim_codes};

}  // namespace

// Each of the four public builders passes its context and command object straight to BuildCmdAttrs
// with one of the descriptions above, which are fixed at compile time.
void CmdAttrs_read_device_variable_trim_point(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_device_variable_trim_point);
}

void CmdAttrs_read_device_variable_trim_guidelines(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_device_variable_trim_guidelines);
}

void CmdAttrs_write_device_variable_trim_point(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_device_variable_trim_point);
}

void CmdAttrs_reset_device_variable_trim(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, reset_device_variable_trim);
}

}  // namespace t88
