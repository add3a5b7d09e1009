// The builtins object of a method run: what the library's method bodies call to talk to the user and the
// device, and the run's aborted flag and abort-method list.
#include <algorithm>
#include <cmath>
#include <limits>

#include "host/builtins.h"
#include "host/byte_array.h"
#include "host/values.h"

namespace host {

using namespace comrt;
using namespace hostapi;

builtins::builtins(method_host& host, std::u16string method) : host_(host), method_(std::move(method)) {}

host::answer builtins::ask(prompt p) {
    host::answer a = host_.user().ask(p);
    if (a.abort) aborted_ = true;
    return a;
}

HRESULT builtins::delay(SHORT Seconds, BSTR Prompt, VARIANT* Ids) {
    if (auto hr = call("IDDBuiltins.delay", Seconds, Prompt, Ids); failed(hr)) return hr;
    return guarded([&] {
        prompt p;
        p.what = prompt::kind::delay;
        p.seconds = Seconds;
        p.text = fill(bstr_view(Prompt), Ids);
        ask(std::move(p));
    });
}

HRESULT builtins::display_response_status(SHORT Command, SHORT Code) {
    if (auto hr = call("IDDBuiltins.display_response_status", Command, Code); failed(hr)) return hr;
    return guarded([&] {
        prompt p;
        p.what = prompt::kind::status;
        p.text = in_language(host_.response_text(Command, Code), host_.language());
        ask(std::move(p));
    });
}

// ---- abort --------------------------------------------------------------------------------------------------

HRESULT builtins::get_Aborted(VARIANT_BOOL* result) {
    if (auto hr = call("IDDBuiltins.get_Aborted"); failed(hr)) return hr;
    if (!result) return E_POINTER;
    // A Ctrl-C between prompts aborts here; outside a run nobody answers, and nothing interrupts.
    if (!aborted_) try {
            aborted_ = host_.user().interrupted();
        } catch (...) {
        }
    *result = aborted_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT builtins::process_abort() {
    if (auto hr = call("IDDBuiltins.process_abort"); failed(hr)) return hr;
    aborted_ = true;
    return S_OK;
}

// A new list of new method references, in list order: what the library holds of it is its own.
HRESULT builtins::get_AbortMethods(IDispatch** result) {
    if (auto hr = call("IDDBuiltins.get_AbortMethods"); failed(hr)) return hr;
    if (!result) return E_POINTER;
    *result = nullptr;
    return guarded([&] {
        nested own_work;
        auto list = make_object<item_ref_list>();
        for (const std::u16string& name : abort_methods_) {
            auto ref = make_object<item_ref>();
            bstr n(name);
            BSTR raw_name = n.get();
            LONG kind = value_of(ItemKind::METHOD);
            check(ref->Init(&raw_name, &kind));
            IDDItemRef* raw = ref.get();
            LONG zero = 0;
            check(list->Add(&raw, &zero, &zero));
        }
        *result = static_cast<IDDItemRefList*>(list.detach());
    });
}

HRESULT builtins::add_abort_method(BSTR MethodName, VARIANT_BOOL* result) {
    if (auto hr = call("IDDBuiltins.add_abort_method", MethodName); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        abort_methods_.emplace_back(bstr_view(MethodName));
        *result = VARIANT_TRUE;
    });
}

HRESULT builtins::remove_abort_method(BSTR MethodName, VARIANT_BOOL* result) {
    if (auto hr = call("IDDBuiltins.remove_abort_method", MethodName); failed(hr)) return hr;
    if (!result) return E_POINTER;
    auto it = std::find(abort_methods_.begin(), abort_methods_.end(), bstr_view(MethodName));
    *result = it != abort_methods_.end() ? VARIANT_TRUE : VARIANT_FALSE;
    if (it != abort_methods_.end()) abort_methods_.erase(it);
    return S_OK;
}

HRESULT builtins::remove_all_abort_methods() {
    if (auto hr = call("IDDBuiltins.remove_all_abort_methods"); failed(hr)) return hr;
    abort_methods_.clear();
    return S_OK;
}

// ---- response handling ----------------------------------------------------------------------------------------

HRESULT builtins::SetResponseMaskHandling1(BYTE Mask, LONG Action) {
    if (auto hr = call("IDDBuiltins.SetResponseMaskHandling1", Mask, Action); failed(hr)) return hr;
    return guarded([&] { props().set_at("ResponseMaskHandling1", Mask, Action); });
}
HRESULT builtins::SetResponseHandling1(LONG Action) {
    if (auto hr = call("IDDBuiltins.SetResponseHandling1", Action); failed(hr)) return hr;
    return store("ResponseHandling1", Action);
}
HRESULT builtins::SetResponseHandling2(LONG Action) {
    if (auto hr = call("IDDBuiltins.SetResponseHandling2", Action); failed(hr)) return hr;
    return store("ResponseHandling2", Action);
}
HRESULT builtins::SetResponseMaskHandling2(BYTE Mask, LONG Action) {
    if (auto hr = call("IDDBuiltins.SetResponseMaskHandling2", Mask, Action); failed(hr)) return hr;
    return guarded([&] { props().set_at("ResponseMaskHandling2", Mask, Action); });
}
HRESULT builtins::SetResponseHandling3(LONG Action) {
    if (auto hr = call("IDDBuiltins.SetResponseHandling3", Action); failed(hr)) return hr;
    return store("ResponseHandling3", Action);
}
HRESULT builtins::SetResponseHandling4(LONG Action) {
    if (auto hr = call("IDDBuiltins.SetResponseHandling4", Action); failed(hr)) return hr;
    return store("ResponseHandling4", Action);
}

// ---- device variables -----------------------------------------------------------------------------------------

// An unsigned integer variable holds values that 16 bits cannot carry (the 4-byte burst update periods): such a
// value is handed out by ivar_value as a token, and the token assigned back to an unsigned integer variable
// gives that variable the value exactly. Tokens are -1, -2, ... in the order the values were first handed out
// in this run, one per distinct value; no unsigned variable holds a negative value, so a token never stands
// for a value of its own there. A token assigned to any other variable is the plain number it is.
HRESULT builtins::iassign(BSTR VariableName, SHORT Value, VARIANT_BOOL* result) {
    if (auto hr = call("IDDBuiltins.iassign", VariableName, Value); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        std::u16string_view name = bstr_view(VariableName);
        std::size_t token = Value < 0 ? static_cast<std::size_t>(-(Value + 1)) : large_values_.size();
        const value_type type = token < large_values_.size() ? host_.type_of(name) : value_type();
        if (type.type() == VariableType::UNSIGNED_INTEGER) {
            const variant& exact = large_values_[token];
            if (!type.holds(number_in(exact, 0.0).value_or(-1))) throw hresult_error(DISP_E_OVERFLOW);
            host_.assign(name, exact);
        } else {
            host_.assign(name, variant(Value));
        }
        *result = VARIANT_TRUE;
    });
}

// A 16-bit view of the value: a fraction rounds to the nearest integer, a text is a type mismatch. A whole value
// outside 16 bits is an unsigned integer variable's token (see iassign), or else an overflow; so is the 32769th
// distinct value of one run.
HRESULT builtins::ivar_value(BSTR VariableName, SHORT* result) {
    if (auto hr = call("IDDBuiltins.ivar_value", VariableName); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        std::u16string_view name = bstr_view(VariableName);
        variant v = host_.value(name);
        auto n = number_in(v, 0.0);
        if (!n) throw hresult_error(DISP_E_TYPEMISMATCH);
        double r = std::nearbyint(*n);
        if (r >= std::numeric_limits<SHORT>::min() && r <= std::numeric_limits<SHORT>::max()) {
            *result = static_cast<SHORT>(r);
            return;
        }
        if (r != *n || host_.type_of(name).type() != VariableType::UNSIGNED_INTEGER)
            throw hresult_error(DISP_E_OVERFLOW);
        auto same = std::find_if(large_values_.begin(), large_values_.end(),
                                 [&](const variant& held) { return number_in(held, 0.0) == n; });
        if (same == large_values_.end()) {
            if (large_values_.size() > static_cast<std::size_t>(std::numeric_limits<SHORT>::max()))
                throw hresult_error(DISP_E_OVERFLOW);
            same = large_values_.insert(large_values_.end(), std::move(v));
        }
        *result = static_cast<SHORT>(-1 - (same - large_values_.begin()));
    });
}

HRESULT builtins::fassign(BSTR VariableName, float Value, VARIANT_BOOL* result) {
    if (auto hr = call("IDDBuiltins.fassign", VariableName, Value); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        host_.assign(bstr_view(VariableName), variant(Value));
        *result = VARIANT_TRUE;
    });
}

HRESULT builtins::AssignFloat(BSTR VariableName, float Value, VARIANT_BOOL* result) {
    if (auto hr = call("IDDBuiltins.AssignFloat", VariableName, Value); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        host_.assign(bstr_view(VariableName), variant(Value));
        *result = VARIANT_TRUE;
    });
}

HRESULT builtins::fvar_value(BSTR VariableName, double* result) {
    if (auto hr = call("IDDBuiltins.fvar_value", VariableName); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] {
        auto n = number_in(host_.value(bstr_view(VariableName)), 0.0);
        if (!n) throw hresult_error(DISP_E_TYPEMISMATCH);
        *result = *n;
    });
}

HRESULT builtins::GetVariableId(BSTR VariableName, SHORT* result) {
    if (auto hr = call("IDDBuiltins.GetVariableId", VariableName); failed(hr)) return hr;
    if (!result) return E_POINTER;
    return guarded([&] { *result = host_.variable_id(bstr_view(VariableName)); });
}

HRESULT builtins::save_values(LONG* result) {
    if (auto hr = call("IDDBuiltins.save_values"); failed(hr)) return hr;
    if (!result) return E_POINTER;
    *result = done;
    return guarded([&] { props().set("SaveValues", props().integer("SaveValues").value_or(0) + 1); });
}

// ---- commands -------------------------------------------------------------------------------------------------

// The buffer, when given, must be one of ours with room for the response code; it is checked before the
// command goes out.
HRESULT builtins::perform(SHORT command, std::optional<std::int32_t> transaction, IDDByteArray** status,
                          LONG* result) {
    if (!result) return E_POINTER;
    byte_array* buffer = nullptr;
    if (status) {
        if (!*status) return E_POINTER;
        buffer = object_as<byte_array>(*status);
        if (!buffer) return E_INVALIDARG;
        if (buffer->size() < 1) return DISP_E_BADINDEX;
    }
    return guarded([&] {
        BYTE code = host_.perform(command, transaction);
        if (buffer) buffer->set_byte(0, code);
        *result = done;
    });
}

HRESULT builtins::send(SHORT Command, IDDByteArray** Status, LONG* result) {
    if (auto hr = call("IDDBuiltins.send", Command, Status); failed(hr)) return hr;
    return Status ? perform(Command, std::nullopt, Status, result) : E_POINTER;
}

HRESULT builtins::send_command(SHORT Command, LONG* result) {
    if (auto hr = call("IDDBuiltins.send_command", Command); failed(hr)) return hr;
    return perform(Command, std::nullopt, nullptr, result);
}

HRESULT builtins::send_trans(SHORT Command, SHORT Transaction, IDDByteArray** Status, LONG* result) {
    if (auto hr = call("IDDBuiltins.send_trans", Command, Transaction, Status); failed(hr)) return hr;
    return Status ? perform(Command, Transaction, Status, result) : E_POINTER;
}

// ---- locals ---------------------------------------------------------------------------------------------------

HRESULT builtins::SetLocals(_Collection** Locals) {
    // Shown in the trace by the number of entries.
    std::string shown;
    try {
        LONG count = 0;
        bool counted = Locals && *Locals && succeeded((*Locals)->Count(&count));
        shown = counted ? "Collection[" + std::to_string(count) + "]" : "null";
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (auto hr = call("IDDBuiltins.SetLocals", shown); failed(hr)) return hr;
    if (!Locals) return E_POINTER;
    return guarded([&] { locals_.push_back(com_ptr<_Collection>::copy(*Locals)); });
}

}  // namespace host
