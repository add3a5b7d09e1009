// What the host objects keep of what the library writes: list order with Before/After, the property
// store as JSON, the objects a fresh item holds, and the views of the generic item.
#include <functional>

#include "host_fixture.h"

using namespace comrt;
using namespace hostapi;
using namespace host_testing;

namespace {

using Lists = HostTest;
using Properties = HostTest;
using Items = HostTest;
using Reports = HostTest;

// Adapter from IUnknown pointers to a typed Add taking Before and After. It queries the list and
// the element for their interfaces, so lists of different element types fit one function-pointer
// type in the table below.
template <class List, class Element>
HRESULT add_at(IUnknown* list, IUnknown* element, LONG before, LONG after) {
    auto e = com_ptr<IUnknown>::copy(element).as<Element>();
    Element* raw = e.get();
    return com_ptr<IUnknown>::copy(list).as<List>()->Add(&raw, &before, &after);
}

template <class I>
com_ptr<IUnknown> created(const CLSID& clsid) {
    // Creates the object through the runtime under interface I, then answers it as IUnknown so
    // that factories for any class share one std::function type.
    return comrt::create<I>(clsid).template as<IUnknown>();
}

// The four lists whose Add takes Before and After.
struct positional_list {
    // Label used in failure messages.
    const char* name;
    // Makes a fresh empty list of this kind.
    std::function<com_ptr<IUnknown>()> list;
    // Makes a fresh element of the type this list accepts.
    std::function<com_ptr<IUnknown>()> element;
    // Adds an element at the Before and After positions, answering Add's own HRESULT.
    HRESULT (*add)(IUnknown* list, IUnknown* element, LONG before, LONG after);
};

// Three lists are created by class identifier. The item-reference list is built as a host object
// directly and handed out through its identity pointer.
const positional_list positional_lists[] = {
    {"DDDataItemList", [] { return created<IDDDataItemList>(CLSID_DDDataItemList); },
     [] { return created<IDDDataItem>(CLSID_DDDataItem); }, add_at<IDDDataItemList, IDDDataItem>},
    {"DDMenuItemList", [] { return created<IDDMenuItemList>(CLSID_DDMenuItemList); },
     [] { return created<IDDMenuItem>(CLSID_DDMenuItem); }, add_at<IDDMenuItemList, IDDMenuItem>},
    {"DDArrayElementList", [] { return created<IDDArrayElementList>(CLSID_DDArrayElementList); },
     [] { return created<IDDArrayElement>(CLSID_DDArrayElement); }, add_at<IDDArrayElementList, IDDArrayElement>},
    {"ItemRefList", [] { return make_object<host::item_ref_list>()->identity_ptr(); },
     [] { return created<IDDItemRef>(CLSID_DDItemRef); }, add_at<IDDItemRefList, IDDItemRef>},
};

// Before and After as the library passes them: 1-based positions, with 0 meaning not given.
struct position {
    LONG before, after;
};

// One scenario: elements are numbered by the order they were added, and order gives the numbers as
// the list must hold them.
struct insertion_case {
    const char* name;
    std::vector<position> adds;  // element i is added by adds[i]
    std::vector<int> order;      // the elements afterwards, by their number
};

// Traced with a 1-based Before and After. With elements 0 and 1 held, Before 2 puts element 2
// ahead of element 1, and After 1 puts it behind element 0; both give 0,2,1. After 2 is past the
// last, so it lands at the end. Before 7 with one element held, and After 9 with two, both append.
const insertion_case insertion_cases[] = {
    {"0,0 appends", {{0, 0}, {0, 0}, {0, 0}}, {0, 1, 2}},
    {"1,0 puts each first (data items, last to first)", {{1, 0}, {1, 0}, {1, 0}}, {2, 1, 0}},
    {"before the second", {{0, 0}, {0, 0}, {2, 0}}, {0, 2, 1}},
    {"after the first", {{0, 0}, {0, 0}, {0, 1}}, {0, 2, 1}},
    {"after the last", {{0, 0}, {0, 0}, {0, 2}}, {0, 1, 2}},
    {"past the end appends", {{0, 0}, {7, 0}, {0, 9}}, {0, 1, 2}},
};

// Every scenario runs on a fresh list of every kind. The stored order is checked through the host
// object, then through the enumerator the library uses.
TEST_F(Lists, AddHonoursBeforeAndAfterInEveryPositionalList) {
    for (auto& kind : positional_lists) {
        for (auto& c : insertion_cases) {
            auto list = kind.list();
            std::vector<com_ptr<IUnknown>> elements;
            for (auto& at : c.adds) {
                elements.push_back(kind.element());
                ASSERT_EQ(kind.add(list.get(), elements.back().get(), at.before, at.after), S_OK) << kind.name << ": " << c.name;
            }
            // The list's host object exposes its stored order directly, without going through the
            // interfaces.
            auto* stored = host::object_as<host::list_base>(list.get());
            ASSERT_TRUE(stored);
            ASSERT_EQ(stored->size(), c.order.size()) << kind.name << ": " << c.name;
            for (std::size_t i = 0; i < c.order.size(); ++i)
                EXPECT_EQ(stored->element(i), host::object_of(elements[c.order[i]].get()))
                    << kind.name << ": " << c.name << ", position " << i;

            // The library walks lists with the automation enumerator: the same elements, in the same order.
            com_ptr<IEnumVARIANT> walk;
            // GetEnumerator takes an IDispatch, so the list is queried for one. Each Next must
            // then give a VT_DISPATCH for the next element, and S_FALSE after the last one.
            ASSERT_EQ(GetEnumerator(com_ptr<IUnknown>::copy(list.get()).as<IDispatch>().get(), walk.put()), S_OK);
            for (int n : c.order) {
                variant v;
                ULONG fetched = 0;
                ASSERT_EQ(walk->Next(1, &v, &fetched), S_OK);
                ASSERT_EQ(v.vt, VT_DISPATCH);
                EXPECT_EQ(host::object_of(v.pdispVal), host::object_of(elements[n].get()));
            }
            variant end;
            // When a single element is asked for, the fetched count may be omitted.
            EXPECT_EQ(walk->Next(1, &end, nullptr), S_FALSE);
        }
    }
}

// With one element held, Before and After given together, a negative Before, and a negative After
// are each refused with E_INVALIDARG. None of them adds anything, so the size stays 1.
TEST_F(Lists, RejectsPositionsItCannotHonourAndKeepsItsElements) {
    for (auto& kind : positional_lists) {
        auto list = kind.list();
        auto first = kind.element();
        ASSERT_EQ(kind.add(list.get(), first.get(), 0, 0), S_OK);
        // Before 1 alone would be valid here; {1,1} is refused only because both positions are
        // given.
        for (position bad : {position{1, 1}, position{-1, 0}, position{0, -2}}) {
            auto e = kind.element();
            EXPECT_EQ(kind.add(list.get(), e.get(), bad.before, bad.after), E_INVALIDARG) << kind.name;
        }
        EXPECT_EQ(host::object_as<host::list_base>(list.get())->size(), 1u) << kind.name;
    }
}

// Everything a variable request writes, read back as JSON: names for the host's enumerations, VARIANT
// types kept, flags and enumeration entries by key in the order their keys were first written, a later
// entry under the same value replacing the earlier one in its place.
TEST_F(Properties, AVariableShowsEverythingWrittenIntoItAndItsTypeDescription) {
    // The label keeps its '|'-separated parts verbatim. Handling is written READ true, WRITE
    // false, then READ true again, and the JSON shows READ once and first, so a repeated key
    // replaces its entry in place.
    auto v = item<IDDVariable>(CLSID_DDVariable, u"transfer_function", ItemKind::VARIABLE);
    ASSERT_EQ(v->put_Label(bstr(u"Xfer fnctn|de|\u00dcbertragungsfunktion").get()), S_OK);
    // 1, 0 and 8 show under the host's names READ, WRITE and DEVICE. Flag 2 shows as class_flag_2.
    LONG read = 1, write = 0, device = 8, flag2 = 2;
    ASSERT_EQ(v->put_Handling(&read, VARIANT_TRUE), S_OK);
    ASSERT_EQ(v->put_Handling(&write, VARIANT_FALSE), S_OK);
    ASSERT_EQ(v->put_Handling(&read, VARIANT_TRUE), S_OK);
    com_ptr<IDDClassFlags> flags, again;
    ASSERT_EQ(v->get_ClassFlags(flags.put()), S_OK);
    ASSERT_EQ(flags->put_Flag(&device, VARIANT_TRUE), S_OK);
    ASSERT_EQ(flags->put_Flag(&flag2, VARIANT_FALSE), S_OK);
    ASSERT_EQ(v->get_ClassFlags(again.put()), S_OK);
    // Comparing the two pointers checks that get_ClassFlags answers one kept object, not a new set
    // each call.
    EXPECT_EQ(flags, again) << "a variable keeps its own class-flag set";

    com_ptr<IDDTypeInfo> type;
    ASSERT_EQ(v->get_TypeInfo(type.put()), S_OK);
    LONG enumerated = value_of(VariableType::ENUMERATED), zero = 0, highest = 1;
    SHORT size = 1;
    ASSERT_EQ(type->put_Type(&enumerated), S_OK);
    ASSERT_EQ(type->put_Size(&size), S_OK);
    ASSERT_EQ(type->put_MaxEnumValue(&highest), S_OK);
    // Registers an enumeration entry under its value as key and keeps the object, so the test can
    // compare it with what get_EnumValue answers.
    auto entry = [&](LONG value, const char16_t* label) {
        auto e = make<IDDEnumValue>(CLSID_DDEnumValue);
        check(e->put_Value(value));
        check(e->put_Description(bstr(label).get()));
        check(e->put_Help(bstr(u"").get()));
        IDDEnumValue* raw = e.get();
        check(type->putref_EnumValue(value, &raw));
        return e;
    };
    // Keys are written 1, 0, then 1 again. The JSON keeps key 1 first, where it was first written,
    // with the later description, and key 0 second.
    entry(1, u"Square Root");
    entry(0, u"Linear");
    auto replaced = entry(1, u"Square root, again");
    // The VARIANT types are kept: SHORT 7 shows as I2 and LONG 16777215 as I4. Both are stored
    // under key 0, the first argument to put_MinValue and put_MaxValue.
    variant seven(SHORT{7}), big(LONG{16777215});
    ASSERT_EQ(type->put_MinValue(&zero, &seven), S_OK);
    ASSERT_EQ(type->put_MaxValue(&zero, &big), S_OK);

    EXPECT_EQ(json_of(v.get()), nlohmann::ordered_json::parse(R"({
        "name": "transfer_function", "kind": "VARIABLE",
        "Label": "Xfer fnctn|de|\u00dcbertragungsfunktion",
        "Handling": {"READ": true, "WRITE": false},
        "ClassFlags": {"DEVICE": true, "class_flag_2": false},
        "TypeInfo": {
            "Type": "ENUMERATED", "Size": 1, "MaxEnumValue": 1,
            "EnumValues": [
                {"key": 1, "value": {"Value": 1, "Description": "Square root, again", "Help": ""}},
                {"key": 0, "value": {"Value": 0, "Description": "Linear", "Help": ""}}],
            "MinValue": [{"key": 0, "value": {"I2": 7}}],
            "MaxValue": [{"key": 0, "value": {"I4": 16777215}}]}
    })"));

    com_ptr<IDispatch> found, missing;
    // Key 1 answers the object of the later entry. A key never written answers S_OK with no
    // object.
    ASSERT_EQ(type->get_EnumValue(1, found.put()), S_OK);
    EXPECT_EQ(host::object_of(found.get()), host::object_of(replaced.get()));
    EXPECT_EQ(type->get_EnumValue(5, missing.put()), S_OK);
    EXPECT_FALSE(missing);
    bstr label;
    ASSERT_EQ(found.as<IDDEnumValue>()->get_Description(label.put()), S_OK);
    EXPECT_EQ(label, u"Square root, again");
}

// A reference shows as its name and kind wherever it is held. A data item given a pointer to a
// null reference shows Reference as null, and its Kind 1 shows by its host name.
TEST_F(Properties, AReferenceShowsAsNameAndKindWhereverItStands) {
    auto member = make<IDDCollectionMember>(CLSID_DDCollectionMember);
    ASSERT_EQ(member->put_Name(bstr(u"DIGITAL_VALUE").get()), S_OK);
    ASSERT_EQ(member->putref_Reference(ref(u"pressure_value", ItemKind::VARIABLE).get()), S_OK);
    auto data = make<IDDDataItem>(CLSID_DDDataItem);
    LONG reference = 1;
    IDDItemRef* none = nullptr;
    ASSERT_EQ(data->put_Kind(&reference), S_OK);
    ASSERT_EQ(data->putref_Reference(&none), S_OK);
    ASSERT_EQ(data->put_Info(VARIANT_TRUE), S_OK);
    EXPECT_EQ(json_of(member.get()),
              nlohmann::ordered_json::parse(R"({"Name": "DIGITAL_VALUE", "Reference": {"name": "pressure_value", "kind": "VARIABLE"}})"));
    EXPECT_EQ(json_of(data.get()),
              nlohmann::ordered_json::parse(R"({"Kind": "DATA_ITEM_REFERENCE", "Reference": null, "Info": true})"));
}

// A property whose get_ answers an object: who holds it, and how it is fetched and (maybe) replaced.
struct held_property {
    // Label used in failure messages.
    const char* name;
    // Creates a fresh owner object by class identifier.
    std::function<com_ptr<IUnknown>()> owner;
    // Calls the get_ operation and answers its result as IUnknown, or null if none came back.
    std::function<HRESULT(IUnknown* owner, com_ptr<IUnknown>& result)> get;
    std::function<HRESULT(IUnknown* owner, IUnknown* given)> put;  // none: the owner keeps its own for good
    // Class of the object handed to put; used only when put is set.
    CLSID given;
};

// Put defaults to std::nullptr_t, which means the property has no putref_, so put stays empty and
// the test skips the replacing step for it.
template <class O, class P, class Put = std::nullptr_t>
held_property held(const char* name, const CLSID& owner, HRESULT (O::*get)(P**), Put put = nullptr,
                   const CLSID& given = {}) {
    held_property r{name, [owner] { return created<O>(owner); },
                    [get](IUnknown* o, com_ptr<IUnknown>& result) {
                        com_ptr<P> p;
                        // The owner is queried for O, then the member pointer is called on it; a
                        // null result stays null rather than being queried.
                        HRESULT hr = (com_ptr<IUnknown>::copy(o).as<O>().get()->*get)(p.put());
                        result = p ? p.template as<IUnknown>() : nullptr;
                        return hr;
                    },
                    nullptr, given};
    // Compiled only when a putref_ was given, so a missing one never has to type-check.
    if constexpr (!std::is_same_v<Put, std::nullptr_t>)
        r.put = [put](IUnknown* o, IUnknown* g) {
            auto value = com_ptr<IUnknown>::copy(g).as<P>();
            auto* typed = com_ptr<IUnknown>::copy(o).as<O>().get();
            // Some putref_ operations take the object through a pointer to a pointer and some take
            // it directly. is_invocable picks the matching call at compile time.
            if constexpr (std::is_invocable_v<Put, O*, P**>) {
                P* raw = value.get();
                return (typed->*put)(&raw);
            } else {
                return (typed->*put)(value.get());
            }
        };
    return r;
}

// What a get_ operation answers before the library ever set the property: the object a fresh item holds
// (or a new empty one, kept), and after a putref_ the object given.
TEST_F(Items, AFreshObjectHoldsOneListOrValueObjectPerPropertyUntilAnotherIsGiven) {
    // ClassFlags and Transactions have no put, so their owners keep their own object for good.
    // Every other property can be replaced, by an object of the class named last in its entry.
    const held_property properties[] = {
        held("Variable.TypeInfo", CLSID_DDVariable, &IDDVariable::get_TypeInfo, &IDDVariable::putref_TypeInfo,
             CLSID_DDTypeInfo),
        held("Variable.ClassFlags", CLSID_DDVariable, &IDDVariable::get_ClassFlags),
        held("Command.Transactions", CLSID_DDCommand, &IDDCommand::get_Transactions),
        held("Command.ResponseCodes", CLSID_DDCommand, &IDDCommand::get_ResponseCodes,
             &IDDCommand::putref_ResponseCodes, CLSID_DDResponseCodeList),
        held("Menu.Items", CLSID_DDMenu, &IDDMenu::get_Items, &IDDMenu::putref_Items, CLSID_DDMenuItemList),
        held("Collection.Members", CLSID_DDCollection, &IDDCollection::get_Members, &IDDCollection::putref_Members,
             CLSID_DDCollectionMemberList),
        held("ReferenceArray.Elements", CLSID_DDReferenceArray, &IDDReferenceArray::get_Elements,
             &IDDReferenceArray::putref_Elements, CLSID_DDArrayElementList),
        held("UnitRelation.Dependents", CLSID_DDUnitRelation, &IDDUnitRelation::get_Dependents,
             &IDDUnitRelation::putref_Dependents, CLSID_DDReferenceList),
        held("RefreshRelation.UpdateList", CLSID_DDRefreshRelation, &IDDRefreshRelation::get_UpdateList,
             &IDDRefreshRelation::putref_UpdateList, CLSID_DDReferenceList),
        held("RefreshRelation.WatchList", CLSID_DDRefreshRelation, &IDDRefreshRelation::get_WatchList,
             &IDDRefreshRelation::putref_WatchList, CLSID_DDReferenceList),
        held("Transaction.Request", CLSID_DDTransaction, &IDDTransaction::get_Request, &IDDTransaction::putref_Request,
             CLSID_DDDataItemList),
        held("Transaction.Reply", CLSID_DDTransaction, &IDDTransaction::get_Reply, &IDDTransaction::putref_Reply,
             CLSID_DDDataItemList),
        held("TypeInfo.IndexValues", CLSID_DDTypeInfo, &IDDTypeInfo::get_IndexValues, &IDDTypeInfo::putref_IndexValues,
             CLSID_DDIndexValueList),
        held("BitEnumValue.StatusClass", CLSID_DDBitEnumValue, &IDDBitEnumValue::get_StatusClass,
             &IDDBitEnumValue::putref_StatusClass, CLSID_DDStatusClass),
        held("StatusClass.OutputClasses", CLSID_DDStatusClass, &IDDStatusClass::get_OutputClasses,
             &IDDStatusClass::putref_OutputClasses, CLSID_DDOutputClassList),
    };
    for (auto& p : properties) {
        auto owner = p.owner();
        com_ptr<IUnknown> first, second;
        // Read twice on a fresh owner: the first read must already answer an object, and the
        // second must answer the same one, so it is created once and kept.
        ASSERT_EQ(p.get(owner.get(), first), S_OK) << p.name;
        ASSERT_EQ(p.get(owner.get(), second), S_OK) << p.name;
        ASSERT_TRUE(first) << p.name;
        EXPECT_EQ(first, second) << p.name << ": the same object every time";
        if (!p.put) continue;
        com_ptr<IUnknown> given;
        // The given object is created by class identifier, like the library's objects; after
        // putref_, get_ must answer it and not the first object.
        ASSERT_EQ(CreateInstance(p.given, IUnknown::iid, given.put_void()), S_OK);
        ASSERT_EQ(p.put(owner.get(), given.get()), S_OK) << p.name;
        ASSERT_EQ(p.get(owner.get(), second), S_OK) << p.name;
        EXPECT_EQ(second, given) << p.name << ": the object given last";
    }
}

// Unlike the properties above, IndexedArray starts as no object. Once given, it answers the array
// given, and the JSON shows the array as its name and kind.
TEST_F(Items, AnIndexVariableHasNoIndexedArrayUntilOneIsGiven) {
    auto type = make<IDDTypeInfo>(CLSID_DDTypeInfo);
    com_ptr<IDDReferenceArray> array;
    ASSERT_EQ(type->get_IndexedArray(array.put()), S_OK);
    EXPECT_FALSE(array);
    auto given = item<IDDReferenceArray>(CLSID_DDReferenceArray, u"pvVariables", ItemKind::REFERENCE_ARRAY);
    IDDReferenceArray* raw = given.get();
    ASSERT_EQ(type->putref_IndexedArray(&raw), S_OK);
    ASSERT_EQ(type->get_IndexedArray(array.put()), S_OK);
    EXPECT_EQ(array, given);
    EXPECT_EQ(json_of(type.get()),
              nlohmann::ordered_json::parse(R"({"IndexedArray": {"name": "pvVariables", "kind": "REFERENCE_ARRAY"}})"))
        << "an item shows as its reference inside another object";
}

// Adding the same transaction twice stores two entries. before_request empties the list but keeps
// the same list object, so get_Transactions still answers it.
TEST_F(Items, ACommandKeepsItsTransactionListAndTheSessionEmptiesItBeforeARequest) {
    auto command = make<IDDCommand>(CLSID_DDCommand);
    com_ptr<IDDTransactionList> list;
    ASSERT_EQ(command->get_Transactions(list.put()), S_OK);
    auto t = make<IDDTransaction>(CLSID_DDTransaction);
    IDDTransaction* raw = t.get();
    ASSERT_EQ(list->Add(&raw), S_OK);
    ASSERT_EQ(list->Add(&raw), S_OK);
    auto* stored = host::object_as<host::list_base>(list.get());
    ASSERT_EQ(stored->size(), 2u);
    host::object_as<host::item>(command.get())->before_request();
    EXPECT_EQ(stored->size(), 0u);
    com_ptr<IDDTransactionList> again;
    ASSERT_EQ(command->get_Transactions(again.put()), S_OK);
    EXPECT_EQ(again, list);
}

// Registration reaches the two item operations through the class's default interface only.
template <class I>
void registers_through(IUnknown* object, IDDItemRef* ref, com_ptr<IDDItem>& generic) {
    // The object is queried for the class's own interface. Its putref_ItemRef takes a pointer to a
    // pointer, so the address of the by-value parameter is passed.
    auto typed = com_ptr<IUnknown>::copy(object).as<I>();
    check(typed->putref_ItemRef(&ref));
    check(typed->get_GenericItem(generic.put()));
}

// Every item class is its typed interface and its generic item at once; the generic item answers the
// view of its own kind and no object for the others.
TEST_F(Items, TheGenericItemIsTheSameObjectAndAnswersOnlyItsOwnView) {
    // Which of the generic item's four views each class should answer; none means it answers all
    // four with no object.
    enum view { none, variable_view, method_view, array_view, collection_view };
    struct item_class {
        const char* name;
        CLSID clsid;
        ItemKind kind;
        view own;
        void (*registers)(IUnknown* object, IDDItemRef* ref, com_ptr<IDDItem>& generic);
    };
    const item_class classes[] = {
        {"DDVariable", CLSID_DDVariable, ItemKind::VARIABLE, variable_view, registers_through<IDDVariable>},
        {"DDCommand", CLSID_DDCommand, ItemKind::COMMAND, none, registers_through<IDDCommand>},
        {"DDMenu", CLSID_DDMenu, ItemKind::MENU, none, registers_through<IDDMenu>},
        {"DDMethod", CLSID_DDMethod, ItemKind::METHOD, method_view, registers_through<IDDMethod>},
        {"DDRefreshRelation", CLSID_DDRefreshRelation, ItemKind::REFRESH, none, registers_through<IDDRefreshRelation>},
        {"DDUnitRelation", CLSID_DDUnitRelation, ItemKind::UNIT, none, registers_through<IDDUnitRelation>},
        {"DDReferenceArray", CLSID_DDReferenceArray, ItemKind::REFERENCE_ARRAY, array_view,
         registers_through<IDDReferenceArray>},
        {"DDCollection", CLSID_DDCollection, ItemKind::COLLECTION, collection_view, registers_through<IDDCollection>},
    };
    // Each class is created as IUnknown and registered with a reference of its own kind, then its
    // generic item is checked. It must be the same object, compared through IUnknown, answer back
    // the very reference given, and answer only its own view. Its JSON carries the name and the
    // kind's host name.
    for (auto& c : classes) {
        com_ptr<IUnknown> object;
        ASSERT_EQ(CreateInstance(c.clsid, IUnknown::iid, object.put_void()), S_OK) << c.name;
        auto r = ref(u"some_item", c.kind);
        com_ptr<IDDItem> g;
        c.registers(object.get(), r.get(), g);
        ASSERT_TRUE(g) << c.name;
        EXPECT_EQ(g.as<IUnknown>(), object.as<IUnknown>()) << c.name << ": one object";
        com_ptr<IDDItemRef> back;
        ASSERT_EQ(g->get_ItemRef(back.put()), S_OK);
        EXPECT_EQ(back, r) << c.name << ": the reference it was given";

        com_ptr<IDispatch> as_variable, as_method;
        com_ptr<IDDReferenceArray> as_array;
        com_ptr<IDDCollection> as_collection;
        // Every view answers S_OK whether or not the item has it; only the pointer says which view
        // exists.
        ASSERT_EQ(g->get_Variable(as_variable.put()), S_OK);
        ASSERT_EQ(g->get_Method(as_method.put()), S_OK);
        ASSERT_EQ(g->get_ReferenceArray(as_array.put()), S_OK);
        ASSERT_EQ(g->get_Collection(as_collection.put()), S_OK);
        EXPECT_EQ(bool(as_variable), c.own == variable_view) << c.name;
        EXPECT_EQ(bool(as_method), c.own == method_view) << c.name;
        EXPECT_EQ(bool(as_array), c.own == array_view) << c.name;
        EXPECT_EQ(bool(as_collection), c.own == collection_view) << c.name;
        // The Variable and Method views come back as IDispatch, so the typed interface is queried
        // to check the object behind it.
        if (as_variable) {
            EXPECT_TRUE(as_variable.try_as<IDDVariable>());
        }
        if (as_method) {
            EXPECT_TRUE(as_method.try_as<IDDMethod>());
        }
        EXPECT_EQ(json_of(g.get())["name"], "some_item") << c.name;
        EXPECT_EQ(json_of(g.get())["kind"], host::names::item_kind(value_of(c.kind))) << c.name;
    }
}

// What a run made the library report, for a run that fails: every message received after the mark, the host's
// own work included, each once, though a message came before the mark too; the requests' own reports leave out
// what came during the host's own work.
TEST_F(Reports, ThoseReceivedSinceAMarkIncludeTheHostsOwnWorkEachOnce) {
    // Before the mark come "before" and "before and after". After it, "after" arrives outside own
    // work, then "before and after", "during" and "after" inside. received_since lists each
    // message once, in order of first receipt ever, which is why "before and after" leads.
    // messages() leaves out what came inside own work and repeats nothing.
    auto reporter = make_object<host::error_reporter>();
    auto report = [&](const char16_t* message) {
        bstr m(message);
        BSTR raw = m.get();
        ASSERT_EQ(reporter->ReportError(&raw), S_OK);
    };
    report(u"before");
    report(u"before and after");
    // The mark is the count of messages received so far; received_since takes messages received
    // after that count.
    const std::uint64_t mark = reporter->received();
    report(u"after");
    {
        // While this scope object lives, reports count as the host's own work. They appear in
        // received_since but not in messages().
        host::nested own_work;
        report(u"before and after");
        report(u"during the host's own work");
        report(u"after");
    }
    EXPECT_EQ(reporter->received_since(mark),
              (std::vector<std::u16string>{u"before and after", u"after", u"during the host's own work"}));
    EXPECT_EQ(reporter->messages(), (std::vector<std::u16string>{u"before", u"before and after", u"after"}));
}

}  // namespace
