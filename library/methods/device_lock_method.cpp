// Locking and unlocking the device: the lock state is read, offered for editing through a working copy that
// holds only "Unlock" and "Lock all", and the choice is sent as the lock code and read back.
#include "frame/coded_variable.h"
#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

namespace {

constexpr text lock_help =
    u"Locked device prevents all host modifications. Unlock device to make changes to the device.";

constexpr own_value lock_choices[] = {{0, u"Unlock"}, {3, u"Lock all"}};

}  // namespace

void VarAttrs_lock_device_code_local(const item_context& c, IDDVariable* obj) {
    BuildCodedVariable(c, obj, {u"Lock State", lock_help, {ClassFlag::LOCAL}, write_only, VariableType::ENUMERATED, 1},
                       lock_choices);
}

void MethodAttrs_lock_unlock_device(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Lock/Unlock", lock_help);
}

void MethodBody_lock_unlock_device(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    LONG locked = 0;
    method_run m(c, Name, Obj, InAbort, {status_local, {u"locked", locked}});
    m.response_prologue();
    m.add_abort_method(u"method_complete");
    m.send_checked(76, with_abort);
    locked = m.ivar_value(u"lock_device_status_code") & 1;
    m.iassign(u"lock_device_code_local", locked != 0 ? 3 : 0);
    m.get_dev_var_value(u"If locked, the device must be unlocked before changing configuration.", no_ids,
                        u"lock_device_code_local");
    m.iassign(u"lock_device_code", m.ivar_value(u"lock_device_code_local"));
    m.send_checked(71, with_abort);
    m.send_checked(76, with_abort);
    m.remove_all_abort_methods();
    m.delay(1, u"Method Complete");
}

}  // namespace t88
