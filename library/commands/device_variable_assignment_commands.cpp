// Commands 50 to 53: which device variables the four dynamic variables show, a device variable's zero, and
// a device variable's unit, which command 53 reaches through the device variable its code selects.
#include "commands/common_practice.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// Describes commands 50 to 53 as constant command_description values handed to BuildCmdAttrs.
// Command 50 reads and 51 writes the four variable codes, both answering with the same reply.
// Command 52 sends a bare device_variable_code; command 53 sends that code marked info_index
// together with the unit of the device variable it selects, through addressed.
constexpr data_item assignment_request[] = {
    ref(u"primary_variable_code"),
    ref(u"secondary_variable_code"),
    ref(u"tertiary_variable_code"),
    ref(u"quaternary_variable_code"),
};
// Response and status are spelled out here, then the four codes in the request's order.
constexpr data_item assignment_reply[] = {
    ref(u"response_code"),          ref(u"device_status"),
    ref(u"primary_variable_code"),  ref(u"secondary_variable_code"),
    ref(u"tertiary_variable_code"), ref(u"quaternary_variable_code"),
};

// Unqualified here, unlike in the unit command.
constexpr data_item zero_request[] = {ref(u"device_variable_code")};
// Echoes the code after response and status.
constexpr data_item zero_reply[] = {ref(u"response_code"), ref(u"device_status"), ref(u"device_variable_code")};

constexpr data_item units_request[] = {
    ref(u"device_variable_code").info_index(),
    addressed(u"DIGITAL_UNITS", 2684),
};
constexpr data_item units_reply[] = {
    ref(u"response_code"),
    ref(u"device_status"),
    ref(u"device_variable_code").info_index(),
    addressed(u"DIGITAL_UNITS", 2689),
};

// Used only by command 50, which sends nothing.
constexpr response_code read_assignment_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {16, MODE_ERROR, response_text::access_restricted},
};

// Code 2 rejects a variable code that cannot be assigned.
constexpr response_code write_assignment_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// Like the assignment write, plus the applied-process codes 9 and 10 of a zero.
constexpr response_code zero_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, PROCESS_ERROR, response_text::applied_process_too_high},
    {10, PROCESS_ERROR, response_text::applied_process_too_low},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// Code 11 rejects the selecting code, code 12 the unit sent for it.
constexpr response_code units_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {11, DATA_ENTRY_ERROR, response_text::invalid_device_variable_code},
    {12, DATA_ENTRY_ERROR, response_text::invalid_unit},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

constexpr command_description read_device_variable_assignments{50, CommandOperation::READ, no_data,
                                                               assignment_reply, read_assignment_codes};
// Request and reply both list the four codes, so a change to one array must be matched in the
// other.
constexpr command_description write_device_variable_assignments{51, CommandOperation::WRITE, assignment_request,
                                                                assignment_reply, write_assignment_codes};
constexpr command_description set_device_variable_zero{52, CommandOperation::COMMAND, zero_request, zero_reply,
                                                       zero_codes};
// The only description in this file whose items reach a device variable's member.
constexpr command_description write_device_variable_units{53, CommandOperation::WRITE, units_request, units_reply,
                                                          units_codes};

}  // namespace

// Each function below only passes its description to BuildCmdAttrs.
void CmdAttrs_read_device_variable_assignments(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_device_variable_assignments);
}

void CmdAttrs_write_device_variable_assignments(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_device_variable_assignments);
}

void CmdAttrs_set_device_variable_zero(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, set_device_variable_zero);
}

void CmdAttrs_write_device_variable_units(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_device_variable_units);
}

}  // namespace t88
