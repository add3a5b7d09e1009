/*
 * Writes a menu into the host's object: the label together with a new, empty entry list, then each
 * entry as a new menu item holding a reference and its qualifiers. Each item is appended to the
 * list fetched back from the menu at that moment, so label must run before any entry, or entries
 * go to whatever list the menu held before.
 */
#include "frame/menu.h"

namespace t88 {

void menu::label(text t) {
    bstr s(t);
    check(obj_->put_Label(s.get()));
    // Replacing the list here is what keeps a repeated request from doubling the menu's entries.
    check(obj_->putref_Items(comrt::create<IDDMenuItemList>(CLSID_DDMenuItemList).get()));
}

// A static entry gets a new reference; a run-time entry the reference the kind test accepted, or none
// (the failed step has been reported).
com_ptr<IDDItemRef> menu::reference_of(const item_link& item) {
    if (!item.is_runtime) return NewItemRef(item.name, item.kind);
    return ResolveItemReference(ctx_, item.runtime, ReferenceCheck::MENU_ENTRY).ref;
}

void menu::put_qualifier(IDDMenuItem* e, MenuItemQualifier q) {
    LONG index = value_of(q);
    check(e->put_Qualifier(&index, comrt::VARIANT_TRUE));
}

void menu::entry(const menu_entry& e) {
    auto item = comrt::create<IDDMenuItem>(CLSID_DDMenuItem);
    check(item->putref_Reference(reference_of(e.item).get()));
    // Any qualifier sets DISPLAY_VALUE first; READ_ONLY follows only for display_read_only, so
    // READ_ONLY is never set alone.
    if (e.qualifiers != entry_qualifiers::none) put_qualifier(item.get(), MenuItemQualifier::DISPLAY_VALUE);
    if (e.qualifiers == entry_qualifiers::display_read_only) put_qualifier(item.get(), MenuItemQualifier::READ_ONLY);
    com_ptr<IDDMenuItemList> list;
    check(obj_->get_Items(list.put()));
    IDDMenuItem* raw = item.get();
    LONG before = 0, after = 0;
    check(check_pointer(list.get())->Add(&raw, &before, &after));
}

void menu::entries(std::span<const menu_entry> es) {
    for (const menu_entry& e : es) entry(e);
}

void BuildMenuAttrs(const item_context& ctx, IDDMenu* obj, const menu_data& data) {
    menu m(ctx, obj);
    m.label(data.label);
    m.entries(data.entries);
}

}  // namespace t88
