// The property store, the JSON forms of values, the common steps of the operations, and lists.
#include <algorithm>
#include <array>
#include <cstdio>

#include "host/objects.h"

namespace host {

using namespace comrt;

// ---- names ------------------------------------------------------------------------------------------------

namespace names {

namespace {
template <std::size_t N>
const char* pick(const std::array<const char*, N>& table, std::int32_t v) {
    return v >= 0 && static_cast<std::size_t>(v) < N ? table[static_cast<std::size_t>(v)] : nullptr;
}
}  // namespace

const char* item_kind(std::int32_t v) {
    static constexpr std::array<const char*, 10> t{"VARIABLE", "COMMAND", "MENU",         "EDIT_DISPLAY",    "METHOD",
                                                   "REFRESH",  "UNIT",    "WRITE_AS_ONE", "REFERENCE_ARRAY", "COLLECTION"};
    return pick(t, v);
}
const char* variable_type(std::int32_t v) {
    static constexpr std::array<const char*, 12> t{"FLOAT", nullptr, "INTEGER", "UNSIGNED_INTEGER",
                                                   "ENUMERATED", "BIT_ENUMERATED", "INDEX", "ASCII",
                                                   "PACKED_ASCII", nullptr, nullptr, "DATE"};
    return pick(t, v);
}
const char* handling_flag(std::int32_t v) { return pick(std::array<const char*, 2>{"WRITE", "READ"}, v); }
const char* class_flag(std::int32_t v) {
    static constexpr std::array<const char*, 13> t{
        "class_flag_0", "class_flag_1", "class_flag_2", "class_flag_3",  "ANALOG_OUTPUT", "class_flag_5", "class_flag_6",
        "HART",         "DEVICE",       "DYNAMIC",      "DIAGNOSTIC",    "class_flag_11", "LOCAL"};
    return pick(t, v);
}
const char* command_operation(std::int32_t v) { return pick(std::array<const char*, 3>{"READ", "WRITE", "COMMAND"}, v); }
const char* response_code_type(std::int32_t v) {
    static constexpr std::array<const char*, 7> t{"SUCCESS",    "DATA_ENTRY_WARNING", "MISC_WARNING", "DATA_ENTRY_ERROR",
                                                  "MODE_ERROR", "PROCESS_ERROR",      "MISC_ERROR"};
    return pick(t, v);
}
const char* data_item_kind(std::int32_t v) {
    return pick(std::array<const char*, 2>{"DATA_ITEM_CONSTANT", "DATA_ITEM_REFERENCE"}, v);
}
const char* menu_item_qualifier(std::int32_t v) { return pick(std::array<const char*, 2>{"DISPLAY_VALUE", "READ_ONLY"}, v); }
const char* status_class_flag(std::int32_t v) {
    switch (v) {
    case 0: return "status_class_0";
    case 5: return "status_class_5";
    case 9: return "status_class_9";
    case 13: return "status_class_13";
    case 15: return "status_class_15";
    default: return nullptr;
    }
}
const char* output_class_kind(std::int32_t v) { return v == 0 ? "DV" : v == 2 ? "AO" : nullptr; }
const char* output_class_flag(std::int32_t v) {
    return pick(std::array<const char*, 2>{"output_class_flag_0", "output_class_flag_1"}, v);
}

}  // namespace names

// ---- JSON -------------------------------------------------------------------------------------------------

std::string hresult_text(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

namespace {

nlohmann::ordered_json object_json(IUnknown* p) {
    if (!p) return nullptr;
    if (const object* o = object_of(p)) return o->json_value();
    return "(foreign object)";
}

nlohmann::ordered_json named(std::int32_t v, namer names) {
    const char* name = names ? names(v) : nullptr;
    return name ? nlohmann::ordered_json(name) : nlohmann::ordered_json(v);
}

std::string key_text(std::int32_t key, namer names) {
    const char* name = names ? names(key) : nullptr;
    return name ? name : std::to_string(key);
}

}  // namespace

nlohmann::ordered_json to_json(const VARIANT& v) {
    if (v.vt == VT_EMPTY) return nullptr;
    if (v.vt & VT_BYREF) {
        variant value;
        if (succeeded(VariantCopyInd(&value, &v))) return {{"BYREF", to_json(value)}};
        return {{vartype_name(v.vt), nullptr}};
    }
    nlohmann::ordered_json x;
    if (v.vt & VT_ARRAY) {
        x = nlohmann::ordered_json::array();
        LONG lo = 0, hi = -1;
        if (v.parray) SafeArrayGetLBound(v.parray, 1, &lo), SafeArrayGetUBound(v.parray, 1, &hi);
        for (LONG i = lo; i <= hi; ++i) {
            variant e;
            VARTYPE et = v.vt & VT_TYPEMASK;
            if (et == VT_VARIANT) {
                if (failed(SafeArrayGetElement(v.parray, &i, &e))) break;
            } else {
                e.vt = et;
                if (failed(SafeArrayGetElement(v.parray, &i, et == VT_BSTR ? static_cast<void*>(&e.bstrVal)
                                                                          : static_cast<void*>(&e.lVal)))) {
                    e.vt = VT_EMPTY;
                    break;
                }
            }
            x.push_back(to_json(e));
        }
        return {{vartype_name(v.vt), x}};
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
    case VT_BOOL: x = v.boolVal != 0; break;
    case VT_BSTR: x = to_utf8(bstr_view(v.bstrVal)); break;
    case VT_DISPATCH:
    case VT_UNKNOWN: x = object_json(v.punkVal); break;
    default: x = nullptr; break;
    }
    return {{vartype_name(v.vt), x}};
}

nlohmann::ordered_json to_json(const value& v, namer names) {
    return std::visit(
        [&](const auto& x) -> nlohmann::ordered_json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::u16string>) return to_utf8(x);
            else if constexpr (std::is_same_v<T, std::int32_t>) return named(x, names);
            else if constexpr (std::is_same_v<T, bool>) return x;
            else if constexpr (std::is_same_v<T, variant>) return to_json(static_cast<const VARIANT&>(x));
            else return object_json(x.get());
        },
        v);
}

// ---- property store ---------------------------------------------------------------------------------------

property_store::slot* property_store::find(std::string_view name) {
    auto it = std::find_if(slots_.begin(), slots_.end(), [&](const slot& s) { return s.name == name; });
    return it == slots_.end() ? nullptr : &*it;
}
const property_store::slot* property_store::find(std::string_view name) const {
    return const_cast<property_store*>(this)->find(name);
}
property_store::slot& property_store::at(std::string_view name, namer names) {
    slot* s = find(name);
    if (!s) s = &slots_.emplace_back(slot{std::string(name)});
    if (names) s->names = names;
    return *s;
}

void property_store::set(std::string_view name, value v, namer names) {
    ++changes_;
    slot& s = at(name, names);
    s.keyed.clear();
    s.single = std::move(v);
}

void property_store::set_at(std::string_view name, std::int32_t key, value v, namer key_names) {
    ++changes_;
    slot& s = at(name, key_names);
    s.single.reset();
    auto it = std::find_if(s.keyed.begin(), s.keyed.end(), [&](const entry& e) { return e.first == key; });
    if (it != s.keyed.end()) it->second = std::move(v);  // in place: the key keeps its position
    else s.keyed.emplace_back(key, std::move(v));
}

void property_store::erase(std::string_view name) {
    ++changes_;
    std::erase_if(slots_, [&](const slot& s) { return s.name == name; });
}

bool property_store::contains(std::string_view name) const { return find(name) != nullptr; }

const value* property_store::get(std::string_view name) const {
    const slot* s = find(name);
    return s && s->single ? &*s->single : nullptr;
}

const value* property_store::get_at(std::string_view name, std::int32_t key) const {
    const slot* s = find(name);
    if (!s) return nullptr;
    for (auto& e : s->keyed)
        if (e.first == key) return &e.second;
    return nullptr;
}

const std::vector<property_store::entry>* property_store::entries(std::string_view name) const {
    const slot* s = find(name);
    return s && !s->single ? &s->keyed : nullptr;
}

std::vector<std::string> property_store::names() const {
    std::vector<std::string> r;
    for (auto& s : slots_) r.push_back(s.name);
    return r;
}

const std::u16string* property_store::text(std::string_view name) const {
    const value* v = get(name);
    return v ? std::get_if<std::u16string>(v) : nullptr;
}

std::optional<std::int32_t> property_store::integer(std::string_view name) const {
    const value* v = get(name);
    const std::int32_t* i = v ? std::get_if<std::int32_t>(v) : nullptr;
    return i ? std::optional<std::int32_t>(*i) : std::nullopt;
}

IUnknown* property_store::object(std::string_view name) const {
    const value* v = get(name);
    auto* p = v ? std::get_if<com_ptr<IUnknown>>(v) : nullptr;
    return p ? p->get() : nullptr;
}

nlohmann::ordered_json property_store::to_json() const {
    nlohmann::ordered_json r = nlohmann::ordered_json::object();
    for (auto& s : slots_) {
        if (s.single) {
            r[s.name] = host::to_json(*s.single, s.names);
            continue;
        }
        bool flags = std::all_of(s.keyed.begin(), s.keyed.end(),
                                 [](const entry& e) { return std::holds_alternative<bool>(e.second); });
        nlohmann::ordered_json x = flags ? nlohmann::ordered_json::object() : nlohmann::ordered_json::array();
        for (auto& [key, v] : s.keyed) {
            if (flags) x[key_text(key, s.names)] = std::get<bool>(v);
            else x.push_back({{"key", named(key, s.names)}, {"value", host::to_json(v)}});
        }
        r[s.name] = std::move(x);
    }
    return r;
}

// ---- object -----------------------------------------------------------------------------------------------

nlohmann::ordered_json object::to_json() const { return props().to_json(); }

object* object_of(IUnknown* p) { return p ? dynamic_cast<object*>(p) : nullptr; }

HRESULT object::store(std::string_view name, BSTR text) {
    return guarded([&] { props().set(name, std::u16string(bstr_view(text))); });
}
HRESULT object::store(std::string_view name, BSTR* text) { return text ? store(name, *text) : E_POINTER; }
HRESULT object::store(std::string_view name, std::int32_t v, namer names) {
    return guarded([&] { props().set(name, v, names); });
}
HRESULT object::store(std::string_view name, const LONG* v, namer names) { return v ? store(name, *v, names) : E_POINTER; }
HRESULT object::store(std::string_view name, const SHORT* v, namer names) {
    return v ? store(name, std::int32_t{*v}, names) : E_POINTER;
}
HRESULT object::store(std::string_view name, boolean v) {
    return guarded([&] { props().set(name, v.value != VARIANT_FALSE); });
}
HRESULT object::store(std::string_view name, const VARIANT* v) {
    if (!v) return E_POINTER;
    return guarded([&] {
        variant copy;
        check(VariantCopyInd(&copy, v));
        props().set(name, std::move(copy));
    });
}
HRESULT object::store(std::string_view name, const LONG* key, const VARIANT* v) {
    if (!key || !v) return E_POINTER;
    return guarded([&] {
        variant copy;
        check(VariantCopyInd(&copy, v));
        props().set_at(name, *key, std::move(copy));
    });
}
HRESULT object::store_flag(std::string_view name, const LONG* index, VARIANT_BOOL v, namer names) {
    if (!index) return E_POINTER;
    return guarded([&] { props().set_at(name, *index, v != VARIANT_FALSE, names); });
}
HRESULT object::store_object(std::string_view name, IUnknown* p) {
    return guarded([&] { props().set(name, com_ptr<IUnknown>::copy(p)); });
}
HRESULT object::store_object(std::string_view name, std::int32_t key, IUnknown* p) {
    return guarded([&] { props().set_at(name, key, com_ptr<IUnknown>::copy(p)); });
}
HRESULT object::answer(std::string_view name, BSTR* result) const {
    if (!result) return E_POINTER;
    *result = nullptr;
    const std::u16string* t = props().text(name);
    return guarded([&] { *result = bstr(t ? std::u16string_view(*t) : std::u16string_view()).detach(); });
}
HRESULT object::answer_as(IUnknown* p, const IID& iid, void** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return p ? p->QueryInterface(iid, result) : S_OK;
}

// ---- lists ------------------------------------------------------------------------------------------------

object* list_base::element(std::size_t i) const {
    const variant& v = elements_.at(i);
    return v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN ? object_of(v.punkVal) : nullptr;
}

nlohmann::ordered_json list_base::to_json() const {
    nlohmann::ordered_json r = nlohmann::ordered_json::array();
    for (auto& e : elements_)
        r.push_back(e.vt == VT_DISPATCH || e.vt == VT_UNKNOWN ? object_json(e.punkVal) : host::to_json(e));
    return r;
}

HRESULT list_base::insert(IDispatch* element, const LONG* before, const LONG* after) {
    if (!before || !after) return E_POINTER;
    if (*before < 0 || *after < 0 || (*before && *after)) return E_INVALIDARG;
    if (!element) return E_POINTER;
    std::size_t at = elements_.size();
    if (*before) at = std::min<std::size_t>(static_cast<std::size_t>(*before) - 1, at);
    if (*after) at = std::min<std::size_t>(static_cast<std::size_t>(*after), at);
    return guarded([&] {
        variant v;
        v.vt = VT_DISPATCH;
        v.pdispVal = element;
        element->AddRef();
        ++changes_;
        elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(at), std::move(v));
    });
}

HRESULT list_base::append(IDispatch* element) {
    static constexpr LONG none = 0;
    return insert(element, &none, &none);
}

HRESULT list_base::append(const VARIANT* v) {
    if (!v) return E_POINTER;
    return guarded([&] {
        variant copy;
        check(VariantCopyInd(&copy, v));
        ++changes_;
        elements_.push_back(std::move(copy));
    });
}

HRESULT list_base::enumerate(VARIANT* result) const {
    VariantInit(result);
    IEnumVARIANT* e = nullptr;
    HRESULT hr = CreateVariantEnumerator(elements_.data(), static_cast<ULONG>(elements_.size()), &e);
    if (failed(hr)) return hr;
    result->vt = VT_UNKNOWN;
    result->punkVal = e;
    return S_OK;
}

}  // namespace host
