// What the host's class files share: the class table entries and the generic view of the item classes.
#pragma once

#include <span>
#include <string>

#include "host/objects.h"

namespace host {

// One creatable host class.
struct class_entry {
    comrt::CLSID clsid;
    const char* name;
    comrt::HRESULT (*create)(comrt::REFIID riid, void** ppv);
};

template <class D>
comrt::HRESULT create_instance(comrt::REFIID riid, void** ppv) {
    if (!ppv) return comrt::E_POINTER;
    *ppv = nullptr;
    return comrt::guarded([&] { comrt::check(comrt::make_object<D>()->QueryInterface(riid, ppv)); });
}

// The creatable classes of each area, in the order of hostapi::host_classes.
std::span<const class_entry> reference_classes();   // items.cpp
std::span<const class_entry> variable_classes();    // variables.cpp
std::span<const class_entry> collection_classes();  // collections.cpp
std::span<const class_entry> command_classes();     // commands.cpp
std::span<const class_entry> menu_classes();        // menus.cpp
std::span<const class_entry> method_classes();      // methods.cpp

// Hands out a new reference.
template <class I, class R>
comrt::HRESULT give(I* p, R** result) {
    if (!result) return comrt::E_POINTER;
    if (p) p->AddRef();
    *result = p;
    return comrt::S_OK;
}

// An item class: its typed interface and the generic view (IDDItem) are one object. The typed views of the
// generic item answer the object itself for its own kind and no object (S_OK) for the others.
template <class D, class Typed>
class item_object : public com_object<D, item, Typed, hostapi::IDDItem> {
public:
    // The two registration operations that every typed item interface has.
    comrt::HRESULT putref_ItemRef(hostapi::IDDItemRef** Ref) override {
        if (auto hr = call(qualified{D::interface_name, "putref_ItemRef"}, Ref); comrt::failed(hr)) return hr;
        if (!Ref) return comrt::E_POINTER;
        return this->store_object("ItemRef", *Ref);
    }
    comrt::HRESULT get_GenericItem(hostapi::IDDItem** result) override {
        if (auto hr = call(qualified{D::interface_name, "get_GenericItem"}); comrt::failed(hr)) return hr;
        return give(static_cast<hostapi::IDDItem*>(this), result);
    }

    // IDDItem
    comrt::HRESULT get_ItemRef(hostapi::IDDItemRef** result) override {
        if (auto hr = call("IDDItem.get_ItemRef"); comrt::failed(hr)) return hr;
        return this->answer("ItemRef", result);
    }
    comrt::HRESULT get_Variable(comrt::IDispatch** result) override {
        return view<hostapi::IDDVariable>("IDDItem.get_Variable", result);
    }
    comrt::HRESULT get_Method(comrt::IDispatch** result) override {
        return view<hostapi::IDDMethod>("IDDItem.get_Method", result);
    }
    comrt::HRESULT get_ReferenceArray(hostapi::IDDReferenceArray** result) override {
        return view<hostapi::IDDReferenceArray>("IDDItem.get_ReferenceArray", result);
    }
    comrt::HRESULT get_Collection(hostapi::IDDCollection** result) override {
        return view<hostapi::IDDCollection>("IDDItem.get_Collection", result);
    }

private:
    template <class I, class R>
    comrt::HRESULT view(std::string_view op, R** result) {
        if (auto hr = call(op); comrt::failed(hr)) return hr;
        if (!result) return comrt::E_POINTER;
        *result = nullptr;
        if constexpr (std::is_same_v<I, Typed>) {
            // A variable is asked for through its generic item when the library wants its attributes
            // (copied enumeration labels): make sure they are there.
            if constexpr (std::is_same_v<I, hostapi::IDDVariable>)
                if (auto* session = this->session()) session->ensure_computed(*this);
            return give(static_cast<I*>(this), result);
        }
        return comrt::S_OK;
    }
};

}  // namespace host
