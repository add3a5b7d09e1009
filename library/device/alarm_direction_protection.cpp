// Command 164, the alarm direction of the primary variable's analog channel, reached at every request through
// dynamic_variables[0].DAQ.ALARM_CODE; command 165, the software write protection.
#include "device/device_command.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// The element step reports at its own column, the two member steps and the kind test at the reference's.
constexpr data_item alarm_code(SHORT line) {
    return ref(runtime_ref(u"dynamic_variables", sources::in_pressure_spec(line, 40), at(SHORT{0}, 36),
                           member(u"DAQ"), member(u"ALARM_CODE")));
}

constexpr data_item alarm_direction_request[] = {alarm_code(1031)};
constexpr data_item alarm_direction_reply_data[] = {alarm_code(1036)};
constexpr auto alarm_direction_reply = join(status_reply, alarm_direction_reply_data);

constexpr data_item write_protection[] = {ref(u"write_protect")};
constexpr auto write_protection_reply = join(status_reply, write_protection);

constexpr response_code write_protection_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
    {16, MODE_ERROR, response_text::access_restricted},
    {70, MISC_ERROR, response_text::nv_failure},
};

}  // namespace

void CmdAttrs_write_alarm_direction(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {164, CommandOperation::WRITE, alarm_direction_request, alarm_direction_reply,
                           selection_write_codes});
}

void CmdAttrs_write_software_write_protect(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {165, CommandOperation::WRITE, write_protection, write_protection_reply,
                           write_protection_codes});
}

}  // namespace t88
