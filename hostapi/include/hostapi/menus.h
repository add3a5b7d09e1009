// A menu and its entries. IDDMenu is in slot order. The host publishes no slot order (and no identifiers,
// see ids.h) for the entry list and the entry: their operations stand in the order a menu meets them.
#pragma once

#include "hostapi/fwd.h"
#include "hostapi/ids.h"

namespace hostapi {

// Default interface of class DDMenu (created by registration).
struct IDDMenu : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{71A9BCB3-6585-4712-9427-628AFB756EAE}");
    virtual comrt::HRESULT get_Items(IDDMenuItemList** result) = 0;
    virtual comrt::HRESULT putref_Items(IDDMenuItemList* List) = 0;
    virtual comrt::HRESULT put_Label(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT putref_ItemRef(IDDItemRef** Ref) = 0;
    virtual comrt::HRESULT get_GenericItem(IDDItem** result) = 0;
};

// Default interface of class DDMenuItemList.
struct IDDMenuItemList : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = project_ids::IID_IDDMenuItemList;
    // Before 0 and After 0: append.
    virtual comrt::HRESULT Add(IDDMenuItem** Item, comrt::LONG* Before, comrt::LONG* After) = 0;
};

// Default interface of class DDMenuItem.
struct IDDMenuItem : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = project_ids::IID_IDDMenuItem;
    virtual comrt::HRESULT putref_Reference(IDDItemRef* Ref) = 0;  // Ref may be null
    virtual comrt::HRESULT put_Qualifier(comrt::LONG* Qualifier, comrt::VARIANT_BOOL Value) = 0;  // MenuItemQualifier
};

}  // namespace hostapi
