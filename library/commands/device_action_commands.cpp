// Commands 40 to 43: the fixed loop current, the self test, the device reset and the zero of the primary
// variable. Only command 40 carries data, the loop current, out and back.
#include "frame/command.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// Describes commands 40 to 43 as constant command_description values handed to BuildCmdAttrs.
// Command 40 sends loopCurrent and gets it back after the status items; 41, 42 and 43 send no_data
// and get only status_reply.
constexpr data_item loop_current[] = {ref(u"loopCurrent")};
// The status items first, then the loop current.
constexpr auto loop_current_reply = join(status_reply, loop_current);

// Codes 3 and 4 bound the requested current; code 11 refuses it in multidrop mode.
constexpr response_code fixed_current_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {3, DATA_ENTRY_ERROR, response_text::value_too_high},
    {4, DATA_ENTRY_ERROR, response_text::value_too_low},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {11, MODE_ERROR, response_text::multidrop_mode},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// Self test and reset share this table; neither writes anything, so it has no write-protect code.
constexpr response_code self_test_and_reset_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// The zero can fail on the applied process as well as on write protection.
constexpr response_code zero_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, PROCESS_ERROR, response_text::applied_process_too_high},
    {10, PROCESS_ERROR, response_text::applied_process_too_low},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// The same loop_current array serves as request and as the tail of the reply.
constexpr command_description enter_exit_fixed_pv_current_mode{40, CommandOperation::COMMAND, loop_current,
                                                               loop_current_reply, fixed_current_codes};
constexpr command_description perform_self_test{41, CommandOperation::COMMAND, no_data, status_reply,
                                                self_test_and_reset_codes};
constexpr command_description perform_device_reset{42, CommandOperation::COMMAND, no_data, status_reply,
                                                   self_test_and_reset_codes};
constexpr command_description set_pv_zero{43, CommandOperation::COMMAND, no_data, status_reply, zero_codes};

}  // namespace

// Each function below only passes its description to BuildCmdAttrs.
void CmdAttrs_enter_exit_fixed_pv_current_mode(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, enter_exit_fixed_pv_current_mode);
}

void CmdAttrs_perform_self_test(const item_context& c, IDDCommand* obj) { BuildCmdAttrs(c, obj, perform_self_test); }

void CmdAttrs_perform_device_reset(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, perform_device_reset);
}

void CmdAttrs_set_pv_zero(const item_context& c, IDDCommand* obj) { BuildCmdAttrs(c, obj, set_pv_zero); }

}  // namespace t88
