// The host's side of a method run: the builtins object that the library's method bodies call, and what it asks
// of the host that serves the runs.
//
// The component model hands out a new builtins object for every GetBuiltins (the method's run and each of its
// abort methods' runs) once a method_host serves runs; the session is one, and tests can be another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/method_operators.h"
#include "host/objects.h"
#include "host/values.h"

namespace host {

class builtins;

// What the builtins object asks of the host that serves the runs. Any of these may throw
// comrt::hresult_error; the builtin then fails with that code.
class method_host {
public:
    virtual method_operator& user() = 0;
    virtual comrt::variant value(std::u16string_view variable) = 0;
    virtual void assign(std::u16string_view variable, const comrt::VARIANT& v) = 0;
    // Performs a command against the device; its response code.
    virtual comrt::BYTE perform(std::int32_t command, std::optional<std::int32_t> transaction) = 0;
    // The text the command defines for a response code, with all its language pieces.
    virtual std::u16string response_text(std::int32_t command, std::int32_t code) = 0;
    // The identifier of a variable (0 for a name that no variable bears), and back.
    virtual comrt::SHORT variable_id(std::u16string_view variable) = 0;
    virtual std::u16string variable_name(comrt::SHORT id) = 0;
    // Each builtins object, right after it is made and before the library receives it.
    virtual void started(builtins&) {}
    // The value type of the variable of that name as the library describes it now, in the user's language;
    // nothing known when no variable bears the name. type_of leaves out the unit, which only a value shown with
    // it needs.
    virtual value_type type_of(std::u16string_view /*name*/) { return {}; }
    virtual value_type type_with_unit(std::u16string_view name) { return type_of(name); }
    // The language the user reads ("" or "en": English; otherwise the two letters of a language piece).
    virtual std::string language() { return {}; }

protected:
    ~method_host() = default;
};

// The built-in functions of one method run. It holds the run's aborted flag, its abort-method list, the
// response handling the body set (properties "ResponseHandling1", "ResponseMaskHandling1", ...), and every
// locals collection handed over.
class builtins final : public com_object<builtins, object, hostapi::IDDBuiltins, hostapi::IDDBuiltins2> {
public:
    static constexpr const char* interface_name = "IDDBuiltins";
    const char* class_name() const override { return "Builtins"; }

    builtins(method_host& host, std::u16string method);

    // The name the run was obtained with.
    const std::u16string& method() const { return method_; }
    bool aborted() const { return aborted_; }
    void abort() { aborted_ = true; }
    std::vector<std::u16string>& abort_methods() { return abort_methods_; }
    // The locals collections in the order they were handed over (SetLocals).
    const std::vector<comrt::com_ptr<hostapi::_Collection>>& locals() const { return locals_; }
    // A prompt's text with its placeholders filled: "%{n}" and "%[format]{n}" from the variable whose
    // identifier is element n of `ids`, "%{name}" from the latest locals; a placeholder that cannot be
    // filled stays as it is. A variable shows as a host shows it: an enumeration (a unit code too) by its
    // label, a bit enumeration by the labels of its bits set, an INDEX by its element's description, in the
    // user's language; a number in its display format unless the placeholder gives one.
    std::string fill(std::u16string_view text, const comrt::VARIANT* ids);

    comrt::HRESULT get_Aborted(comrt::VARIANT_BOOL* result) override;
    comrt::HRESULT get_AbortMethods(comrt::IDispatch** result) override;
    comrt::HRESULT SetResponseMaskHandling1(comrt::BYTE Mask, comrt::LONG Action) override;
    comrt::HRESULT SetResponseHandling1(comrt::LONG Action) override;
    comrt::HRESULT SetResponseHandling2(comrt::LONG Action) override;
    comrt::HRESULT SetResponseMaskHandling2(comrt::BYTE Mask, comrt::LONG Action) override;
    comrt::HRESULT SetResponseHandling3(comrt::LONG Action) override;
    comrt::HRESULT SetResponseHandling4(comrt::LONG Action) override;
    comrt::HRESULT acknowledge(comrt::BSTR Prompt, comrt::VARIANT* Ids, comrt::LONG* result) override;
    comrt::HRESULT add_abort_method(comrt::BSTR MethodName, comrt::VARIANT_BOOL* result) override;
    comrt::HRESULT AssignFloat(comrt::BSTR VariableName, float Value, comrt::VARIANT_BOOL* result) override;
    comrt::HRESULT delay(comrt::SHORT Seconds, comrt::BSTR Prompt, comrt::VARIANT* Ids) override;
    comrt::HRESULT display_response_status(comrt::SHORT Command, comrt::SHORT Code) override;
    comrt::HRESULT fassign(comrt::BSTR VariableName, float Value, comrt::VARIANT_BOOL* result) override;
    comrt::HRESULT fvar_value(comrt::BSTR VariableName, double* result) override;
    comrt::HRESULT get_dev_var_value(comrt::BSTR Prompt, comrt::VARIANT* Ids, comrt::BSTR VariableName,
                                     comrt::LONG* result) override;
    comrt::HRESULT get_local_var_value(comrt::BSTR Prompt, comrt::VARIANT* Ids, comrt::VARIANT* Local,
                                       comrt::LONG* result) override;
    comrt::HRESULT iassign(comrt::BSTR VariableName, comrt::SHORT Value, comrt::VARIANT_BOOL* result) override;
    comrt::HRESULT ivar_value(comrt::BSTR VariableName, comrt::SHORT* result) override;
    comrt::HRESULT process_abort() override;
    comrt::HRESULT remove_abort_method(comrt::BSTR MethodName, comrt::VARIANT_BOOL* result) override;
    comrt::HRESULT remove_all_abort_methods() override;
    comrt::HRESULT save_values(comrt::LONG* result) override;
    comrt::HRESULT select_from_list(comrt::BSTR Prompt, comrt::VARIANT* Ids, comrt::BSTR Options,
                                    comrt::LONG* result) override;
    comrt::HRESULT send(comrt::SHORT Command, hostapi::IDDByteArray** Status, comrt::LONG* result) override;
    comrt::HRESULT send_command(comrt::SHORT Command, comrt::LONG* result) override;
    comrt::HRESULT send_trans(comrt::SHORT Command, comrt::SHORT Transaction, hostapi::IDDByteArray** Status,
                              comrt::LONG* result) override;
    comrt::HRESULT GetVariableId(comrt::BSTR VariableName, comrt::SHORT* result) override;
    comrt::HRESULT SetLocals(hostapi::_Collection** Locals) override;

private:
    // The result of a prompt or send builtin: 0 done, -1 when the user aborted at the prompt.
    static constexpr comrt::LONG done = 0;
    static constexpr comrt::LONG aborted_here = -1;
    // Shows a prompt and takes the answer; an abort marks the run.
    host::answer ask(prompt p);
    comrt::HRESULT perform(comrt::SHORT command, std::optional<std::int32_t> transaction,
                           hostapi::IDDByteArray** status, comrt::LONG* result);

    method_host& host_;
    std::u16string method_;
    bool aborted_ = false;
    std::vector<std::u16string> abort_methods_;
    std::vector<comrt::com_ptr<hostapi::_Collection>> locals_;
    // The values outside 16 bits that ivar_value handed out, token -1 first.
    std::vector<comrt::variant> large_values_;
};

}  // namespace host
