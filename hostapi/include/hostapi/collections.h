// Collections with their members, reference arrays with their elements, unit and refresh relations with
// their reference lists, and the two item kinds the description does not use. Operations in slot order.
#pragma once

#include "hostapi/fwd.h"

namespace hostapi {

// Default interface of class DDCollection (created by registration).
struct IDDCollection : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{E149AA3C-CAC2-41F6-9422-A95A28C23D57}");
    virtual comrt::HRESULT get_Members(IDDCollectionMemberList** result) = 0;
    virtual comrt::HRESULT putref_Members(IDDCollectionMemberList* List) = 0;
    virtual comrt::HRESULT put_Label(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT put_Help(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT putref_ItemRef(IDDItemRef** Ref) = 0;
    virtual comrt::HRESULT get_GenericItem(IDDItem** result) = 0;
};

// Default interface of class DDCollectionMemberList.
struct IDDCollectionMemberList : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{BB9DCF7C-D9DF-4B9F-8461-AA679EB916C7}");
    virtual comrt::HRESULT Add(IDDCollectionMember** Member) = 0;  // appends
};

// Default interface of class DDCollectionMember.
struct IDDCollectionMember : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{DE9F05D9-A87F-47D9-A778-32140C990001}");
    virtual comrt::HRESULT put_Name(comrt::BSTR Name) = 0;
    virtual comrt::HRESULT put_Description(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT put_Help(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT putref_Reference(IDDItemRef* Ref) = 0;
};

// Default interface of class DDReferenceArray (created by registration).
struct IDDReferenceArray : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{2ED13D44-6B37-4FF8-B343-691472BFBD79}");
    virtual comrt::HRESULT put_Label(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT get_Elements(IDDArrayElementList** result) = 0;
    virtual comrt::HRESULT putref_Elements(IDDArrayElementList* List) = 0;
    virtual comrt::HRESULT putref_ItemRef(IDDItemRef** Ref) = 0;
    virtual comrt::HRESULT get_GenericItem(IDDItem** result) = 0;
};

// Default interface of class DDArrayElementList. Its elements are enumerated through IDispatch::Invoke
// with DISPID_NEWENUM (an IEnumVARIANT whose items answer IDDArrayElement), not through a slot.
struct IDDArrayElementList : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{F78CECCD-B492-47D0-A3EE-B9B3A1C4CC6E}");
    // Before 0 and After 0: append.
    virtual comrt::HRESULT Add(IDDArrayElement** Element, comrt::LONG* Before, comrt::LONG* After) = 0;
};

// Default interface of class DDArrayElement.
struct IDDArrayElement : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{A424A6FE-1A8A-4FC0-B4F7-CFFC5F806249}");
    virtual comrt::HRESULT get_Index(comrt::SHORT* result) = 0;
    virtual comrt::HRESULT put_Index(comrt::SHORT Index) = 0;
    virtual comrt::HRESULT put_Description(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT put_Help(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT putref_Reference(IDDItemRef* Ref) = 0;
};

// Default interface of class DDUnitRelation (created by registration).
struct IDDUnitRelation : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{31036A71-7A8C-4461-8781-5820FEE01AC9}");
    virtual comrt::HRESULT get_Dependents(IDDReferenceList** result) = 0;
    virtual comrt::HRESULT putref_Dependents(IDDReferenceList* List) = 0;
    virtual comrt::HRESULT putref_UnitVariable(IDDItemRef** Ref) = 0;
    virtual comrt::HRESULT putref_ItemRef(IDDItemRef** Ref) = 0;
    virtual comrt::HRESULT get_GenericItem(IDDItem** result) = 0;
};

// Default interface of class DDRefreshRelation (created by registration). The update list holds the
// items to read again (right of the colon), the watch list the items whose change triggers it (left).
struct IDDRefreshRelation : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{27B73E28-B221-481B-8D13-99DA6223CFC3}");
    virtual comrt::HRESULT get_UpdateList(IDDReferenceList** result) = 0;
    virtual comrt::HRESULT putref_UpdateList(IDDReferenceList* List) = 0;
    virtual comrt::HRESULT get_WatchList(IDDReferenceList** result) = 0;
    virtual comrt::HRESULT putref_WatchList(IDDReferenceList* List) = 0;
    virtual comrt::HRESULT putref_ItemRef(IDDItemRef** Ref) = 0;
    virtual comrt::HRESULT get_GenericItem(IDDItem** result) = 0;
};

// Default interface of class DDReferenceList: one side of a relation.
struct IDDReferenceList : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{B48AA6E3-EBF7-41C6-89B2-A438AA4A8948}");
    virtual comrt::HRESULT Add(IDDItemRef** Ref) = 0;  // appends
};

// Only the type of `Obj` of IDDDataModel.ComputeEditDisplayAttrs: the library calls nothing on it.
struct IDDEditDisplay : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{21A67C18-87D8-4B3A-845B-C9CF43A9370C}");
};

// Only the type of `Obj` of IDDDataModel.ComputeWriteAsOneSpecifier: the library calls nothing on it.
struct IDDWriteAsOneRelation : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{9C460D32-7875-4A39-8503-3463865B3090}");
};

}  // namespace hostapi
