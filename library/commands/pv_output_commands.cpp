// Commands 44 to 47: the primary variable's unit, the zero and gain trim of the loop current output, and the
// transfer function. The unit is the DIGITAL_UNITS member of whichever device variable is mapped to the
// primary variable at the moment of the request.
#include "commands/common_practice.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// The request carries just the unit: the DIGITAL_UNITS of the device variable that
// primary_variable_code selects when the request is handled.
constexpr data_item pv_units_request[] = {
    device_variable_member(u"primary_variable_code", u"DIGITAL_UNITS", 2508, 52),
};
constexpr data_item pv_units_reply[] = {
    ref(u"response_code"),
    ref(u"device_status"),
    device_variable_member(u"primary_variable_code", u"DIGITAL_UNITS", 2512, 82),
};

// Commands 45 and 46 share this request and reply, and the dac_trim_codes table; only their
// numbers differ.
constexpr data_item loop_current_request[] = {ref(u"loopCurrent")};
constexpr data_item loop_current_reply[] = {ref(u"response_code"), ref(u"device_status"), ref(u"loopCurrent")};

// The transfer-function write echoes the same variable in its reply.
constexpr data_item transfer_function_request[] = {ref(u"transfer_function")};
constexpr data_item transfer_function_reply[] = {ref(u"response_code"), ref(u"device_status"),
                                                 ref(u"transfer_function")};

// Commands 44 and 47 share this table. Unlike the trim table, it lists invalid_selection and no
// too-high or too-low codes.
constexpr response_code write_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// The trim commands add code 9, not in fixed current mode, and code 11, multidrop mode. Neither
// appears in write_codes.
constexpr response_code dac_trim_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {3, DATA_ENTRY_ERROR, response_text::value_too_high},
    {4, DATA_ENTRY_ERROR, response_text::value_too_low},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, MODE_ERROR, response_text::not_in_fixed_current_mode},
    {11, MODE_ERROR, response_text::multidrop_mode},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// Commands 44 and 47 are WRITEs; the trims, 45 and 46, are COMMANDs.
constexpr command_description write_pv_units{44, CommandOperation::WRITE, pv_units_request, pv_units_reply,
                                             write_codes};
constexpr command_description trim_pv_current_dac_zero{45, CommandOperation::COMMAND, loop_current_request,
                                                       loop_current_reply, dac_trim_codes};
constexpr command_description trim_pv_current_dac_gain{46, CommandOperation::COMMAND, loop_current_request,
                                                       loop_current_reply, dac_trim_codes};
constexpr command_description write_pv_transfer_function{47, CommandOperation::WRITE, transfer_function_request,
                                                         transfer_function_reply, write_codes};

}  // namespace

// Fills obj for command 44 from its constant description, with c passed through unchanged.
void CmdAttrs_write_pv_units(const item_context& c, IDDCommand* obj) { BuildCmdAttrs(c, obj, write_pv_units); }

// Same for command 45.
void CmdAttrs_trim_pv_current_dac_zero(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, trim_pv_current_dac_zero);
}

// Same for command 46, using the same request, reply and codes as 45.
void CmdAttrs_trim_pv_current_dac_gain(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, trim_pv_current_dac_gain);
}

// Same for command 47.
void CmdAttrs_write_pv_transfer_function(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_pv_transfer_function);
}

}  // namespace t88
