// Collections with their members, reference arrays with their elements, unit and refresh relations with
// their reference lists.
#include "classes.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

class collection_member final : public com_object<collection_member, object, IDDCollectionMember> {
public:
    const char* class_name() const override { return "DDCollectionMember"; }

    HRESULT put_Name(BSTR Name) override {
        if (auto hr = call("IDDCollectionMember.put_Name", Name); failed(hr)) return hr;
        return store("Name", Name);
    }
    HRESULT put_Description(BSTR Text) override {
        if (auto hr = call("IDDCollectionMember.put_Description", Text); failed(hr)) return hr;
        return store("Description", Text);
    }
    HRESULT put_Help(BSTR Text) override {
        if (auto hr = call("IDDCollectionMember.put_Help", Text); failed(hr)) return hr;
        return store("Help", Text);
    }
    // Unlike unit_relation's putref_UnitVariable, this takes the reference itself rather than a
    // pointer to it, so there is no E_POINTER case and the argument goes straight to store_object
    // after call succeeds.
    HRESULT putref_Reference(IDDItemRef* Ref) override {
        if (auto hr = call("IDDCollectionMember.putref_Reference", Ref); failed(hr)) return hr;
        return store_object("Reference", Ref);
    }
};

class collection_member_list final : public list_object<collection_member_list, IDDCollectionMemberList> {
public:
    static constexpr const char* interface_name = "IDDCollectionMemberList";
    const char* class_name() const override { return "DDCollectionMemberList"; }

    // Add gets a pointer to the member pointer: call runs before the null check, so a null Member
    // still reaches call and is then refused with E_POINTER; otherwise the pointed-to member is
    // appended.
    HRESULT Add(IDDCollectionMember** Member) override {
        if (auto hr = call("IDDCollectionMemberList.Add", Member); failed(hr)) return hr;
        return Member ? append(*Member) : E_POINTER;
    }
};

// As an item_object the collection is its own generic IDDItem: through that view get_Collection
// answers this object, while get_Variable, get_Method and get_ReferenceArray answer S_OK with no
// object.
class collection final : public item_object<collection, IDDCollection> {
public:
    // interface_name is what item_object puts before putref_ItemRef and get_GenericItem in the
    // names it passes to call, so it must name this class's own interface.
    static constexpr const char* interface_name = "IDDCollection";
    const char* class_name() const override { return "DDCollection"; }

    // Reads the Members property that putref_Members writes, so the two keys must stay the same;
    // collection_member_list is the type answer_or_new is given for this property.
    HRESULT get_Members(IDDCollectionMemberList** result) override {
        if (auto hr = call("IDDCollection.get_Members"); failed(hr)) return hr;
        return answer_or_new<collection_member_list>("Members", result);
    }
    HRESULT putref_Members(IDDCollectionMemberList* List) override {
        if (auto hr = call("IDDCollection.putref_Members", List); failed(hr)) return hr;
        return store_object("Members", List);
    }
    HRESULT put_Label(BSTR Text) override {
        if (auto hr = call("IDDCollection.put_Label", Text); failed(hr)) return hr;
        return store("Label", Text);
    }
    HRESULT put_Help(BSTR Text) override {
        if (auto hr = call("IDDCollection.put_Help", Text); failed(hr)) return hr;
        return store("Help", Text);
    }
};

// An element answers only its Index; Description, Help and Reference are stored and never read
// back through this class.
class array_element final : public com_object<array_element, object, IDDArrayElement> {
public:
    const char* class_name() const override { return "DDArrayElement"; }

    // Never set: 0.
    HRESULT get_Index(SHORT* result) override {
        if (auto hr = call("IDDArrayElement.get_Index"); failed(hr)) return hr;
        // Checked after call, so call is made even for a request with nowhere to put the answer,
        // and E_POINTER comes back only if call succeeded.
        if (!result) return E_POINTER;
        *result = static_cast<SHORT>(props().integer("Index").value_or(0));
        return S_OK;
    }
    HRESULT put_Index(SHORT Index) override {
        if (auto hr = call("IDDArrayElement.put_Index", Index); failed(hr)) return hr;
        return store("Index", Index);
    }
    HRESULT put_Description(BSTR Text) override {
        if (auto hr = call("IDDArrayElement.put_Description", Text); failed(hr)) return hr;
        return store("Description", Text);
    }
    HRESULT put_Help(BSTR Text) override {
        if (auto hr = call("IDDArrayElement.put_Help", Text); failed(hr)) return hr;
        return store("Help", Text);
    }
    HRESULT putref_Reference(IDDItemRef* Ref) override {
        if (auto hr = call("IDDArrayElement.putref_Reference", Ref); failed(hr)) return hr;
        return store_object("Reference", Ref);
    }
};

class array_element_list final : public list_object<array_element_list, IDDArrayElementList> {
public:
    static constexpr const char* interface_name = "IDDArrayElementList";
    const char* class_name() const override { return "DDArrayElementList"; }

    // Before and After are passed to insert as the library gave them, null or not; only a null
    // Element is refused here.
    HRESULT Add(IDDArrayElement** Element, LONG* Before, LONG* After) override {
        if (auto hr = call("IDDArrayElementList.Add", Element, Before, After); failed(hr)) return hr;
        return Element ? insert(*Element, Before, After) : E_POINTER;
    }
};

// Through its generic IDDItem view, get_ReferenceArray answers this array itself; its elements
// live under Elements, shared by get_Elements and putref_Elements.
class reference_array final : public item_object<reference_array, IDDReferenceArray> {
public:
    static constexpr const char* interface_name = "IDDReferenceArray";
    const char* class_name() const override { return "DDReferenceArray"; }

    HRESULT put_Label(BSTR Text) override {
        if (auto hr = call("IDDReferenceArray.put_Label", Text); failed(hr)) return hr;
        return store("Label", Text);
    }
    HRESULT get_Elements(IDDArrayElementList** result) override {
        if (auto hr = call("IDDReferenceArray.get_Elements"); failed(hr)) return hr;
        return answer_or_new<array_element_list>("Elements", result);
    }
    HRESULT putref_Elements(IDDArrayElementList* List) override {
        if (auto hr = call("IDDReferenceArray.putref_Elements", List); failed(hr)) return hr;
        return store_object("Elements", List);
    }
};

// One list type serves three properties: a unit relation's Dependents and a refresh relation's
// UpdateList and WatchList.
class reference_list final : public list_object<reference_list, IDDReferenceList> {
public:
    static constexpr const char* interface_name = "IDDReferenceList";
    const char* class_name() const override { return "DDReferenceList"; }

    HRESULT Add(IDDItemRef** Ref) override {
        if (auto hr = call("IDDReferenceList.Add", Ref); failed(hr)) return hr;
        return Ref ? append(*Ref) : E_POINTER;
    }
};

class unit_relation final : public item_object<unit_relation, IDDUnitRelation> {
public:
    static constexpr const char* interface_name = "IDDUnitRelation";
    const char* class_name() const override { return "DDUnitRelation"; }

    HRESULT get_Dependents(IDDReferenceList** result) override {
        if (auto hr = call("IDDUnitRelation.get_Dependents"); failed(hr)) return hr;
        return answer_or_new<reference_list>("Dependents", result);
    }
    HRESULT putref_Dependents(IDDReferenceList* List) override {
        if (auto hr = call("IDDUnitRelation.putref_Dependents", List); failed(hr)) return hr;
        return store_object("Dependents", List);
    }
    // Takes a pointer to the reference: a null one gives E_POINTER after call has run, otherwise
    // the pointed-to reference is stored as UnitVariable.
    HRESULT putref_UnitVariable(IDDItemRef** Ref) override {
        if (auto hr = call("IDDUnitRelation.putref_UnitVariable", Ref); failed(hr)) return hr;
        return Ref ? store_object("UnitVariable", *Ref) : E_POINTER;
    }
};

// UpdateList and WatchList are separate properties, each read by its own getter and replaced by
// its own putref under the same key.
class refresh_relation final : public item_object<refresh_relation, IDDRefreshRelation> {
public:
    static constexpr const char* interface_name = "IDDRefreshRelation";
    const char* class_name() const override { return "DDRefreshRelation"; }

    HRESULT get_UpdateList(IDDReferenceList** result) override {
        if (auto hr = call("IDDRefreshRelation.get_UpdateList"); failed(hr)) return hr;
        return answer_or_new<reference_list>("UpdateList", result);
    }
    HRESULT putref_UpdateList(IDDReferenceList* List) override {
        if (auto hr = call("IDDRefreshRelation.putref_UpdateList", List); failed(hr)) return hr;
        return store_object("UpdateList", List);
    }
    HRESULT get_WatchList(IDDReferenceList** result) override {
        if (auto hr = call("IDDRefreshRelation.get_WatchList"); failed(hr)) return hr;
        return answer_or_new<reference_list>("WatchList", result);
    }
    HRESULT putref_WatchList(IDDReferenceList* List) override {
        if (auto hr = call("IDDRefreshRelation.putref_WatchList", List); failed(hr)) return hr;
        return store_object("WatchList", List);
    }
};

}  // namespace

// Each name here is what class_name_of in the class table gives for the CLSID, and matches the
// class_name() of the class that create_instance makes for it.
std::span<const class_entry> collection_classes() {
    static const class_entry entries[] = {
        {CLSID_DDCollectionMemberList, "DDCollectionMemberList", create_instance<collection_member_list>},
        {CLSID_DDCollectionMember, "DDCollectionMember", create_instance<collection_member>},
        {CLSID_DDArrayElementList, "DDArrayElementList", create_instance<array_element_list>},
        {CLSID_DDArrayElement, "DDArrayElement", create_instance<array_element>},
        {CLSID_DDReferenceList, "DDReferenceList", create_instance<reference_list>},
        {CLSID_DDRefreshRelation, "DDRefreshRelation", create_instance<refresh_relation>},
        {CLSID_DDUnitRelation, "DDUnitRelation", create_instance<unit_relation>},
        {CLSID_DDReferenceArray, "DDReferenceArray", create_instance<reference_array>},
        {CLSID_DDCollection, "DDCollection", create_instance<collection>},
    };
    // The array is static, so the span over all nine entries stays valid for the whole program and
    // the class table can copy from it at any time.
    return entries;
}

}  // namespace host
