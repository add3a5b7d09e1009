// The analog output's low-flow cutoff in percent with its on/off switch, read by command 170 and written by
// command 171.
#include "device/device_command.h"
#include "frame/coded_variable.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

constexpr data_item cutoff[] = {ref(u"ao_low_flow_cutoff"), ref(u"ao_low_flow_cutoff_mode")};
constexpr auto cutoff_reply = join(status_reply, cutoff);

constexpr response_code write_cutoff_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, DATA_ENTRY_ERROR, u"Cutoff value too large"},
    {10, DATA_ENTRY_ERROR, u"Cutoff value too small"},
    {16, MODE_ERROR, response_text::access_restricted},
    {70, MISC_ERROR, response_text::nv_failure},
};

constexpr own_value off_on[] = {{0, u"Off"}, {1, u"On"}};

}  // namespace

// Its handling comes before its type. The label is the one the scaled variable's cutoff also carries.
void VarAttrs_ao_low_flow_cutoff(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"SV Low Cutoff");
    v.help(u"");
    v.classes({ClassFlag::class_flag_0});
    v.handling(read_write);
    v.type_float();
    v.display_format(u".2f");
    v.edit_format(u".2f");
    v.constant_unit(u"Percent|fr|Pourcentage|de|Prozent|kt|pa-sennto");
}

void VarAttrs_ao_low_flow_cutoff_mode(const item_context& c, IDDVariable* obj) {
    BuildCodedVariable(c, obj,
                       {u"Cutoff Mode", u"", {ClassFlag::class_flag_0}, read_write, VariableType::ENUMERATED, 1},
                       off_on);
}

void CmdAttrs_read_ao_low_flow_cutoff(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {170, CommandOperation::READ, no_data, cutoff_reply, nv_read_codes});
}

void CmdAttrs_write_ao_low_flow_cutoff(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {171, CommandOperation::WRITE, cutoff, cutoff_reply, write_cutoff_codes});
}

}  // namespace t88
