// IUnknown, IDispatch and IEnumVARIANT with the slot order of the component ABI.
// Interfaces carry their identifier as `iid` and name their base as `base_interface`,
// so that implements<> can answer QueryInterface for the whole chain.
#pragma once

#include "comrt/base.h"

namespace comrt {

// Only declared here, so that DISPPARAMS and Invoke can take VARIANT pointers without including
// variant.h, which includes this header.
struct VARIANT;
struct ITypeInfo;  // type information is never served; opaque

// The field order and types form the binary layout callers pass across the interface, so they must
// not be reordered.
struct DISPPARAMS {
    VARIANT* rgvarg;
    DISPID* rgdispidNamedArgs;
    std::uint32_t cArgs;
    std::uint32_t cNamedArgs;
};

struct EXCEPINFO {
    std::uint16_t wCode;
    std::uint16_t wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    std::uint32_t dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    HRESULT scode;
};

// Values for Invoke's wFlags argument.
inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;

// Its base_interface of void is what ends the matches_chain recursion in implements.h, so every
// chain stops at IUnknown.
struct IUnknown {
    using base_interface = void;
    static constexpr IID iid = guid("{00000000-0000-0000-C000-000000000046}");
    // The order of the virtual members is the slot order callers bind to; reordering or inserting
    // one breaks every compiled caller.
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

struct IDispatch : IUnknown {
    using base_interface = IUnknown;
    static constexpr IID iid = guid("{00020400-0000-0000-C000-000000000046}");
    virtual HRESULT GetTypeInfoCount(std::uint32_t* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, OLECHAR** rgszNames, std::uint32_t cNames, LCID lcid,
                                  DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, std::uint16_t wFlags,
                           DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                           std::uint32_t* puArgErr) = 0;
};

// Naming IUnknown as its base lets implements<> answer QueryInterface for IUnknown as well as for
// this identifier.
struct IEnumVARIANT : IUnknown {
    using base_interface = IUnknown;
    static constexpr IID iid = guid("{00020404-0000-0000-C000-000000000046}");
    virtual HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** ppEnum) = 0;
};

struct IClassFactory : IUnknown {
    using base_interface = IUnknown;
    static constexpr IID iid = guid("{00000001-0000-0000-C000-000000000046}");
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(std::int32_t lock) = 0;
};

}  // namespace comrt
