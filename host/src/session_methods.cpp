// A session's method runs: the library runs a method's body for a user, and its builtins find variables by
// number and are kept for reading afterwards.
#include "host/session.h"

#include <string>

#include "host/failure_text.h"

namespace host {

using namespace comrt;
using namespace hostapi;

HRESULT session::run_method(std::string_view name, method_operator& user, bool in_abort) {
    item* it = items_->find(to_utf16(name), value_of(ItemKind::METHOD));
    com_ptr<IDDItem> obj;
    run_failure_ = {it ? it->identity()->QueryInterface(IDDItem::iid, obj.put_void()) : E_INVALIDARG};
    if (failed(run_failure_.code)) return run_failure_.code;
    runs_.clear();
    user_ = &user;
    SetErrorText({});
    HRESULT hr = guarded([&] {
        bstr method_name(it->name());
        BSTR raw_name = method_name.get();
        IDDItem* raw_obj = obj.get();
        VARIANT_BOOL flag = in_abort ? VARIANT_TRUE : VARIANT_FALSE;
        check(model_->ExecuteMethodBody(kernel_.get(), component_model_.get(), &raw_name, &raw_obj, &flag));
    });
    user_ = nullptr;
    if (failed(hr)) run_failure_ = failure_answered(hr);
    return hr;
}

// Outside run_method nobody answers: a prompt then fails.
method_operator& session::user() {
    if (!user_) throw hresult_error(E_FAIL);
    return *user_;
}

// Variables are numbered from 1 in registration order.
SHORT session::variable_id(std::u16string_view variable) {
    SHORT id = 0;
    for (item* it : items_->items()) {
        if (it->kind() != value_of(ItemKind::VARIABLE)) continue;
        ++id;
        if (it->name() == variable) return id;
    }
    return 0;
}

std::u16string session::variable_name(SHORT id) {
    SHORT n = 0;
    for (item* it : items_->items())
        if (it->kind() == value_of(ItemKind::VARIABLE) && ++n == id) return it->name();
    return {};
}

void session::started(builtins& run) { runs_.push_back(com_ptr<builtins>::copy(&run)); }

}  // namespace host
