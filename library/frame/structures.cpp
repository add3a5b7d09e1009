#include "frame/structures.h"

namespace t88 {

namespace {

// The reference a member or element receives: a new one for a static link; for a run-time link the reached
// item's own reference, or none when the reference did not resolve (it has been reported).
com_ptr<IDDItemRef> member_reference(const item_context& ctx, const item_link& link) {
    if (!link.is_runtime) return NewItemRef(link.name, link.kind);
    resolved_item r = ResolveItemReference(ctx, link.runtime, ReferenceCheck::NONE);
    if (!r.item) return nullptr;
    com_ptr<IDDItemRef> ref;
    check(r.item->get_ItemRef(ref.put()));
    return ref;
}

// A relation side: a new reference to the named variable, or the tested reference of a run-time link
// (none when it did not resolve to a variable).
com_ptr<IDDItemRef> side_reference(const item_context& ctx, const item_link& link) {
    if (!link.is_runtime) return NewItemRef(link.name, ItemKind::VARIABLE);
    return ResolveItemReference(ctx, link.runtime, ReferenceCheck::VARIABLES).ref;
}

template <class Obj, class Op>
void put_text(Obj* obj, Op op, text t) {
    bstr s(t);
    check((obj->*op)(s.get()));
}

// Adds each side that resolves to the list that `get_list` fetches afresh for each addition.
template <class Relation>
void add_sides(const item_context& ctx, Relation* obj, HRESULT (Relation::*get_list)(IDDReferenceList**),
               std::span<const item_link> sides) {
    for (const item_link& side : sides) {
        com_ptr<IDDItemRef> ref = side_reference(ctx, side);
        if (!ref) continue;
        com_ptr<IDDReferenceList> list;
        check((obj->*get_list)(list.put()));
        IDDItemRef* raw = ref.get();
        check(check_pointer(list.get())->Add(&raw));
    }
}

}  // namespace

void BuildCollectionAttrs(const item_context& ctx, IDDCollection* obj, const collection_data& data) {
    if (data.label) put_text(obj, &IDDCollection::put_Label, *data.label);
    if (data.help) put_text(obj, &IDDCollection::put_Help, *data.help);
    check(obj->putref_Members(comrt::create<IDDCollectionMemberList>(CLSID_DDCollectionMemberList).get()));
    for (const collection_member& m : data.members) {
        auto member = comrt::create<IDDCollectionMember>(CLSID_DDCollectionMember);
        put_text(member.get(), &IDDCollectionMember::put_Name, m.name);
        if (auto ref = member_reference(ctx, m.item)) check(member->putref_Reference(ref.get()));
        put_text(member.get(), &IDDCollectionMember::put_Description, m.description);
        put_text(member.get(), &IDDCollectionMember::put_Help, m.help);
        com_ptr<IDDCollectionMemberList> list;
        check(obj->get_Members(list.put()));
        IDDCollectionMember* raw = member.get();
        check(check_pointer(list.get())->Add(&raw));
    }
}

void BuildArrayAttrs(const item_context& ctx, IDDReferenceArray* obj, const array_data& data) {
    if (data.label) put_text(obj, &IDDReferenceArray::put_Label, *data.label);
    check(obj->putref_Elements(comrt::create<IDDArrayElementList>(CLSID_DDArrayElementList).get()));
    for (const array_element& e : data.elements) {
        auto element = comrt::create<IDDArrayElement>(CLSID_DDArrayElement);
        check(element->put_Index(e.index));
        if (auto ref = member_reference(ctx, e.item)) check(element->putref_Reference(ref.get()));
        put_text(element.get(), &IDDArrayElement::put_Description, e.description);
        put_text(element.get(), &IDDArrayElement::put_Help, e.help);
        com_ptr<IDDArrayElementList> list;
        check(obj->get_Elements(list.put()));
        IDDArrayElement* raw = element.get();
        LONG before = 0, after = 0;
        check(check_pointer(list.get())->Add(&raw, &before, &after));
    }
}

void BuildUnitSpecifier(const item_context& ctx, IDDUnitRelation* obj, const unit_relation_data& data) {
    const item_link& unit = data.unit_variable;
    if (!unit.is_runtime) {
        auto ref = NewItemRef(unit.name, ItemKind::VARIABLE);
        IDDItemRef* raw = ref.get();
        check(obj->putref_UnitVariable(&raw));
    } else if (resolved_item r = ResolveItemReference(ctx, unit.runtime, ReferenceCheck::VARIABLES); r.ref) {
        com_ptr<IDDItemRef> again;  // the item's reference is read once more for the relation
        check(r.item->get_ItemRef(again.put()));
        IDDItemRef* raw = again.get();
        check(obj->putref_UnitVariable(&raw));
    }
    check(obj->putref_Dependents(comrt::create<IDDReferenceList>(CLSID_DDReferenceList).get()));
    add_sides(ctx, obj, &IDDUnitRelation::get_Dependents, data.dependents);
}

void BuildRefreshSpecifier(const item_context& ctx, IDDRefreshRelation* obj, const refresh_relation_data& data) {
    check(obj->putref_UpdateList(comrt::create<IDDReferenceList>(CLSID_DDReferenceList).get()));
    add_sides(ctx, obj, &IDDRefreshRelation::get_UpdateList, data.refreshed);
    check(obj->putref_WatchList(comrt::create<IDDReferenceList>(CLSID_DDReferenceList).get()));
    add_sides(ctx, obj, &IDDRefreshRelation::get_WatchList, data.watched);
}

}  // namespace t88
