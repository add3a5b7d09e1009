// The standard automation collection: Add stores values by key, Item fetches them, and the enumerator
// (DISPID_NEWENUM through IDispatch::Invoke, or _NewEnum) walks them in order.
#pragma once

#include <vector>

#include "comrt/implements.h"

namespace comrt {

struct ICollection : IDispatch {
    using base_interface = IDispatch;
    static constexpr IID iid = guid("{A4C46780-499F-101B-BB78-00AA00383CBB}");
    virtual HRESULT Item(VARIANT* index, VARIANT* result) = 0;
    virtual HRESULT Add(VARIANT* item, VARIANT* key, VARIANT* before, VARIANT* after) = 0;
    virtual HRESULT Count(LONG* result) = 0;
    virtual HRESULT Remove(VARIANT* index) = 0;
    virtual HRESULT _NewEnum(IUnknown** result) = 0;
};

inline constexpr CLSID CLSID_Collection = guid("{A4C4671C-499F-101B-BB78-00AA00383CBB}");

// An enumerator over a snapshot of values; the host's lists hand out the same kind.
COMRT_API HRESULT CreateVariantEnumerator(const VARIANT* values, ULONG count, IEnumVARIANT** result);

// Fetches the enumerator of any collection-like object as a client would: IDispatch::Invoke with
// DISPID_NEWENUM, then IEnumVARIANT from the result.
COMRT_API HRESULT GetEnumerator(IDispatch* collection, IEnumVARIANT** result);

}  // namespace comrt
