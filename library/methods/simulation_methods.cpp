// The simulation of a device variable: the user's value goes to the device as a fixed value of simulated
// quality, is read back and shown, and the run then aborts itself so that its return method (registered once
// the device accepted the value) ends the simulation. The three methods share one body over their data.
#include <string>

#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

namespace {

struct simulated_variable {
    text entry_prompt;
    text value;         // edited by the user; shown by the end message
    LONG code;          // device_variable_code: the element command 79 writes
    text write_code;    // set to 1, "Fixed value"
    text data_quality;  // set to 2, "Simulated"
    text return_method;
    text units;  // shown by the end message
    text fixed_at;
    bool reads_again_and_saves;
};

constexpr simulated_variable simulated_pressure{
    u"Enter a fixed (simulated) value for Pressure",
    u"pressure_value",
    0,
    u"pressure_write_dev_var_code",
    u"pressure_data_quality",
    u"return_to_auto_pressure",
    u"pressure_units",
    u"Pressure fixed at %[.2f]{1} %{0}.",
    true,
};

constexpr simulated_variable simulated_temperature{
    u"Enter a fixed (simulated) value for Sensor Temperature",
    u"temperature_value",
    1,
    u"temperature_write_dev_var_code",
    u"temperature_data_quality",
    u"return_to_auto_temperature",
    u"temperature_units",
    u"Sensor Temperature fixed at %[.2f]{1} %{0}.",
    false,
};

constexpr simulated_variable simulated_scaled{
    u"Enter a fixed (simulated) value for Scaled Variable",
    u"scaled_value",
    2,
    u"scaled_write_dev_var_code",
    u"scaled_data_quality",
    u"return_to_auto_scaled",
    u"scaled_units_string_long",
    u"Scaled Variable fixed at %[.2f]{1} %{0}.",
    false,
};

constexpr text simulation_help = u"Simulate digital variables.";
constexpr text continuing_text = u"Continuing will end the simulation and return device to normal operation.";

void simulate(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort, const simulated_variable& v) {
    prompt_ids var_id(2);
    method_run m(c, Name, Obj, InAbort, {status_local, {u"var_id", var_id}});
    m.response_prologue();
    m.loop_warning(plain_form);
    m.lock_check();
    m.write_protect_check();
    m.get_dev_var_value(v.entry_prompt, no_ids, v.value);
    m.iassign(u"device_variable_code", v.code);
    m.iassign(v.write_code, 1);
    m.iassign(v.data_quality, 2);
    m.send_checked(79, with_abort);
    m.remove_abort_method(u"return_to_auto");
    m.add_abort_method(v.return_method);
    m.iassign(u"device_variable_code_1", 0);
    m.iassign(u"device_variable_code_2", 1);
    m.iassign(u"device_variable_code_3", 2);
    m.delay(1, u"");
    m.send(9);
    var_id.set(0, m.GetVariableId(v.units));
    var_id.set(1, m.GetVariableId(v.value));
    m.acknowledge(std::u16string(v.fixed_at) + u"\r\n" + std::u16string(continuing_text), var_id);
    if (v.reads_again_and_saves) {
        m.send(9);
        m.save_values();
    }
    m.process_abort();
}

}  // namespace

void MethodAttrs_simulate_pressure_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Pressure", simulation_help);
}

void MethodBody_simulate_pressure_method(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    simulate(c, Name, Obj, InAbort, simulated_pressure);
}

void MethodAttrs_simulate_sensor_temperature_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Sensor Temperature", simulation_help);
}

void MethodBody_simulate_sensor_temperature_method(const item_context& c, BSTR* Name, IDDItem** Obj,
                                                   VARIANT_BOOL* InAbort) {
    simulate(c, Name, Obj, InAbort, simulated_temperature);
}

void MethodAttrs_simulate_scaled_variable_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Scaled Variable", simulation_help);
}

void MethodBody_simulate_scaled_variable_method(const item_context& c, BSTR* Name, IDDItem** Obj,
                                                VARIANT_BOOL* InAbort) {
    simulate(c, Name, Obj, InAbort, simulated_scaled);
}

}  // namespace t88
