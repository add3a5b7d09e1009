// Commands 0, 11 and 21: the device answers each with the same identity reply; they differ in their number,
// operation and in what the request names (nothing, the tag, the long tag).
#include "frame/command.h"
#include "frame/items.h"

namespace t88 {

namespace {

// Hardware revision and physical signalling code share one byte.
constexpr data_item identity_reply[] = {
    ref(u"response_code"),
    ref(u"device_status"),
    constant(254),
    ref(u"device_type"),
    ref(u"request_preambles"),
    ref(u"universal_revision"),
    ref(u"transmitter_revision"),
    ref(u"software_revision"),
    ref(u"hardware_revision", 0xF8),
    ref(u"physical_signaling_code", 0x07),
    ref(u"device_flags"),
    ref(u"device_id"),
    ref(u"response_preambles"),
    ref(u"max_num_device_variables"),
    ref(u"config_change_counter"),
    ref(u"extended_fld_device_status"),
    ref(u"manufacturer_id"),
    ref(u"private_label_distributor"),
    ref(u"device_profile"),
};
static_assert(std::size(identity_reply) == 19);

constexpr data_item tag_request[] = {ref(u"tag")};
constexpr data_item long_tag_request[] = {ref(u"longTag")};

constexpr response_code identity_codes[] = {
    {0, ResponseCodeType::SUCCESS, response_text::no_specific_error},
};

void identity_command(const item_context& c, IDDCommand* obj, SHORT number, CommandOperation operation,
                      std::span<const data_item> request) {
    BuildCmdAttrs(c, obj, {number, operation, request, identity_reply, identity_codes});
}

}  // namespace

void CmdAttrs_read_unique_identifier(const item_context& c, IDDCommand* obj) {
    identity_command(c, obj, 0, CommandOperation::READ, no_data);
}

void CmdAttrs_read_unique_identifier_with_tag(const item_context& c, IDDCommand* obj) {
    identity_command(c, obj, 11, CommandOperation::COMMAND, tag_request);
}

void CmdAttrs_read_unique_identifier_with_long_tag(const item_context& c, IDDCommand* obj) {
    identity_command(c, obj, 21, CommandOperation::COMMAND, long_tag_request);
}

}  // namespace t88
