// The scaled variable's transfer function, its host-side working copy with the extra choice "Exit", and
// command 178 that writes it.
#include "device/device_command.h"
#include "frame/coded_variable.h"
#include "frame/items.h"

namespace t88 {

namespace {

constexpr text transfer_function_label = u"Scaled Variable Transfer Function";
constexpr text transfer_function_help =
    u"The selected transfer function for the scaled variable output; linear or square root.";

// The two variables share their texts and the values 0 and 1; the working copy adds "Exit".
constexpr own_value choices[] = {{0, u"Linear"}, {1, u"Square Root"}, {2, u"Exit"}};

void transfer_function(const item_context& c, IDDVariable* obj, ClassFlag cls, std::size_t values) {
    BuildCodedVariable(c, obj,
                       {transfer_function_label, transfer_function_help, {cls}, read_write, VariableType::ENUMERATED, 1},
                       std::span(choices).first(values));
}

constexpr data_item write_request[] = {ref(u"scaled_transfer_function")};
constexpr auto write_reply = join(status_reply, write_request);

constexpr command_description write_scaled_transfer_function{178, CommandOperation::WRITE, write_request,
                                                             write_reply, selection_write_codes};

}  // namespace

void VarAttrs_scaled_transfer_function(const item_context& c, IDDVariable* obj) {
    transfer_function(c, obj, ClassFlag::class_flag_2, 2);
}

void VarAttrs_scaled_transfer_function_ext_local(const item_context& c, IDDVariable* obj) {
    transfer_function(c, obj, ClassFlag::LOCAL, 3);
}

void CmdAttrs_write_scaled_transfer_function(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_scaled_transfer_function);
}

}  // namespace t88
