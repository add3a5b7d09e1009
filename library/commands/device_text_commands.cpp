// Commands 12, 13, 16 to 20 and 22, which read and write the device's free texts and identity numbers in
// pairs (a read sends nothing, its write sends what the read returns), and command 38, which resets the
// configuration change flag.
#include "frame/command.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;
using enum CommandOperation;

// Describes device text and identity commands as request, reply and code tables handed to
// BuildCmdAttrs, or to cmd for command 38. Each read sends no_data and its write sends the items
// array; both get status_reply followed by the same items, so read and write of a pair share one
// reply. Code tables differ only where a write can fail in its own way: the date check of 18 and
// the delayed responses of 22.
constexpr data_item message_items[] = {ref(u"message")};
// Sent and returned in this order, tag first.
constexpr data_item tag_descriptor_date_items[] = {ref(u"tag"), ref(u"descriptor"), ref(u"date")};
constexpr data_item final_assembly_number_items[] = {ref(u"final_assembly_number")};
constexpr data_item long_tag_items[] = {ref(u"longTag")};

// Each reply is the status items followed by that pair's items.
constexpr auto message_reply = join(status_reply, message_items);
constexpr auto tag_descriptor_date_reply = join(status_reply, tag_descriptor_date_items);
constexpr auto final_assembly_number_reply = join(status_reply, final_assembly_number_items);
constexpr auto long_tag_reply = join(status_reply, long_tag_items);

// Command 38 sends the counter it expects only in its second transaction; there, both ends mark it INFO.
constexpr data_item counter[] = {ref(u"config_change_counter")};
// The same variable as counter, marked INFO for the second transaction of command 38.
constexpr data_item counter_informed[] = {ref(u"config_change_counter").info()};
// Plain reply for transaction 0, marked reply for transaction 1.
constexpr auto counter_reply = join(status_reply, counter);
constexpr auto counter_informed_reply = join(status_reply, counter_informed);

// Shared by all four reads, which only fail as restricted or busy.
constexpr response_code read_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// Used by commands 17 and 19; 18 and 22 have tables of their own.
constexpr response_code write_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// Code 9 rejects the date sent in the request.
constexpr response_code write_tag_descriptor_date_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, DATA_ENTRY_ERROR, u"Invalid date code detected"},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// Codes 33 to 36 report delayed responses for the long tag write.
constexpr response_code write_long_tag_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
    {33, MODE_ERROR, u"Delayed response initiated"},
    {34, MODE_ERROR, u"Delayed response running"},
    {35, MODE_ERROR, u"Delayed response dead"},
    {36, MODE_ERROR, u"Delayed response conflict"},
};

// Code 9 answers a counter that does not match the one sent; this table has no busy code.
constexpr response_code reset_flag_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, MISC_ERROR, u"Configuration Change Counter Mismatch"},
    {16, MODE_ERROR, response_text::access_restricted},
};

// Each read and write pair below shares one reply array and differs in request and codes.
constexpr command_description read_message{12, READ, no_data, message_reply, read_codes};
constexpr command_description write_message{17, WRITE, message_items, message_reply, write_codes};
constexpr command_description read_tag_descriptor_date{13, READ, no_data, tag_descriptor_date_reply, read_codes};
constexpr command_description write_tag_descriptor_date{18, WRITE, tag_descriptor_date_items,
                                                        tag_descriptor_date_reply, write_tag_descriptor_date_codes};
constexpr command_description read_final_assembly_number{16, READ, no_data, final_assembly_number_reply,
                                                         read_codes};
constexpr command_description write_final_assembly_number{19, WRITE, final_assembly_number_items,
                                                          final_assembly_number_reply, write_codes};
constexpr command_description read_long_tag{20, READ, no_data, long_tag_reply, read_codes};
constexpr command_description write_long_tag{22, WRITE, long_tag_items, long_tag_reply, write_long_tag_codes};

}  // namespace

void CmdAttrs_read_message(const item_context& c, IDDCommand* obj) { BuildCmdAttrs(c, obj, read_message); }

void CmdAttrs_write_message(const item_context& c, IDDCommand* obj) { BuildCmdAttrs(c, obj, write_message); }

void CmdAttrs_read_tag_descriptor_date(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_tag_descriptor_date);
}

void CmdAttrs_write_tag_descriptor_date(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_tag_descriptor_date);
}

void CmdAttrs_read_final_assembly_number(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_final_assembly_number);
}

void CmdAttrs_write_final_assembly_number(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_final_assembly_number);
}

void CmdAttrs_read_long_tag(const item_context& c, IDDCommand* obj) { BuildCmdAttrs(c, obj, read_long_tag); }

void CmdAttrs_write_long_tag(const item_context& c, IDDCommand* obj) { BuildCmdAttrs(c, obj, write_long_tag); }

// Built with cmd rather than BuildCmdAttrs because command 38 has two transactions.
void CmdAttrs_reset_configuration_change_flag(const item_context& c, IDDCommand* obj) {
    cmd k(c, obj);
    k.number(38);
    k.operation(COMMAND);
    // Transaction 0 sends nothing and gets the plain counter back.
    k.transaction(0, no_data, counter_reply);
    // Transaction 1 sends the counter and gets it back, both marked INFO.
    k.transaction(1, counter_informed, counter_informed_reply);
    k.response_codes(reset_flag_codes);
}

}  // namespace t88
