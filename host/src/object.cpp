// The steps that the operations of host objects share.
#include "host/object.h"

#include "host/trace_names.h"

namespace host {

using namespace comrt;

// The text is copied into the property, so the caller's BSTR is not kept.
HRESULT object::store(std::string_view name, BSTR text) {
    return guarded([&] { props().set(name, std::u16string(bstr_view(text))); });
}
// Each pointer form answers E_POINTER for a null pointer and otherwise passes the value on to the
// form that stores it.
HRESULT object::store(std::string_view name, BSTR* text) { return text ? store(name, *text) : E_POINTER; }
HRESULT object::store(std::string_view name, std::int32_t v, namer names) {
    return guarded([&] { props().set(name, v, names); });
}
HRESULT object::store(std::string_view name, const LONG* v, namer names) { return v ? store(name, *v, names) : E_POINTER; }
// A SHORT is widened to int32, so every integer property is kept at one width.
HRESULT object::store(std::string_view name, const SHORT* v, namer names) {
    return v ? store(name, std::int32_t{*v}, names) : E_POINTER;
}
// Any value other than VARIANT_FALSE is stored as true.
HRESULT object::store(std::string_view name, boolean v) {
    return guarded([&] { props().set(name, v.value != VARIANT_FALSE); });
}
// VariantCopyInd follows a by-reference variant, so the property holds the value itself.
HRESULT object::store(std::string_view name, const VARIANT* v) {
    if (!v) return E_POINTER;
    return guarded([&] {
        variant copy;
        check(VariantCopyInd(&copy, v));
        props().set(name, std::move(copy));
    });
}
// Stores the value at position *key of the named property instead of replacing the whole property.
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
// The result is nulled first. A missing or non-text property is answered from an empty text.
HRESULT object::answer(std::string_view name, BSTR* result) const {
    if (!result) return E_POINTER;
    *result = nullptr;
    const std::u16string* t = props().text(name);
    return guarded([&] { *result = bstr(t ? std::u16string_view(*t) : std::u16string_view()).detach(); });
}

// An object that is not a host object is traced as just "object".
std::string trace_text_of(IUnknown* p) {
    const object* o = object_of(p);
    return o ? o->trace_text() : "object";
}

// A null object answers S_OK with a null result, not an error.
HRESULT object::answer_as(IUnknown* p, const IID& iid, void** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return p ? p->QueryInterface(iid, result) : S_OK;
}

}  // namespace host
