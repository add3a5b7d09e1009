/*
 * Runs the generated method bodies against the host's builtins object and supplies the value tests
 * those bodies need. Conversions narrow integers to 16 bits, round doubles to singles, and test
 * each floating-point operation, turning any fault into an hresult_error. A method_run holds the
 * kernel, the component model and the status buffer for one body. Before every prompt it publishes
 * the body's locals to the host, and after every abortable builtin it runs the abort check. The
 * abort path reads the host's abort-method list afresh and dispatches each entry with InAbort
 * true, so the checks inside those nested bodies return without recursing.
 */
#include "frame/method_runtime.h"

#include <cmath>
#include <limits>

namespace t88 {

namespace {

using comrt::BYTE;
using comrt::hresult_error;

// An object the run must call into: none there ends the run with E_POINTER.
template <class P>
P& required(const com_ptr<P>& p) {
    // check_pointer is applied to the raw pointer, so a null com_ptr throws before the
    // dereference.
    return *check_pointer(p.get());
}

// An argument the description leaves out (Before and After of Collection.Add).
VARIANT omitted() {
    // VT_ERROR carrying DISP_E_PARAMNOTFOUND is the automation convention for an omitted optional
    // argument, so Add appends at the end of the collection.
    VARIANT v;
    comrt::VariantInit(&v);
    v.vt = comrt::VT_ERROR;
    v.scode = comrt::DISP_E_PARAMNOTFOUND;
    return v;
}

// The acknowledge texts of lock_check, write_protect_check and loop_warning.
constexpr text locked_text =
    u"The device is locked. This prevents any configuration changes from being made to the device. To disable "
    u"lock, run the \"Lock/Unlock\" method.";
constexpr text write_protect_text =
    u"The write protect mode is currently enabled. This prevents any configuration changes from being made to the "
    u"device.";
constexpr text loop_warning_text = u"Warning - Loop should be removed from automatic control.";

}  // namespace

// ---- attributes ---------------------------------------------------------------------------------------------

void BuildMethodAttrs(const item_context&, IDDMethod* obj, text label) {
    check(obj->put_Label(bstr(label).get()));
}

// The label is put first and the help second, so a failing put_Label throws before any help is
// set.
void BuildMethodAttrs(const item_context& ctx, IDDMethod* obj, text label, text help) {
    BuildMethodAttrs(ctx, obj, label);
    check(obj->put_Help(bstr(help).get()));
}

// ---- conversions --------------------------------------------------------------------------------------------

SHORT narrow_to_16(LONG value) {
    // For example, 40000 and -32769 throw, while -32768 and 32767 pass unchanged.
    if (value < std::numeric_limits<SHORT>::min() || value > std::numeric_limits<SHORT>::max())
        throw hresult_error(comrt::DISP_E_OVERFLOW);
    return static_cast<SHORT>(value);
}

float to_single(double value) {
    // Halfway between the largest single and the next power of two: from here on, nearest rounding (ties to
    // even, and the largest single is odd) gives infinity.
    constexpr double overflow_threshold = 0x1.ffffffp127;
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (std::fabs(value) >= overflow_threshold) return value > 0 ? infinity : -infinity;
    // A value from largest up to just below the threshold, such as 0x1.fffffe8p127, lies outside
    // the float range, so static_cast would be undefined; it is clamped to largest, which is what
    // nearest rounding gives there.
    if (std::fabs(value) >= largest) return value > 0 ? largest : -largest;
    return static_cast<float>(value);
}

// ---- checked arithmetic -------------------------------------------------------------------------------------

namespace {

// The fault of one operation, from its operands and its IEEE result.
checked_double tested(double result, std::initializer_list<double> operands) {
    // finite_operands stays true only if no operand is an infinity, so an infinite result counts
    // as overflow only when it came from finite inputs.
    bool finite_operands = true;
    for (double x : operands) {
        if (std::isnan(x)) throw hresult_error(comrt::DISP_E_OVERFLOW);
        finite_operands = finite_operands && std::isfinite(x);
    }
    if (std::isnan(result)) throw hresult_error(comrt::DISP_E_OVERFLOW);  // invalid operation
    // For example, 1e308 * 10 gives inf from finite operands and throws, while inf + 1 gives inf
    // from an infinite operand and passes.
    if (std::isinf(result) && finite_operands) throw hresult_error(comrt::DISP_E_OVERFLOW);
    return result;
}

}  // namespace

checked_double operator+(checked_double a, checked_double b) { return tested(a.v_ + b.v_, {a.v_, b.v_}); }
checked_double operator-(checked_double a, checked_double b) { return tested(a.v_ - b.v_, {a.v_, b.v_}); }
checked_double operator*(checked_double a, checked_double b) { return tested(a.v_ * b.v_, {a.v_, b.v_}); }

checked_double operator/(checked_double a, checked_double b) {
    // Only a finite non-zero dividend gets DIVBYZERO. 0/0 yields NaN and throws DISP_E_OVERFLOW in
    // tested, and inf/0 yields inf from an infinite operand and passes.
    if (b.v_ == 0 && std::isfinite(a.v_) && a.v_ != 0) throw hresult_error(comrt::DISP_E_DIVBYZERO);
    return tested(a.v_ / b.v_, {a.v_, b.v_});
}

checked_double checked_double::operator-() const { return tested(-v_, {v_}); }

float checked_single(checked_double value) {
    float f = to_single(value.value());
    // An infinite input passes through as an infinity. A finite double at or past the threshold,
    // such as 1e39, becomes inf here and throws.
    if (std::isinf(f) && std::isfinite(value.value())) throw hresult_error(comrt::DISP_E_OVERFLOW);
    return f;
}

// ---- prompt id arrays ---------------------------------------------------------------------------------------

prompt_ids::prompt_ids(LONG length)
    : array_(comrt::SafeArrayCreateVector(comrt::VT_I4, 0, static_cast<comrt::ULONG>(length))) {
    if (length < 0) throw hresult_error(comrt::E_INVALIDARG);
    if (!array_) throw std::bad_alloc();
}

prompt_ids::~prompt_ids() { comrt::SafeArrayDestroy(array_); }

void prompt_ids::set(LONG index, SHORT id) {
    // The SHORT is widened to the VT_I4 element type, so a negative id keeps its value; for
    // example, -1 is stored as -1.
    LONG widened = id;
    check(comrt::SafeArrayPutElement(array_, &index, &widened));
}

LONG prompt_ids::operator[](LONG index) const {
    LONG v = 0;
    check(comrt::SafeArrayGetElement(array_, &index, &v));
    return v;
}

// The array is one-dimensional, so the element count of bound 0 is the length given to the
// constructor.
LONG prompt_ids::size() const { return static_cast<LONG>(array_->rgsabound[0].cElements); }

VARIANT prompt_ids::by_reference() {
    VARIANT v;
    comrt::VariantInit(&v);
    v.vt = comrt::VT_BYREF | comrt::VT_ARRAY | comrt::VT_I4;
    // The variant points at the member itself, so it stays valid only as long as this prompt_ids
    // lives and is not moved.
    v.pparray = &array_;
    return v;
}

// ---- the run ------------------------------------------------------------------------------------------------

method_run::method_run(const item_context& ctx, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort,
                       std::initializer_list<method_local> locals)
    : kernel_(com_ptr<IDDKernel>::copy(ctx.Kernel)),
      model_(com_ptr<IDDComponentModel>::copy(ctx.ComponentModel)),
      ctx_{kernel_.get(), model_.get()},
      name_(Name),
      obj_(Obj),
      in_abort_(InAbort),
      locals_(locals) {
    // Every status entry in the list creates a buffer and gives it size 3 before GetBuiltins is
    // called.
    for (const method_local& l : locals_)
        if (l.kind() == method_local::form::status) {
            status_ = comrt::create<IDDByteArray>(CLSID_DDByteArray);
            check(status_->put_Size(3));
        }
    com_ptr<comrt::IDispatch> found;
    // GetBuiltins gets this run's Obj and Name pointers as they were passed to the body.
    check(required(model_).GetBuiltins(obj_, name_, found.put()));
    builtins_ = found.cast<IDDBuiltins>();
    // cast yields null when the interface is not supported, and check_pointer then ends the
    // construction with E_POINTER.
    check_pointer(builtins_.get());
    builtins2_ = builtins_.cast<IDDBuiltins2>();
}

method_run::~method_run() = default;

// Every use of the buffer finds one: a host that took it away through a send's reference gets a new one.
IDDByteArray* method_run::status() {
    // The buffer is recreated lazily, so with_status and response_code never dereference a null
    // buffer.
    if (!status_) status_ = comrt::create<IDDByteArray>(CLSID_DDByteArray);
    return status_.get();
}

// Hands the buffer to a call that takes it by reference, and keeps whatever the call leaves there.
template <class F>
void method_run::with_status(F&& f) {
    status();
    // Ownership moves into raw for the call, so the callee may release it and store another
    // buffer, or null.
    IDDByteArray* raw = status_.detach();
    HRESULT hr = f(&raw);
    // The pointer is reattached before hr is checked, so a failing call cannot leak whatever
    // buffer the callee left behind.
    status_ = com_ptr<IDDByteArray>::attach(raw);
    check(hr);
}

// ---- locals and the abort check -----------------------------------------------------------------------------

void method_run::publish_locals() {
    // A fresh collection is built for every prompt, so the host sees each local with its current
    // value in the order of the locals list.
    locals_collection_ = comrt::create<_Collection>(CLSID_Collection);
    for (const method_local& l : locals_) {
        // The key is the local's name, so two locals with the same name would make Add fail and
        // end the run with that code.
        variant key(l.name());
        VARIANT before = omitted(), after = omitted();
        VARIANT item;
        comrt::VariantInit(&item);
        switch (l.kind()) {
        case method_local::form::integer:
            item.vt = comrt::VT_BYREF | comrt::VT_I4;
            // Integer and single locals go in by reference to the body's own variables, so a value
            // the host writes through the collection lands directly in the body.
            item.plVal = l.integer();
            break;
        case method_local::form::single:
            item.vt = comrt::VT_BYREF | comrt::VT_R4;
            item.pfltVal = l.single();
            break;
        case method_local::form::ids: item = l.ids()->by_reference(); break;
        case method_local::form::status: {
            // A copy of the buffer's reference goes in; the copy, viewed as the buffer again, becomes the local.
            auto copy = com_ptr<comrt::IDispatch>::copy(status());
            comrt::IDispatch* raw = copy.get();
            item.vt = comrt::VT_BYREF | comrt::VT_DISPATCH;
            item.ppdispVal = &raw;
            check(locals_collection_->Add(&item, &key, &before, &after));
            // The status case calls Add itself and then continues, skipping the shared Add below,
            // because the item refers to raw, which exists only inside this case.
            status_ = copy.cast<IDDByteArray>();
            continue;
        }
        }
        check(locals_collection_->Add(&item, &key, &before, &after));
    }
    // This is the same detach and reattach pattern as with_status, because SetLocals takes the
    // collection by reference.
    _Collection* raw = locals_collection_.detach();
    HRESULT hr = builtins_->SetLocals(&raw);
    locals_collection_ = com_ptr<_Collection>::attach(raw);
    check(hr);
}

void method_run::fail_after_abort_methods(HRESULT code) {
    // When the body itself runs as an abort method, the list is not run again, which keeps abort
    // methods from recursing.
    if (!*in_abort_) run_abort_methods();
    throw hresult_error(code);
}

void method_run::abort_check() {
    VARIANT_BOOL aborted = comrt::VARIANT_FALSE;
    check(builtins_->get_Aborted(&aborted));
    // The check does nothing when the run is not aborted or when it runs inside an abort method;
    // otherwise the throw below ends the body normally.
    if (!aborted || *in_abort_) return;
    run_abort_methods();
    throw method_run_ended{};
}

// Calls f with each element of the abort-method list as the host hands it out now, in list order.
template <class F>
void method_run::for_each_abort_method(F&& f) {
    com_ptr<comrt::IDispatch> list;
    // The list is fetched anew on every call, so the second pass in run_abort_methods sees the
    // list as the first pass left it.
    check(builtins_->get_AbortMethods(list.put()));
    com_ptr<comrt::IEnumVARIANT> elements;
    check(comrt::GetEnumerator(check_pointer(list.get()), elements.put()));
    for (;;) {
        variant element;
        comrt::ULONG fetched = 0;
        check(check_pointer(elements.get())->Next(1, &element, &fetched));
        // A Next that returns zero fetched elements marks the end of the list.
        if (fetched == 0) return;
        com_ptr<comrt::IUnknown> object;
        if (element.vt == comrt::VT_DISPATCH || element.vt == comrt::VT_UNKNOWN)
            object = com_ptr<comrt::IUnknown>::copy(element.punkVal);
        else if (element.vt != comrt::VT_EMPTY)
            throw hresult_error(comrt::DISP_E_TYPEMISMATCH);
        // A VT_EMPTY element leaves object null, so the cast is null and required ends the run
        // with E_POINTER.
        auto ref = object.cast<IDDItemRef>();
        f(required(ref));
    }
}

// The abort epilogue: every abort method in list order, each under its own name with this run's Obj and
// InAbort true, then every method of the list resolved once more.
void method_run::run_abort_methods() {
    for_each_abort_method([&](IDDItemRef& ref) {
        com_ptr<IDDItemTable> table;
        // Each element is looked up in the item table through the model, and the lookup ends the
        // run if the item or its method is missing.
        check(required(model_).get_Items(table.put()));
        IDDItemRef* raw_ref = &ref;
        com_ptr<comrt::IDispatch> found;
        check(required(table).Find(&raw_ref, found.put()));
        auto item = found.cast<IDDItem>();
        com_ptr<comrt::IDispatch> method_object;
        check(required(item).get_Method(method_object.put()));
        auto method = method_object.cast<IDDMethod>();
        bstr name;
        check(ref.get_Name(name.put()));
        BSTR raw_name = name.get();
        VARIANT_BOOL in_abort = comrt::VARIANT_TRUE;
        // Each abort body gets its own name and this run's Obj, but a fresh InAbort of true, so
        // the abort checks inside it return at once.
        DispatchMethodBody(ctx_, &raw_name, obj_, &in_abort);
    });
    for_each_abort_method([&](IDDItemRef& ref) {
        IDDItemRef* raw_ref = &ref;
        com_ptr<comrt::IDispatch> found;
        check(required(kernel_).ResolveMethod(&raw_ref, found.put()));
        auto method = found.cast<IDDMethod>();
    });
}

// ---- response handling --------------------------------------------------------------------------------------

void method_run::response_prologue() {
    // The standard prologue issues four calls, each with a 0xFF mask or a zero action.
    check(builtins_->SetResponseMaskHandling1(0xFF, 0));
    check(builtins_->SetResponseHandling1(0));
    check(builtins_->SetResponseMaskHandling2(0xFF, 0));
    check(builtins_->SetResponseHandling3(0));
}

// The refresh form makes the same calls in another order and adds SetResponseHandling4.
void method_run::refresh_alerts_prologue() {
    check(builtins_->SetResponseHandling1(0));
    check(builtins_->SetResponseMaskHandling1(0xFF, 0));
    check(builtins_->SetResponseMaskHandling2(0xFF, 0));
    check(builtins_->SetResponseHandling3(0));
    check(builtins_->SetResponseHandling4(0));
}

void method_run::SetResponseHandling2(LONG action) { check(builtins_->SetResponseHandling2(action)); }

// ---- prompt builtins ----------------------------------------------------------------------------------------

// One prompt builtin: the locals go to the host right before it, the abort check right after it.
template <class Call>
void method_run::prompt_builtin(Call&& call) {
    publish_locals();
    // If the call fails, check throws before the abort check runs, so the failure code ends the
    // run.
    check(call());
    abort_check();
}

void method_run::acknowledge(text prompt, ids_value ids) {
    LONG result = 0;
    // The host's result is read and then dropped; only a failure or an abort affects the body.
    prompt_builtin([&] { return builtins_->acknowledge(bstr(prompt).get(), ids.get(), &result); });
}

void method_run::delay(SHORT seconds, text prompt, ids_value ids) {
    prompt_builtin([&] { return builtins_->delay(seconds, bstr(prompt).get(), ids.get()); });
}

void method_run::get_dev_var_value(text prompt, ids_value ids, text variable) {
    LONG result = 0;
    prompt_builtin([&] {
        return builtins_->get_dev_var_value(bstr(prompt).get(), ids.get(), bstr(variable).get(), &result);
    });
}

void method_run::get_local_var_value(text prompt, ids_value ids, float& local) {
    VARIANT target;
    comrt::VariantInit(&target);
    target.vt = comrt::VT_BYREF | comrt::VT_R4;
    target.pfltVal = &local;
    LONG result = 0;
    prompt_builtin([&] { return builtins_->get_local_var_value(bstr(prompt).get(), ids.get(), &target, &result); });
}

LONG method_run::select_from_list(text prompt, ids_value ids, text options) {
    LONG choice = 0;
    prompt_builtin([&] {
        return builtins_->select_from_list(bstr(prompt).get(), ids.get(), bstr(options).get(), &choice);
    });
    // The choice reaches the body only when the abort check did not end the run.
    return choice;
}

// ---- the other abortable builtins ---------------------------------------------------------------------------

void method_run::display_response_status(SHORT command, BYTE code) {
    // The BYTE is widened to SHORT without sign, so 0xC8 is passed as 200.
    check(builtins_->display_response_status(command, static_cast<SHORT>(code)));
    abort_check();
}

void method_run::process_abort() {
    check(builtins_->process_abort());
    abort_check();
}

void method_run::send(SHORT command) {
    LONG result = 0;
    // The status buffer goes by reference, so the reply the host leaves in it is what
    // response_code reads afterwards.
    with_status([&](IDDByteArray** s) { return builtins_->send(command, s, &result); });
    abort_check();
}

void method_run::send_checked(SHORT command, on_response_error on_error) {
    // The response check runs only if the send and its abort check did not end the run.
    send(command);
    response_code_check(command, on_error);
}

void method_run::send_command(SHORT command) {
    LONG result = 0;
    check(builtins_->send_command(command, &result));
    abort_check();
}

void method_run::send_trans(SHORT command, SHORT transaction) {
    LONG result = 0;
    with_status([&](IDDByteArray** s) { return builtins_->send_trans(command, transaction, s, &result); });
    abort_check();
}

SHORT method_run::GetVariableId(text variable) {
    SHORT id = 0;
    check(builtins_->GetVariableId(bstr(variable).get(), &id));
    abort_check();
    // Like select_from_list, the id is returned only when the abort check lets the body continue.
    return id;
}

// ---- builtins without an abort check ------------------------------------------------------------------------

void method_run::add_abort_method(text method) {
    VARIANT_BOOL done = comrt::VARIANT_FALSE;
    check(builtins_->add_abort_method(bstr(method).get(), &done));
}

void method_run::remove_abort_method(text method) {
    VARIANT_BOOL done = comrt::VARIANT_FALSE;
    check(builtins_->remove_abort_method(bstr(method).get(), &done));
}

void method_run::remove_all_abort_methods() { check(builtins_->remove_all_abort_methods()); }

void method_run::iassign(text variable, LONG value) {
    // Narrowing happens before the host call, so an out-of-range value never reaches the host.
    SHORT narrowed = narrow_to_16(value);
    VARIANT_BOOL done = comrt::VARIANT_FALSE;
    check(builtins_->iassign(bstr(variable).get(), narrowed, &done));
}

SHORT method_run::ivar_value(text variable) {
    SHORT v = 0;
    check(builtins_->ivar_value(bstr(variable).get(), &v));
    return v;
}

void method_run::fassign(text variable, float value) {
    VARIANT_BOOL done = comrt::VARIANT_FALSE;
    check(builtins_->fassign(bstr(variable).get(), value, &done));
}

void method_run::AssignFloat(text variable, float value) {
    VARIANT_BOOL done = comrt::VARIANT_FALSE;
    check(builtins_->AssignFloat(bstr(variable).get(), value, &done));
}

double method_run::fvar_value(text variable) {
    double v = 0;
    check(builtins_->fvar_value(bstr(variable).get(), &v));
    return v;
}

// The double from the host is rounded with the same rules as a float local, so a value past the
// float range becomes an infinity.
float method_run::fvar_single(text variable) { return to_single(fvar_value(variable)); }

void method_run::save_values() {
    LONG result = 0;
    check(builtins_->save_values(&result));
}

BYTE method_run::response_code() {
    BYTE b = 0;
    // status() guarantees there is a buffer before byte 0 is read.
    check(status()->get_Item(0, &b));
    return b;
}

// ---- shared blocks ------------------------------------------------------------------------------------------

void method_run::response_code_check(SHORT command, on_response_error on_error) {
    if (response_code() == 0) return;
    // With a non-zero code, the code is shown for this command, and with_abort then calls
    // process_abort, whose abort check ends the run when the run is aborted.
    display_response_status(command, response_code());
    if (on_error == with_abort) process_abort();
}

void method_run::loop_warning(loop_warning_form form) {
    // The method_cancelled form registers method_cancelled only while the warning is shown, so an
    // abort there runs it. return_to_auto is then registered for the rest of the body.
    if (form == method_cancelled_form) add_abort_method(u"method_cancelled");
    acknowledge(loop_warning_text);
    if (form == method_cancelled_form) remove_abort_method(u"method_cancelled");
    add_abort_method(u"return_to_auto");
}

void method_run::lock_check() {
    send_checked(76, with_abort);
    // Only bit 0 of the variable decides, so 1 and 3 both count as locked.
    if ((ivar_value(u"lock_device_status_code") & 1) != 0) {
        acknowledge(locked_text);
        process_abort();
    }
}

void method_run::write_protect_check() {
    send_checked(15, with_abort);
    // The comparison is with exactly 1, so any other value lets the body go on.
    if (ivar_value(u"write_protect") == 1) {
        acknowledge(write_protect_text);
        process_abort();
    }
}

void method_run::closing_sequence() {
    // The abort list is emptied first, so an abort during the closing note runs no abort methods.
    remove_all_abort_methods();
    closing_loop_note();
}

std::u16string method_run::reference_name(text array, text index_variable, text member_name,
                                          const source_position& element, const source_position& whole) {
    // The index variable is read through this run's builtins, as the header describes.
    return ResolveReferenceName(ctx_, builtins_.get(), array, index_variable, member_name, element, whole);
}

}  // namespace t88
