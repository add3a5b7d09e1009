// Command 48: the six device-specific status bytes with the extended and the first standardized status.
// Its first transaction asks without data; its second sends the bytes the host last saw, and both of its
// ends mark every payload reference INFO.
#include "frame/command.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

constexpr std::array<data_item, 9> status_bytes = {
    ref(u"device_specific_status_0"),
    ref(u"device_specific_status_1"),
    ref(u"device_specific_status_2"),
    ref(u"device_specific_status_3"),
    ref(u"device_specific_status_4"),
    ref(u"device_specific_status_5"),
    ref(u"extended_fld_device_status"),
    constant(0),
    ref(u"standardized_status_0"),
};

constexpr std::array<data_item, 9> informed(const std::array<data_item, 9>& items) {
    std::array<data_item, 9> out{};
    for (std::size_t i = 0; i < items.size(); ++i)
        out[i] = items[i].kind == data_item::form::constant ? items[i] : items[i].info();
    return out;
}

constexpr auto status_bytes_informed = informed(status_bytes);
constexpr auto plain_reply = join(status_reply, status_bytes);
constexpr auto informed_reply = join(status_reply, status_bytes_informed);

constexpr response_code additional_status_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {8, MISC_WARNING, response_text::update_in_progress},
    {14, MISC_WARNING, u"Status bytes mismatch"},
    {16, MODE_ERROR, response_text::access_restricted},
};

}  // namespace

void CmdAttrs_read_additional_device_status(const item_context& c, IDDCommand* obj) {
    cmd k(c, obj);
    k.number(48);
    k.operation(CommandOperation::READ);
    k.transaction(0, no_data, plain_reply);
    k.transaction(1, status_bytes_informed, informed_reply);
    k.response_codes(additional_status_codes);
}

}  // namespace t88
