// The abort methods that end a fixed state: fixed loop current, and the simulation of a device variable.
// They run with InAbort true from the epilogue of the method that fixed the state, so a refused command is
// shown and they go on: the closing loop note ends every run.
#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

namespace {

// What tells the three device-variable returns apart: the code command 79 writes, and the write-code variable
// (that element's SIMULATED member) set back to "Normal".
struct returned_variable {
    LONG code;
    text write_code;
};

constexpr returned_variable returned_pressure{0, u"pressure_write_dev_var_code"};
constexpr returned_variable returned_temperature{1, u"temperature_write_dev_var_code"};
constexpr returned_variable returned_scaled{2, u"scaled_write_dev_var_code"};

void return_device_variable(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort,
                            const returned_variable& v) {
    method_run m(c, Name, Obj, InAbort, {status_local});
    m.iassign(u"device_variable_code", v.code);
    m.iassign(v.write_code, 0);
    m.send_checked(79, without_abort);
    // The first three request slots of command 33, the same whatever variable this method returns.
    m.iassign(u"device_variable_code_1", 0);
    m.iassign(u"device_variable_code_2", 1);
    m.iassign(u"device_variable_code_3", 2);
    m.delay(1, u"");
    m.send(9);
    m.closing_loop_note();
}

}  // namespace

void MethodAttrs_return_to_auto_analog_output(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"");
}

void MethodBody_return_to_auto_analog_output(const item_context& c, BSTR* Name, IDDItem** Obj,
                                             VARIANT_BOOL* InAbort) {
    method_run m(c, Name, Obj, InAbort, {status_local});
    m.delay(1, u"Returning the device to its original output.");
    m.AssignFloat(u"loopCurrent", 0.0f);
    m.send_checked(40, without_abort);
    m.closing_loop_note();
}

void MethodAttrs_return_to_auto_pressure(const item_context& c, IDDMethod* obj) { BuildMethodAttrs(c, obj, u""); }

void MethodBody_return_to_auto_pressure(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    return_device_variable(c, Name, Obj, InAbort, returned_pressure);
}

void MethodAttrs_return_to_auto_temperature(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"");
}

void MethodBody_return_to_auto_temperature(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    return_device_variable(c, Name, Obj, InAbort, returned_temperature);
}

void MethodAttrs_return_to_auto_scaled(const item_context& c, IDDMethod* obj) { BuildMethodAttrs(c, obj, u""); }

void MethodBody_return_to_auto_scaled(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    return_device_variable(c, Name, Obj, InAbort, returned_scaled);
}

}  // namespace t88
