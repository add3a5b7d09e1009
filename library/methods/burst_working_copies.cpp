// The working copies of the burst configuration methods: LOCAL variables that a method fills from a burst
// setting, lets the user edit and copies back. The slot copies offer every burst variable; the trigger-mode
// copy offers the modes of the messages' own trigger modes but "On Change". The write-protection copy is
// named by no method.
#include "frame/coded_variable.h"
#include "frame/items.h"
#include "frame/variable.h"
#include "variables/burst_trigger_modes.h"

namespace t88 {

namespace {

constexpr own_value yes_no[] = {{0, u"No"}, {1, u"Yes"}};

// Writes its handling before its class, and neither a label nor a help.
void write_protection_copy(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.handling(read_write);
    v.classes({ClassFlag::LOCAL});
    v.type_enumerated(1, 1);
    for (const own_value& e : yes_no) v.enum_value(e.value, e.label);
}

void slot_copy(const item_context& c, IDDVariable* obj, text label) {
    var v(c, obj);
    v.label(label);
    v.help(u"Variable assignment for burst mode.");
    v.classes({ClassFlag::LOCAL});
    v.type_index(1, u"burstVariables");
}

}  // namespace

void VarAttrs_write_protect_local(const item_context& c, IDDVariable* obj) { write_protection_copy(c, obj); }

void VarAttrs_burst_message_trigger_mode_local(const item_context& c, IDDVariable* obj) {
    BuildCodedVariable(c, obj,
                       {trigger_mode_label, trigger_mode_help, {ClassFlag::LOCAL}, no_handling,
                        VariableType::ENUMERATED, 1},
                       working_copy_trigger_modes);
}

void VarAttrs_compat_burst_vars_0_local(const item_context& c, IDDVariable* obj) {
    slot_copy(c, obj, u"1st and Trigger Var");
}
void VarAttrs_compat_burst_vars_1_local(const item_context& c, IDDVariable* obj) { slot_copy(c, obj, u"Second Variable"); }
void VarAttrs_compat_burst_vars_2_local(const item_context& c, IDDVariable* obj) { slot_copy(c, obj, u"Third Variable"); }
void VarAttrs_compat_burst_vars_3_local(const item_context& c, IDDVariable* obj) { slot_copy(c, obj, u"Fourth Variable"); }

}  // namespace t88
