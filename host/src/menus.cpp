// Menus: the item and its entries.
#include "classes.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

// Menu entry: each setter first goes through call under its interface-qualified name and returns
// that failure unchanged. Only then is the value kept among the entry's properties.
class menu_item final : public com_object<menu_item, object, IDDMenuItem> {
public:
    const char* class_name() const override { return "DDMenuItem"; }

    // The referenced object is kept under "Reference". kernel::target follows a property of that
    // name to find the item it denotes.
    HRESULT putref_Reference(IDDItemRef* Ref) override {
        if (auto hr = call("IDDMenuItem.putref_Reference", Ref); failed(hr)) return hr;
        return store_object("Reference", Ref);
    }
    // Qualifier is the position of a single flag. store_flag sets the flag at that position and
    // leaves the other flags alone. Any value other than VARIANT_FALSE counts as set, and the
    // names table gives the positions their names.
    HRESULT put_Qualifier(LONG* Qualifier, VARIANT_BOOL Value) override {
        if (auto hr = call("IDDMenuItem.put_Qualifier", Qualifier, boolean{Value}); failed(hr)) return hr;
        return store_flag("Qualifier", Qualifier, Value, names::menu_item_qualifier);
    }
};

// A list of menu entries. Add takes a pointer to the entry pointer and refuses a null outer
// pointer before insert checks the positions.
class menu_item_list final : public list_object<menu_item_list, IDDMenuItemList> {
public:
    static constexpr const char* interface_name = "IDDMenuItemList";
    const char* class_name() const override { return "DDMenuItemList"; }

    HRESULT Add(IDDMenuItem** Item, LONG* Before, LONG* After) override {
        if (auto hr = call("IDDMenuItemList.Add", Item, Before, After); failed(hr)) return hr;
        return Item ? insert(*Item, Before, After) : E_POINTER;
    }
};

class menu final : public item_object<menu, IDDMenu> {
public:
    static constexpr const char* interface_name = "IDDMenu";
    const char* class_name() const override { return "DDMenu"; }

    // The list comes from answer_or_new under "Items", typed as a menu_item_list. putref_Items
    // below stores a list under the same name.
    HRESULT get_Items(IDDMenuItemList** result) override {
        if (auto hr = call("IDDMenu.get_Items"); failed(hr)) return hr;
        return answer_or_new<menu_item_list>("Items", result);
    }
    HRESULT putref_Items(IDDMenuItemList* List) override {
        if (auto hr = call("IDDMenu.putref_Items", List); failed(hr)) return hr;
        return store_object("Items", List);
    }
    HRESULT put_Label(BSTR Text) override {
        if (auto hr = call("IDDMenu.put_Label", Text); failed(hr)) return hr;
        return store("Label", Text);
    }
};

}  // namespace

// The static array lives for the whole program, so the returned span never dangles. all_classes in
// model.cpp joins it into the full class table.
std::span<const class_entry> menu_classes() {
    static const class_entry entries[] = {
        {CLSID_DDMenu, "DDMenu", create_instance<menu>},
        {CLSID_DDMenuItemList, "DDMenuItemList", create_instance<menu_item_list>},
        {CLSID_DDMenuItem, "DDMenuItem", create_instance<menu_item>},
    };
    return entries;
}

}  // namespace host
