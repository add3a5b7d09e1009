// The loop test: the analog output is held at one level after another until "End". The method never releases
// the output itself; every way out is an abort, and the abort-method list, switched to the analog output's
// return once a level was fixed, decides whether the output must be released.
#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

namespace {

enum level : LONG { four_ma, twenty_ma, simulate_alarm, other, end };

}  // namespace

void MethodAttrs_transmitter_loop_test(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Loop Test", u"Allows the user to manually manipulate the analog output to a constant value.");
}

void MethodBody_transmitter_loop_test(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    prompt_ids var_id(1);
    LONG choice = 0;
    LONG abort_used = 0;
    float fValue_variable = 0.0f;
    method_run m(c, Name, Obj, InAbort,
                 {status_local,
                  {u"var_id", var_id},
                  {u"choice", choice},
                  {u"abort_used", abort_used},
                  {u"fValue_variable", fValue_variable}});
    m.response_prologue();
    m.loop_warning(plain_form);
    m.lock_check();
    m.write_protect_check();
    abort_used = 0;
    do {
        choice = m.select_from_list(u"Select analog output level:", no_ids, u"4mA;20mA;Simulate Alarm;Other;End");
        if (choice == four_ma) {
            m.AssignFloat(u"loopCurrent", 4.0f);
        } else if (choice == twenty_ma) {
            m.AssignFloat(u"loopCurrent", 20.0f);
        } else if (choice == simulate_alarm) {
            m.send_checked(142, with_abort);
            m.send_checked(15, with_abort);
            text level = m.ivar_value(u"loop_alarm_code") == 0 ? u"high_alarm_level" : u"low_alarm_level";
            m.AssignFloat(u"loopCurrent", to_single(m.fvar_value(level)));
        } else if (choice == other) {
            fValue_variable = to_single(m.fvar_value(u"loopCurrent"));
            m.get_local_var_value(u"Fix device output at:", no_ids, fValue_variable);
            m.fassign(u"loopCurrent", fValue_variable);
        } else {
            m.process_abort();
        }
        m.send_checked(40, with_abort);
        if (abort_used == 0) {
            m.remove_abort_method(u"return_to_auto");
            m.add_abort_method(u"return_to_auto_analog_output");
            abort_used = 1;
        }
        var_id.set(0, m.GetVariableId(u"loopCurrent"));
        m.acknowledge(u"Field device output fixed at %[.3f]{0}mA", var_id);
    } while (choice < end);
    m.process_abort();
}

}  // namespace t88
