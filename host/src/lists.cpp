// The lists the library fills.
#include "host/lists.h"

#include <algorithm>
#include <cstddef>

#include "stored_value_forms.h"

namespace host {

using namespace comrt;
using namespace hostapi;

// Checked access: an index at or past the end throws std::out_of_range from at(). Only dispatch or
// unknown elements lead to a host object; a value of any other variant kind answers nullptr.
object* list_base::element(std::size_t i) const {
    const variant& v = elements_.at(i);
    return v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN ? object_of(v.punkVal) : nullptr;
}

// Elements are written in list order: an object element goes through write_unknown, and any other
// variant is written as a plain value.
void list_base::write_json(json_writer& w) const {
    w.begin_array();
    for (auto& e : elements_) {
        if (e.vt == VT_DISPATCH || e.vt == VT_UNKNOWN) write_unknown(w, e.punkVal);
        else host::write_json(w, e);
    }
    w.end_array();
}

// Before and After are 1-based positions where 0 means unset, and setting both is invalid. With 3
// elements, Before=2 gives at=1, so the element lands ahead of the second one. After=2 gives at=2,
// just behind the second. After=10 is clamped to 3, the end. The pointer and position checks come
// before the element check, so a null element with bad positions answers E_INVALIDARG.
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
        // The stored variant keeps its own reference on the element, taken here as it enters the
        // list.
        element->AddRef();
        ++changes_;
        elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(at), std::move(v));
    });
}

// With both positions zero, insert puts the element at the end.
HRESULT list_base::append(IDispatch* element) {
    static constexpr LONG none = 0;
    return insert(element, &none, &none);
}

// VariantCopyInd follows a by-reference variant, so the list keeps the value and not the caller's
// storage. A failed copy stops at check, before the change count or the list moves.
HRESULT list_base::append(const VARIANT* v) {
    if (!v) return E_POINTER;
    return guarded([&] {
        variant copy;
        check(VariantCopyInd(&copy, v));
        ++changes_;
        elements_.push_back(std::move(copy));
    });
}

// The result is set empty first, so a failed enumerator still leaves a valid VARIANT for the
// caller.
HRESULT list_base::enumerate(VARIANT* result) const {
    VariantInit(result);
    IEnumVARIANT* e = nullptr;
    HRESULT hr = CreateVariantEnumerator(elements_.data(), static_cast<ULONG>(elements_.size()), &e);
    if (failed(hr)) return hr;
    result->vt = VT_UNKNOWN;
    result->punkVal = e;
    return S_OK;
}

HRESULT item_ref_list::Add(IDDItemRef** Ref, LONG* Before, LONG* After) {
    if (auto hr = call("IDDItemRefList.Add", Ref, Before, After); failed(hr)) return hr;
    return Ref ? insert(*Ref, Before, After) : E_POINTER;
}

}  // namespace host
