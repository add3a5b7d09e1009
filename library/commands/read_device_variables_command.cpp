// Command 33: four device variables chosen by the host. Each slot variable names one code; the reply
// carries the code back with the units and value of the device variable that the slot holds at the moment
// of the request.
#include <array>

#include "commands/common_practice.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// A slot: its code variable and the line of its units reference (the value's is the next).
struct slot {
    text code;
    SHORT units_line;
};

constexpr std::array<slot, 4> slots = {{
    {u"device_variable_code_1", 2609},
    {u"device_variable_code_2", 2612},
    {u"device_variable_code_3", 2615},
    {u"device_variable_code_4", 2618},
}};

constexpr std::array<data_item, 4> request_of_slots() {
    std::array<data_item, 4> items{};
    for (std::size_t i = 0; i < slots.size(); ++i) items[i] = ref(slots[i].code).info_index();
    return items;
}

constexpr std::array<data_item, 12> reply_of_slots() {
    std::array<data_item, 12> items{};
    std::size_t n = 0;
    for (const slot& s : slots) {
        items[n++] = ref(s.code).info_index();
        items[n++] = device_variable_member(s.code, u"DIGITAL_UNITS", s.units_line, 53);
        items[n++] = device_variable_member(s.code, u"DIGITAL_VALUE", static_cast<SHORT>(s.units_line + 1), 53);
    }
    return items;
}

constexpr auto slot_request = request_of_slots();
constexpr auto slot_reply = join(status_reply, reply_of_slots());

constexpr response_code read_device_variables_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {8, MISC_WARNING, response_text::update_fail},
    {16, MODE_ERROR, response_text::access_restricted},
};

constexpr command_description read_device_variables{33, CommandOperation::READ, slot_request, slot_reply,
                                                    read_device_variables_codes};

}  // namespace

void CmdAttrs_read_device_variables(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_device_variables);
}

}  // namespace t88
