// Item references, and what every item has in common.
#include "classes.h"

namespace host {

using namespace comrt;
using namespace hostapi;

// ---- DDItemRef --------------------------------------------------------------------------------------------

HRESULT item_ref::get_Name(BSTR* result) {
    if (auto hr = call("IDDItemRef.get_Name"); failed(hr)) return hr;
    return answer("Name", result);
}

HRESULT item_ref::get_Kind(LONG* result) {
    if (auto hr = call("IDDItemRef.get_Kind"); failed(hr)) return hr;
    if (!result) return E_POINTER;
    *result = kind();
    return S_OK;
}

HRESULT item_ref::Init(BSTR* Name, LONG* Kind) {
    if (auto hr = call("IDDItemRef.Init", Name, Kind); failed(hr)) return hr;
    if (!Name || !Kind) return E_POINTER;
    return guarded([&] {
        props().set("Name", std::u16string(bstr_view(*Name)));
        props().set("Kind", std::int32_t{*Kind}, names::item_kind);
    });
}

std::u16string item_ref::name() const {
    const std::u16string* n = props().text("Name");
    return n ? *n : std::u16string();
}

std::int32_t item_ref::kind() const { return props().integer("Kind").value_or(-1); }

nlohmann::ordered_json item_ref::to_json() const {
    if (!initialised()) return {{"name", nullptr}, {"kind", nullptr}};
    return {{"name", to_utf8(name())}, {"kind", host::to_json(value(kind()), names::item_kind)}};
}

std::string item_ref::trace_text() const {
    if (!initialised()) return "?/?";
    const char* k = names::item_kind(kind());
    return to_utf8(name()) + '/' + (k ? std::string(k) : std::to_string(kind()));
}

// ---- items ------------------------------------------------------------------------------------------------

const item_ref* item::ref() const { return object_as<item_ref>(props().object("ItemRef")); }

std::u16string item::name() const {
    const item_ref* r = ref();
    return r ? r->name() : std::u16string();
}

std::int32_t item::kind() const {
    const item_ref* r = ref();
    return r ? r->kind() : -1;
}

nlohmann::ordered_json item::json_value() const {
    const item_ref* r = ref();
    return r ? r->to_json() : nlohmann::ordered_json{{"name", nullptr}, {"kind", nullptr}, {"class", class_name()}};
}

nlohmann::ordered_json item::to_json() const {
    nlohmann::ordered_json r = json_value();
    auto properties = props().to_json();
    for (auto& [k, v] : properties.items())
        if (k != "ItemRef") r[k] = v;
    return r;
}

std::string item::trace_text() const {
    const item_ref* r = ref();
    return r ? r->trace_text() : std::string(class_name());
}

// ---- class table ------------------------------------------------------------------------------------------

std::span<const class_entry> reference_classes() {
    static const class_entry entries[] = {{CLSID_DDItemRef, "DDItemRef", create_instance<item_ref>}};
    return entries;
}

}  // namespace host
