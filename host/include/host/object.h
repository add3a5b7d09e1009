// What every host object has: the store of everything the library wrote into it, readable back from C++ and
// written as JSON, and the steps its operations share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "comrt/comrt.h"
#include "host/calls.h"
#include "host/enum_names.h"
#include "host/json_writer.h"
#include "host/property_store.h"

namespace host {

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

}  // namespace host
