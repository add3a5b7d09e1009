// The guided configuration of the scaled variable: the units string and the transfer function, then two
// scaling points and the linear offset, or one point and the low-flow cutoff, each entry asked again until it
// passes; then the writes in a fixed order. A point whose new scaled value equals the one the other point
// holds in the device at that moment goes in first with a temporary value and is rewritten once both points
// are in, so that the device never holds two equal scaled values.
#include <cmath>
#include <initializer_list>
#include <string>

#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

namespace {

using comrt::hresult_error;

// ---- the dialogs' texts -------------------------------------------------------------------------------------

std::u16string lines(std::initializer_list<text> pieces) {
    std::u16string joined;
    for (text piece : pieces) {
        if (!joined.empty()) joined += u"\r\n";
        joined += piece;
    }
    return joined;
}

constexpr text upper_sensor_limit = u"Upper Sensor Limit = %{fUSL} %{0}";
constexpr text lower_sensor_limit = u"Lower Sensor Limit = %{fLSL} %{0}";
constexpr text cutoff_entry = u"Enter low flow cutoff value in %{1}:";

// ---- comparisons and arithmetic of the writing phase --------------------------------------------------------

// The order and collision tests and the cutoff limits compare with a guard: a NaN operand is an invalid
// comparison and ends the body like the invalid operation it is, instead of quietly choosing a branch.
void ordered(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) throw hresult_error(comrt::DISP_E_OVERFLOW);
}
bool greater(float a, float b) {
    ordered(a, b);
    return a > b;
}
bool equal(float a, float b) {
    ordered(a, b);
    return a == b;
}

// ---- the scaling points -------------------------------------------------------------------------------------

struct scaling_point {
    text x;
    text y;
    LONG index;  // scaled_index: the element of scaled_data_points that commands 181 and 182 carry
};
constexpr scaling_point point_1{u"scaled_point_x_1", u"scaled_point_y_1", 0};
constexpr scaling_point point_2{u"scaled_point_x_2", u"scaled_point_y_2", 1};

void write_point(method_run& m, const scaling_point& p, float x, float y) {
    m.fassign(p.x, x);
    m.fassign(p.y, y);
    m.iassign(u"scaled_index", p.index);
    m.send_checked(181, with_abort);
}

void read_point(method_run& m, const scaling_point& p) {
    m.iassign(u"scaled_index", p.index);
    m.send_checked(182, with_abort);
}

// The point with its collision test against the y the other point holds now. The temporary value lies a
// quarter of the span from this point's value, away from the other point's new value for point 2 and towards
// it for point 1: fS1 + span/4, fS2 + span/4. It is computed in double and rounded once; an overflow ends the
// body before the flag is set or anything of the point is assigned.
struct new_point {
    const scaling_point& point;
    const scaling_point& other;
    float x;
    float y;
    float& temp;
    LONG& temp_used;
};

void write_avoiding_collision(method_run& m, const new_point& p, float fS1, float fS2) {
    if (equal(m.fvar_single(p.other.y), p.y)) {
        p.temp = checked_single(checked_double(p.y) + (checked_double(fS2) - fS1) / 4.0);
        p.temp_used = 1;
        write_point(m, p.point, p.x, p.temp);
    } else {
        write_point(m, p.point, p.x, p.y);
    }
}

// ---- entry loops --------------------------------------------------------------------------------------------

// A value asked for until it passes: a rejected value shows its message, then the same prompt again with the
// rejected value in the local. The test is made again, on the same value, as the loop's condition.
template <class Rejected>
void enter_until_accepted(method_run& m, text prompt, prompt_ids& var_id, float& local, Rejected rejected, text message,
                          bool message_shows_units = true) {
    do {
        m.get_local_var_value(prompt, var_id, local);
        if (rejected()) {
            if (message_shows_units)
                m.acknowledge(message, var_id);
            else
                m.acknowledge(message);
        }
    } while (rejected());
}

}  // namespace

void MethodAttrs_configure_scaled_variable_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Scaled Variable",
                     u"Configure the Scaled Variable output, units, data points, Linear Offset or Low Flow Cutoff.");
}

void MethodBody_configure_scaled_variable_method(const item_context& c, BSTR* Name, IDDItem** Obj,
                                                 VARIANT_BOOL* InAbort) {
    LONG iTF = 0;
    LONG iS1_temp = 0;
    LONG iS2_temp = 0;
    float fP1 = 0.0f;
    float fP2 = 0.0f;
    float fS1 = 0.0f;
    float fS2 = 0.0f;
    float fS1_temp = 0.0f;
    float fS2_temp = 0.0f;
    float fLinearOffset = 0.0f;
    float fLowFlowCutoff = 0.0f;
    float fUSL = 0.0f;
    float fLSL = 0.0f;
    float fSV_USL = 0.0f;
    float fSV_LSL = 0.0f;
    float fSV_MAX_SL = 0.0f;
    prompt_ids var_id(2);
    method_run m(c, Name, Obj, InAbort,
                 {status_local,
                  {u"iTF", iTF},
                  {u"iS1_temp", iS1_temp},
                  {u"iS2_temp", iS2_temp},
                  {u"fP1", fP1},
                  {u"fP2", fP2},
                  {u"fS1", fS1},
                  {u"fS2", fS2},
                  {u"fS1_temp", fS1_temp},
                  {u"fS2_temp", fS2_temp},
                  {u"fLinearOffset", fLinearOffset},
                  {u"fLowFlowCutoff", fLowFlowCutoff},
                  {u"fUSL", fUSL},
                  {u"fLSL", fLSL},
                  {u"fSV_USL", fSV_USL},
                  {u"fSV_LSL", fSV_LSL},
                  {u"fSV_MAX_SL", fSV_MAX_SL},
                  {u"var_id", var_id}});

    // Entry and preparation.
    m.response_prologue();
    m.loop_warning(plain_form);
    m.lock_check();
    m.write_protect_check();
    m.get_dev_var_value(u"Enter scaled variable units:", no_ids, u"scaled_units_string_short");
    // The host's value, whatever it is, preselects the choice.
    m.iassign(u"scaled_transfer_function_ext_local", m.ivar_value(u"scaled_transfer_function"));
    m.get_dev_var_value(u"Select scaled data options:", no_ids, u"scaled_transfer_function_ext_local");
    iTF = m.ivar_value(u"scaled_transfer_function_ext_local");
    if (iTF == 2) m.process_abort();  // "Exit"
    m.send_checked(180, with_abort);
    m.send_trans(179, 0);  // nothing depends on its code: the host holds what it then holds
    m.iassign(u"device_variable_code", 0);
    m.send_checked(54, without_abort);
    fUSL = m.fvar_single(u"pressure_usl");
    fLSL = m.fvar_single(u"pressure_lsl");
    var_id.set(0, m.GetVariableId(u"pressure_units"));
    var_id.set(1, m.GetVariableId(u"scaled_units_string_long"));

    auto outside_sensor_limits = [&](const float& v) { return [&] { return v < fLSL || v > fUSL; }; };
    if (iTF == 0) {
        // Linear points dialog. With position 1 at the upper limit no position 2 can pass: only an abort ends it.
        fP1 = m.fvar_single(u"scaled_point_x_1");
        fS1 = m.fvar_single(u"scaled_point_y_1");
        fP2 = m.fvar_single(u"scaled_point_x_2");
        fS2 = m.fvar_single(u"scaled_point_y_2");
        fLinearOffset = m.fvar_single(u"scaled_offset");
        enter_until_accepted(m, u"Enter pressure value position 1 in %{0}:", var_id, fP1, outside_sensor_limits(fP1),
                             lines({u"Pressure value position 1 should be within sensor limits range.",
                                    upper_sensor_limit, lower_sensor_limit}));
        m.get_local_var_value(u"Enter scaled variable value position 1 in %{1}:", var_id, fS1);
        enter_until_accepted(
            m, u"Enter pressure value position 2 in %{0}:", var_id, fP2,
            [&] { return fP2 < fLSL || fP2 > fUSL || !(fP2 > fP1); },
            lines({u"Pressure value position 2 should be within sensor limits range and greater than pressure "
                   u"value position 1.",
                   upper_sensor_limit, lower_sensor_limit, u"Pressure Position 1 = %{fP1} %{0}"}));
        enter_until_accepted(
            m, u"Enter scaled variable value position 2 in %{1}:", var_id, fS2, [&] { return fS2 == fS1; },
            lines({u"Scaled variable value 2 should not match scaled variable value 1.",
                   u"Scaled Variable Value 1 = %{fS1} %{1}"}));
        enter_until_accepted(m, u"Enter linear offset in %{0}:", var_id, fLinearOffset,
                             outside_sensor_limits(fLinearOffset),
                             lines({u"Linear offset value should be within sensor limits range.", upper_sensor_limit,
                                    lower_sensor_limit}));
    } else {
        // Square-root dialog and the low-flow cutoff entry; the device alone judges the cutoff, later.
        fP1 = m.fvar_single(u"scaled_point_x_1");
        fS1 = m.fvar_single(u"scaled_point_y_1");
        enter_until_accepted(
            m, u"Enter pressure value in %{0}:", var_id, fP1, [&] { return fP1 == 0 || fP1 < fLSL || fP1 > fUSL; },
            lines({u"Pressure value should be within sensor limits range and not equal to zero.", upper_sensor_limit,
                   lower_sensor_limit}));
        enter_until_accepted(
            m, u"Enter square root value in %{1}:", var_id, fS1, [&] { return fS1 == 0; },
            u"Square root value should not be equal to zero.", false);
        m.get_dev_var_value(u"Select low flow cutoff mode:", no_ids, u"scaled_low_flow_cutoff_mode");
        if (m.ivar_value(u"scaled_low_flow_cutoff_mode") == 1) {
            fLowFlowCutoff = m.fvar_single(u"scaled_low_flow_cutoff");
            m.get_local_var_value(cutoff_entry, var_id, fLowFlowCutoff);
        }
    }

    // Writing the scaling points: the transfer function first, then the points as the device holds them now.
    m.iassign(u"scaled_transfer_function", iTF);
    m.send_checked(178, with_abort);
    read_point(m, point_1);
    read_point(m, point_2);
    if (iTF != 0) {
        write_point(m, point_1, fP1, fS1);
    } else {
        iS1_temp = 0;
        iS2_temp = 0;
        const new_point first{point_1, point_2, fP1, fS1, fS1_temp, iS1_temp};
        const new_point second{point_2, point_1, fP2, fS2, fS2_temp, iS2_temp};
        // The point whose new x does not pass the other's current x goes in first.
        if (greater(m.fvar_single(u"scaled_point_x_2"), fP1)) {
            write_avoiding_collision(m, first, fS1, fS2);
            write_avoiding_collision(m, second, fS1, fS2);
        } else {
            write_avoiding_collision(m, second, fS1, fS2);
            write_avoiding_collision(m, first, fS1, fS2);
        }
        // A failing rewrite leaves the temporary value in the device.
        if (iS1_temp == 1) write_point(m, point_1, fP1, fS1);
        if (iS2_temp == 1) write_point(m, point_2, fP2, fS2);
    }

    // Offset, low-flow cutoff and completion. Command 54 for the scaled variable also stores its damping into
    // pressure_damping, the damping member both records share.
    m.iassign(u"device_variable_code", 2);
    m.send_checked(54, with_abort);
    fSV_USL = m.fvar_single(u"scaled_usl");
    fSV_LSL = m.fvar_single(u"scaled_lsl");
    if (greater(0, fSV_USL)) fSV_USL = checked_single(-checked_double(fSV_USL));
    if (greater(0, fSV_LSL)) fSV_LSL = checked_single(-checked_double(fSV_LSL));
    fSV_MAX_SL = greater(fSV_USL, fSV_LSL) ? fSV_USL : fSV_LSL;
    fSV_USL = checked_single(checked_double(fSV_MAX_SL) * 0.5);
    fSV_LSL = 0;
    if (iTF == 0) {
        m.fassign(u"scaled_offset", fLinearOffset);
        m.send_checked(183, with_abort);
    } else {
        m.send_checked(187, with_abort);
        if (m.ivar_value(u"scaled_low_flow_cutoff_mode") == 1) {
            // As often as the device refuses the value as too large or too small, the user enters another.
            for (;;) {
                m.fassign(u"scaled_low_flow_cutoff", fLowFlowCutoff);
                m.send(185);
                if (m.response_code() == 0) break;
                const comrt::BYTE code = m.response_code();
                if (code == 9 || code == 10) {
                    m.acknowledge(lines({u"Low flow cutoff value should be within following limits range.",
                                         u"Upper: %{fSV_USL} %{1}", u"Lower: %{fSV_LSL} %{1}"}),
                                  var_id);
                    m.get_local_var_value(cutoff_entry, var_id, fLowFlowCutoff);
                    continue;
                }
                m.display_response_status(185, m.response_code());
                m.process_abort();
                break;  // run as an abort method the abort does not end the body; the loop ends all the same
            }
        }
    }
    read_point(m, point_1);
    read_point(m, point_2);
    m.acknowledge(u"Changes will be displayed upon exit and return to \"Scaled Variable\" under Manual Setup.");
    m.closing_sequence();
}

}  // namespace t88
