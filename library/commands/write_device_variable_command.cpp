// Command 79: a write code, unit, value and status for the device variable that `device_variable_code`
// selects at the moment of the request. The reply echoes the request after the two status bytes.
#include "commands/common_practice.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// The last three share the device variable's status byte.
constexpr data_item write_request[] = {
    ref(u"device_variable_code").info_index(),
    addressed(u"SIMULATED", 2810),
    addressed(u"DIGITAL_UNITS", 2811),
    addressed(u"DIGITAL_VALUE", 2812),
    addressed(u"DATA_QUALITY", 2813, 0xC0),
    addressed(u"LIMIT_STATUS", 2814, 0x30),
    addressed(u"DEVICE_FAMILY_STATUS", 2815, 0x0F),
};
constexpr data_item write_reply[] = {
    ref(u"response_code"),
    ref(u"device_status"),
    ref(u"device_variable_code").info_index(),
    addressed(u"SIMULATED", 2822),
    addressed(u"DIGITAL_UNITS", 2823),
    addressed(u"DIGITAL_VALUE", 2824),
    addressed(u"DATA_QUALITY", 2825, 0xC0),
    addressed(u"LIMIT_STATUS", 2826, 0x30),
    addressed(u"DEVICE_FAMILY_STATUS", 2827, 0x0F),
};

constexpr response_code write_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {10, DATA_ENTRY_ERROR, u"Invalid write device variable code"},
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

constexpr command_description write_device_variable{79, CommandOperation::WRITE, write_request, write_reply,
                                                    write_codes};

}  // namespace

void CmdAttrs_write_device_variable(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_device_variable);
}

}  // namespace t88
