// One session of the host with one library file: loads it through the runtime, creates its two classes,
// registers every item in the host's objects, asks for attributes, holds the current values of variables,
// and shows everything as JSON. The items a session registers answer from that session alone.
//
// One session is used from one thread at a time; several sessions may run on several threads at once. The
// runtime's class table and the property names are the process's, safe to use from any thread. The call trace,
// the call count, the armed failure and the depth of the host's own work (host/calls.h) are the calling thread's,
// not the session's: arm, record and count on the thread that drives the session. Sessions used in turn on one
// thread share them (a failure armed strikes whichever session makes the call it counts to), and a session handed
// to another thread leaves behind what was armed or recorded on the first.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/builtins.h"
#include "host/simulated_device.h"
#include "host/objects.h"
#include "host/values.h"

namespace host {

// A library file that could not be loaded: which file, and why in words.
class load_error : public comrt::hresult_error {
public:
    load_error(comrt::HRESULT hr, std::string path, std::string reason)
        : hresult_error(hr), path_(std::move(path)), reason_(std::move(reason)), message_(path_ + ": " + reason_) {}
    const std::string& path() const noexcept { return path_; }
    const std::string& reason() const noexcept { return reason_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string path_;
    std::string reason_;
    std::string message_;
};

class session final : private session_hooks, private method_host {
public:
    // Loads the library and creates KernelInformation and DDDataModel; throws comrt::hresult_error.
    explicit session(const std::string& library_path);
    // Releases every object, then unloads the library.
    ~session();
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // The eight Init operations in the order InitVariables, InitCommands, InitCollections, InitMenus,
    // InitEditDisplays, InitMethods, InitRelations, InitArrays; stops at the first failure and returns it.
    comrt::HRESULT register_all();
    // The operation whose failure ended the last register_all ("" when none failed).
    const char* failed_registration() const noexcept { return failed_registration_; }

    // One attribute request for the registered item of that name (the latest registered, of any kind), by
    // the operation of its kind (ComputeVarAttrs, ComputeCmdAttrs, ...). A command's transaction list is
    // emptied first. E_INVALIDARG for a name that no item bears.
    comrt::HRESULT compute(std::string_view name);
    comrt::HRESULT compute(item& it);
    // Every registered item, in registration order; all are asked even after a failure, and the first
    // failure is returned. Within the pass, an item that the library asks about is computed on demand only
    // when the pass has not computed it yet, or when it or the current values changed since.
    comrt::HRESULT compute_all();

    // Whether the kernel and the generic items have the library compute an array, collection or variable
    // before answering from it (once per request). On by default; off, they answer from what the item holds.
    void compute_on_demand(bool on) { on_demand_ = on; }
    // For measuring the library apart from the host: while on, the session's requests leave in its objects only
    // what the host reads back to resolve items (property_store::structure_only). Off by default; not for a
    // session whose results are read.
    void keep_only_structure(bool on) { structure_only_ = on; }

    // Current values of variables, by name; IDDVariable.get_Value answers them (VT_EMPTY when none).
    void set_value(std::string_view name, const comrt::VARIANT& v);
    void clear_value(std::string_view name);
    comrt::variant value(std::string_view name) const;

    // Runs a method as a host does: ExecuteMethodBody with the method's name and generic item and InAbort as
    // given; `user` answers the prompts of the run and of its abort methods. E_INVALIDARG for a name that no
    // method bears; otherwise the result of ExecuteMethodBody.
    comrt::HRESULT run_method(std::string_view name, method_operator& user, bool in_abort = false);
    // Why the last run_method failed, with the words an unexpected failure left (code S_OK when it did not).
    const failure& run_failure() const { return run_failure_; }
    // Who answers the prompts of builtins that a caller drives itself, outside run_method; null: nobody (a
    // prompt then fails). run_method answers with its own user and leaves none behind.
    void answer_with(method_operator* user) { user_ = user; }
    // The builtins objects handed out since the last run_method began (the method's own first, then those of
    // its abort methods in the order they ran); they stay readable until the next run.
    const std::vector<comrt::com_ptr<builtins>>& method_runs() const { return runs_; }
    // The device that the runs' commands go to; it keeps its values for the whole session.
    simulated_device& device() { return device_; }
    // Whether the description has the command of that number, and that transaction of it when one is given (the
    // command's attributes asked for as the device asks for them).
    bool has_command(std::int32_t number, std::optional<std::int32_t> transaction = std::nullopt);
    // The host reads the device, as a host does when it connects: each value the device holds of a variable of
    // the description becomes the variable's current value, once the device has derived what follows from the
    // values it was given (simulated_device::settle).
    void connect();
    // The language in which prompts show labels ("" or "en": English; else the two letters of a language piece).
    void language(std::string code) { language_ = std::move(code); }
    std::string language() override { return language_; }

    // Every message reported through IDDErrorReporter, in order.
    std::vector<std::string> reports() const;
    // The answers of KernelInformation.
    void write_identity(json_writer& w) const;
    // {"identity": {...}, "items": [every item in registration order], "reports": [...]}; an item whose last
    // request failed carries "error": "unspecified failure (0x80004005)" (failure_text).
    // `more`, when given, writes further members of the document after "reports".
    void write_dump(json_writer& w, const std::function<void(json_writer&)>& more = nullptr) const;
    // The same as trees (include <nlohmann/json.hpp> to use them).
    nlohmann::ordered_json identity() const;
    nlohmann::ordered_json dump() const;

    // The registered item of that name (the latest registered); null when none.
    item* find(std::string_view name) const;
    // Why the item's last request failed, with the words an unexpected failure left (code S_OK when it did not).
    failure failure_of(const item& it) const;
    // The value type of the variable of that name as the library describes it now (the variable and the array an
    // INDEX indexes computed afresh, as the host's own work), labels in the session's language: what every value
    // a person reads or types goes by. No unit. Nothing known for a name that no variable bears.
    value_type type_of(std::u16string_view name) override;
    value_type type_of(std::string_view name) { return type_of(comrt::to_utf16(name)); }
    // The same with the variable's unit, for a value shown with it: its own unit, else the current value of the
    // units variable of the first unit relation it belongs to. A unit relation is computed again only when a
    // value it read changed since.
    value_type type_with_unit(std::u16string_view name) override;
    value_type type_with_unit(std::string_view name) { return type_with_unit(comrt::to_utf16(name)); }

    // The objects, for callers that drive the library themselves.
    comrt::module* library() const { return module_; }
    hostapi::IKernelInformation* kernel_information() const { return info_.get(); }
    hostapi::IDDDataModel* data_model() const { return model_.get(); }
    hostapi::IDDKernel* kernel() const { return kernel_.get(); }
    hostapi::IDDComponentModel* component_model() const { return component_model_.get(); }
    hostapi::IDDItemRefList* command_list() const { return command_list_.get(); }
    hostapi::IDDItemRefList* relation_list() const { return relation_list_.get(); }
    item_ref_list& commands() const { return *command_list_; }
    item_ref_list& relations() const { return *relation_list_; }
    item_table& items() const { return *items_; }
    error_reporter& reporter() const { return *reporter_; }

private:
    void current_value(const item& variable, comrt::VARIANT* result) noexcept override;
    void ensure_computed(item& it) noexcept override;
    comrt::HRESULT ask(item& it);
    void release() noexcept;
    comrt::variant held(std::u16string_view variable) const;  // a variable's current value; VT_EMPTY when none

    // method_host
    method_operator& user() override;
    comrt::variant value(std::u16string_view variable) override;
    void assign(std::u16string_view variable, const comrt::VARIANT& v) override;
    comrt::BYTE perform(std::int32_t command, std::optional<std::int32_t> transaction) override;
    std::u16string response_text(std::int32_t command, std::int32_t code) override;
    comrt::SHORT variable_id(std::u16string_view variable) override;
    std::u16string variable_name(comrt::SHORT id) override;
    void started(builtins& run) override;
    // The variable item of that name, computed afresh with the array an INDEX indexes; null when none.
    const item* variable(std::u16string_view name);
    std::string unit_of(const item& variable);
    // What a unit relation's computation gave and the values it read meanwhile: it stands while none of them
    // changed.
    struct unit_relation_reading {
        std::vector<std::u16string> dependents;
        std::u16string units;  // the units variable; "" when none
        std::vector<std::u16string> read;
        std::uint64_t values = 0;  // the values' generation right after
        bool lasting = false;      // read whole: it stands until a value read changes
    };
    const unit_relation_reading& read_unit_relation(item& relation);
    bool changed_since(const std::vector<std::u16string>& names, std::uint64_t generation) const;
    // The command item of that number (its attributes asked for once to learn it); null when none.
    item* command_numbered(std::int32_t number);

    comrt::module* module_ = nullptr;
    comrt::com_ptr<hostapi::IKernelInformation> info_;
    comrt::com_ptr<hostapi::IDDDataModel> model_;
    std::shared_ptr<session_link> link_;  // what the session's items answer through; cut when it ends
    comrt::com_ptr<item_table> items_;
    comrt::com_ptr<error_reporter> reporter_;
    comrt::com_ptr<host::component_model> component_model_;
    comrt::com_ptr<host::kernel> kernel_;
    comrt::com_ptr<item_ref_list> command_list_;
    comrt::com_ptr<item_ref_list> relation_list_;
    std::map<std::u16string, comrt::variant, std::less<>> values_;
    bool in_request_ = false;
    bool on_demand_ = true;
    bool structure_only_ = false;
    const char* failed_registration_ = "";
    std::set<const item*> computed_;  // asked for during the current request (or being asked for)
    std::set<const item*> asked_in_last_request_;  // what the last compute asked for, its item included
    int own_lookups_ = 0;                          // the host's own type lookups under way
    std::set<const item*> looked_up_;              // items whose latest computation was one of them
    // What the current compute_all pass has computed cleanly: the item's count of changes and the values'
    // generation right after. Empty outside a pass.
    struct fresh {
        std::uint64_t changes;
        std::uint64_t values;
    };
    bool in_pass_ = false;
    std::unordered_map<const item*, fresh> fresh_;
    std::uint64_t values_generation_ = 0;  // grows with every change of a current value
    // The generation of each value's last change.
    std::unordered_map<std::u16string, std::uint64_t, u16_hash, std::equal_to<>> value_changed_;
    std::vector<std::u16string>* values_read_ = nullptr;  // where the library's reads of values are noted, if anywhere
    std::unordered_map<const item*, unit_relation_reading> unit_relations_;
    std::optional<std::vector<item*>> unit_relation_items_;  // in registration order, once learnt
    bool is_fresh(const item& it) const;
    void computed_cleanly(const item& it, std::uint64_t reports_before);
    std::map<const item*, failure> failures_;
    failure run_failure_;
    method_operator* user_ = nullptr;
    simulated_device device_;
    struct device_view;  // the session's values and description as the device reads them
    std::vector<comrt::com_ptr<builtins>> runs_;
    std::map<std::int32_t, item*> commands_;  // by number, once learnt
    bool commands_known_ = false;
    std::string language_;
};

}  // namespace host
