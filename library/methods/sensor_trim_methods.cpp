// The pressure sensor trims: the lower and upper trim at a pressure the user applies and enters, the zero trim
// at the input applied as it stands, and the recall of the factory's sensor or output trim. The three trims
// share the trim write: the trim point assigned, sent with command 82, and every refusal shown and aborted.
#include <algorithm>
#include <iterator>

#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

namespace {

// What command 82's refusals show. These are the trims' own messages and not the texts the command defines
// for the same codes; any other code shows the command's text.
struct trim_refusal {
    comrt::BYTE code;
    text message;
};

constexpr trim_refusal trim_refusals[] = {
    {3, u"Passed parameter too large."}, {4, u"Passed parameter too small."}, {9, u"Value was too high."},
    {10, u"Value was too low."},         {11, u"Excess correction."},         {14, u"Span too small."},
};

constexpr LONG lower_trim_point = 1;
constexpr LONG upper_trim_point = 2;

// Writes `value` as the pressure's trim point `trim_point`. The assigned values stay in the host's variables
// whatever the device answers; a refusal ends the run through the abort-method list.
void trim_write(method_run& m, float value, LONG trim_point) {
    m.fassign(u"pressure_value", value);
    m.iassign(u"device_variable_trim_code", 0);
    m.iassign(u"pressure_trim_support", trim_point);
    m.send(82);
    if (m.response_code() == 0) return;
    const comrt::BYTE code = m.response_code();
    auto own = std::find_if(std::begin(trim_refusals), std::end(trim_refusals),
                            [code](const trim_refusal& r) { return r.code == code; });
    if (own != std::end(trim_refusals)) m.acknowledge(own->message);
    else m.display_response_status(82, code);
    m.process_abort();
}

// What tells the lower and upper sensor trims apart.
struct sensor_trim {
    text apply_prompt;
    LONG trim_point;
    text succeeded;
};

constexpr sensor_trim lower{u"Apply low pressure.", lower_trim_point, u"Lower Trim Succeded."};
constexpr sensor_trim upper{u"Apply high pressure.", upper_trim_point, u"Upper Trim Succeded."};

void trim_sensor(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort, const sensor_trim& t) {
    prompt_ids var_id(1);
    float trim_point = 0.0f;
    method_run m(c, Name, Obj, InAbort, {status_local, {u"trim_point", trim_point}, {u"var_id", var_id}});
    m.response_prologue();
    m.loop_warning(method_cancelled_form);
    m.lock_check();
    m.write_protect_check();
    m.get_dev_var_value(u"Select pressure units:", no_ids, u"pressure_trim_units");
    m.acknowledge(t.apply_prompt);
    m.acknowledge(u"Press Next when pressure is stable.");
    trim_point = 0.0f;
    var_id.set(0, m.GetVariableId(u"pressure_trim_units"));
    m.get_local_var_value(u"Enter applied pressure value in %{0}:", var_id, trim_point);
    trim_write(m, trim_point, t.trim_point);
    m.acknowledge(u"Remove Pressure.");
    m.send_checked(80, without_abort);
    m.delay(3, t.succeeded);
    m.closing_sequence();
}

}  // namespace

void MethodAttrs_lower_trim(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Lower Sensor Trim", u"Calibrate the lower sensor trim.");
}

void MethodBody_lower_trim(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    trim_sensor(c, Name, Obj, InAbort, lower);
}

void MethodAttrs_upper_trim(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Upper Sensor Trim", u"Calibrate the upper sensor trim.");
}

void MethodBody_upper_trim(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    trim_sensor(c, Name, Obj, InAbort, upper);
}

void MethodAttrs_zero_trim(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Zero Trim", u"Make the sensor input the new zero input reference.");
}

// The lower trim point written as 0.0 in the units the trim units already hold.
void MethodBody_zero_trim(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    method_run m(c, Name, Obj, InAbort, {status_local});
    m.response_prologue();
    m.loop_warning(method_cancelled_form);
    m.lock_check();
    m.write_protect_check();
    m.acknowledge(u"Warning - This will affect sensor calibration.");
    m.acknowledge(u"Apply 0 input to sensor.");
    m.acknowledge(u"Sensor input stabilizing.");
    trim_write(m, 0.0f, lower_trim_point);
    m.send_checked(80, without_abort);
    m.delay(3, u"Zero Trim Succeded.");
    m.closing_sequence();
}

void MethodAttrs_factory_trim_recall_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Restore Factory Calibration",
                     u"Return the transmitter DAC or sensor trim to the original as shipped setting.");
}

// Choice 0 recalls the sensor trim and reads the trim points back; every other choice the output trim.
void MethodBody_factory_trim_recall_method(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    constexpr LONG sensor_trim_choice = 0;
    LONG choice = 0;
    method_run m(c, Name, Obj, InAbort, {status_local, {u"choice", choice}});
    m.response_prologue();
    m.loop_warning(plain_form);
    m.lock_check();
    m.write_protect_check();
    choice = m.select_from_list(u"Select trim to recall:", no_ids, u"Sensor trim;Analog output trim");
    m.iassign(u"factory_trim_recall_location", choice == sensor_trim_choice ? 0 : 128);
    m.send_checked(138, with_abort);
    if (choice == sensor_trim_choice) m.send_checked(80, with_abort);
    m.acknowledge(u"Restoration of trim values complete.");
    m.closing_sequence();
}

}  // namespace t88
