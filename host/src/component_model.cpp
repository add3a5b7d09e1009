// The component model: the item table, the error reporter, and a new builtins object for each method run.
#include "host/component_model.h"

#include <string>
#include <utility>

#include "classes.h"  // give
#include "host/builtins.h"
#include "host/calls.h"

namespace host {

using namespace comrt;
using namespace hostapi;

// Takes over both references; get_Items and get_ErrorReporter hand out new references to these
// same objects through give.
component_model::component_model(com_ptr<item_table> items, com_ptr<error_reporter> reporter)
    : items_(std::move(items)), reporter_(std::move(reporter)) {}

HRESULT component_model::GetBuiltins(IDDItem** Obj, BSTR* Name, IDispatch** result) {
    if (auto hr = call("IDDComponentModel.GetBuiltins", Obj, Name); failed(hr)) return hr;
    if (!result) return E_POINTER;
    *result = nullptr;
    // Without a method host no builtins can be made: E_NOTIMPL, with *result already null.
    if (!method_host_) return E_NOTIMPL;
    if (!Name) return E_POINTER;
    return guarded([&] {
        // Each call makes a new builtins object bound to the method host and to a copy of the
        // method name.
        auto run = make_object<builtins>(*method_host_, std::u16string(bstr_view(*Name)));
        // The host is told of the run before detach hands its reference to the caller; if started
        // throws, *result stays null.
        method_host_->started(*run);
        *result = static_cast<IDDBuiltins*>(run.detach());
    });
}

HRESULT component_model::get_Items(IDDItemTable** result) {
    if (auto hr = call("IDDComponentModel.get_Items"); failed(hr)) return hr;
    return give(static_cast<IDDItemTable*>(items_.get()), result);
}

HRESULT component_model::get_ErrorReporter(IDDErrorReporter** result) {
    if (auto hr = call("IDDComponentModel.get_ErrorReporter"); failed(hr)) return hr;
    return give(static_cast<IDDErrorReporter*>(reporter_.get()), result);
}

}  // namespace host
