#include <gtest/gtest.h>

#include "comrt/classes.h"
#include "comrt/collection.h"

using namespace comrt;

namespace {

std::vector<LONG> walk(IDispatch* c) {
    com_ptr<IEnumVARIANT> e;
    EXPECT_EQ(GetEnumerator(c, e.put()), S_OK);
    std::vector<LONG> out;
    variant v;
    ULONG got = 0;
    while (e && e->Next(1, v.put(), &got) == S_OK && got == 1) out.push_back(v.lVal);
    return out;
}

}  // namespace

TEST(Collection, IsCreatedByClassIdentifierEmptyAndDistinct) {
    long before = live_objects();
    {
        auto a = create<ICollection>(CLSID_Collection);
        auto b = create<ICollection>(CLSID_Collection);
        EXPECT_NE(a.get(), b.get());
        LONG n = -1;
        ASSERT_EQ(a->Count(&n), S_OK);
        EXPECT_EQ(n, 0);
        EXPECT_TRUE(walk(a.get()).empty());
    }
    EXPECT_EQ(live_objects(), before);
}

TEST(Collection, AddStoresTheValueAByReferenceItemPointsTo) {
    auto c = create<ICollection>(CLSID_Collection);
    LONG local = 1;
    variant ref;
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &local;
    variant key(std::u16string_view(u"first"));
    ASSERT_EQ(c->Add(&ref, &key, nullptr, nullptr), S_OK);
    local = 2;  // later changes of the local do not reach the collection
    variant two(LONG(2));
    ASSERT_EQ(c->Add(&two, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(walk(c.get()), (std::vector<LONG>{1, 2}));

    variant got;
    ASSERT_EQ(c->Item(&key, got.put()), S_OK);
    EXPECT_EQ(got.vt, VT_I4);
    EXPECT_EQ(got.lVal, 1);
    variant pos(SHORT(2));
    ASSERT_EQ(c->Item(&pos, got.put()), S_OK);
    EXPECT_EQ(got.lVal, 2);
    variant three(SHORT(3));
    EXPECT_EQ(c->Item(&three, got.put()), DISP_E_BADINDEX);
    EXPECT_EQ(c->Add(&two, &key, nullptr, nullptr), E_INVALIDARG);  // duplicate key
}

TEST(Collection, EnumeratorSkipsResetsAndClonesAtItsPosition) {
    auto c = create<ICollection>(CLSID_Collection);
    for (LONG i = 1; i <= 3; ++i) {
        variant v(i);
        c->Add(&v, nullptr, nullptr, nullptr);
    }
    com_ptr<IEnumVARIANT> e;
    ASSERT_EQ(GetEnumerator(c.get(), e.put()), S_OK);
    EXPECT_EQ(e->Skip(1), S_OK);
    com_ptr<IEnumVARIANT> clone;
    ASSERT_EQ(e->Clone(clone.put()), S_OK);
    VARIANT buf[3];
    ULONG got = 0;
    EXPECT_EQ(clone->Next(3, buf, &got), S_FALSE);
    ASSERT_EQ(got, 2u);
    EXPECT_EQ(buf[0].lVal, 2);
    EXPECT_EQ(buf[1].lVal, 3);
    VariantClear(&buf[0]);
    VariantClear(&buf[1]);
    EXPECT_EQ(e->Skip(5), S_FALSE);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Next(1, buf, &got), S_OK);
    EXPECT_EQ(buf[0].lVal, 1);
}

TEST(Collection, InvokeServesOnlyTheEnumerator) {
    auto c = create<ICollection>(CLSID_Collection);
    DISPPARAMS none{};
    variant r;
    EXPECT_EQ(c->Invoke(1, IID{}, 0, DISPATCH_METHOD, &none, &r, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}
