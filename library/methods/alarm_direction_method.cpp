// The analog output's alarm direction, chosen by the user, written with command 164 and read back with
// command 15. The choice is neither tested nor shown again.
#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

void MethodAttrs_method_config_alarm_direction_hh(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Configure Alarm Direction", u"Change the analog output alarm direction.");
}

void MethodBody_method_config_alarm_direction_hh(const item_context& c, BSTR* Name, IDDItem** Obj,
                                                 VARIANT_BOOL* InAbort) {
    method_run m(c, Name, Obj, InAbort, {status_local});
    m.response_prologue();
    m.loop_warning(plain_form);
    m.lock_check();
    m.write_protect_check();
    m.get_dev_var_value(u"Select Alarm Direction:", no_ids, u"loop_alarm_code");
    m.send_checked(164, with_abort);
    m.send_checked(15, with_abort);
    m.closing_sequence();
    m.delay(1, u"Method Complete");
}

}  // namespace t88
