// The kernel: variables, reference arrays and methods resolved by reference, and the elements and members of
// arrays and collections, all from the item table.
#include "host/kernel.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "host/calls.h"
#include "host/lists.h"
#include "host/session_link.h"

namespace host {

using namespace comrt;
using namespace hostapi;

// Every lookup made by the methods below goes through this item table.
kernel::kernel(com_ptr<item_table> items) : items_(std::move(items)) {}

// The item is looked up by the reference's name and the kind the caller asks for, not the
// reference's own Kind. A missing item, or a Ref that is not an item_ref, gives S_OK with a null
// result; a QueryInterface failure comes back through check and guarded.
HRESULT kernel::resolve(IDDItemRef** Ref, ItemKind kind, const IID& view, IDispatch** result) const {
    if (!Ref || !result) return E_POINTER;
    *result = nullptr;
    return guarded([&] {
        const item_ref* r = object_as<item_ref>(*Ref);
        // The typed view, handed out as the IDispatch it derives from.
        if (item* it = r ? items_->find(r->name_view(), value_of(kind)) : nullptr)
            check(it->identity()->QueryInterface(view, reinterpret_cast<void**>(result)));
    });
}

HRESULT kernel::ResolveVariable(IDDItemRef** Ref, IDispatch** result) {
    if (auto hr = call("IDDKernel.ResolveVariable", Ref); failed(hr)) return hr;
    return resolve(Ref, ItemKind::VARIABLE, IDDVariable::iid, result);
}

HRESULT kernel::ResolveReferenceArray(IDDItemRef** Ref, IDispatch** result) {
    if (auto hr = call("IDDKernel.ResolveReferenceArray", Ref); failed(hr)) return hr;
    // The element list is made current only when the array has a session with hooks; an unclaimed
    // array is returned as it stands.
    HRESULT hr = resolve(Ref, ItemKind::REFERENCE_ARRAY, IDDReferenceArray::iid, result);
    // The library reads the array's elements next (index values, element steps).
    if (succeeded(hr) && *result)
        if (auto* it = object_as<item>(*result))
            if (auto* session = it->session()) session->ensure_computed(*it);
    return hr;
}

HRESULT kernel::ResolveMethod(IDDItemRef** Ref, IDispatch** result) {
    if (auto hr = call("IDDKernel.ResolveMethod", Ref); failed(hr)) return hr;
    return resolve(Ref, ItemKind::METHOD, IDDMethod::iid, result);
}

HRESULT kernel::GetElement(IDDReferenceArray** Array, VARIANT* Index, IDDItem** result) {
    if (auto hr = call("IDDKernel.GetElement", Array, Index); failed(hr)) return hr;
    if (!Array || !Index || !result) return E_POINTER;
    *result = nullptr;
    // An Array that is not an item gives S_OK and a null result. Otherwise the elements are
    // computed before they are searched.
    auto* array = object_as<item>(*Array);
    if (!array) return S_OK;
    return guarded([&] {
        if (auto* session = array->session()) session->ensure_computed(*array);
        if (item* found = element(*array, *Index))
            check(found->identity()->QueryInterface(IDDItem::iid, reinterpret_cast<void**>(result)));
    });
}

HRESULT kernel::GetMember(IDDCollection** Collection, VARIANT* MemberName, IDDItem** result) {
    if (auto hr = call("IDDKernel.GetMember", Collection, MemberName); failed(hr)) return hr;
    if (!Collection || !MemberName || !result) return E_POINTER;
    *result = nullptr;
    auto* collection = object_as<item>(*Collection);
    if (!collection) return S_OK;
    return guarded([&] {
        variant name;
        // Copying with VariantCopyInd follows a by-reference VARIANT, so a BSTR passed by
        // reference matches like a direct one.
        check(VariantCopyInd(&name, MemberName));
        if (name.vt != VT_BSTR) return;  // no member bears another kind of name
        if (auto* session = collection->session()) session->ensure_computed(*collection);
        if (item* found = member(*collection, bstr_view(name.bstrVal)))
            check(found->identity()->QueryInterface(IDDItem::iid, reinterpret_cast<void**>(result)));
    });
}

// Follows the element's or member's "Reference" to the table using that reference's own kind. It
// gives nullptr when the reference is missing or names no registered item.
item* kernel::target(const object* element_or_member) const {
    const item_ref* r = element_or_member ? object_as<item_ref>(element_or_member->props().object("Reference")) : nullptr;
    return r ? items_->find(r->name_view(), r->kind()) : nullptr;
}

// The first element whose index equals the value, compared as the runtime compares VARIANTs.
item* kernel::element(item& array, const VARIANT& index) const {
    // Elements without an Index are skipped. The stored Index is compared as a SHORT through
    // VarCmp, so an index VARIANT of VT_I4 3 or VT_R8 3.0 matches a stored 3. The first match
    // returns its target even when that target is null; later elements are not tried.
    auto* list = object_as<list_base>(array.props().object("Elements"));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const object* e = list->element(i);
        auto n = e ? e->props().integer("Index") : std::nullopt;
        if (!n) continue;
        variant mine(static_cast<SHORT>(*n));
        if (VarCmp(&index, &mine) == VARCMP_EQ) return target(e);
    }
    return nullptr;
}

// The first member of that name, matched exactly.
item* kernel::member(item& collection, std::u16string_view name) const {
    // Names must match exactly, case included. As with elements, the first matching name ends the
    // search even when its target is null.
    auto* list = object_as<list_base>(collection.props().object("Members"));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const object* m = list->element(i);
        const std::u16string* n = m ? m->props().text("Name") : nullptr;
        if (n && *n == name) return target(m);
    }
    return nullptr;
}

}  // namespace host
