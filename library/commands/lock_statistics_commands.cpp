// Commands 59, 71, 76 and 95: the number of response preambles, the device lock, its state, and the
// communication counters. Each names its variables directly; nothing depends on a current value.
#include "frame/command.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// Command 59 sends the new preamble count, and its reply carries the same variable back after the
// status items.
constexpr data_item preambles_request[] = {ref(u"response_preambles")};
constexpr data_item preambles_reply[] = {ref(u"response_code"), ref(u"device_status"), ref(u"response_preambles")};

// Command 71 sends lock_device_code and its reply echoes that same variable.
constexpr data_item lock_request[] = {ref(u"lock_device_code")};
constexpr data_item lock_reply[] = {ref(u"response_code"), ref(u"device_status"), ref(u"lock_device_code")};

// Command 76 reports lock_device_status_code, a different variable from the lock_device_code that
// command 71 writes.
constexpr data_item lock_state_reply[] = {ref(u"response_code"), ref(u"device_status"),
                                          ref(u"lock_device_status_code")};

// The three communication counters follow the status items in this order: STX, ACK, BACK.
constexpr data_item statistics_reply[] = {
    ref(u"response_code"), ref(u"device_status"), ref(u"STX_count"), ref(u"ACK_count"), ref(u"BACK_count"),
};

// The written count can be refused as too high or too low (3, 4) or adjusted (8, a warning), so
// this table carries data-entry codes that the reads below lack.
constexpr response_code preambles_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {3, DATA_ENTRY_ERROR, response_text::value_too_high},
    {4, DATA_ENTRY_ERROR, response_text::value_too_low},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {8, DATA_ENTRY_WARNING, response_text::set_to_nearest_value},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// The description lists code 11 before code 0.
constexpr response_code lock_codes[] = {
    {11, MODE_ERROR, u"Cannot Lock/Unlock Device"},
    {0, SUCCESS, response_text::no_specific_error},
    {5, DATA_ENTRY_ERROR, response_text::too_few_data_bytes},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {10, DATA_ENTRY_ERROR, u"Invalid lock code"},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
    {33, MODE_ERROR, u"Delayed response initiated"},
    {34, MODE_ERROR, u"Delayed response running"},
    {35, MODE_ERROR, u"Delayed response dead"},
    {36, MODE_ERROR, u"Delayed response conflict"},
};

// Command 76 sends no data, so its table holds no data-entry codes, only success, the
// device-specific error, restricted access and busy.
constexpr response_code lock_state_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {6, MISC_ERROR, response_text::field_device_specific_error},
    {16, MODE_ERROR, response_text::access_restricted},
    {32, MODE_ERROR, response_text::busy},
};

// The statistics read lists just two codes: success and the device-specific error.
constexpr response_code statistics_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {6, MISC_ERROR, response_text::field_device_specific_error},
};

// Command 59 is a WRITE and 71 a COMMAND; both send data. Commands 76 and 95 are READs whose
// request is no_data.
constexpr command_description write_number_of_response_preambles{59, CommandOperation::WRITE, preambles_request,
                                                                  preambles_reply, preambles_codes};
// Command 71 pairs the lock request and reply with lock_codes, the only table here with the
// delayed-response codes 33 to 36.
constexpr command_description lock_device{71, CommandOperation::COMMAND, lock_request, lock_reply, lock_codes};
constexpr command_description read_lock_device_state{76, CommandOperation::READ, no_data, lock_state_reply,
                                                     lock_state_codes};
constexpr command_description read_device_communication_statistics{95, CommandOperation::READ, no_data,
                                                                   statistics_reply, statistics_codes};

}  // namespace

// Fills obj for command 59 from its constant description, with c passed through unchanged.
void CmdAttrs_write_number_of_response_preambles(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_number_of_response_preambles);
}

// Same for command 71.
void CmdAttrs_lock_device(const item_context& c, IDDCommand* obj) { BuildCmdAttrs(c, obj, lock_device); }

// Same for command 76.
void CmdAttrs_read_lock_device_state(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_lock_device_state);
}

// Same for command 95.
void CmdAttrs_read_device_communication_statistics(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, read_device_communication_statistics);
}

}  // namespace t88
