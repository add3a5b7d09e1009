// The scaled variable's low-flow cutoff and the mode that switches it, with command 185 (write the cutoff),
// 186 (read both) and 187 (write the mode). The cutoff is shown with as many decimals as the larger of the
// two scaled output points leaves room for.
#include "device/scaled_variable.h"
#include "frame/coded_variable.h"
#include "frame/items.h"
#include "variables/format_rules.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// The cutoff write sends one item, and its reply joins status_reply with the same array, so the
// reply echoes the written cutoff.
constexpr data_item write_cutoff_request[] = {ref(u"scaled_low_flow_cutoff")};
constexpr auto write_cutoff_reply = join(status_reply, write_cutoff_request);

// Command 186's data: the scaled units marked with info(), then the cutoff and the mode.
constexpr data_item cutoff_and_mode[] = {ref(u"scaled_variable_units").info(), ref(u"scaled_low_flow_cutoff"),
                                         ref(u"scaled_low_flow_cutoff_mode")};
constexpr auto read_cutoff_reply = join(status_reply, cutoff_and_mode);

// The mode write mirrors the cutoff write: one item, echoed after the status entries.
constexpr data_item write_mode_request[] = {ref(u"scaled_low_flow_cutoff_mode")};
constexpr auto write_mode_reply = join(status_reply, write_mode_request);

// A cutoff is refused for its size, never as a selection.
constexpr response_code write_cutoff_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, DATA_ENTRY_ERROR, u"Cutoff value too large"},
    {10, DATA_ENTRY_ERROR, u"Cutoff value too small"},
    {16, MODE_ERROR, response_text::access_restricted},
    {70, MISC_ERROR, response_text::nv_failure},
};

constexpr own_value off_on[] = {{0, u"Off"}, {1, u"On"}};

constexpr command_description write_scaled_low_flow_cutoff{185, CommandOperation::WRITE, write_cutoff_request,
                                                           write_cutoff_reply, write_cutoff_codes};
// Command 186 takes its response codes from scaled::read_codes; command 187 uses
// selection_write_codes, which includes code 2, invalid selection.
constexpr command_description read_scaled_low_flow_cutoff{186, CommandOperation::READ, no_data, read_cutoff_reply,
                                                          scaled::read_codes};
constexpr command_description write_scaled_low_flow_cutoff_mode{187, CommandOperation::WRITE, write_mode_request,
                                                                write_mode_reply, selection_write_codes};

}  // namespace

// user_float sets the label, help, class, read-write handling and float type; the two formats then
// come from separate calls of SelectMagnitudeFormat with the same context.
void VarAttrs_scaled_low_flow_cutoff(const item_context& c, IDDVariable* obj) {
    var v = scaled::user_float(
        c, obj, u"SV Low Cutoff",
        u"Displays the user entered value which drives the scaled variable output to zero flow. If the scaled "
        u"variable is set to primary variable, this value will drive the mA output to 4mA. This variable is only "
        u"used when the scaled variable transfer function is set to square root.");
    v.display_format(SelectMagnitudeFormat(c));
    v.edit_format(SelectMagnitudeFormat(c));
}

// A one-byte enumeration over off_on, so 0 reads as Off and 1 as On; no other value has a label.
void VarAttrs_scaled_low_flow_cutoff_mode(const item_context& c, IDDVariable* obj) {
    BuildCodedVariable(c, obj,
                       {u"Cutoff Mode", u"Displays whether the scaled variable low flow cutoff is on or off.",
                        {ClassFlag::class_flag_0}, read_write, VariableType::ENUMERATED, 1},
                       off_on);
}

// The three builders hand their constexpr descriptions to BuildCmdAttrs.
void CmdAttrs_write_scaled_low_flow_cutoff(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_scaled_low_flow_cutoff);
}

void CmdAttrs_read_scaled_low_flow_cutoff(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_scaled_low_flow_cutoff);
}

void CmdAttrs_write_scaled_low_flow_cutoff_mode(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_scaled_low_flow_cutoff_mode);
}

}  // namespace t88
