// The burst commands 103, 104, 105, 107, 108 and 109. One definition serves all three burst messages: the
// message's settings are reached as compat_burst_messages[burst_message_number].MEMBER and its slots as
// compat_burst_vars[burst_message_number][slot], resolved with the selector's value at every request.
#include <algorithm>
#include <array>

#include "frame/command.h"
#include "frame/items.h"

namespace t88 {

namespace {

// Builds the request, reply and response-code tables of six burst commands and hands each set to
// BuildCmdAttrs, which turns it into the command's attributes. Every item that reaches a message's
// settings or slots goes through setting or slot, which index by this selector; renaming it
// changes all of them and message_number together. Every request and every reply carries
// message_number, and every reply opens with response and status. Each indexed item also carries
// its own source position, so a request and its reply name the same member from different lines.
constexpr text selector = u"burst_message_number";

// A setting of the selected message, its expression at `line`, column 65.
constexpr data_item setting(text member_name, SHORT line) {
    // The member is reached as compat_burst_messages[selector].member_name; only the line varies,
    // the column is fixed at 65 for every setting built here.
    return ref(runtime_ref(u"compat_burst_messages", sources::in_hart7(line, 65), at(selector), member(member_name)));
}

// Slot `slot` of the selected message, its expression at `line`, `column`.
constexpr data_item slot(SHORT slot, SHORT line, SHORT column) {
    // Two index steps, the selector's value first and then the constant slot number, so slot 3
    // resolves to compat_burst_vars[burst_message_number][3].
    return ref(runtime_ref(u"compat_burst_vars", sources::in_hart7(line, column), at(selector), at(slot)));
}

// The eight slots, their expressions on consecutive lines from `first_line`.
constexpr std::array<data_item, 8> slots(SHORT first_line, SHORT column) {
    // Value-initialised so the array is usable in a constant expression before the loop fills it.
    std::array<data_item, 8> items{};
    for (SHORT k = 0; k < 8; ++k) items[k] = slot(k, SHORT(first_line + k), column);
    return items;
}

// Used in every request and reply below.
constexpr data_item message_number = ref(selector).info_index();
constexpr data_item response = ref(u"response_code");
constexpr data_item status = ref(u"device_status");

// Concatenates any number of std::array parts into one array whose length is the sum of their
// lengths, keeping their order.
template <std::size_t... N>
constexpr auto join(const std::array<data_item, N>&... parts) {
    // For parts of 4, 8 and 9 items the result holds 21, as the check under configuration_reply
    // confirms.
    std::array<data_item, (N + ...)> items{};
    // Running offset: each part is copied at n, then n grows by that part's length, left to right
    // through the fold.
    std::size_t n = 0;
    ((std::copy(parts.begin(), parts.end(), items.begin() + n), n += N), ...);
    return items;
}

// Texts and codes shared by several tables below; codes 33 to 36 end the tables of 103, 104 and
// 109.
constexpr text invalid_burst_message = u"Invalid burst message";
constexpr text busy = u"Busy";
constexpr response_code delayed_response_initiated = {33, ResponseCodeType::MODE_ERROR, u"Delayed response initiated"};
constexpr response_code delayed_response_running = {34, ResponseCodeType::MODE_ERROR, u"Delayed response running"};
constexpr response_code delayed_response_dead = {35, ResponseCodeType::MODE_ERROR, u"Delayed response dead"};
constexpr response_code delayed_response_conflict = {36, ResponseCodeType::MODE_ERROR, u"Delayed response conflict"};

// ---- 103: update periods -----------------------------------------------------------------------------------

constexpr data_item period_request[] = {
    message_number,
    setting(u"UPDATE_PERIOD", 1106),
    setting(u"MAX_UPDATE_PERIOD", 1107),
};
constexpr data_item period_reply[] = {
    response,
    status,
    message_number,
    setting(u"UPDATE_PERIOD", 1113),
    setting(u"MAX_UPDATE_PERIOD", 1114),
};
// The code order of this table is the order passed to BuildCmdAttrs.
constexpr response_code period_codes[] = {
    {0, ResponseCodeType::SUCCESS, response_text::no_specific_error},
    {5, ResponseCodeType::DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, ResponseCodeType::MISC_ERROR, response_text::field_device_specific_error},
    {7, ResponseCodeType::MODE_ERROR, response_text::write_protect_mode},
    {8, ResponseCodeType::MISC_WARNING, u"Update time adjusted"},
    {9, ResponseCodeType::MISC_ERROR, invalid_burst_message},
    {16, ResponseCodeType::MODE_ERROR, response_text::access_restricted},
    {32, ResponseCodeType::MODE_ERROR, busy},
    delayed_response_initiated,
    delayed_response_running,
    delayed_response_dead,
    delayed_response_conflict,
};

// ---- 104: trigger ------------------------------------------------------------------------------------------

constexpr data_item trigger_request[] = {
    message_number,
    setting(u"BURST_TRIGGER_MODE", 1127),
    setting(u"BURST_CLASSIFICATION", 1128),
    setting(u"BURST_UNIT", 1129),
    setting(u"TRIGGER_LEVEL", 1130),
};
// Repeats the four trigger settings of the request in the same order, from their own lines.
constexpr data_item trigger_reply[] = {
    response,
    status,
    message_number,
    setting(u"BURST_TRIGGER_MODE", 1136),
    setting(u"BURST_CLASSIFICATION", 1137),
    setting(u"BURST_UNIT", 1138),
    setting(u"TRIGGER_LEVEL", 1139),
};
// Codes 3 and 4 name the trigger level as the parameter out of range.
constexpr response_code trigger_codes[] = {
    {4, ResponseCodeType::DATA_ENTRY_ERROR, u"Passed Parameter Too Small (Trigger Level)"},
    {3, ResponseCodeType::DATA_ENTRY_ERROR, u"Passed Parameter Too Large (Trigger Level)"},
    {0, ResponseCodeType::SUCCESS, response_text::no_specific_error},
    {2, ResponseCodeType::DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, ResponseCodeType::DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, ResponseCodeType::MISC_ERROR, response_text::field_device_specific_error},
    {7, ResponseCodeType::MODE_ERROR, response_text::write_protect_mode},
    {9, ResponseCodeType::MISC_ERROR, invalid_burst_message},
    {11, ResponseCodeType::DATA_ENTRY_ERROR, u"Invalid device variable classification"},
    {12, ResponseCodeType::DATA_ENTRY_ERROR, response_text::invalid_unit},
    {13, ResponseCodeType::DATA_ENTRY_ERROR, u"Invalid burst trigger mode selection code"},
    {16, ResponseCodeType::MODE_ERROR, response_text::access_restricted},
    {32, ResponseCodeType::MODE_ERROR, busy},
    delayed_response_initiated,
    delayed_response_running,
    delayed_response_dead,
    delayed_response_conflict,
};

// ---- 105: the whole configuration of the selected message ---------------------------------------------------

constexpr data_item configuration_request[] = {message_number};
constexpr auto configuration_reply = join(
    std::array<data_item, 4>{response, status, setting(u"BURST_MODE_SELECT", 1167), constant(31)},
    slots(1169, 60),
    std::array<data_item, 9>{message_number, ref(u"total_number_burst_messages"),
                             setting(u"COMMAND_NUMBER", 1179), setting(u"UPDATE_PERIOD", 1180),
                             setting(u"MAX_UPDATE_PERIOD", 1181), setting(u"BURST_TRIGGER_MODE", 1182),
                             setting(u"BURST_CLASSIFICATION", 1183), setting(u"BURST_UNIT", 1184),
                             setting(u"TRIGGER_LEVEL", 1185)});
// Fails the build if a part gains or loses an item.
static_assert(configuration_reply.size() == 21);

// A read of the configuration, so it has no write-protect or delayed-response codes.
constexpr response_code configuration_codes[] = {
    {0, ResponseCodeType::SUCCESS, response_text::no_specific_error},
    {6, ResponseCodeType::MISC_ERROR, response_text::field_device_specific_error},
    {9, ResponseCodeType::MISC_ERROR, invalid_burst_message},
    {32, ResponseCodeType::MODE_ERROR, busy},
};

// ---- 107: slots ---------------------------------------------------------------------------------------------

constexpr auto slots_request = join(slots(1203, 63), std::array<data_item, 1>{message_number});
constexpr auto slots_reply =
    join(std::array<data_item, 2>{response, status}, slots(1217, 63), std::array<data_item, 1>{message_number});

// Commands 107 and 108 answer with the same codes.
constexpr response_code selection_codes[] = {
    {16, ResponseCodeType::MODE_ERROR, response_text::access_restricted},
    {0, ResponseCodeType::SUCCESS, response_text::no_specific_error},
    {2, ResponseCodeType::DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, ResponseCodeType::DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, ResponseCodeType::MISC_ERROR, response_text::field_device_specific_error},
    {7, ResponseCodeType::MODE_ERROR, response_text::write_protect_mode},
    {8, ResponseCodeType::MISC_WARNING, u"Burst condition conflict"},
    {9, ResponseCodeType::DATA_ENTRY_ERROR, invalid_burst_message},
};

// ---- 108: command number ------------------------------------------------------------------------------------

constexpr data_item command_number_request[] = {setting(u"COMMAND_NUMBER", 1241), message_number};
// Unlike 103 and 104, commands 108 and 109 put the selector after the setting, in request and
// reply alike.
constexpr data_item command_number_reply[] = {response, status, setting(u"COMMAND_NUMBER", 1248), message_number};

// ---- 109: burst mode ----------------------------------------------------------------------------------------

constexpr data_item mode_request[] = {setting(u"BURST_MODE_SELECT", 1265), message_number};
constexpr data_item mode_reply[] = {response, status, setting(u"BURST_MODE_SELECT", 1271), message_number};

// Codes 8 and 9 here carry texts of their own for the mode change.
constexpr response_code mode_codes[] = {
    {0, ResponseCodeType::SUCCESS, response_text::no_specific_error},
    {2, ResponseCodeType::DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, ResponseCodeType::DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, ResponseCodeType::MISC_ERROR, response_text::field_device_specific_error},
    {7, ResponseCodeType::MODE_ERROR, response_text::write_protect_mode},
    {8, ResponseCodeType::MISC_WARNING, u"Update period increased"},
    {9, ResponseCodeType::MODE_ERROR, u"Insufficient bandwidth"},
    {16, ResponseCodeType::MODE_ERROR, response_text::access_restricted},
    {32, ResponseCodeType::MODE_ERROR, busy},
    delayed_response_initiated,
    delayed_response_running,
    delayed_response_dead,
    delayed_response_conflict,
};

}  // namespace

// Each function below only pairs a command number and operation with the tables built above; 105
// is the only READ.
void CmdAttrs_write_burst_period(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {103, CommandOperation::WRITE, period_request, period_reply, period_codes});
}

void CmdAttrs_write_burst_trigger(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {104, CommandOperation::WRITE, trigger_request, trigger_reply, trigger_codes});
}

void CmdAttrs_read_burst_mode_configuration(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {105, CommandOperation::READ, configuration_request, configuration_reply, configuration_codes});
}

void CmdAttrs_write_burst_device_variables(const item_context& c, IDDCommand* obj) {
    // Shares selection_codes with command 108.
    BuildCmdAttrs(c, obj, {107, CommandOperation::WRITE, slots_request, slots_reply, selection_codes});
}

void CmdAttrs_write_burst_command_number(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {108, CommandOperation::WRITE, command_number_request, command_number_reply, selection_codes});
}

void CmdAttrs_burst_mode_control(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {109, CommandOperation::WRITE, mode_request, mode_reply, mode_codes});
}

}  // namespace t88
