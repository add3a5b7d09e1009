// Short service methods: the additional status read again, the driver revision shown, the configuration-changed
// flag reset, and the polling address changed together with the loop current mode that goes with it.
#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

namespace {

constexpr comrt::BYTE busy = 32;
constexpr comrt::BYTE invalid_selection = 2;

}  // namespace

void MethodAttrs_refresh_alerts(const item_context& c, IDDMethod* obj) { BuildMethodAttrs(c, obj, u"Refresh Alerts"); }

// Only the host's store changes: whatever the device answers, nothing is shown.
void MethodBody_refresh_alerts(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    method_run m(c, Name, Obj, InAbort, {status_local});
    m.refresh_alerts_prologue();
    m.send(48);
}

void MethodAttrs_dd_revision_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Device Driver Revision", u"Revision of device driver.");
}

void MethodBody_dd_revision_method(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    method_run m(c, Name, Obj, InAbort);
    m.acknowledge(u"Device Driver Revision: 0202");
}

void MethodAttrs_clear_configuration_changed_status_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Clear Configuration Changed Status");
}

// A busy device gets the command again at once, for as long as it stays busy; only an abort of the run ends
// that. Any other refusal is shown and aborts the run; run as an abort method, the body goes on from there
// without sending again.
void MethodBody_clear_configuration_changed_status_method(const item_context& c, BSTR* Name, IDDItem** Obj,
                                                          VARIANT_BOOL* InAbort) {
    method_run m(c, Name, Obj, InAbort, {status_local});
    m.response_prologue();
    m.acknowledge(u"Configuration changed flag will be reset");
    for (;;) {
        m.send(38);
        comrt::BYTE code = m.response_code();
        if (code != 0 && code != busy) {
            m.display_response_status(38, code);
            m.process_abort();
            break;
        }
        if (m.response_code() == 0) break;
    }
    m.acknowledge(u"Configuration changed flag was reset");
}

void MethodAttrs_change_polling_address_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Change Polling Ad",
                     u"Change address used by host to identify a field device in Multidrop Mode.");
}

// The loop current follows the process only at address 0; the address and the mode go to the device together.
void MethodBody_change_polling_address_method(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    method_run m(c, Name, Obj, InAbort, {status_local});
    m.response_prologue();
    m.loop_warning(plain_form);
    m.lock_check();
    m.write_protect_check();
    m.send_checked(7, with_abort);
    m.get_dev_var_value(u"Enter Polling Address", no_ids, u"polling_address");
    if (m.ivar_value(u"polling_address") == 0)
        m.iassign(u"loop_current_mode", 1);
    else
        m.iassign(u"loop_current_mode", 0);
    m.send(6);
    if (m.response_code() != 0) {
        if (m.response_code() == invalid_selection)
            m.acknowledge(u"Invalid Selection. Polling Address should be from 0 to 63.");
        else
            m.display_response_status(6, m.response_code());
        m.process_abort();
    }
    m.closing_sequence();
}

}  // namespace t88
