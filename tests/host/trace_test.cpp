// The call trace and fault injection: the exact lines the library's calls leave, the k-th call failing,
// failed creations, and the host's own nested work staying out of both.
#include <functional>

#include "host_fixture.h"

using namespace comrt;
using namespace hostapi;
using namespace host_testing;

namespace {

using Trace = HostTest;
using FaultInjection = HostTest;

// The table and list are made before recording starts, and neither creation appears in the
// expected trace; each traced line is either "create" with a class name, or an interface and
// method with its key arguments.
TEST_F(Trace, RecordsEachCallAndCreationWithItsKeyArguments) {
    auto table = make_object<host::item_table>();
    auto refs = make_object<host::item_ref_list>();
    host::start_recording();

    auto r = make<IDDItemRef>(CLSID_DDItemRef);
    bstr name(u"loopCurrent");
    BSTR raw_name = name.get();
    // The kind goes in as a plain LONG and Init's line shows it as that number, while later lines
    // that take the finished reference name it as loopCurrent/VARIABLE.
    LONG kind = value_of(ItemKind::VARIABLE);
    ASSERT_EQ(r->Init(&raw_name, &kind), S_OK);
    auto v = make<IDDVariable>(CLSID_DDVariable);
    IDDItemRef* raw_ref = r.get();
    ASSERT_EQ(v->putref_ItemRef(&raw_ref), S_OK);
    // The label is traced as a quoted string: its inner quotes gain a backslash, and the ö held as
    // UTF-16 is written as its two UTF-8 bytes.
    ASSERT_EQ(v->put_Label(bstr(u"Loop \"current\"|de|Schleifenstr\u00f6me").get()), S_OK);
    LONG read = value_of(HandlingFlag::READ);
    ASSERT_EQ(v->put_Handling(&read, VARIANT_TRUE), S_OK);
    com_ptr<IDDTypeInfo> type;
    ASSERT_EQ(v->get_TypeInfo(type.put()), S_OK);
    LONG index = 0;
    // Variant arguments are traced with their type tag before the value: this LONG as I4 16777215,
    // and the double below as R8 3.125e-05.
    variant max(LONG{16777215});
    ASSERT_EQ(type->put_MaxValue(&index, &max), S_OK);
    variant scaling(3.125e-05);
    ASSERT_EQ(type->put_ScalingFactor(&scaling), S_OK);
    bstr format(u".3f");
    BSTR raw_format = format.get();
    ASSERT_EQ(type->put_DisplayFormat(&raw_format), S_OK);
    ASSERT_EQ(v->putref_TypeInfo(nullptr), S_OK);
    // generic() reaches the item through a call of its own, which leaves the get_GenericItem line
    // and counts like any other call.
    auto g = generic(v);
    IDDItem* raw_generic = g.get();
    ASSERT_EQ(table->Add(&raw_generic), S_OK);
    LONG before = 1, after = 0;
    ASSERT_EQ(refs->Add(&raw_ref, &before, &after), S_OK);
    com_ptr<IDDCollection> as_collection;
    ASSERT_EQ(g->get_Collection(as_collection.put()), S_OK);
    EXPECT_FALSE(as_collection);
    auto collection = make<ICollection>(hostapi::CLSID_Collection);
    auto elements = make<IDDArrayElementList>(CLSID_DDArrayElementList);
    auto element = make<IDDArrayElement>(CLSID_DDArrayElement);
    ASSERT_EQ(element->put_Index(SHORT{244}), S_OK);
    IDDArrayElement* raw_element = element.get();
    LONG zero = 0;
    // An element has no reference to name it, so the list's Add line shows it by its class name,
    // followed by the two position arguments.
    ASSERT_EQ(elements->Add(&raw_element, &zero, &zero), S_OK);
    com_ptr<IEnumVARIANT> walk;
    // GetEnumerator reaches the list through its _NewEnum method, which is what the last expected
    // line records.
    ASSERT_EQ(GetEnumerator(elements.get(), walk.put()), S_OK);

    EXPECT_EQ(host::take_lines(), (std::vector<std::string>{
                                      "create DDItemRef",
                                      R"(IDDItemRef.Init("loopCurrent", 0))",
                                      "create DDVariable",
                                      "IDDVariable.putref_ItemRef(loopCurrent/VARIABLE)",
                                      "IDDVariable.put_Label(\"Loop \\\"current\\\"|de|Schleifenstr\xC3\xB6me\")",
                                      "IDDVariable.put_Handling(1, true)",
                                      "IDDVariable.get_TypeInfo()",
                                      "IDDTypeInfo.put_MaxValue(0, I4 16777215)",
                                      "IDDTypeInfo.put_ScalingFactor(R8 3.125e-05)",
                                      R"(IDDTypeInfo.put_DisplayFormat(".3f"))",
                                      "IDDVariable.putref_TypeInfo(null)",
                                      "IDDVariable.get_GenericItem()",
                                      "IDDItemTable.Add(loopCurrent/VARIABLE)",
                                      "IDDItemRefList.Add(loopCurrent/VARIABLE, 1, 0)",
                                      "IDDItem.get_Collection()",
                                      "create Collection",
                                      "create DDArrayElementList",
                                      "create DDArrayElement",
                                      "IDDArrayElement.put_Index(244)",
                                      "IDDArrayElementList.Add(DDArrayElement, 0, 0)",
                                      "IDDArrayElementList._NewEnum()",
                                  }));
    // Twenty-one lines and twenty-one counted calls: each call or creation on the trace counts
    // exactly once.
    EXPECT_EQ(host::calls_made(), 21u);
}

// Work the host does on its own (computing an item the library asks about) is marked, or left out.
TEST_F(Trace, NestedCallsAreMarkedOrLeftOutAndNeverCounted) {
    auto v = make<IDDVariable>(CLSID_DDVariable);
    auto label = [&](const char16_t* text) { return v->put_Label(bstr(text).get()); };
    for (bool nested_lines : {true, false}) {
        // reset clears both the lines and the count between passes, which is why each pass ends at
        // two counted calls although v was made before the loop.
        host::reset();
        host::record_nested(nested_lines);
        host::start_recording();
        ASSERT_EQ(label(u"outer"), S_OK);
        {
            // Inside a nested guard, lines gain a "> " mark indented two spaces per level, and
            // note adds a free-text line at that depth.
            host::nested once;
            host::note("compute VARIABLE units_code");
            ASSERT_EQ(label(u"inner"), S_OK);
            // A second guard made while the first still lives deepens the mark; both end at the
            // closing brace, so "after" is traced at the top level again.
            host::nested twice;
            ASSERT_EQ(label(u"deeper"), S_OK);
        }
        ASSERT_EQ(label(u"after"), S_OK);
        std::vector<std::string> expected{R"(IDDVariable.put_Label("outer"))"};
        if (nested_lines)
            expected.insert(expected.end(), {"  > compute VARIABLE units_code", R"(  > IDDVariable.put_Label("inner"))",
                                             R"(    > IDDVariable.put_Label("deeper"))"});
        expected.push_back(R"(IDDVariable.put_Label("after"))");
        EXPECT_EQ(host::take_lines(), expected) << "nested lines " << nested_lines;
        // Only "outer" and "after" count; nested calls and the note never add to calls_made,
        // whether or not their lines are kept.
        EXPECT_EQ(host::calls_made(), 2u);
    }
}

TEST_F(FaultInjection, TheKthCallFailsOnceWithTheChosenCodeAndCountingGoesOn) {
    auto v = make<IDDVariable>(CLSID_DDVariable);  // one counted creation
    auto label = [&] { return v->put_Label(bstr(u"x").get()); };
    ASSERT_EQ(host::calls_made(), 1u);
    // k counts from the arming: the first two calls after it succeed, the third returns the chosen
    // code, and the calls after it succeed again.
    host::fail_call(3, E_ACCESSDENIED);
    std::vector<HRESULT> results;
    for (int i = 0; i < 5; ++i) results.push_back(label());
    EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, S_OK, E_ACCESSDENIED, S_OK, S_OK}));
    EXPECT_EQ(host::calls_made(), 6u) << "calls are counted whether recorded or not";
    // Nothing is recorded because this test never starts recording, yet the calls were still
    // counted.
    EXPECT_TRUE(host::take_lines().empty());

    // Arming again replaces the earlier choice, so the zero below leaves nothing armed and the
    // next call succeeds.
    host::fail_call(1, E_FAIL);
    host::fail_call(0, E_FAIL);  // disarmed again
    EXPECT_EQ(label(), S_OK);
}

TEST_F(FaultInjection, AFailedCreationMakesNoObject) {
    const long before = live_objects();
    host::fail_call(1, E_OUTOFMEMORY);
    // p starts non-null so the check below shows that the failed creation writes null into it
    // rather than leaving it alone.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateInstance(CLSID_DDItemRef, IDDItemRef::iid, &p), E_OUTOFMEMORY);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(live_objects(), before);
    // The failed creation leaves no live object behind, yet it still counts as one call.
    EXPECT_EQ(host::calls_made(), 1u);
    // Unknown classes go through the same door.
    host::start_recording();
    // An interface id serves as a class id that no class answers to; the creation fails with
    // CLASS_E_CLASSNOTAVAILABLE and is still traced, the id written by to_string.
    EXPECT_EQ(CreateInstance(IDDItem::iid, IDDItemRef::iid, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(host::take_lines(), std::vector<std::string>{"create " + to_string(IDDItem::iid)});
}

TEST_F(FaultInjection, NestedCallsAreNeverFailed) {
    auto v = make<IDDVariable>(CLSID_DDVariable);
    // The failure waits for the next counted call, and nested calls, creations included, are not
    // counted, so they neither fail nor use it up.
    host::fail_call(1, E_FAIL);
    {
        host::nested own_work;
        EXPECT_EQ(v->put_Label(bstr(u"nested").get()), S_OK);
        com_ptr<IDDItemRef> r;
        EXPECT_EQ(CreateInstance(CLSID_DDItemRef, IDDItemRef::iid, r.put_void()), S_OK);
    }
    EXPECT_EQ(v->put_Label(bstr(u"outer").get()), E_FAIL) << "the armed failure waits for the next counted call";
}

// A failed operation leaves its object as it was; the same operation without the failure changes it (so
// the check is not vacuous).
TEST_F(FaultInjection, AFailedOperationStoresNothing) {
    // Each operation pairs a class to create with one call on it; run returns that call's result,
    // so the loop can compare the object's JSON form before and after.
    struct operation {
        const char* name;
        CLSID clsid;
        std::function<HRESULT(const com_ptr<IUnknown>&)> run;
    };
    LONG one = 1, zero = 0;
    variant seven(SHORT{7});
    const operation operations[] = {
        {"put_Label", CLSID_DDVariable,
         [&](auto& p) { return p.template as<IDDVariable>()->put_Label(bstr(u"L").get()); }},
        {"put_Handling", CLSID_DDVariable,
         [&](auto& p) { return p.template as<IDDVariable>()->put_Handling(&one, VARIANT_TRUE); }},
        {"get_TypeInfo makes no type description", CLSID_DDVariable,
         [&](auto& p) {
             // A failed get must not leave a type description made on the variable.
             com_ptr<IDDTypeInfo> t;
             return p.template as<IDDVariable>()->get_TypeInfo(t.put());
         }},
        {"putref_ItemRef", CLSID_DDMenu,
         [&](auto& p) {
             // Helper objects made here and below are counted creations that come before the
             // operation's own call.
             auto r = ref(u"root_menu", ItemKind::MENU);
             IDDItemRef* raw = r.get();
             return p.template as<IDDMenu>()->putref_ItemRef(&raw);
         }},
        {"Init", CLSID_DDItemRef,
         [&](auto& p) {
             bstr n(u"tag");
             BSTR raw = n.get();
             return p.template as<IDDItemRef>()->Init(&raw, &zero);
         }},
        {"put_MinValue", CLSID_DDTypeInfo,
         [&](auto& p) { return p.template as<IDDTypeInfo>()->put_MinValue(&zero, &seven); }},
        {"putref_EnumValue", CLSID_DDTypeInfo,
         [&](auto& p) {
             auto e = make<IDDEnumValue>(CLSID_DDEnumValue);
             IDDEnumValue* raw = e.get();
             return p.template as<IDDTypeInfo>()->putref_EnumValue(1, &raw);
         }},
        {"DataItemList.Add", CLSID_DDDataItemList,
         [&](auto& p) {
             auto d = make<IDDDataItem>(CLSID_DDDataItem);
             IDDDataItem* raw = d.get();
             return p.template as<IDDDataItemList>()->Add(&raw, &one, &zero);
         }},
        {"IndexValueList.Add", CLSID_DDIndexValueList,
         [&](auto& p) { return p.template as<IDDIndexValueList>()->Add(&seven); }},
        {"put_Qualifier", CLSID_DDMenuItem,
         [&](auto& p) { return p.template as<IDDMenuItem>()->put_Qualifier(&zero, VARIANT_TRUE); }},
        {"putref_ResponseCodes", CLSID_DDCommand,
         [&](auto& p) {
             auto l = make<IDDResponseCodeList>(CLSID_DDResponseCodeList);
             return p.template as<IDDCommand>()->putref_ResponseCodes(l.get());
         }},
        {"put_Value", CLSID_DDDataItem, [&](auto& p) { return p.template as<IDDDataItem>()->put_Value(seven); }},
    };
    for (auto& op : operations) {
        com_ptr<IUnknown> object;
        ASSERT_EQ(CreateInstance(op.clsid, IUnknown::iid, object.put_void()), S_OK);
        const auto before = json_of(object.get());
        // The operation's own creations come first; fail the operation itself, the last counted call.
        const auto start = host::calls_made();
        ASSERT_EQ(op.run(object), S_OK) << op.name;
        // calls is how many counted calls one run takes, helper creations first and the operation
        // last; for put_Label, which makes no helper, it is one.
        const auto calls = host::calls_made() - start;
        // A fresh object replaces the one the successful run changed; it is made before arming, so
        // its creation does not shift k.
        ASSERT_EQ(CreateInstance(op.clsid, IUnknown::iid, object.put_void()), S_OK);
        // Arming at calls fails the operation's own call while its helper creations still succeed.
        host::fail_call(calls, DISP_E_OVERFLOW);
        EXPECT_EQ(op.run(object), DISP_E_OVERFLOW) << op.name;
        EXPECT_EQ(json_of(object.get()), before) << op.name;
        // The failure fired once and is spent, so the same run on the same object now succeeds and
        // must change its JSON form.
        EXPECT_EQ(op.run(object), S_OK) << op.name;
        EXPECT_NE(json_of(object.get()), before) << op.name;
    }
}

}  // namespace
