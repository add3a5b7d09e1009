// The scaled variable's low-flow cutoff and the mode that switches it, with command 185 (write the cutoff),
// 186 (read both) and 187 (write the mode). The cutoff is shown with as many decimals as the larger of the
// two scaled output points leaves room for.
#include "device/scaled_variable.h"
#include "frame/items.h"
#include "frame/variable.h"
#include "variables/format_rules.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

constexpr data_item write_cutoff_request[] = {ref(u"scaled_low_flow_cutoff")};
constexpr data_item write_cutoff_reply[] = {scaled::response_code_item, scaled::device_status_item,
                                            ref(u"scaled_low_flow_cutoff")};

constexpr data_item read_cutoff_reply[] = {scaled::response_code_item, scaled::device_status_item,
                                           ref(u"scaled_variable_units").info(), ref(u"scaled_low_flow_cutoff"),
                                           ref(u"scaled_low_flow_cutoff_mode")};

constexpr data_item write_mode_request[] = {ref(u"scaled_low_flow_cutoff_mode")};
constexpr data_item write_mode_reply[] = {scaled::response_code_item, scaled::device_status_item,
                                          ref(u"scaled_low_flow_cutoff_mode")};

// A cutoff is refused for its size, never as a selection.
constexpr response_code write_cutoff_codes[] = {
    scaled::success,
    scaled::too_few_data_bytes,
    scaled::write_protected,
    {9, DATA_ENTRY_ERROR, u"Cutoff value too large"},
    {10, DATA_ENTRY_ERROR, u"Cutoff value too small"},
    scaled::access_restricted,
    scaled::nv_failure,
};

constexpr command_description write_scaled_low_flow_cutoff{185, CommandOperation::WRITE, write_cutoff_request,
                                                           write_cutoff_reply, write_cutoff_codes};
constexpr command_description read_scaled_low_flow_cutoff{186, CommandOperation::READ, no_data, read_cutoff_reply,
                                                          scaled::read_codes};
constexpr command_description write_scaled_low_flow_cutoff_mode{187, CommandOperation::WRITE, write_mode_request,
                                                                write_mode_reply, scaled::write_codes};

}  // namespace

void VarAttrs_scaled_low_flow_cutoff(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"SV Low Cutoff");
    v.help(u"Displays the user entered value which drives the scaled variable output to zero flow. If the scaled "
           u"variable is set to primary variable, this value will drive the mA output to 4mA. This variable is "
           u"only used when the scaled variable transfer function is set to square root.");
    v.classes({ClassFlag::class_flag_0});
    v.handling(read_write);
    v.type_float();
    v.display_format(SelectMagnitudeFormat(c));
    v.edit_format(SelectMagnitudeFormat(c));
}

void VarAttrs_scaled_low_flow_cutoff_mode(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"Cutoff Mode");
    v.help(u"Displays whether the scaled variable low flow cutoff is on or off.");
    v.classes({ClassFlag::class_flag_0});
    v.handling(read_write);
    v.type_enumerated(1, 1);
    v.enum_value(0, u"Off");
    v.enum_value(1, u"On");
}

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
