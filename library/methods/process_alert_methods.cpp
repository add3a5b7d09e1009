// The process alerts of the pressure and the sensor temperature: the configuration switches one alert on
// with its two levels, or off, and keeps its return method registered while it changes settings. The return
// methods read the selected alert back from the device, write its levels back and its mode, switched off
// except in return_alert, so that a cancelled configuration leaves the alert off at the levels the device held.
#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

namespace {

// What tells the two configurations apart. The alert code selects the alert of commands 145 to 147 and the
// first slot of command 33.
struct process_alert {
    LONG code;
    text return_method;
    text mode;
    text low_level;
    text hi_level;
    text limits_message;
    bool selects_again_before_disabling;  // the temperature's disable path sends the code command 145 left
};

constexpr process_alert pressure_alert{
    0,
    u"return_pressure_alert",
    u"pressure_alert_mode",
    u"pressure_alert_low_level",
    u"pressure_alert_hi_level",
    u"The Process Alert configuration is outside of the limits for the Pressure measurement. Please re-enter new "
    u"High and Low Alert values that are within the limits.",
    true,
};

constexpr process_alert temperature_alert{
    1,
    u"return_temperature_alert",
    u"temperature_alert_mode",
    u"temperature_alert_low_level",
    u"temperature_alert_hi_level",
    u"The Process Alert configuration is outside of the limits for the Temperature measurement. Please re-enter new "
    u"High and Low Alert values that are within the limits.",
    false,
};

constexpr text alert_label = u"Configure Alert";
constexpr text alert_help = u"Configure alert thresholds for process variables.";

constexpr SHORT alert_on = 1;
constexpr comrt::BYTE alert_too_high = 9;
constexpr comrt::BYTE alert_too_low = 10;

void configure_alert(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort, const process_alert& a) {
    LONG select = 0;
    LONG step = 0;
    method_run m(c, Name, Obj, InAbort, {status_local, {u"select", select}, {u"step", step}});
    m.response_prologue();
    m.lock_check();
    m.write_protect_check();
    m.add_abort_method(a.return_method);
    m.iassign(u"device_variable_alert_code", a.code);
    m.iassign(u"device_variable_code_1", a.code);
    m.send_checked(33, without_abort);
    m.send_checked(145, with_abort);
    m.get_dev_var_value(u"Select the Alert Mode:", no_ids, a.mode);
    if (m.ivar_value(a.mode) == alert_on) {
        m.get_dev_var_value(u"Enter the Low Alert Value:", no_ids, a.low_level);
        m.get_dev_var_value(u"Enter the High Alert Value:", no_ids, a.hi_level);
        m.iassign(u"device_variable_alert_code", a.code);
        m.send(146);
        if (m.response_code() != 0) {
            comrt::BYTE code = m.response_code();
            // Levels the device finds out of range: the user is told to enter them again, and the run ends.
            if (code == alert_too_high || code == alert_too_low)
                m.acknowledge(a.limits_message);
            else
                m.display_response_status(146, m.response_code());
            m.process_abort();
        }
        m.send_checked(147, with_abort);
        m.remove_all_abort_methods();
        m.acknowledge(u"The Process Alert is now configured and enabled.");
    } else {
        if (a.selects_again_before_disabling) m.iassign(u"device_variable_alert_code", a.code);
        m.send_checked(147, with_abort);
        m.remove_all_abort_methods();
        m.acknowledge(u"The Process Alert is now disabled.");
    }
}

// Response codes are not looked at: the commands take no status buffer.
void return_alert_settings(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort,
                           text switched_off_mode) {
    method_run m(c, Name, Obj, InAbort);
    m.send_command(145);
    m.send_command(146);
    if (!switched_off_mode.empty()) m.iassign(switched_off_mode, 0);
    m.send_command(147);
}

}  // namespace

void MethodAttrs_configure_pressure_alert_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, alert_label, alert_help);
}

void MethodBody_configure_pressure_alert_method(const item_context& c, BSTR* Name, IDDItem** Obj,
                                                VARIANT_BOOL* InAbort) {
    configure_alert(c, Name, Obj, InAbort, pressure_alert);
}

void MethodAttrs_return_pressure_alert(const item_context& c, IDDMethod* obj) { BuildMethodAttrs(c, obj, u"", u""); }

void MethodBody_return_pressure_alert(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    return_alert_settings(c, Name, Obj, InAbort, pressure_alert.mode);
}

void MethodAttrs_return_temperature_alert(const item_context& c, IDDMethod* obj) { BuildMethodAttrs(c, obj, u"", u""); }

void MethodBody_return_temperature_alert(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    return_alert_settings(c, Name, Obj, InAbort, temperature_alert.mode);
}

void MethodAttrs_return_alert(const item_context& c, IDDMethod* obj) { BuildMethodAttrs(c, obj, u"", u""); }

void MethodBody_return_alert(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    return_alert_settings(c, Name, Obj, InAbort, u"");
}

void MethodAttrs_configure_temperature_alert_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, alert_label, alert_help);
}

void MethodBody_configure_temperature_alert_method(const item_context& c, BSTR* Name, IDDItem** Obj,
                                                   VARIANT_BOOL* InAbort) {
    configure_alert(c, Name, Obj, InAbort, temperature_alert);
}

}  // namespace t88
