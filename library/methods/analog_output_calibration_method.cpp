// The analog output calibration: the output fixed at 4 mA and then at 20 mA, and each end trimmed from the
// reading of a reference meter until the user confirms that output and meter agree. The plain trim takes the
// reading in milliamperes; the scaled trim takes it on the user's own scale from fLow (4 mA) to fHigh (20 mA)
// and converts it. The run always ends through its abort-method list, which releases the fixed output.
#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

namespace {

// The method's locals, in the order of its locals collection after the status buffer.
struct calibration_locals {
    LONG choice = 0;
    LONG choice1 = 0;
    float fHigh = 0.0f;
    float fLow = 0.0f;
    float fGain = 0.0f;
    float fMeterValue = 0.0f;
    float fOffset = 0.0f;
};

enum trim_choice : LONG { plain_trim };
enum confirmation : LONG { yes, no };
enum scale_choice : LONG { proceed, change };

// One end of the output. Its scale local is the plain trim's reading and the scaled trim's first reading.
struct output_end {
    text announcement;
    float level;
    bool swaps_abort_methods;  // the first end fixes the output: from here an abort must release it
    float calibration_locals::*scale_local;
    SHORT trim_command;
    text plain_confirmation;
    text scaled_confirmation;
};

constexpr output_end four_ma_end{u"Setting field device output to 4mA",
                                 4.0f,
                                 true,
                                 &calibration_locals::fLow,
                                 45,
                                 u"Field device output 4mA equal to reference meter?",
                                 u"Scaled output: %{fLow} equal readout device?"};
constexpr output_end twenty_ma_end{u"Setting field device output to 20mA",
                                   20.0f,
                                   false,
                                   &calibration_locals::fHigh,
                                   46,
                                   u"Field device output 20mA equal to reference meter?",
                                   u"Scaled output: %{fHigh} equal readout device?"};

// The scaled reading in milliamperes, computed unrounded and tested before its rounding: a result past the
// single range goes on as an infinity for the device to judge. A fault (only a local that is not finite can
// cause one) comes while the output is fixed, so the abort methods release it before the run fails.
float scaled_current(method_run& m, const calibration_locals& l) {
    try {
        return to_single(((checked_double(l.fMeterValue) - l.fLow) * l.fGain + l.fOffset).value());
    } catch (const comrt::hresult_error& fault) {
        m.fail_after_abort_methods(fault.code());
    }
}

// Fixes the output at the end's level and trims it from each reading until the user confirms.
void trim_end(method_run& m, calibration_locals& l, const output_end& end, bool scaled) {
    m.acknowledge(end.announcement);
    m.fassign(u"loopCurrent", end.level);
    m.send_checked(40, with_abort);
    if (end.swaps_abort_methods) {
        m.remove_abort_method(u"return_to_auto");
        m.add_abort_method(u"return_to_auto_analog_output");
    }
    float& reading = scaled ? l.fMeterValue : l.*end.scale_local;
    if (scaled) l.fMeterValue = l.*end.scale_local;
    do {
        m.get_local_var_value(u"Enter meter value", no_ids, reading);
        m.fassign(u"loopCurrent", scaled ? scaled_current(m, l) : reading);
        m.send_checked(end.trim_command, with_abort);
        l.choice1 = m.select_from_list(scaled ? end.scaled_confirmation : end.plain_confirmation, no_ids, u"Yes;No");
    } while (l.choice1 == no);
}

// The user's scale, changed until "Proceed", and the gain it gives: equal ends, or ends so close that the gain
// is past the single range, fail the run before anything is sent.
void set_scale(method_run& m, calibration_locals& l) {
    do {
        l.choice1 = m.select_from_list(u"Trim will be scaled from %{fLow} to %{fHigh}", no_ids, u"Proceed;Change");
        if (l.choice1 == change) {
            m.get_local_var_value(u"Set scale - Low output value", no_ids, l.fLow);
            m.get_local_var_value(u"Set scale - High output value", no_ids, l.fHigh);
        }
    } while (l.choice1 == change);
    l.fGain = checked_single(16.0f / (checked_double(l.fHigh) - l.fLow));
}

}  // namespace

void MethodAttrs_analog_output_calibration_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Analog Calibration", u"Calibrate the 4mA and 20mA analog points of the primary variable.");
}

void MethodBody_analog_output_calibration_method(const item_context& c, BSTR* Name, IDDItem** Obj,
                                                 VARIANT_BOOL* InAbort) {
    calibration_locals l;
    method_run m(c, Name, Obj, InAbort,
                 {status_local,
                  {u"choice", l.choice},
                  {u"choice1", l.choice1},
                  {u"fHigh", l.fHigh},
                  {u"fLow", l.fLow},
                  {u"fGain", l.fGain},
                  {u"fMeterValue", l.fMeterValue},
                  {u"fOffset", l.fOffset}});
    m.response_prologue();
    l.choice = m.select_from_list(u"Select the analog calibration you want to perform:", no_ids,
                                  u"Digital to Analog Trim;Scaled Digital to Analog Trim");
    m.loop_warning(method_cancelled_form);
    m.lock_check();
    m.write_protect_check();
    l.fHigh = 20.0f;
    l.fLow = 4.0f;
    l.fOffset = 4.0f;
    const bool scaled = l.choice != plain_trim;
    if (scaled) set_scale(m, l);
    m.acknowledge(u"Connect reference meter.");
    trim_end(m, l, four_ma_end, scaled);
    trim_end(m, l, twenty_ma_end, scaled);
    // The run ends as an abort: its list, the analog output's return alone by now, releases the output.
    m.process_abort();
}

}  // namespace t88
