// The host's objects rendered as a tree of JSON values, one node per value, the way the host showed them
// before it wrote its JSON as it goes. Kept as the reference that the written form must equal byte for byte.
#pragma once

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "comrt/comrt.h"
#include "host/objects.h"
#include "host/session.h"

namespace json_tree {

using json = nlohmann::ordered_json;

// Declared ahead because as_property, reached from of_variant through of_unknown, calls it before
// its definition below.
json of_object(const host::object& o, const host::session& s);

// Declared ahead so that of_variant can render interface pointers before the object renderers are
// defined.
inline json of_unknown(comrt::IUnknown* p, const host::session& s);

// Renders a variant as a one-key object from its type name to its value; an empty variant alone
// renders as bare null without that wrapper.
inline json of_variant(const comrt::VARIANT& v, const host::session& s) {
    using namespace comrt;
    if (v.vt == VT_EMPTY) return nullptr;
    // A by-reference variant is copied through to the value it points at and nested under "BYREF";
    // when that copy fails, only the type name with null is kept.
    if (v.vt & VT_BYREF) {
        variant value;
        if (succeeded(VariantCopyInd(&value, &v))) return {{"BYREF", of_variant(value, s)}};
        return {{host::vartype_name(v.vt), nullptr}};
    }
    json x;
    if (v.vt & VT_ARRAY) {
        x = json::array();
        // With hi starting below lo, a null array runs no iterations and renders as an empty list.
        LONG lo = 0, hi = -1;
        // Only the first dimension's bounds are read, so a multi-dimensional array is walked along
        // dimension 1 alone.
        if (v.parray) SafeArrayGetLBound(v.parray, 1, &lo), SafeArrayGetUBound(v.parray, 1, &hi);
        for (LONG i = lo; i <= hi; ++i) {
            variant e;
            VARTYPE et = v.vt & VT_TYPEMASK;
            if (et == VT_VARIANT) {
                // A failed read ends the list there, keeping the elements rendered so far.
                if (failed(SafeArrayGetElement(v.parray, &i, &e))) break;
            } else {
                e.vt = et;
                // Elements other than variants are read into the variant's own storage, the string
                // slot for BSTR and the lVal slot for every other type, with vt set to the element
                // type so the recursive call renders it.
                if (failed(SafeArrayGetElement(v.parray, &i, et == VT_BSTR ? static_cast<void*>(&e.bstrVal)
                                                                          : static_cast<void*>(&e.lVal)))) {
                    e.vt = VT_EMPTY;
                    break;
                }
            }
            x.push_back(of_variant(e, s));
        }
        // For example, an array of two I4 elements renders as the array type's name mapped to a
        // list of two one-key objects.
        return {{host::vartype_name(v.vt), x}};
    }
    switch (v.vt) {
    case VT_NULL: x = nullptr; break;
    case VT_I2: x = v.iVal; break;
    case VT_I4: x = v.lVal; break;
    case VT_I1: x = v.cVal; break;
    case VT_UI1: x = v.bVal; break;
    case VT_UI2: x = v.uiVal; break;
    case VT_UI4: x = v.ulVal; break;
    case VT_ERROR: x = v.scode; break;
    case VT_R4: x = v.fltVal; break;
    case VT_R8: x = v.dblVal; break;
    // Any non-zero boolean renders as true.
    case VT_BOOL: x = v.boolVal != 0; break;
    case VT_BSTR: x = to_utf8(bstr_view(v.bstrVal)); break;
    case VT_DISPATCH:
    case VT_UNKNOWN: x = of_unknown(v.punkVal, s); break;
    // Types not handled above keep their type name, with null as the value.
    default: x = nullptr; break;
    }
    return {{host::vartype_name(v.vt), x}};
}

// Uses the namer's text when a namer is given and it names `v`; otherwise the number itself, so 3
// with no namer renders as 3.
inline json named(std::int32_t v, host::namer names) {
    const char* name = names ? names(v) : nullptr;
    return name ? json(name) : json(v);
}

// Strings become UTF-8, integers go through the namer, variants through of_variant, and the
// remaining alternative is rendered from the interface pointer its get() returns.
inline json of_value(const host::value& v, const host::session& s, host::namer names = nullptr) {
    return std::visit(
        [&](const auto& x) -> json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::u16string>) return comrt::to_utf8(x);
            else if constexpr (std::is_same_v<T, std::int32_t>) return named(x, names);
            else if constexpr (std::is_same_v<T, bool>) return x;
            else if constexpr (std::is_same_v<T, comrt::variant>) return of_variant(x, s);
            else return of_unknown(x.get(), s);
        },
        v);
}

// Properties appear in the order props.names() gives, which ordered_json keeps in the output.
inline json of_props(const host::property_store& props, const host::session& s) {
    json r = json::object();
    for (const std::string& name : props.names()) {
        host::namer names = props.names_of(name);
        if (const host::value* v = props.get(name)) {
            r[name] = of_value(*v, s, names);
            continue;
        }
        // Assumes that a name without a single value always has keyed entries.
        const auto& keyed = *props.entries(name);
        // all_of is true on an empty set, so a property with no entries renders as an empty
        // object.
        bool flags = std::all_of(keyed.begin(), keyed.end(),
                                 [](const auto& e) { return std::holds_alternative<bool>(e.second); });
        json x = flags ? json::object() : json::array();
        for (auto& [key, v] : keyed) {
            const char* key_name = names ? names(key) : nullptr;
            // For a flag set, a key the namer cannot name is written in decimal, so key 4 becomes
            // "4".
            if (flags) x[key_name ? key_name : std::to_string(key)] = std::get<bool>(v);
            else x.push_back({{"key", named(key, names)}, {"value", of_value(v, s)}});
        }
        r[name] = std::move(x);
    }
    return r;
}

inline json of_ref(const host::item_ref& r) {
    // An uninitialised reference still carries both keys, with null values, so every reference has
    // the same shape.
    if (!r.initialised()) return {{"name", nullptr}, {"kind", nullptr}};
    const char* kind = host::names::item_kind(r.kind());
    return {{"name", comrt::to_utf8(r.name())}, {"kind", kind ? json(kind) : json(r.kind())}};
}

// How an object shows as a property of another: an item as its reference only.
inline json as_property(const host::object& o, const host::session& s) {
    // An item without a reference shows null name and kind, plus its class name so that it can
    // still be told apart.
    if (auto* it = dynamic_cast<const host::item*>(&o)) {
        const host::item_ref* r = it->ref();
        return r ? of_ref(*r) : json{{"name", nullptr}, {"kind", nullptr}, {"class", o.class_name()}};
    }
    return of_object(o, s);
}

inline json of_unknown(comrt::IUnknown* p, const host::session& s) {
    // A null pointer becomes null; a pointer with no host object behind it becomes a fixed text.
    if (!p) return nullptr;
    if (const host::object* o = host::object_of(p)) return as_property(*o, s);
    return "(foreign object)";
}

inline json of_object(const host::object& o, const host::session& s) {
    // References are checked before items, so an object that is both renders as a reference only.
    if (auto* r = dynamic_cast<const host::item_ref*>(&o)) return of_ref(*r);
    if (auto* it = dynamic_cast<const host::item*>(&o)) {
        json r = as_property(o, s);
        json properties = of_props(o.props(), s);
        // The item's properties are laid over its reference fields; ItemRef is skipped because
        // name and kind already carry it.
        for (auto& [k, v] : properties.items())
            if (k != "ItemRef") r[k] = v;
        // Only DDVariable items get a Value, taken from the session by the item's name and left
        // out while it is empty.
        if (std::string_view(o.class_name()) == "DDVariable") {
            comrt::variant v = s.value(comrt::to_utf8(it->name()));
            if (v.vt != comrt::VT_EMPTY) r["Value"] = of_variant(v, s);
        }
        return r;
    }
    if (auto* list = dynamic_cast<const host::list_base*>(&o)) {
        json r = json::array();
        // Interface elements skip of_variant's type-name wrapper and render as the object itself.
        for (auto& e : list->elements())
            r.push_back(e.vt == comrt::VT_DISPATCH || e.vt == comrt::VT_UNKNOWN ? of_unknown(e.punkVal, s)
                                                                                : of_variant(e, s));
        return r;
    }
    if (std::string_view(o.class_name()) == "ClassFlags") {
        json flags = of_props(o.props(), s);
        // A ClassFlags object collapses to its Flag property, or to an empty object when it has
        // none.
        return flags.contains("Flag") ? flags["Flag"] : json::object();
    }
    return of_props(o.props(), s);
}

inline json identity(const host::session& s) {
    using namespace comrt;
    json j = json::object();
    hostapi::IKernelInformation* info = s.kernel_information();
    auto text = [&](const char* key, auto get) {
        bstr t;
        HRESULT hr = get(t.put());
        // A failing getter is recorded as an error object under its own key, so one failure does
        // not hide the others.
        j[key] = failed(hr) ? json{{"error", host::failure_text({hr})}} : json(t.utf8());
    };
    auto picture = [&](const char* key, HRESULT (hostapi::IKernelInformation::*get)(IPictureDisp**)) {
        com_ptr<IPictureDisp> p;
        HRESULT hr = (info->*get)(p.put());
        if (failed(hr) || !p) {
            // A successful call that yields no picture is reported as E_POINTER.
            j[key] = {{"error", host::failure_text({failed(hr) ? hr : E_POINTER})}};
            return;
        }
        LONG count = 0;
        // The count's result is not checked; on failure count stays 0 and no images are listed.
        p->get_ImageCount(&count);
        json images = json::array();
        for (LONG i = 0; i < count; ++i) {
            LONG w = 0, h = 0, colours = 0;
            p->GetImageSize(i, &w, &h);
            p->GetImageColours(i, &colours);
            images.push_back({{"width", w}, {"height", h}, {"colours", colours}});
        }
        j[key] = {{"images", images}};
    };
    picture("ManufacturerIcon", &hostapi::IKernelInformation::get_ManufacturerIcon);
    text("ManufacturerName", [&](BSTR* r) { return info->get_ManufacturerName(r); });
    picture("DeviceIcon", &hostapi::IKernelInformation::get_DeviceIcon);
    text("DeviceName", [&](BSTR* r) { return info->get_DeviceName(r); });
    text("DeviceDescription", [&](BSTR* r) { return info->get_DeviceDescription(r); });
    text("ExternalHelpFile", [&](BSTR* r) { return info->get_ExternalHelpFile(r); });
    json menus = json::object();
    // Standard menu entries 1 through 12 are keyed by their decimal id.
    for (LONG id = 1; id <= 12; ++id) {
        bstr t;
        HRESULT hr = info->get_StdMenuEntry(id, t.put());
        menus[std::to_string(id)] = failed(hr) ? json{{"error", host::failure_text({hr})}} : json(t.utf8());
    }
    j["StdMenuEntry"] = menus;
    // Only the extended menu entry at index 0 is read.
    text("ExtMenuEntry", [&](BSTR* r) { return info->get_ExtMenuEntry(0, r); });
    text("ServerPath", [&](BSTR* r) { return info->get_ServerPath(r); });
    text("ServerName", [&](BSTR* r) { return info->get_ServerName(r); });
    text("GetLocalVersion", [&](BSTR* r) { return info->get_GetLocalVersion(r); });
    return j;
}

// {"identity", "items", "reports"}; `failure(item)` gives the error of an item's last request (0: none).
template <class Failure>
json dump(const host::session& s, Failure failure) {
    json items = json::array();
    // Items keep the session's order; an error key is added only when `failure` returns a failing
    // HRESULT.
    for (host::item* it : s.items().items()) {
        json x = of_object(*it, s);
        if (comrt::HRESULT hr = failure(*it); comrt::failed(hr)) x["error"] = host::failure_text({hr});
        items.push_back(std::move(x));
    }
    return {{"identity", identity(s)}, {"items", std::move(items)}, {"reports", s.reports()}};
}

}  // namespace json_tree
