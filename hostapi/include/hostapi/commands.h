// A command, its transactions with their request and reply data items, and its response codes.
// IDDCommand is in slot order. The host publishes no slot order (and no identifiers, see ids.h) for the
// other interfaces here: their operations stand in the order a command meets them.
#pragma once

#include "hostapi/fwd.h"
#include "hostapi/ids.h"

namespace hostapi {

// Default interface of class DDCommand (created by registration).
struct IDDCommand : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{29D1D983-F0C9-427E-9A68-DB10BEBA5591}");
    virtual comrt::HRESULT put_Number(comrt::SHORT Number) = 0;
    // The command's own list, which it holds from its creation.
    virtual comrt::HRESULT get_Transactions(IDDTransactionList** result) = 0;
    virtual comrt::HRESULT get_ResponseCodes(IDDResponseCodeList** result) = 0;
    virtual comrt::HRESULT putref_ResponseCodes(IDDResponseCodeList* List) = 0;
    virtual comrt::HRESULT putref_ItemRef(IDDItemRef** Ref) = 0;
    virtual comrt::HRESULT put_Operation(comrt::SHORT Operation) = 0;  // CommandOperation
    virtual comrt::HRESULT get_GenericItem(IDDItem** result) = 0;
};

// The command's transaction list; never created by the library.
struct IDDTransactionList : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = project_ids::IID_IDDTransactionList;
    virtual comrt::HRESULT Add(IDDTransaction** Transaction) = 0;  // appends
};

// Default interface of class DDTransaction.
struct IDDTransaction : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = project_ids::IID_IDDTransaction;
    virtual comrt::HRESULT put_Number(comrt::SHORT Number) = 0;
    virtual comrt::HRESULT putref_Request(IDDDataItemList* List) = 0;
    virtual comrt::HRESULT putref_Reply(IDDDataItemList* List) = 0;
    virtual comrt::HRESULT get_Request(IDDDataItemList** result) = 0;
    virtual comrt::HRESULT get_Reply(IDDDataItemList** result) = 0;
};

// Default interface of class DDDataItemList.
struct IDDDataItemList : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = project_ids::IID_IDDDataItemList;
    // Before 1 and After 0: insert at position 1, ahead of every item already in the list.
    virtual comrt::HRESULT Add(IDDDataItem** Item, comrt::LONG* Before, comrt::LONG* After) = 0;
};

// Default interface of class DDDataItem.
struct IDDDataItem : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = project_ids::IID_IDDDataItem;
    virtual comrt::HRESULT put_Kind(comrt::LONG* Kind) = 0;  // DataItemKind
    virtual comrt::HRESULT putref_Reference(IDDItemRef** Ref) = 0;  // *Ref may be null
    virtual comrt::HRESULT put_Mask(comrt::SHORT Mask) = 0;  // 0: the whole value
    virtual comrt::HRESULT put_Info(comrt::VARIANT_BOOL Value) = 0;
    virtual comrt::HRESULT put_Index(comrt::VARIANT_BOOL Value) = 0;
    virtual comrt::HRESULT put_Value(comrt::VARIANT Value) = 0;
};

// Default interface of class DDResponseCodeList.
struct IDDResponseCodeList : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = project_ids::IID_IDDResponseCodeList;
    virtual comrt::HRESULT Add(IDDResponseCode** Code) = 0;  // appends
};

// Default interface of class DDResponseCode.
struct IDDResponseCode : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = project_ids::IID_IDDResponseCode;
    virtual comrt::HRESULT put_Value(comrt::SHORT Value) = 0;
    virtual comrt::HRESULT put_Type(comrt::SHORT Type) = 0;  // ResponseCodeType
    virtual comrt::HRESULT put_Description(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT put_Help(comrt::BSTR Text) = 0;
};

}  // namespace hostapi
