// Command 9: four device variables, each with its code, classification, units, value and status byte.
// Its two transactions ask for two fixed sets of four; each set is one row of slots below, and both the
// request and the reply of a transaction are made from that row.
#include <array>

#include "frame/command.h"
#include "frame/items.h"

namespace t88 {

namespace {

// A slot: the device-variable code it asks for, and where the block's six references stand (one line
// each, from `first_line` on, all in `column`).
struct slot {
    SHORT code;
    SHORT first_line;
    SHORT column;
};

struct status_member {
    text name;
    SHORT mask;
};

// The members each slot reports, in wire order; the last three share the slot's status byte.
constexpr status_member slot_members[] = {
    {u"CLASSIFICATION", 0}, {u"DIGITAL_UNITS", 0}, {u"DIGITAL_VALUE", 0},
    {u"DATA_QUALITY", 0xC0}, {u"LIMIT_STATUS", 0x30}, {u"DEVICE_FAMILY_STATUS", 0x0F},
};

using slots = std::array<slot, 4>;

constexpr slots transaction_0 = {{{0, 430, 41}, {1, 438, 41}, {2, 446, 41}, {244, 454, 43}}};
constexpr slots transaction_1 = {{{244, 482, 43}, {245, 490, 43}, {0, 498, 41}, {1, 506, 41}}};

constexpr std::array<data_item, 4> request_of(const slots& s) {
    std::array<data_item, 4> items{};
    for (std::size_t i = 0; i < s.size(); ++i) items[i] = constant(s[i].code);
    return items;
}

constexpr std::size_t reply_size = 3 + 4 * (1 + std::size(slot_members)) + 1;

constexpr std::array<data_item, reply_size> reply_of(const slots& s) {
    std::array<data_item, reply_size> items{};
    std::size_t n = 0;
    items[n++] = ref(u"response_code");
    items[n++] = ref(u"device_status");
    items[n++] = ref(u"extended_fld_device_status");
    for (const slot& sl : s) {
        items[n++] = constant(sl.code);
        SHORT line = sl.first_line;
        for (const status_member& m : slot_members) {
            items[n++] = ref(runtime_ref(u"deviceVariables", sources::in_hart7(line++, sl.column), at(sl.code),
                                         member(m.name)),
                             m.mask);
        }
    }
    items[n++] = ref(u"time_stamp_int");
    return items;
}

constexpr auto request_0 = request_of(transaction_0);
constexpr auto reply_0 = reply_of(transaction_0);
constexpr auto request_1 = request_of(transaction_1);
constexpr auto reply_1 = reply_of(transaction_1);
static_assert(reply_size == 32);

constexpr response_code device_variables_codes[] = {
    {0, ResponseCodeType::SUCCESS, response_text::no_specific_error},
    {2, ResponseCodeType::DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, ResponseCodeType::DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, ResponseCodeType::MISC_ERROR, response_text::field_device_specific_error},
    {8, ResponseCodeType::MISC_WARNING, response_text::update_fail},
    {14, ResponseCodeType::MISC_WARNING, u"Dynamic Variables Returned for Device Variables"},
    {16, ResponseCodeType::MODE_ERROR, response_text::access_restricted},
    {30, ResponseCodeType::MISC_WARNING, u"Command Response Truncated"},
};

}  // namespace

void CmdAttrs_read_device_variables_and_status(const item_context& c, IDDCommand* obj) {
    cmd k(c, obj);
    k.number(9);
    k.operation(CommandOperation::READ);
    k.transaction(0, request_0, reply_0);
    k.transaction(1, request_1, reply_1);
    k.response_codes(device_variables_codes);
}

}  // namespace t88
