// The host's object model: the objects the library creates by class identifier and fills, the objects the
// host hands it (kernel, component model, item table, error reporter, item reference lists), and what they
// have in common: an ordered store of everything the library wrote, readable back from C++ and written as
// JSON (host/json_writer.h; the to_json forms are parsed from it, for callers that want a tree).
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "comrt/comrt.h"
#include "host/calls.h"
#include "host/json_writer.h"
#include "hostapi/hostapi.h"

namespace host {

// ---- the host classes -----------------------------------------------------------------------------------

// Registers the 29 host classes in the runtime's class table and installs the creation hook of the trace.
// Counted: the last revoke_classes() matching a register_classes() takes them out again.
void register_classes();
void revoke_classes();
// "DDItemRef", ..., "Collection" for the runtime's standard collection; null for any other class.
const char* class_name_of(const comrt::CLSID& clsid);

// ---- names of the host's enumerations, for the trace and the dump ---------------------------------------

// The name of an enumeration value, or null when the value has none.
using namer = const char* (*)(std::int32_t);
namespace names {
const char* item_kind(std::int32_t);
const char* variable_type(std::int32_t);
const char* handling_flag(std::int32_t);
const char* class_flag(std::int32_t);
const char* command_operation(std::int32_t);
const char* response_code_type(std::int32_t);
const char* data_item_kind(std::int32_t);
const char* menu_item_qualifier(std::int32_t);
const char* status_class_flag(std::int32_t);
const char* output_class_kind(std::int32_t);
const char* output_class_flag(std::int32_t);
}  // namespace names

// ---- stored values --------------------------------------------------------------------------------------

// Text, an integer, a truth value, a VARIANT as the library passed it, or an object (null: set to none).
using value = std::variant<std::u16string, std::int32_t, bool, comrt::variant, comrt::com_ptr<comrt::IUnknown>>;

// {"I2": 5}, {"R8": 3.125e-05}, {"BSTR": "x"}, null for EMPTY; a host object as it shows itself.
void write_json(json_writer& w, const comrt::VARIANT& v);
void write_json(json_writer& w, const value& v, namer names = nullptr);
// The same as a tree (include <nlohmann/json.hpp> to use it).
nlohmann::ordered_json to_json(const comrt::VARIANT& v);
nlohmann::ordered_json to_json(const value& v, namer names = nullptr);

// Property names, each held once for the process, so that stores keep and compare them by address.
using property_name = const std::string*;
property_name intern(std::string_view name);
// "0x80004005"
std::string hresult_text(comrt::HRESULT hr);
// A failure as a person reads it, with its code: "division by zero (0x80020012)"; the code alone where it has no
// words here.
std::string failure_text(comrt::HRESULT hr);

// The properties of one object, in the order they were first written, each by its name without the
// put_/putref_/get_ prefix. A property holds one value, or values by key (flags by index, limits by index,
// enumeration entries by value) in the order their keys were first written.
class property_store {
public:
    using entry = std::pair<std::int32_t, value>;

    void set(std::string_view name, value v, namer names = nullptr);
    void set_at(std::string_view name, std::int32_t key, value v, namer key_names = nullptr);
    void erase(std::string_view name);
    // Every property but those named; the ones kept keep their order.
    void erase_all_but(std::initializer_list<std::string_view> kept);

    bool contains(std::string_view name) const;
    const value* get(std::string_view name) const;
    const value* get_at(std::string_view name, std::int32_t key) const;
    // Keyed entries, in the order of their first keys; null when the property has none.
    const std::vector<entry>* entries(std::string_view name) const;
    std::vector<std::string> names() const;
    // The names of the property's values or keys; null when none were given.
    namer names_of(std::string_view name) const;

    // Typed reads: null (or nothing) when the property is missing or of another type.
    const std::u16string* text(std::string_view name) const;
    std::optional<std::int32_t> integer(std::string_view name) const;
    comrt::IUnknown* object(std::string_view name) const;

    // {"Label": "...", "Handling": {"READ": true, "WRITE": false}, "MinValue": [{"key": 0, "value": {"I2": 7}}]}
    void write_json(json_writer& w) const;
    nlohmann::ordered_json to_json() const;
    // The members of that object but `skip`, without the braces.
    void write_members(json_writer& w, std::string_view skip = {}) const;
    // The value of one property as a member shows it; false (nothing written) when the property is missing.
    bool write_property(json_writer& w, std::string_view name) const;

    // Grows with every change; a copy of the store carries it along.
    std::uint64_t changes() const { return changes_; }

    // For measuring the library apart from the host: while on, every store of the process drops the plain
    // values written to it (texts, numbers, truth values, VARIANTs), except those the host reads back to
    // resolve items (names, kinds, indexes, numbers, types and sizes). Objects are kept, so that the library
    // finds what it created and takes the same path. Off by default; not for a session whose results are read.
    static void keep_only_structure(bool on);

private:
    // A property holds its values by key when it has any, else its one value (never neither: a slot is
    // added with its first value).
    struct slot {
        property_name name;
        namer names = nullptr;
        value single;
        std::vector<entry> keyed;
    };
    static constexpr std::size_t initial_slots = 3;
    slot* find(property_name name);
    const slot* find(std::string_view name) const;
    slot& add(property_name name, namer names, value&& single);
    static void write_slot(json_writer& w, const slot& s);

    std::vector<slot> slots_;
    std::uint64_t changes_ = 0;
};

// ---- the common base of every host object ---------------------------------------------------------------

class item;
class item_ref;
class list_base;

class object {
public:
    virtual ~object() = default;
    virtual const char* class_name() const = 0;
    // The object's own IUnknown.
    virtual comrt::IUnknown* identity() = 0;
    // Everything the library wrote.
    virtual void write_json(json_writer& w) const { props_.write_json(w); }
    // How the object shows as a property of another (an item as its reference only).
    virtual void write_json_value(json_writer& w) const { write_json(w); }
    nlohmann::ordered_json to_json() const;
    nlohmann::ordered_json json_value() const;
    // The kinds the host looks for, without a cast: null for an object of another kind.
    virtual item* as_item() { return nullptr; }
    virtual item_ref* as_item_ref() { return nullptr; }
    virtual list_base* as_list() { return nullptr; }
    // How the object shows as an argument in the trace.
    virtual std::string trace_text() const { return class_name(); }

    property_store& props() { return props_; }
    const property_store& props() const { return props_; }

protected:
    // Steps of the operations: each checks its pointers, stores or answers, and never throws.
    comrt::HRESULT store(std::string_view name, comrt::BSTR text);
    comrt::HRESULT store(std::string_view name, comrt::BSTR* text);
    comrt::HRESULT store(std::string_view name, std::int32_t v, namer names = nullptr);
    comrt::HRESULT store(std::string_view name, const comrt::LONG* v, namer names = nullptr);
    comrt::HRESULT store(std::string_view name, const comrt::SHORT* v, namer names = nullptr);
    comrt::HRESULT store(std::string_view name, boolean v);
    comrt::HRESULT store(std::string_view name, const comrt::VARIANT* v);
    comrt::HRESULT store(std::string_view name, const comrt::LONG* key, const comrt::VARIANT* v);
    comrt::HRESULT store_flag(std::string_view name, const comrt::LONG* index, comrt::VARIANT_BOOL v, namer names);
    comrt::HRESULT store_object(std::string_view name, comrt::IUnknown* p);  // null: set to none
    comrt::HRESULT store_object(std::string_view name, std::int32_t key, comrt::IUnknown* p);
    comrt::HRESULT answer(std::string_view name, comrt::BSTR* result) const;  // "" when never set
    // The object stored under the name (or key), asked for I; null when none.
    template <class I>
    comrt::HRESULT answer(std::string_view name, I** result) const {
        return answer_as(props().object(name), I::iid, reinterpret_cast<void**>(result));
    }
    template <class I>
    comrt::HRESULT answer(std::string_view name, std::int32_t key, I** result) const {
        const value* v = props().get_at(name, key);
        auto* p = v ? std::get_if<comrt::com_ptr<comrt::IUnknown>>(v) : nullptr;
        return answer_as(p ? p->get() : nullptr, I::iid, reinterpret_cast<void**>(result));
    }
    // The object stored under the name; when the property was never set, a new empty Fresh, kept from then on.
    template <class Fresh, class I>
    comrt::HRESULT answer_or_new(std::string_view name, I** result) {
        if (!result) return comrt::E_POINTER;
        *result = nullptr;
        if (!props().contains(name)) {
            comrt::HRESULT hr = comrt::guarded([&] { props().set(name, comrt::make_object<Fresh>()->identity_ptr()); });
            if (comrt::failed(hr)) return hr;
        }
        return answer(name, result);
    }

private:
    static comrt::HRESULT answer_as(comrt::IUnknown* p, const comrt::IID& iid, void** result);
    property_store props_;
};

// Asked of an interface pointer, every host object answers this identifier with its `object` (no reference
// is added: it is the host's own probe, not an interface); other objects know it not.
inline constexpr comrt::IID host_object_probe = {0x6d1c52a0, 0x3f7e, 0x4c1b, {0x9a, 0x55, 0x21, 0x0e, 0x7b, 0x4d, 0x93, 0xc8}};

// The host object behind an interface pointer; null for an object that is not the host's.
inline object* object_of(comrt::IUnknown* p) {
    void* o = nullptr;
    return p && p->QueryInterface(host_object_probe, &o) == comrt::S_OK ? static_cast<object*>(o) : nullptr;
}
template <class T>
T* object_as(comrt::IUnknown* p) {
    object* o = object_of(p);
    if constexpr (std::is_same_v<T, item>) return o ? o->as_item() : nullptr;
    else if constexpr (std::is_same_v<T, item_ref>) return o ? o->as_item_ref() : nullptr;
    else if constexpr (std::is_same_v<T, list_base>) return o ? o->as_list() : nullptr;
    else return dynamic_cast<T*>(o);
}

// A host class: the runtime's reference counting and QueryInterface over I..., and the host's base.
template <class D, class Base, class... I>
class com_object : public comrt::implements<D, I...>, public Base {
public:
    using first_interface = std::tuple_element_t<0, std::tuple<I...>>;
    comrt::IUnknown* identity() override { return static_cast<first_interface*>(this); }
    comrt::HRESULT QueryInterface(comrt::REFIID riid, void** ppv) override {
        if (ppv && riid == host_object_probe) {
            *ppv = static_cast<object*>(this);
            return comrt::S_OK;
        }
        return comrt::implements<D, I...>::QueryInterface(riid, ppv);
    }
    // A new reference to the object's IUnknown.
    comrt::com_ptr<comrt::IUnknown> identity_ptr() { return comrt::com_ptr<comrt::IUnknown>::copy(identity()); }
};

// ---- lists ----------------------------------------------------------------------------------------------

// The elements of a list in order: objects as VT_DISPATCH, plain values as they came.
class snapshot;  // host/snapshot.h

class list_base : public object {
public:
    const std::vector<comrt::variant>& elements() const { return elements_; }
    std::size_t size() const { return elements_.size(); }
    // The host object of element i (0-based); null for a plain value or a foreign object.
    object* element(std::size_t i) const;
    void clear() {
        ++changes_;
        elements_.clear();
    }
    void write_json(json_writer& w) const override;  // an array
    list_base* as_list() override { return this; }

protected:
    // Before k (> 0) inserts ahead of element k, After k behind element k; both 0 appends; positions past
    // the end append; negative positions, and both given, are E_INVALIDARG.
    comrt::HRESULT insert(comrt::IDispatch* element, const comrt::LONG* before, const comrt::LONG* after);
    comrt::HRESULT append(comrt::IDispatch* element);
    comrt::HRESULT append(const comrt::VARIANT* v);
    // The answer to IDispatch::Invoke(DISPID_NEWENUM): an IEnumVARIANT over the elements, as VT_UNKNOWN.
    comrt::HRESULT enumerate(comrt::VARIANT* result) const;

private:
    friend class snapshot;
    std::vector<comrt::variant> elements_;
    std::uint64_t changes_ = 0;
};

// A list class: answers the enumerator through IDispatch::Invoke, as automation collections do.
template <class D, class I>
class list_object : public com_object<D, list_base, I> {
public:
    comrt::HRESULT Invoke(comrt::DISPID id, comrt::REFIID, comrt::LCID, std::uint16_t, comrt::DISPPARAMS*,
                          comrt::VARIANT* result, comrt::EXCEPINFO*, std::uint32_t*) override {
        if (id != comrt::DISPID_NEWENUM) return comrt::DISP_E_MEMBERNOTFOUND;
        if (auto hr = call(qualified{D::interface_name, "_NewEnum"}); comrt::failed(hr)) return hr;
        if (!result) return comrt::E_POINTER;
        return this->enumerate(result);
    }
};

// ---- item references and items --------------------------------------------------------------------------

// DDItemRef: an item name and its ItemKind.
class item_ref final : public com_object<item_ref, object, hostapi::IDDItemRef> {
public:
    static constexpr const char* interface_name = "IDDItemRef";
    const char* class_name() const override { return "DDItemRef"; }

    comrt::HRESULT get_Name(comrt::BSTR* result) override;
    comrt::HRESULT get_Kind(comrt::LONG* result) override;
    comrt::HRESULT Init(comrt::BSTR* Name, comrt::LONG* Kind) override;

    bool initialised() const { return props().contains("Kind"); }
    std::u16string name() const;  // "" before Init
    std::u16string_view name_view() const;  // the same, valid while the name stays
    std::int32_t kind() const;    // -1 before Init
    void write_json(json_writer& w) const override;  // {"name": ..., "kind": "VARIABLE"}
    void write_members(json_writer& w) const;         // the same without the braces
    std::string trace_text() const override;  // loopCurrent/VARIABLE
    item_ref* as_item_ref() override { return this; }
};

class session_hooks;
class session_link;

// What every registered item has: its own reference and a generic view.
class item : public object {
public:
    // The session whose item table holds the item: what it asks for current values and computing. Null before
    // a session's table takes it in, and once that session has ended.
    session_hooks* session() const noexcept;
    // The reference that registration gave the item (property "ItemRef"); null before.
    const item_ref* ref() const;
    std::u16string name() const;  // "" without a reference
    std::u16string_view name_view() const;  // the same, valid while the name stays
    std::int32_t kind() const;    // -1 without a reference
    // Called by the session before each attribute request it makes (a command empties its transactions).
    virtual void before_request() {}
    // Drops what earlier requests wrote; the reference registration gave stays (and a command's transaction list).
    virtual void start_afresh() { props().erase_all_but({"ItemRef"}); }

    void write_json(json_writer& w) const override;        // {"name", "kind", every other property}
    void write_json_value(json_writer& w) const override;  // {"name", "kind"}
    // The members of write_json, without the braces.
    virtual void write_members(json_writer& w) const;
    std::string trace_text() const override;  // as its reference
    item* as_item() override { return this; }

private:
    // "name" and "kind" as the reference writes them; without a reference, null and the item's "class".
    void write_identity(json_writer& w) const;

    friend class item_table;
    std::shared_ptr<const session_link> session_;
};

// ---- what the host objects ask of the session that drives them --------------------------------------------

class session_hooks {
public:
    // The current value of a variable (left VT_EMPTY when the session has none).
    virtual void current_value(const item& variable, comrt::VARIANT* result) noexcept = 0;
    // Makes sure the library has computed the item's attributes (once per request of the session).
    virtual void ensure_computed(item& it) noexcept = 0;

protected:
    ~session_hooks() = default;
};
// Ties host objects to their session: shared by the session and its objects, and cut when the session ends,
// so that an object outliving its session answers as one of none.
class session_link {
public:
    explicit session_link(session_hooks* hooks) : hooks_(hooks) {}
    session_hooks* hooks() const noexcept { return hooks_; }
    void cut() noexcept { hooks_ = nullptr; }

private:
    session_hooks* hooks_;
};

// ---- the objects the host hands the library ---------------------------------------------------------------

// Positions of items by name, hashed: looked up by a view, without a copy of the name.
struct u16_hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const noexcept { return std::hash<std::u16string_view>{}(s); }
};
using item_positions = std::unordered_map<std::u16string, std::vector<std::size_t>, u16_hash, std::equal_to<>>;

// The component model's table of registered items: in order of Add, and by name.
class item_table final : public com_object<item_table, object, hostapi::IDDItemTable> {
public:
    static constexpr const char* interface_name = "IDDItemTable";
    const char* class_name() const override { return "ItemTable"; }

    // The items added become the session's (none: a table of no session, whose items answer no value).
    explicit item_table(std::shared_ptr<const session_link> session = nullptr) : session_(std::move(session)) {}

    // The generic view of the item of that name and kind (the latest added); null when none.
    comrt::HRESULT Find(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override;
    comrt::HRESULT Add(hostapi::IDDItem** Item) override;

    // Every item added, in order; an item added twice stands twice.
    const std::vector<comrt::com_ptr<hostapi::IDDItem>>& entries() const { return entries_; }
    std::vector<item*> items() const;
    // The latest item added under the name (and kind); null when none.
    item* find(std::u16string_view name) const;
    item* find(std::u16string_view name, std::int32_t kind) const;
    void clear();
    void write_json(json_writer& w) const override;  // the items, in order

private:
    friend class snapshot;
    std::vector<comrt::com_ptr<hostapi::IDDItem>> entries_;
    item_positions by_name_;
    std::uint64_t changes_ = 0;
    std::shared_ptr<const session_link> session_;
};

// Collects every message reported, in order.
class error_reporter final : public com_object<error_reporter, object, hostapi::IDDErrorReporter> {
public:
    static constexpr const char* interface_name = "IDDErrorReporter";
    const char* class_name() const override { return "ErrorReporter"; }

    comrt::HRESULT ReportError(comrt::BSTR* Message) override;

    // What the library reported in the requests themselves; reports made while the host computed an item of its
    // own accord (nested work) are not the request's and are left out.
    const std::vector<std::u16string>& messages() const { return messages_; }
    // Every report received, the host's own work included.
    std::uint64_t received() const { return received_; }
    void clear() {
        ++changes_;
        messages_.clear();
    }
    void write_json(json_writer& w) const override;

private:
    friend class snapshot;
    std::vector<std::u16string> messages_;
    std::uint64_t changes_ = 0;
    std::uint64_t received_ = 0;
};

// CommandList and RelationList.
class item_ref_list final : public list_object<item_ref_list, hostapi::IDDItemRefList> {
public:
    static constexpr const char* interface_name = "IDDItemRefList";
    const char* class_name() const override { return "ItemRefList"; }

    comrt::HRESULT Add(hostapi::IDDItemRef** Ref, comrt::LONG* Before, comrt::LONG* After) override;
};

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

// Resolves from the item table.
//
// A lookup that finds nothing answers S_OK and no object: ResolveVariable, ResolveReferenceArray and
// ResolveMethod for a name that no item of that kind bears (the library must then fail, E_POINTER),
// GetElement and GetMember for an index or name the array or collection lacks, for an element or member
// without a reference, or for a missing array or collection (the view of an item of another kind is none).
// Before answering from an array's elements or a collection's members, the kernel has the item's session
// compute that item (session_hooks::ensure_computed).
class kernel final : public com_object<kernel, object, hostapi::IDDKernel> {
public:
    static constexpr const char* interface_name = "IDDKernel";
    const char* class_name() const override { return "Kernel"; }

    explicit kernel(comrt::com_ptr<item_table> items);

    comrt::HRESULT ResolveVariable(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override;
    comrt::HRESULT ResolveReferenceArray(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override;
    comrt::HRESULT GetElement(hostapi::IDDReferenceArray** Array, comrt::VARIANT* Index,
                              hostapi::IDDItem** result) override;
    comrt::HRESULT GetMember(hostapi::IDDCollection** Collection, comrt::VARIANT* MemberName,
                             hostapi::IDDItem** result) override;
    comrt::HRESULT ResolveMethod(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override;

    // The same lookups for C++ callers; no trace, no computing.
    item* element(item& array, const comrt::VARIANT& index) const;
    item* member(item& collection, std::u16string_view name) const;

private:
    comrt::HRESULT resolve(hostapi::IDDItemRef** Ref, hostapi::ItemKind kind, const comrt::IID& view,
                           comrt::IDispatch** result) const;
    item* target(const object* element_or_member) const;
    comrt::com_ptr<item_table> items_;
};

}  // namespace host
