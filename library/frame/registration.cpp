// Registration: for every item of a kind, in catalogue order, the host's item object and its own reference,
// the reference on CommandList or RelationList for commands and relations, and the item's generic view in
// the component model's item table. Nothing is written into an item but its reference.
#include "frame/registration.h"

#include "frame/catalogue.h"

namespace t88 {

namespace {

// The whole of one item's registration; the only difference between items is their data.
template <class I>
void register_item(IDDComponentModel* model, IDDItemRefList* list, const comrt::CLSID& cls, std::u16string_view name,
                   ItemKind kind) {
    auto item = comrt::create<I>(cls);
    auto ref = comrt::create<IDDItemRef>(CLSID_DDItemRef);
    bstr text(name);
    BSTR raw_name = text.get();
    LONG kind_code = value_of(kind);
    check(ref->Init(&raw_name, &kind_code));
    IDDItemRef* raw_ref = ref.get();
    if (list) {
        LONG before = 0, after = 0;
        check(list->Add(&raw_ref, &before, &after));
    }
    check(item->putref_ItemRef(&raw_ref));
    com_ptr<IDDItemTable> table;
    check(model->get_Items(table.put()));
    check_pointer(table.get());
    com_ptr<IDDItem> generic;
    check(item->get_GenericItem(generic.put()));
    IDDItem* raw_generic = check_pointer(generic.get());
    check(table->Add(&raw_generic));
}

template <class I, const auto& table>
void register_all(IDDComponentModel* model, IDDItemRefList* list, const comrt::CLSID& cls, ItemKind kind) {
    check_pointer(model);
    if (list) check_pointer(list);
    for (auto& e : table) register_item<I>(model, list, cls, e.name, kind);
}

}  // namespace

void RegisterVariable(IDDComponentModel* model, std::u16string_view name) {
    register_item<IDDVariable>(check_pointer(model), nullptr, CLSID_DDVariable, name, ItemKind::VARIABLE);
}

void RegisterVariables(const registration_args& a) {
    check_pointer(a.ComponentModel);
    for (auto& e : catalogue::variables) RegisterVariable(a.ComponentModel, e.name);
}

void RegisterCommands(const registration_args& a) {
    register_all<IDDCommand, catalogue::commands>(a.ComponentModel, check_pointer(a.CommandList), CLSID_DDCommand,
                                                  ItemKind::COMMAND);
}

void RegisterMenus(const registration_args& a) {
    register_all<IDDMenu, catalogue::menus>(a.ComponentModel, nullptr, CLSID_DDMenu, ItemKind::MENU);
}

void RegisterEditDisplays(const registration_args&) {}  // the description has none

void RegisterMethods(const registration_args& a) {
    register_all<IDDMethod, catalogue::methods>(a.ComponentModel, nullptr, CLSID_DDMethod, ItemKind::METHOD);
}

void RegisterRelations(const registration_args& a) {
    check_pointer(a.ComponentModel);
    check_pointer(a.RelationList);
    for (auto& e : catalogue::relations) {
        if (e.kind == ItemKind::UNIT)
            register_item<IDDUnitRelation>(a.ComponentModel, a.RelationList, CLSID_DDUnitRelation, e.name, e.kind);
        else
            register_item<IDDRefreshRelation>(a.ComponentModel, a.RelationList, CLSID_DDRefreshRelation, e.name, e.kind);
    }
}

void RegisterArrays(const registration_args& a) {
    register_all<IDDReferenceArray, catalogue::arrays>(a.ComponentModel, nullptr, CLSID_DDReferenceArray,
                                                       ItemKind::REFERENCE_ARRAY);
}

void RegisterCollections(const registration_args& a) {
    register_all<IDDCollection, catalogue::collections>(a.ComponentModel, nullptr, CLSID_DDCollection,
                                                        ItemKind::COLLECTION);
}

}  // namespace t88
