/*
 * Tests the collection class created under CLSID_Collection: adding values with optional keys and
 * placement, finding or removing items by position or key, and walking them with an IEnumVARIANT
 * from GetEnumerator. walk and three_items are the shared helpers: one reads every item's integer
 * through the enumerator, the other builds a fresh collection of 10, 20 and 30 under three keys.
 * Positions start at 1, keys match regardless of case under Unicode folding, and a refused call
 * must leave the collection as it was, which most tests confirm by walking it afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "comrt/classes.h"
#include "comrt/collection.h"
#include "comrt/text.h"

using namespace comrt;

namespace {

// Reads items one at a time until Next stops returning S_OK or delivers none; the e check keeps a
// failed GetEnumerator from being dereferenced. Only lVal is read, so every item is taken to hold
// a 32-bit integer.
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
    // A by-reference integer: Add must copy the value it points to, not the pointer.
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
    // Positions start at 1, so 2 is the second item and 3 is past the end of two.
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
    // The enumerator now stands before the second item, and the clone starts from there too.
    EXPECT_EQ(e->Skip(1), S_OK);
    com_ptr<IEnumVARIANT> clone;
    ASSERT_EQ(e->Clone(clone.put()), S_OK);
    VARIANT buf[3];
    ULONG got = 0;
    // Asking for three with two left fills two and returns S_FALSE to say fewer came than were
    // asked for.
    EXPECT_EQ(clone->Next(3, buf, &got), S_FALSE);
    ASSERT_EQ(got, 2u);
    EXPECT_EQ(buf[0].lVal, 2);
    EXPECT_EQ(buf[1].lVal, 3);
    // buf holds raw VARIANTs filled by Next, so they are cleared by hand.
    VariantClear(&buf[0]);
    VariantClear(&buf[1]);
    // The clone's reading did not move the original; from the second item only two remain, so
    // skipping five falls short and returns S_FALSE.
    EXPECT_EQ(e->Skip(5), S_FALSE);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Next(1, buf, &got), S_OK);
    EXPECT_EQ(buf[0].lVal, 1);
}

TEST(Collection, InvokeServesOnlyTheEnumerator) {
    auto c = create<ICollection>(CLSID_Collection);
    DISPPARAMS none{};
    variant r;
    // Dispatch identifier 1, invoked as a method, is refused as no member.
    EXPECT_EQ(c->Invoke(1, IID{}, 0, DISPATCH_METHOD, &none, &r, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

namespace {

// Three items, 10, 20 and 30, under the keys "Speed", "Ärger" and "third".
com_ptr<ICollection> three_items() {
    auto c = create<ICollection>(CLSID_Collection);
    const std::pair<LONG, const char16_t*> items[] = {{10, u"Speed"}, {20, u"\u00c4rger"}, {30, u"third"}};
    for (auto [value, key] : items) {
        variant v(value), k(key);
        // Each Add is checked here, so a broken helper fails where it broke, not in the test that
        // uses it.
        EXPECT_EQ(c->Add(&v, &k, nullptr, nullptr), S_OK);
    }
    return c;
}

}  // namespace

// The out parameter may hold anything on the way in: Item writes it without freeing what was there.
TEST(Collection, ItemWritesAnUninitialisedResult) {
    auto c = three_items();
    // The buffer is filled with a repeated byte so its fields hold no valid value; with vt
    // claiming a string or an object, an Item that freed the old result first would touch memory
    // that was never allocated.
    alignas(VARIANT) unsigned char garbage[sizeof(VARIANT)];
    std::memset(garbage, 0xA5, sizeof garbage);
    auto* result = reinterpret_cast<VARIANT*>(garbage);
    result->vt = VT_BSTR;  // a string that was never allocated
    variant first(SHORT{1});
    ASSERT_EQ(c->Item(&first, result), S_OK);
    EXPECT_EQ(result->vt, VT_I4);
    EXPECT_EQ(result->lVal, 10);
    std::memset(garbage, 0xA5, sizeof garbage);
    result->vt = VT_UNKNOWN;  // an object that is none
    variant none(SHORT{4});
    // Position 4 is past the three items.
    EXPECT_EQ(c->Item(&none, result), DISP_E_BADINDEX);
    EXPECT_EQ(result->vt, VT_EMPTY) << "a failed Item leaves an empty result";
}

// Every numeric type is a position, a fraction rounded half to even as the runtime's conversions round; a text
// is a key in any case.
TEST(Collection, ItemTakesEveryNumericIndexAndKeysInAnyCase) {
    auto c = three_items();
    auto real4 = [](float f) { return variant(f); };
    LONG two = 2;
    variant by_reference;
    by_reference.vt = VT_BYREF | VT_I4;
    by_reference.plVal = &two;
    variant nan(std::numeric_limits<double>::quiet_NaN()), null;
    null.vt = VT_NULL;
    // Fractions round half to even before the 1-based check: 1.5 and 2.5 both become 2, 0.5
    // becomes 0 and 3.5 becomes 4, both outside 1 to 3, and 2^32 does not fit a LONG. A bad
    // position gives DISP_E_BADINDEX, an unknown key E_INVALIDARG, and BOOL or NULL a type
    // mismatch.
    const struct {
        const char* what;
        variant index;
        HRESULT hr;
        LONG value;
    } cases[] = {
        {"I1", variant(std::int8_t{2}), S_OK, 20},
        {"UI1", variant(BYTE{2}), S_OK, 20},
        {"I2", variant(SHORT{3}), S_OK, 30},
        {"UI2", variant(USHORT{2}), S_OK, 20},
        {"I4", variant(LONG{1}), S_OK, 10},
        {"UI4", variant(ULONG{3}), S_OK, 30},
        {"I8", variant(std::int64_t{2}), S_OK, 20},
        {"UI8", variant(std::uint64_t{2}), S_OK, 20},
        {"R4 1.6 rounds up", real4(1.6f), S_OK, 20},
        {"R8 1.4 rounds down", variant(1.4), S_OK, 10},
        {"R8 1.5 to even", variant(1.5), S_OK, 20},
        {"R8 2.5 to even", variant(2.5), S_OK, 20},
        {"R8 3.49", variant(3.49), S_OK, 30},
        {"R8 0.5 to even is 0", variant(0.5), DISP_E_BADINDEX, 0},
        {"R8 3.5 to even is 4", variant(3.5), DISP_E_BADINDEX, 0},
        {"R8 -1", variant(-1.0), DISP_E_BADINDEX, 0},
        {"R8 NaN", nan, DISP_E_BADINDEX, 0},
        {"I8 past LONG", variant(std::int64_t{1} << 32), DISP_E_BADINDEX, 0},
        {"by reference", by_reference, S_OK, 20},
        {"key as added", variant(u"Speed"), S_OK, 10},
        {"key in lower case", variant(u"speed"), S_OK, 10},
        {"key in upper case", variant(u"THIRD"), S_OK, 30},
        {"key with a letter beyond ASCII in lower case", variant(u"\u00e4RGER"), S_OK, 20},
        {"no such key", variant(u"Speeds"), E_INVALIDARG, 0},
        {"BOOL is no position", variant(true), DISP_E_TYPEMISMATCH, 0},
        {"NULL is no position", null, DISP_E_TYPEMISMATCH, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        variant index(k.index), got;
        EXPECT_EQ(c->Item(&index, got.put()), k.hr);
        // Only a successful lookup writes a value worth checking.
        if (k.hr == S_OK) {
            EXPECT_EQ(got.lVal, k.value);
        }
    }
    // Remove finds its item the same way.
    variant key(u"SPEED");
    // Remove matches the key in another case too, taking out the first item and keeping the rest
    // in order.
    ASSERT_EQ(c->Remove(&key), S_OK);
    EXPECT_EQ(walk(c.get()), (std::vector<LONG>{20, 30}));
}

TEST(Collection, KeysDifferingOnlyInCaseAreTheSameKey) {
    auto c = three_items();
    variant v(LONG{40});
    // Each spelling folds to one of the existing keys, so every Add is refused as a duplicate and
    // the collection keeps its three items.
    for (const char16_t* same : {u"speed", u"SPEED", u"\u00e4rger", u"Third"}) {
        variant key(same);
        EXPECT_EQ(c->Add(&v, &key, nullptr, nullptr), E_INVALIDARG) << to_utf8(same);
    }
    EXPECT_EQ(walk(c.get()), (std::vector<LONG>{10, 20, 30}));
}

// Keys fold their case as Unicode's simple case folding does, character by character, a character beyond the
// basic plane too; texts typed by a person (case_folded) fold alike and take the sharp s for "ss" besides.
TEST(Collection, KeysAndTypedTextsFoldTheirCaseAsUnicodeFoldsIt) {
    const struct {
        const char* what;
        std::u16string added, asked;
        bool same_key;    // the collection finds the key added under the key asked
        bool same_typed;  // case_folded makes the two one text
    } cases[] = {
        {"Latin-1 capital", u"\u00C4rger", u"\u00E4RGER", true, true},
        {"Latin Extended-B capital", u"\u01F1", u"\u01F3", true, true},
        {"Armenian capital", u"\u0531\u0532", u"\u0561\u0562", true, true},
        {"capital sigma and final sigma", u"\u03A3\u039F\u03A6\u039F\u03A3", u"\u03C3\u03BF\u03C6\u03BF\u03C2", true,
         true},
        {"micro sign and capital mu", u"\u00B5", u"\u039C", true, true},
        {"long s and capital S", u"\u017F", u"S", true, true},
        {"Greek beta symbol and capital beta", u"\u03D0", u"\u0392", true, true},
        {"Greek capital with tonos", u"\u038F", u"\u03CE", true, true},
        {"Deseret capital, past the basic plane", u"\U00010400", u"\U00010428", true, true},
        {"capital I with dot and i: only Turkish folds them alike", u"\u0130", u"i", false, false},
        {"dotless i and I", u"\u0131", u"I", false, false},
        {"sharp s and SS", u"Stra\u00DFe", u"STRASSE", false, true},
        {"capital sharp s and ss", u"\u1E9E", u"ss", false, true},
        {"capital sharp s and sharp s", u"\u1E9E", u"\u00DF", true, true},
        {"different letters", u"Speed", u"Speeds", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh collection per row keeps an earlier row's key from turning this row's Add into a
        // duplicate.
        auto collection = create<ICollection>(CLSID_Collection);
        variant v(LONG{7}), added(std::u16string_view(c.added)), asked(std::u16string_view(c.asked)), got;
        ASSERT_EQ(collection->Add(&v, &added, nullptr, nullptr), S_OK);
        EXPECT_EQ(collection->Item(&asked, got.put()), c.same_key ? S_OK : E_INVALIDARG);
        // case_folded is compared on its own, apart from the collection, so both kinds of folding
        // are checked on the same pair.
        EXPECT_EQ(case_folded(c.added) == case_folded(c.asked), c.same_typed);
    }
}

// Before and After place the new item by position or key; both at once, or one that names no item, add nothing.
TEST(Collection, AddPlacesTheItemBeforeOrAfterTheOneNamed) {
    // VT_ERROR holding DISP_E_PARAMNOTFOUND is how an omitted optional argument arrives through
    // dispatch; the rows show Add treats it like a null pointer or an empty VARIANT.
    VARIANT omitted;
    VariantInit(&omitted);
    omitted.vt = VT_ERROR;
    omitted.scode = DISP_E_PARAMNOTFOUND;
    // second is a double, so placement takes any numeric position as Item does; fourth is one past
    // the three items, and no_key matches no key.
    variant empty, first(SHORT{1}), third(u"THIRD"), second(2.0), fourth(LONG{4}), no_key(u"fourth");
    const struct {
        const char* what;
        VARIANT* before;
        VARIANT* after;
        HRESULT hr;
        std::vector<LONG> values;
    } cases[] = {
        {"both left out", &omitted, &omitted, S_OK, {10, 20, 30, 99}},
        {"both empty", &empty, &empty, S_OK, {10, 20, 30, 99}},
        {"before the first", &first, &omitted, S_OK, {99, 10, 20, 30}},
        {"before a key", &third, nullptr, S_OK, {10, 20, 99, 30}},
        {"after the first", nullptr, &first, S_OK, {10, 99, 20, 30}},
        {"after a key, the last", &empty, &third, S_OK, {10, 20, 30, 99}},
        {"after the second", &omitted, &second, S_OK, {10, 20, 99, 30}},
        {"before and after", &first, &third, E_INVALIDARG, {10, 20, 30}},
        {"before no item", &fourth, nullptr, DISP_E_BADINDEX, {10, 20, 30}},
        {"after no key", nullptr, &no_key, E_INVALIDARG, {10, 20, 30}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh three-item collection per row, since each successful row adds 99.
        auto c = three_items();
        variant v(LONG{99});
        EXPECT_EQ(c->Add(&v, nullptr, k.before, k.after), k.hr);
        EXPECT_EQ(walk(c.get()), k.values);
    }
}

// A reference to a VARIANT that refers to itself, given for any argument, is refused with nothing changed, not
// followed forever.
TEST(Collection, AReferenceThatRefersToItselfIsRefusedAsAnyArgument) {
    variant itself;
    itself.vt = VT_VARIANT | VT_BYREF;
    // The by-reference VARIANT's target is its own address, a loop of one link.
    itself.pvarVal = &itself;
    variant v(LONG{99});
    const struct {
        const char* what;
        // Each row wraps one call, so the same check covers every argument in turn.
        std::function<HRESULT(ICollection*)> call;
    } cases[] = {
        {"Add's item", [&](ICollection* c) { return c->Add(&itself, nullptr, nullptr, nullptr); }},
        {"Add's key", [&](ICollection* c) { return c->Add(&v, &itself, nullptr, nullptr); }},
        {"Add's before", [&](ICollection* c) { return c->Add(&v, nullptr, &itself, nullptr); }},
        {"Add's after", [&](ICollection* c) { return c->Add(&v, nullptr, nullptr, &itself); }},
        {"Item's index", [&](ICollection* c) {
             variant got;
             return c->Item(&itself, got.put());
         }},
        {"Remove's index", [&](ICollection* c) { return c->Remove(&itself); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto c = three_items();
        // Every argument gives the same code, and the walk shows nothing was added or removed.
        EXPECT_EQ(k.call(c.get()), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(walk(c.get()), (std::vector<LONG>{10, 20, 30}));
    }
}
