// Resetting the device: after the loop warning, the lock check and the user's confirmation, command 42,
// a wait while the device restarts, and the closing loop note. Nothing is read back.
#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

void MethodAttrs_device_master_reset(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Device Reset", u"Resets the device, note that user configuration is preserved.");
}

void MethodBody_device_master_reset(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    method_run m(c, Name, Obj, InAbort, {status_local});
    m.response_prologue();
    m.loop_warning(plain_form);
    m.lock_check();
    m.acknowledge(u"Continue to reset device. There will be a delay until device begins communicating again. Some "
                  u"communication errors will appear.");
    m.send(42);
    m.SetResponseHandling2(2);
    m.response_code_check(42, with_abort);
    m.delay(6, u"Device reset in progress. Please wait...");
    m.closing_sequence();
}

}  // namespace t88
