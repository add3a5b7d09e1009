// The kernel: what the library resolves at run time, from the item table.
#pragma once

#include <string_view>

#include "comrt/comrt.h"
#include "host/item_table.h"
#include "host/items.h"
#include "host/object.h"
#include "hostapi/hostapi.h"

namespace host {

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
