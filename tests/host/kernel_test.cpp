// The kernel's lookups on hand-built items, the item table, and what the host objects ask of a session.
#include "host_fixture.h"

using namespace comrt;
using namespace hostapi;
using namespace host_testing;

namespace {

// A session stand-in: what the objects ask of the session, in order.
struct recording_hooks final : host::session_hooks {
    // Names of the items whose computation was asked for, as UTF-8, in the order of the calls; the
    // last test compares it with the sequence its kernel and item calls should cause.
    std::vector<std::string> computed;
    // Optional callback run after the name is recorded. It lets a test change an item while it is
    // being computed, so the test can see whether the kernel answered after the computation or
    // before it.
    std::function<void(host::item&)> on_compute;
    // Answers only for primary_variable_code, writing VT_I2 2. For any other name it leaves the
    // result as it was given.
    void current_value(const host::item& variable, VARIANT* result) noexcept override {
        if (variable.name() == u"primary_variable_code") {
            result->vt = VT_I2;
            result->iVal = 2;
        }
    }
    // Records first, then runs the callback. Both sit under noexcept, so a callback that throws
    // ends the program through std::terminate instead of reaching the caller.
    void ensure_computed(host::item& it) noexcept override {
        computed.push_back(to_utf8(it.name()));
        if (on_compute) on_compute(it);
    }
};

// A small description: deviceVariables[0] = devPressure {DIGITAL_VALUE: pressure_value,
// UPPER_SENSOR_LIMIT: pressure_usl, NO_REFERENCE}, deviceVariables[1] = devTemperature {DIGITAL_VALUE:
// temperature_value}, deviceVariables[244] without reference, deviceVariables[5] naming an unregistered item.
class Kernel : public HostTest {
protected:
    // The base SetUp comes first so the classes are registered before any object is created. The
    // table gets the serving link, so every item added to it reports the recording hooks as its
    // session. The kernel looks items up through that table.
    void SetUp() override {
        HostTest::SetUp();
        // The table shares ownership of the link, and the fixture keeps its own handle, so the
        // last test can cut the link while the table still holds it.
        table = make_object<host::item_table>(serving);
        kernel = make_object<host::kernel>(table);
        for (auto name : {u"pressure_value", u"pressure_usl", u"temperature_value"})
            add(item<IDDVariable>(CLSID_DDVariable, name, ItemKind::VARIABLE));
        add(item<IDDMethod>(CLSID_DDMethod, u"zero_trim", ItemKind::METHOD));
        // Kept so GetMember can be called on it directly. NO_REFERENCE has a member name but no
        // target, so looking it up must answer no item.
        pressure = collection(u"devPressure", {{u"DIGITAL_VALUE", u"pressure_value"},
                                               {u"UPPER_SENSOR_LIMIT", u"pressure_usl"},
                                               {u"NO_REFERENCE", nullptr}});
        collection(u"devTemperature", {{u"DIGITAL_VALUE", u"temperature_value"}});
        // The element list is attached before its elements are added. The array then holds the
        // same list object the later adds fill, which is the list the last test's hook fetches
        // again through get_Elements.
        array = item<IDDReferenceArray>(CLSID_DDReferenceArray, u"deviceVariables", ItemKind::REFERENCE_ARRAY);
        auto list = make<IDDArrayElementList>(CLSID_DDArrayElementList);
        check(array->putref_Elements(list.get()));
        element(list, 0, u"devPressure", ItemKind::COLLECTION);
        element(list, 1, u"devTemperature", ItemKind::COLLECTION);
        // Element 244 has no reference, and element 5 names an item never added to the table. Each
        // of them must answer no item.
        element(list, 244, nullptr, ItemKind::VARIABLE);
        element(list, 5, u"ghost", ItemKind::VARIABLE);
        add(array);
        // Building the items left a trace; clearing it here keeps the fixture's rule that every
        // test starts with an empty trace.
        host::reset();
    }
    void TearDown() override {
        // The fields are released before the base TearDown compares the live-object count with the
        // count taken at SetUp. Fixture members are destroyed only after TearDown returns, so they
        // would otherwise still be alive when the check runs.
        array = nullptr;
        pressure = nullptr;
        kernel = nullptr;
        table = nullptr;
        HostTest::TearDown();
    }

    template <class I>
    void add(const com_ptr<I>& typed) {
        // The table's Add takes an IDDItem**, so the typed item is first turned into its generic
        // item, and the address of a raw pointer to it is passed.
        auto g = generic(typed);
        IDDItem* raw = g.get();
        check(table->Add(&raw));
    }

    // A member of a collection as the fixture builds it; a null target gives a member without a
    // reference.
    struct member_def {
        const char16_t* name;
        const char16_t* target;  // a variable, or none
    };
    // Creates a registered collection with an empty member list, adds one member per definition in
    // the order given, then adds the collection itself to the table. Every reference is of kind
    // VARIABLE.
    com_ptr<IDDCollection> collection(const char16_t* name, std::initializer_list<member_def> members) {
        auto c = item<IDDCollection>(CLSID_DDCollection, name, ItemKind::COLLECTION);
        auto list = make<IDDCollectionMemberList>(CLSID_DDCollectionMemberList);
        check(c->putref_Members(list.get()));
        for (auto& m : members) {
            auto member = make<IDDCollectionMember>(CLSID_DDCollectionMember);
            check(member->put_Name(bstr(m.name).get()));
            if (m.target) check(member->putref_Reference(ref(m.target, ItemKind::VARIABLE).get()));
            IDDCollectionMember* raw = member.get();
            check(list->Add(&raw));
        }
        add(c);
        return c;
    }

    // Before and After are both 0, which appends, so the list keeps the elements in the order this
    // is called, not in order of index.
    void element(const com_ptr<IDDArrayElementList>& list, SHORT index, const char16_t* target, ItemKind kind) {
        auto e = make<IDDArrayElement>(CLSID_DDArrayElement);
        check(e->put_Index(index));
        if (target) check(e->putref_Reference(ref(target, kind).get()));
        IDDArrayElement* raw = e.get();
        LONG zero = 0;
        check(list->Add(&raw, &zero, &zero));
    }

    // The name of the item the kernel answered, "" for none.
    static std::string name_of(IUnknown* p) {
        // A null answer gives "". An object that is not a host item gives "(foreign)", so a wrong
        // kind of answer fails visibly instead of reading as no item.
        auto* it = host::object_as<host::item>(p);
        return p ? (it ? to_utf8(it->name()) : "(foreign)") : "";
    }

    // Declared before serving: members are built in declaration order, so stand_in exists when its
    // address is taken below, and it is destroyed after the link.
    recording_hooks stand_in;  // the session of the items in the table
    // Shared with the table. cut() on it in the last test ends the session for every item whose
    // table holds this link.
    std::shared_ptr<host::session_link> serving = std::make_shared<host::session_link>(&stand_in);
    com_ptr<host::item_table> table;
    com_ptr<host::kernel> kernel;
    com_ptr<IDDReferenceArray> array;
    com_ptr<IDDCollection> pressure;
};

// Every numeric VARIANT type matches an index of equal value, whatever its width: R8 0.0 finds
// element 0 and UI1 1 finds element 1. EMPTY counts as 0. A fractional number, a string or NULL
// finds nothing. A missing element, one without a reference, or one naming no registered item all
// answer S_OK with no item.
TEST_F(Kernel, GetElementComparesTheIndexAsTheRuntimeComparesValues) {
    struct index_case {
        const char* name;
        variant index;
        std::string found;
    };
    // Builds a VARIANT of a type the variant constructors do not offer: the type is set first,
    // then the callback fills the matching field.
    auto with_type = [](VARTYPE vt, auto set) {
        variant v;
        v.vt = vt;
        set(v);
        return v;
    };
    const index_case cases[] = {
        {"I2 0", variant(SHORT{0}), "devPressure"},
        {"I4 1", variant(LONG{1}), "devTemperature"},
        {"R8 0.0", variant(0.0), "devPressure"},
        {"UI1 1", with_type(VT_UI1, [](VARIANT& v) { v.bVal = 1; }), "devTemperature"},
        {"EMPTY counts as 0", variant(), "devPressure"},
        {"no element 3", variant(SHORT{3}), ""},
        {"R8 0.5 is no index", variant(0.5), ""},
        {"a string equals no number", variant(std::u16string_view(u"0")), ""},
        {"NULL compares with nothing", with_type(VT_NULL, [](VARIANT&) {}), ""},
        {"element without reference", variant(SHORT{244}), ""},
        {"element naming an unregistered item", variant(SHORT{5}), ""},
    };
    for (auto& c : cases) {
        IDDReferenceArray* raw = array.get();
        // GetElement takes the index by pointer, so each case's constant VARIANT is copied into a
        // local first.
        variant index = c.index;
        com_ptr<IDDItem> found;
        // Finding nothing is not an error: the result is always S_OK, and absence shows only as a
        // null out-pointer.
        ASSERT_EQ(kernel->GetElement(&raw, &index, found.put()), S_OK) << c.name;
        EXPECT_EQ(name_of(found.get()), c.found) << c.name;
    }
}

// The match is case-sensitive and trims nothing. The empty name and a member without a reference
// answer no item. A number in place of the name also answers S_OK with no item.
TEST_F(Kernel, GetMemberMatchesTheNameExactly) {
    const std::pair<const char16_t*, std::string> cases[] = {
        {u"DIGITAL_VALUE", "pressure_value"},
        {u"UPPER_SENSOR_LIMIT", "pressure_usl"},
        {u"digital_value", ""},
        {u"DIGITAL_VALUE ", ""},
        {u"NO_REFERENCE", ""},
        {u"", ""},
    };
    for (auto& [name, expected] : cases) {
        IDDCollection* raw = pressure.get();
        variant member(std::u16string_view{name});
        com_ptr<IDDItem> found;
        ASSERT_EQ(kernel->GetMember(&raw, &member, found.put()), S_OK) << to_utf8(name);
        EXPECT_EQ(name_of(found.get()), expected) << to_utf8(name);
    }
    IDDCollection* raw = pressure.get();
    variant number(SHORT{0});
    com_ptr<IDDItem> found;
    EXPECT_EQ(kernel->GetMember(&raw, &number, found.put()), S_OK);
    EXPECT_FALSE(found) << "a member is named by a string only";
}

// The road of array[index].MEMBER as the library walks it, every step through the interfaces.
TEST_F(Kernel, ARunTimeReferenceResolvesStepByStepThroughTheViews) {
    // The path is: resolve the array by name, turn it into the generic item, and take its
    // ReferenceArray view. Then element 1 gives devTemperature, its Collection view is taken, and
    // member DIGITAL_VALUE gives temperature_value, read back through its reference.
    auto array_ref = ref(u"deviceVariables", ItemKind::REFERENCE_ARRAY);
    IDDItemRef* raw_ref = array_ref.get();
    com_ptr<IDispatch> resolved;
    ASSERT_EQ(kernel->ResolveReferenceArray(&raw_ref, resolved.put()), S_OK);
    com_ptr<IDDItem> current;
    // The resolve operations answer an IDispatch; the typed interface is queried from it to reach
    // get_GenericItem.
    ASSERT_EQ(resolved.as<IDDReferenceArray>()->get_GenericItem(current.put()), S_OK);
    com_ptr<IDDReferenceArray> view;
    ASSERT_EQ(current->get_ReferenceArray(view.put()), S_OK);
    IDDReferenceArray* raw_array = view.get();
    variant index(LONG{1});
    com_ptr<IDDItem> element;
    ASSERT_EQ(kernel->GetElement(&raw_array, &index, element.put()), S_OK);
    com_ptr<IDDCollection> as_collection;
    ASSERT_EQ(element->get_Collection(as_collection.put()), S_OK);
    IDDCollection* raw_collection = as_collection.get();
    variant member(std::u16string_view{u"DIGITAL_VALUE"});
    com_ptr<IDDItem> target;
    ASSERT_EQ(kernel->GetMember(&raw_collection, &member, target.put()), S_OK);
    com_ptr<IDDItemRef> target_ref;
    ASSERT_EQ(target->get_ItemRef(target_ref.put()), S_OK);
    bstr name;
    LONG kind = -1;
    ASSERT_EQ(target_ref->get_Name(name.put()), S_OK);
    ASSERT_EQ(target_ref->get_Kind(&kind), S_OK);
    EXPECT_EQ(name, u"temperature_value");
    EXPECT_EQ(kind, value_of(ItemKind::VARIABLE));

    // A member step on an item that is no collection: its view is none, and so is the member.
    com_ptr<IDDCollection> no_collection;
    // The target is a variable, so its Collection view is S_OK with a null pointer, not a failure.
    ASSERT_EQ(target->get_Collection(no_collection.put()), S_OK);
    IDDCollection* none = no_collection.get();
    com_ptr<IDDItem> nothing;
    EXPECT_EQ(kernel->GetMember(&none, &member, nothing.put()), S_OK);
    EXPECT_FALSE(nothing);
    // A pointer to a null collection answers S_OK with no item. A null pointer in place of that
    // pointer is refused with E_POINTER.
    EXPECT_EQ(kernel->GetMember(nullptr, &member, nothing.put()), E_POINTER);
}

// The name alone does not decide the result. zero_trim is found by ResolveMethod but not by
// ResolveVariable, names compare case-sensitively, and an item that is found answers the typed
// interface of its own operation.
TEST_F(Kernel, ResolvesOnlyItemsOfTheKindAskedForAndAnswersNoObjectOtherwise) {
    using resolve = HRESULT (IDDKernel::*)(IDDItemRef**, IDispatch**);
    struct resolve_case {
        const char* operation;
        resolve op;
        const char16_t* name;
        bool found;
        IID answers;
    };
    const resolve_case cases[] = {
        {"ResolveVariable", &IDDKernel::ResolveVariable, u"pressure_value", true, IDDVariable::iid},
        {"ResolveVariable", &IDDKernel::ResolveVariable, u"zero_trim", false, {}},
        {"ResolveVariable", &IDDKernel::ResolveVariable, u"Pressure_value", false, {}},
        {"ResolveReferenceArray", &IDDKernel::ResolveReferenceArray, u"deviceVariables", true, IDDReferenceArray::iid},
        {"ResolveReferenceArray", &IDDKernel::ResolveReferenceArray, u"devPressure", false, {}},
        {"ResolveMethod", &IDDKernel::ResolveMethod, u"zero_trim", true, IDDMethod::iid},
        {"ResolveMethod", &IDDKernel::ResolveMethod, u"ghost", false, {}},
    };
    for (auto& c : cases) {
        auto r = ref(c.name, ItemKind::VARIABLE);  // the kind asked for is the operation's
        IDDItemRef* raw = r.get();
        com_ptr<IDispatch> found;
        // Calls the chosen operation through a member-function pointer on the kernel object.
        ASSERT_EQ((kernel.get()->*c.op)(&raw, found.put()), S_OK) << c.operation << " " << to_utf8(c.name);
        EXPECT_EQ(bool(found), c.found) << c.operation << " " << to_utf8(c.name);
        if (found) {
            com_ptr<IUnknown> typed;
            EXPECT_EQ(found->QueryInterface(c.answers, typed.put_void()), S_OK) << c.operation;
            EXPECT_EQ(name_of(found.get()), to_utf8(c.name));
        }
    }
    // The same rule as GetMember: a pointer to a null reference gives S_OK and no object, while a
    // null pointer itself gives E_POINTER.
    IDDItemRef* none = nullptr;
    com_ptr<IDispatch> found;
    EXPECT_EQ(kernel->ResolveVariable(&none, found.put()), S_OK);
    EXPECT_FALSE(found);
    EXPECT_EQ(kernel->ResolveVariable(nullptr, found.put()), E_POINTER);
}

// items() lists entries in add order. The SetUp order is three variables, the method, two
// collections, then the array. Members and elements are not entries of their own.
TEST_F(Kernel, TheItemTableKeepsEveryAddInOrderAndFindsTheLatestOfANameAndKind) {
    std::vector<std::string> names;
    for (auto* it : table->items()) names.push_back(to_utf8(it->name()));
    EXPECT_EQ(names, (std::vector<std::string>{"pressure_value", "pressure_usl", "temperature_value", "zero_trim",
                                               "devPressure", "devTemperature", "deviceVariables"}));
    // A name registered again (a second registration call) stands twice; Find answers the later one.
    auto again = item<IDDVariable>(CLSID_DDVariable, u"pressure_value", ItemKind::VARIABLE);
    add(again);
    EXPECT_EQ(table->entries().size(), 8u);
    auto r = ref(u"pressure_value", ItemKind::VARIABLE);
    IDDItemRef* raw = r.get();
    com_ptr<IDispatch> found;
    ASSERT_EQ(table->Find(&raw, found.put()), S_OK);
    // Interface pointers of one object can differ, so the identity is compared through the host
    // object behind each pointer.
    EXPECT_EQ(host::object_of(found.get()), host::object_of(again.get()));
    EXPECT_TRUE(found.try_as<IDDItem>());

    // The kind is part of the match: the same name asked for as a METHOD finds nothing.
    auto wrong_kind = ref(u"pressure_value", ItemKind::METHOD);
    raw = wrong_kind.get();
    ASSERT_EQ(table->Find(&raw, found.put()), S_OK);
    EXPECT_FALSE(found);
    IDDItem* none = nullptr;
    // A null item is refused and not stored; both the entry count and the JSON array stay at 8.
    EXPECT_EQ(table->Add(&none), E_POINTER);
    EXPECT_EQ(table->entries().size(), 8u);
    EXPECT_EQ(table->to_json().size(), 8u);
}

// The expected order is: the array computed for GetElement, the collection for GetMember, its
// variable, then the array again for ResolveReferenceArray. Element 2 exists only once the hook
// has run, so finding it shows the computation came before the search.
TEST_F(Kernel, TheSessionComputesAnArrayCollectionOrVariableBeforeTheKernelAnswersFromIt) {
    // Computing the array is what gives it its element 2 here: the answer must come after it.
    stand_in.on_compute = [&](host::item& it) {
        // Every other item's computation is only recorded, so only the array gains an element.
        if (it.name() != u"deviceVariables") return;
        com_ptr<IDDArrayElementList> list;
        check(array->get_Elements(list.put()));
        // Appended to the very list the array holds, so the lookup now running can see it.
        element(list, 2, u"devPressure", ItemKind::COLLECTION);
    };
    IDDReferenceArray* raw_array = array.get();
    variant two(SHORT{2});
    com_ptr<IDDItem> element_item;
    ASSERT_EQ(kernel->GetElement(&raw_array, &two, element_item.put()), S_OK);
    EXPECT_EQ(name_of(element_item.get()), "devPressure");
    IDDCollection* raw_collection = pressure.get();
    variant member(std::u16string_view{u"DIGITAL_VALUE"});
    com_ptr<IDDItem> variable_item;
    ASSERT_EQ(kernel->GetMember(&raw_collection, &member, variable_item.put()), S_OK);
    com_ptr<IDispatch> as_variable;
    ASSERT_EQ(variable_item->get_Variable(as_variable.put()), S_OK);
    auto array_ref = ref(u"deviceVariables", ItemKind::REFERENCE_ARRAY);
    IDDItemRef* raw_ref = array_ref.get();
    com_ptr<IDispatch> resolved;
    ASSERT_EQ(kernel->ResolveReferenceArray(&raw_ref, resolved.put()), S_OK);
    EXPECT_EQ(stand_in.computed,
              (std::vector<std::string>{"deviceVariables", "devPressure", "pressure_value", "deviceVariables"}));

    // The variable's current value is that of the session whose table holds it.
    auto code = item<IDDVariable>(CLSID_DDVariable, u"primary_variable_code", ItemKind::VARIABLE);
    // v is reused across the calls. The VT_EMPTY read after cut shows that get_Value clears its
    // result; otherwise the earlier I2 2 would remain.
    variant v;
    ASSERT_EQ(code->get_Value(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY) << "in no session's table, no value";
    // Once the item is in the table, its value comes from the hooks, which answer I2 2 for this
    // name. The JSON shows the value keyed by its VARIANT type name.
    add(code);
    ASSERT_EQ(code->get_Value(&v), S_OK);
    EXPECT_EQ(v.vt, VT_I2);
    EXPECT_EQ(v.iVal, 2);
    EXPECT_EQ(json_of(code.get())["Value"], nlohmann::ordered_json::parse(R"({"I2": 2})"));
    // Only the link is cut. The hooks object and the table live on, yet the variable no longer
    // reports a value, and its JSON drops the Value key.
    serving->cut();
    ASSERT_EQ(code->get_Value(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY) << "the session ended, no value";
    EXPECT_FALSE(json_of(code.get()).contains("Value"));
}

}  // namespace
