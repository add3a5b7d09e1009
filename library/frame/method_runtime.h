// The frame every method runs in. A method's attribute function is one call of BuildMethodAttrs; its body
// declares its locals, opens a method_run and then reads as the description's statements, one call each:
//
//     void MethodBody_some_method(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
//         LONG choice = 0;
//         prompt_ids var_id(1);
//         method_run m(c, Name, Obj, InAbort, {status_local, {u"choice", choice}, {u"var_id", var_id}});
//         m.response_prologue();
//         m.loop_warning(plain_form);
//         m.lock_check();
//         var_id.set(0, m.GetVariableId(u"loopCurrent"));
//         choice = m.select_from_list(u"Set %{0} now?", var_id, u"Yes;No");
//         m.send_checked(40, with_abort);
//         m.closing_sequence();
//     }
//
// The run owns what every body repeats: the kernel and component model held for the run, the status buffer
// (created and sized 3 before anything else), the builtins object and its second view, the locals handed to
// the host before every prompt, and the abort check after every builtin that can abort. When the host or
// process_abort has aborted the run and the body is not itself an abort method, the check runs the abort
// methods and then ends the body: it throws method_run_ended, which DispatchMethodBody takes as a normal end.
// A failing host call, or a fault of the body's own (overflow, type mismatch, bad index), throws
// comrt::hresult_error and ends the run with that code.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "frame/references.h"

namespace t88 {

// ---- attributes ---------------------------------------------------------------------------------------------

// The label, always (possibly empty), and the help where the method has one.
void BuildMethodAttrs(const item_context& ctx, IDDMethod* obj, text label);
void BuildMethodAttrs(const item_context& ctx, IDDMethod* obj, text label, text help);

// ---- value conversions at builtin calls ---------------------------------------------------------------------

// An integer local narrowed for iassign: outside -32768..32767 is DISP_E_OVERFLOW.
SHORT narrow_to_16(LONG value);

// A double stored into a float local: rounded to the nearest single, as IEEE arithmetic rounds; a value past
// the largest single becomes infinity of its sign, NaN stays NaN. Spelled out because a plain conversion of
// an out-of-range double is undefined in C++.
float to_single(double value);

// ---- floating-point arithmetic of a body --------------------------------------------------------------------

// A double as a body computes with it: every sum, difference, product, quotient and sign change is tested,
// and a floating-point fault ends the body with a failure instead of running on with an infinity or a NaN:
//   - a division of a finite, non-zero number by zero: DISP_E_DIVBYZERO;
//   - an overflow (finite operands, infinite result): DISP_E_OVERFLOW;
//   - an invalid operation (0/0, inf-inf, 0*inf, inf/inf) or a NaN operand: DISP_E_OVERFLOW as well, the code
//     a failed numeric conversion ends a body with elsewhere.
// Underflow, denormal operands and inexact results are no fault. The tests look at operands and results, not
// at the floating-point environment, so they hold whatever the optimiser folds.
//
//     fGain = checked_single(16.0 / (checked_double(fHigh) - fLow));
//     m.fassign(u"loopCurrent", to_single(((checked_double(fMeter) - fLow) * fGain + fOffset).value()));
class checked_double {
public:
    constexpr checked_double(double v) : v_(v) {}  // implicit: plain operands join a checked computation
    constexpr double value() const { return v_; }

    friend checked_double operator+(checked_double a, checked_double b);
    friend checked_double operator-(checked_double a, checked_double b);
    friend checked_double operator*(checked_double a, checked_double b);
    friend checked_double operator/(checked_double a, checked_double b);
    checked_double operator-() const;

private:
    double v_;
};

// Rounded to a single as to_single rounds, where the rounding itself is tested: a finite value past the
// largest single is DISP_E_OVERFLOW (a NaN cannot reach here: the operation that made it failed).
float checked_single(checked_double value);

// ---- locals -------------------------------------------------------------------------------------------------

// A prompt id array: a fixed number of 32-bit identifiers, lower bound 0, all 0 at the start. Prompts refer to
// it by reference, so the host sees the elements as they stand at the call.
class prompt_ids {
public:
    explicit prompt_ids(LONG length);
    ~prompt_ids();
    prompt_ids(const prompt_ids&) = delete;
    prompt_ids& operator=(const prompt_ids&) = delete;

    // Stores an identifier, sign-extended; an index outside 0..length-1 is DISP_E_BADINDEX.
    void set(LONG index, SHORT id);
    LONG operator[](LONG index) const;  // DISP_E_BADINDEX outside the bounds, too
    LONG size() const;

    // VT_BYREF|VT_ARRAY|VT_I4 referring to this array; the variant owns nothing.
    VARIANT by_reference();

private:
    comrt::SAFEARRAY* array_;
};

// One entry of a method's locals collection: its name and the body's own variable, read at every prompt.
class method_local {
public:
    enum class form : std::uint8_t { status, integer, single, ids };

    method_local(text name, LONG& v) : name_(name), form_(form::integer), integer_(&v) {}
    method_local(text name, float& v) : name_(name), form_(form::single), single_(&v) {}
    method_local(text name, prompt_ids& v) : name_(name), form_(form::ids), ids_(&v) {}
    static constexpr method_local status() { return method_local(); }

    text name() const { return name_; }
    form kind() const { return form_; }
    LONG* integer() const { return integer_; }
    float* single() const { return single_; }
    prompt_ids* ids() const { return ids_; }

private:
    constexpr method_local() : name_(u"status"), form_(form::status) {}
    text name_;
    form form_;
    LONG* integer_ = nullptr;
    float* single_ = nullptr;
    prompt_ids* ids_ = nullptr;
};

// The status buffer as a local: first in the list of every method that has one.
inline constexpr method_local status_local = method_local::status();

// What a prompt gets as `ids`: the no-ids value (a 16-bit 0), or a prompt id array by reference.
struct no_ids_t {};
inline constexpr no_ids_t no_ids{};

class ids_value {
public:
    ids_value(no_ids_t) : value_(SHORT{0}) {}
    ids_value(prompt_ids& ids) { static_cast<VARIANT&>(value_) = ids.by_reference(); }
    VARIANT* get() { return &value_; }

private:
    variant value_;
};

// ---- the run ------------------------------------------------------------------------------------------------

// Thrown by the abort check once the abort methods have run: the body ends there, normally.
struct method_run_ended {};

enum class loop_warning_form : std::uint8_t { plain, method_cancelled };
inline constexpr loop_warning_form plain_form = loop_warning_form::plain;
inline constexpr loop_warning_form method_cancelled_form = loop_warning_form::method_cancelled;

enum class on_response_error : std::uint8_t { go_on, abort };
inline constexpr on_response_error without_abort = on_response_error::go_on;
inline constexpr on_response_error with_abort = on_response_error::abort;

inline constexpr text closing_loop_text = u"Note - Loop may be returned to automatic control.";

class method_run {
public:
    // Holds the kernel and component model, creates the status buffer when `locals` has one (size 3), and
    // obtains the builtins object with GetBuiltins(Obj, Name), viewed as IDDBuiltins and IDDBuiltins2.
    // The locals are given in the order of the method's locals collection; their variables must outlive the
    // run (declare them before it).
    method_run(const item_context& ctx, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort,
               std::initializer_list<method_local> locals = {});
    ~method_run();
    method_run(const method_run&) = delete;
    method_run& operator=(const method_run&) = delete;

    // The response-handling prologue: the standard form, and the form of the one body that sends command 48.
    void response_prologue();
    void refresh_alerts_prologue();
    void SetResponseHandling2(LONG action);

    // Prompt builtins: the locals go to the host first, the abort check follows.
    void acknowledge(text prompt, ids_value ids = no_ids);
    void delay(SHORT seconds, text prompt, ids_value ids = no_ids);
    void get_dev_var_value(text prompt, ids_value ids, text variable);
    void get_local_var_value(text prompt, ids_value ids, float& local);  // written through its reference
    LONG select_from_list(text prompt, ids_value ids, text options);     // the 0-based choice, after the check

    // The other abortable builtins, each followed by the abort check.
    void display_response_status(SHORT command, comrt::BYTE code);  // the byte widened without sign
    void process_abort();
    void send(SHORT command);  // with the status buffer
    // A send followed at once by the response-code check for the same command.
    void send_checked(SHORT command, on_response_error on_error);
    void send_command(SHORT command);
    void send_trans(SHORT command, SHORT transaction);
    SHORT GetVariableId(text variable);  // returned after the abort check

    // Builtins without an abort check.
    void add_abort_method(text method);
    void remove_abort_method(text method);
    void remove_all_abort_methods();
    void iassign(text variable, LONG value);  // narrowed: DISP_E_OVERFLOW outside 16 bits, before the call
    SHORT ivar_value(text variable);
    // A double never narrows silently: round it with to_single (or checked_single) where the body stores it.
    void fassign(text variable, float value);
    void fassign(text variable, double value) = delete;
    void AssignFloat(text variable, float value);
    void AssignFloat(text variable, double value) = delete;
    double fvar_value(text variable);  // the double, for a body that computes with it
    float fvar_single(text variable);  // the value as a float local stores it: rounded by to_single
    void save_values();

    // Byte 0 of the status buffer: the response code of the last command sent with it.
    comrt::BYTE response_code();

    // The shared blocks.
    void response_code_check(SHORT command, on_response_error on_error);
    void loop_warning(loop_warning_form form);
    void lock_check();
    void write_protect_check();
    void closing_loop_note() { acknowledge(closing_loop_text); }
    // The end of a successful run that released the loop: the abort list emptied, then the closing loop note.
    void closing_sequence();

    // Ends the run with `code` once the abort methods of the list as it stands have run (unless the body runs
    // as an abort method itself): for a fault found after the body changed the device and registered the
    // method that undoes the change, which a plain failure would leave undone.
    [[noreturn]] void fail_after_abort_methods(HRESULT code);

    // array[index variable].MEMBER resolved to a variable's name ("!Nothing!" when it does not resolve), the
    // index read through this run's builtins.
    std::u16string reference_name(text array, text index_variable, text member_name, const source_position& element,
                                  const source_position& whole);

private:
    void publish_locals();
    void abort_check();
    void run_abort_methods();
    template <class F>
    void for_each_abort_method(F&& f);
    IDDByteArray* status();
    template <class F>
    void with_status(F&& f);
    template <class Call>
    void prompt_builtin(Call&& call);

    com_ptr<IDDKernel> kernel_;
    com_ptr<IDDComponentModel> model_;
    item_context ctx_;
    BSTR* name_;
    IDDItem** obj_;
    VARIANT_BOOL* in_abort_;
    std::vector<method_local> locals_;
    com_ptr<IDDByteArray> status_;
    com_ptr<IDDBuiltins> builtins_;
    com_ptr<IDDBuiltins2> builtins2_;
    com_ptr<_Collection> locals_collection_;
};

}  // namespace t88
