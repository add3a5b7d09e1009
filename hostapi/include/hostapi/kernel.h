// The host's kernel and component model, its item table and error reporter, item references and the
// generic item view. Operations in slot order, after IDispatch's.
//
// Where the host hands back "an object" that the caller then queries for an interface, the result is
// declared as IDispatch; where it hands back a view of a named interface, as that interface.
#pragma once

#include "hostapi/fwd.h"

namespace hostapi {

// `Kernel`: resolves items by reference and steps through arrays and collections.
struct IDDKernel : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{81E3260C-81E3-42E8-BDDA-2DF28035E89A}");
    // An object that answers IDDVariable.
    virtual comrt::HRESULT ResolveVariable(IDDItemRef** Ref, comrt::IDispatch** result) = 0;
    // An object that answers IDDReferenceArray.
    virtual comrt::HRESULT ResolveReferenceArray(IDDItemRef** Ref, comrt::IDispatch** result) = 0;
    // The generic item of the element with that index; null (and success) when there is none.
    virtual comrt::HRESULT GetElement(IDDReferenceArray** Array, comrt::VARIANT* Index, IDDItem** result) = 0;
    // The generic item of the member of that name (a VT_BSTR); null (and success) when there is none.
    virtual comrt::HRESULT GetMember(IDDCollection** Collection, comrt::VARIANT* MemberName, IDDItem** result) = 0;
    // An object that answers IDDMethod.
    virtual comrt::HRESULT ResolveMethod(IDDItemRef** Ref, comrt::IDispatch** result) = 0;
};

// `ComponentModel`.
struct IDDComponentModel : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{06F7F2DA-823A-488E-BEE9-1B0CEA3A8AB8}");
    // The built-in functions of one method run: an object that answers IDDBuiltins and IDDBuiltins2.
    virtual comrt::HRESULT GetBuiltins(IDDItem** Obj, comrt::BSTR* Name, comrt::IDispatch** result) = 0;
    virtual comrt::HRESULT get_Items(IDDItemTable** result) = 0;
    virtual comrt::HRESULT get_ErrorReporter(IDDErrorReporter** result) = 0;
};

// The component model's table of registered items; never created by the library.
struct IDDItemTable : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{AB34147E-4AB9-4BAC-94B2-CA14E045AA6A}");
    // An object that answers IDDItem.
    virtual comrt::HRESULT Find(IDDItemRef** Ref, comrt::IDispatch** result) = 0;
    virtual comrt::HRESULT Add(IDDItem** Item) = 0;
};

struct IDDErrorReporter : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{305815AB-D4E1-48CB-9C91-A488CF9D8351}");
    virtual comrt::HRESULT ReportError(comrt::BSTR* Message) = 0;
};

// An item name and its ItemKind; default interface of class DDItemRef.
struct IDDItemRef : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{729158C8-9D51-4DB2-96AA-0E9801C2A6FB}");
    virtual comrt::HRESULT get_Name(comrt::BSTR* result) = 0;
    virtual comrt::HRESULT get_Kind(comrt::LONG* result) = 0;  // ItemKind
    virtual comrt::HRESULT Init(comrt::BSTR* Name, comrt::LONG* Kind) = 0;
};

// The type of `CommandList` and `RelationList`; never created by the library.
struct IDDItemRefList : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{AD40BF40-83D5-4628-9DCA-40D6D81A7B55}");
    // Before 0 and After 0: append.
    virtual comrt::HRESULT Add(IDDItemRef** Ref, comrt::LONG* Before, comrt::LONG* After) = 0;
};

// The generic view of any registered item.
struct IDDItem : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{C18E4D99-DC67-4A6D-95D3-93CC1E524FC0}");
    virtual comrt::HRESULT get_ItemRef(IDDItemRef** result) = 0;
    // An object that answers IDDVariable.
    virtual comrt::HRESULT get_Variable(comrt::IDispatch** result) = 0;
    // An object that answers IDDMethod.
    virtual comrt::HRESULT get_Method(comrt::IDispatch** result) = 0;
    virtual comrt::HRESULT get_ReferenceArray(IDDReferenceArray** result) = 0;
    virtual comrt::HRESULT get_Collection(IDDCollection** result) = 0;
};

}  // namespace hostapi
