// The scaled variable's transfer function, its host-side working copy with the extra choice "Exit", and
// command 178 that writes it.
#include "device/scaled_variable.h"
#include "frame/items.h"
#include "frame/variable.h"

namespace t88 {

namespace {

constexpr text transfer_function_label = u"Scaled Variable Transfer Function";
constexpr text transfer_function_help =
    u"The selected transfer function for the scaled variable output; linear or square root.";

// The two variables share their texts and the values 0 and 1; the working copy adds "Exit".
void transfer_function(const item_context& c, IDDVariable* obj, ClassFlag cls, bool with_exit) {
    var v(c, obj);
    v.label(transfer_function_label);
    v.help(transfer_function_help);
    v.classes({cls});
    v.handling(read_write);
    v.type_enumerated(1, with_exit ? 2 : 1);
    v.enum_value(0, u"Linear");
    v.enum_value(1, u"Square Root");
    if (with_exit) v.enum_value(2, u"Exit");
}

constexpr data_item write_request[] = {ref(u"scaled_transfer_function")};
constexpr data_item write_reply[] = {scaled::response_code_item, scaled::device_status_item,
                                     ref(u"scaled_transfer_function")};

constexpr command_description write_scaled_transfer_function{178, CommandOperation::WRITE, write_request,
                                                             write_reply, scaled::write_codes};

}  // namespace

void VarAttrs_scaled_transfer_function(const item_context& c, IDDVariable* obj) {
    transfer_function(c, obj, ClassFlag::class_flag_2, false);
}

void VarAttrs_scaled_transfer_function_ext_local(const item_context& c, IDDVariable* obj) {
    transfer_function(c, obj, ClassFlag::LOCAL, true);
}

void CmdAttrs_write_scaled_transfer_function(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_scaled_transfer_function);
}

}  // namespace t88
