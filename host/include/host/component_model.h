// The component model the library asks for the item table, the error reporter and a method run's builtins.
#pragma once

#include "comrt/comrt.h"
#include "host/error_reporter.h"
#include "host/item_table.h"
#include "host/object.h"
#include "hostapi/hostapi.h"

namespace host {

class method_host;  // host/builtins.h

class component_model final : public com_object<component_model, object, hostapi::IDDComponentModel> {
public:
    static constexpr const char* interface_name = "IDDComponentModel";
    const char* class_name() const override { return "ComponentModel"; }

    component_model(comrt::com_ptr<item_table> items, comrt::com_ptr<error_reporter> reporter);

    // A new builtins object (host/builtins.h) for every call, served by the method host; E_NOTIMPL while
    // none serves method runs.
    comrt::HRESULT GetBuiltins(hostapi::IDDItem** Obj, comrt::BSTR* Name, comrt::IDispatch** result) override;
    // From now on method runs are served by `host` (null: by none).
    void serve_method_runs(method_host* host) { method_host_ = host; }
    comrt::HRESULT get_Items(hostapi::IDDItemTable** result) override;
    comrt::HRESULT get_ErrorReporter(hostapi::IDDErrorReporter** result) override;

    item_table& items() const { return *items_; }
    error_reporter& reporter() const { return *reporter_; }

private:
    comrt::com_ptr<item_table> items_;
    comrt::com_ptr<error_reporter> reporter_;
    method_host* method_host_ = nullptr;
};

}  // namespace host
