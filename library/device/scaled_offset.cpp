// The offset that the device adds to the linear scaled output: a pressure, carried with the pressure unit by
// command 183 (write) and command 184 (read).
#include "device/scaled_variable.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// The write sends the unit ahead of the offset, with the unit marked info(). The reply repeats the
// same two items after status_reply, so reordering this array changes both sides of command 183.
constexpr data_item write_offset_request[] = {ref(u"pressure_units").info(), ref(u"scaled_offset")};
constexpr auto write_offset_reply = join(status_reply, write_offset_request);

// The read gives the unit without the INFO qualifier.
constexpr data_item offset[] = {ref(u"pressure_units"), ref(u"scaled_offset")};
// The read returns the unit and offset in the same order as the write, so both commands put the
// offset in the same place after the status.
constexpr auto read_offset_reply = join(status_reply, offset);

// Codes 9 and 10 have texts of their own, for an offset the device rejects as too large or too
// small. The other codes reuse the shared texts.
constexpr response_code write_offset_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, DATA_ENTRY_ERROR, u"Offset value too large"},
    {10, DATA_ENTRY_ERROR, u"Offset value too small"},
    {16, MODE_ERROR, response_text::access_restricted},
    {70, MISC_ERROR, response_text::nv_failure},
};

constexpr command_description write_scaled_offset{183, CommandOperation::WRITE, write_offset_request,
                                                  write_offset_reply, write_offset_codes};
// The read sends no data, and scaled::read_codes lists only success.
constexpr command_description read_scaled_offset{184, CommandOperation::READ, no_data, read_offset_reply,
                                                 scaled::read_codes};

}  // namespace

// The label and help are the only things set here. Formatting comes from scaled::pressure_valued,
// as for the other scaled pressures.
void VarAttrs_scaled_offset(const item_context& c, IDDVariable* obj) {
    scaled::pressure_valued(c, obj, u"SV Linear Offset",
                            u"Displays the user entered offset which is added or subtracted from the calculated "
                            u"scaled variable output. This value is only used when the scaled variable is set to "
                            u"Linear.");
}

// Each command function passes its compile-time description unchanged to BuildCmdAttrs.
void CmdAttrs_write_scaled_offset(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_scaled_offset);
}

void CmdAttrs_read_scaled_offset(const item_context& c, IDDCommand* obj) { BuildCmdAttrs(c, obj, read_scaled_offset); }

}  // namespace t88
