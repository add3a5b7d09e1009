// Commands 54 and 55: the information and the damping value of the device variable that
// `device_variable_code` selects at the moment of the request.
#include "commands/common_practice.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// The request carries only the selector, so which device variable command 54 reports depends on
// its value when the request is handled.
constexpr data_item information_request[] = {ref(u"device_variable_code").info_index()};
// After the two status items and the echoed selector come nine members of the selected device
// variable. Each addressed item pairs a member name with its own number, so DAMPING_VALUE appears
// here with 2722 and in command 55 with 2749 and 2754.
constexpr data_item information_reply[] = {
    ref(u"response_code"),
    ref(u"device_status"),
    ref(u"device_variable_code").info_index(),
    addressed(u"SENSOR_SERIAL_NUMBER", 2718),
    addressed(u"DIGITAL_UNITS", 2719),
    addressed(u"UPPER_SENSOR_LIMIT", 2720),
    addressed(u"LOWER_SENSOR_LIMIT", 2721),
    addressed(u"DAMPING_VALUE", 2722),
    addressed(u"MINIMUM_SPAN", 2723),
    addressed(u"CLASSIFICATION", 2724),
    addressed(u"DEVICE_FAMILY", 2725),
    addressed(u"UPDATE_TIME_PERIOD", 2726),
};

// Command 55 writes only the damping value; the selector in front of it says which device variable
// receives the write.
constexpr data_item damping_request[] = {
    ref(u"device_variable_code").info_index(),
    addressed(u"DAMPING_VALUE", 2749),
};
// The reply echoes the selector and the damping value, so a host can check the value the device
// kept when code 8 comes back.
constexpr data_item damping_reply[] = {
    ref(u"response_code"),
    ref(u"device_status"),
    ref(u"device_variable_code").info_index(),
    addressed(u"DAMPING_VALUE", 2754),
};

// This read table has no range, write-protect or nearest-value codes; those appear only in the
// damping write table below.
constexpr response_code information_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// Codes 3, 4, 7 and 8 come with the write. Code 8 is typed as a DATA_ENTRY_WARNING rather than an
// error.
constexpr response_code damping_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {3, DATA_ENTRY_ERROR, response_text::value_too_high},
    {4, DATA_ENTRY_ERROR, response_text::value_too_low},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {8, DATA_ENTRY_WARNING, response_text::set_to_nearest_value},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// Command 54 is a READ and 55 a WRITE; the two descriptions share no request, reply or code table.
constexpr command_description read_device_variable_information{54, CommandOperation::READ, information_request,
                                                               information_reply, information_codes};
constexpr command_description write_device_variable_damping_value{55, CommandOperation::WRITE, damping_request,
                                                                  damping_reply, damping_codes};

}  // namespace

// Fills obj for command 54 from the constant description, with c passed through unchanged.
void CmdAttrs_read_device_variable_information(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_device_variable_information);
}

// Same as above for command 55.
void CmdAttrs_write_device_variable_damping_value(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_device_variable_damping_value);
}

}  // namespace t88
