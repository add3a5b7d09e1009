/*
 * Tests object lifetime, interface lookup and the class table using a minimal dispatch interface
 * and one class implementing it. make_object builds an instance whose QueryInterface answers each
 * interface up its base chain, and live_objects counts instances so a test can show every
 * reference was released. registered_thing registers a factory for one test's scope and on
 * destruction revokes it and clears any creation hook, so no registration or hook leaks into
 * another test.
 */
#include <gtest/gtest.h>

#include "comrt/classes.h"
#include "comrt/collection.h"

using namespace comrt;

namespace {

struct ITestThing : IDispatch {
    using base_interface = IDispatch;
    static constexpr IID iid = guid("{6C1F8C51-7A0B-4E57-9A11-0C2D3E4F5A6B}");
    virtual HRESULT get_Value(LONG* result) = 0;
};

class thing final : public implements<thing, ITestThing> {
public:
    HRESULT get_Value(LONG* result) override {
        *result = 42;
        return S_OK;
    }
};

constexpr CLSID CLSID_Thing = guid("{0A5E6C3D-1B2F-4C8E-9D7A-6B5C4D3E2F10}");

struct registered_thing {
    registered_thing() {
        RegisterClass(CLSID_Thing, [](REFIID riid, void** ppv) {
            // guarded turns an exception into an HRESULT and check throws on a failing one, so a
            // refusal by QueryInterface reaches CreateInstance as its own code, E_NOINTERFACE for
            // ICollection.
            return guarded([&] { check(make_object<thing>()->QueryInterface(riid, ppv)); });
        });
    }
    ~registered_thing() {
        RevokeClass(CLSID_Thing);
        // Clears any hook the test set, so later creations are not failed by it.
        SetCreationHook(nullptr);
    }
};

}  // namespace

TEST(Objects, QueryInterfaceAnswersTheWholeChainAndCountsLiveObjects) {
    long before = live_objects();
    {
        auto t = make_object<thing>();
        EXPECT_EQ(live_objects(), before + 1);
        // Asking through the derived interface for its base must succeed; as throws hresult_error
        // on refusal, while try_as returns an empty pointer.
        auto d = com_ptr<ITestThing>(t).as<IDispatch>();
        auto u = d.as<IUnknown>();
        // The IUnknown pointer must equal the ITestThing subobject's address, the identity that
        // lets two pointers be recognised as one object.
        EXPECT_EQ(static_cast<void*>(u.get()), static_cast<void*>(static_cast<ITestThing*>(t.get())));
        EXPECT_FALSE(u.try_as<ICollection>());
        EXPECT_THROW(u.as<ICollection>(), hresult_error);
        com_ptr<IUnknown> none;
        // try_as on an empty pointer returns empty instead of failing.
        EXPECT_FALSE(none.try_as<IDispatch>());
    }
    EXPECT_EQ(live_objects(), before);
}

TEST(ClassTable, CreatesRegisteredClassesAndRefusesOthers) {
    registered_thing reg;
    auto t = create<ITestThing>(CLSID_Thing);
    LONG v = 0;
    ASSERT_EQ(t->get_Value(&v), S_OK);
    EXPECT_EQ(v, 42);
    // A non-null value on the way in lets the test see that a refused creation clears the out
    // pointer.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateInstance(guid("{00000000-0000-0000-0000-000000000001}"), IUnknown::iid, &p),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(CreateInstance(CLSID_Thing, ICollection::iid, &p), E_NOINTERFACE);
}

TEST(ClassTable, CreationHookSeesEveryCreationAndCanFailIt) {
    registered_thing reg;
    long before = live_objects();
    int seen = 0;
    // The hook counts every creation and fails only the second one for this class, so the first
    // succeeds and the second throws the hook's code.
    SetCreationHook([&](REFCLSID c, REFIID) { return ++seen == 2 && c == CLSID_Thing ? E_OUTOFMEMORY : S_OK; });
    EXPECT_NO_THROW(create<ITestThing>(CLSID_Thing));
    try {
        create<ITestThing>(CLSID_Thing);
        FAIL() << "the second creation should fail";
    } catch (const hresult_error& e) {
        EXPECT_EQ(e.code(), E_OUTOFMEMORY);
    }
    EXPECT_EQ(seen, 2);
    // The first object was a temporary released at once and the second was never handed out, so
    // the count is unchanged.
    EXPECT_EQ(live_objects(), before);
}
