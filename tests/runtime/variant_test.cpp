/*
 * Tests the variant wrapper and the runtime's VARIANT functions: the type each C++ value is stored
 * as, copying with and without following references, text conversion, VarCmp across numeric types,
 * and SAFEARRAY vector bounds. The helpers empty, null and byte build VARIANTs with a given tag,
 * and comparison is the row type for comparing a value with a 16-bit constant. Several tests show
 * one rule from different sides: a reference to a VARIANT is followed once, and a chain of them is
 * refused with DISP_E_TYPEMISMATCH by copying, comparing and converting alike.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <type_traits>

#include "comrt/variant.h"

using namespace comrt;

namespace {

variant empty() { return variant(); }
variant null() {
    variant v;
    v.vt = VT_NULL;
    return v;
}
variant byte(BYTE b) {
    variant v;
    v.vt = VT_UI1;
    v.bVal = b;
    return v;
}

// One VarCmp row: a left value of any type against a SHORT on the right, with the expected VARCMP
// result or failure code.
struct comparison {
    const char* what;
    variant left;
    SHORT right;
    HRESULT expected;
};

}  // namespace

// Floating values as the runtime turns them into text: the shortest text that reads back as the same value of
// the value's own width, in plain decimal, with an exponent only for very small or very large magnitudes.
TEST(VariantToString, FloatingValuesReadAsPeopleReadThem) {
    struct row {
        double value;
        const char* as_double;
        const char* as_float;
    };
    const row rows[] = {
        {20, "20", "20"},
        {100, "100", "100"},
        {0.1, "0.1", "0.1"},
        {1.0 / 3, "0.3333333333333333", "0.33333334"},
        {2147483647, "2147483647", "2147483648"},  // the float nearest to 2^31 - 1 is 2^31
        {4294967295, "4294967295", "4294967296"},
        {1e-7, "1e-7", "1e-7"},
        {3.4e38, "3.4e38", "3.4e38"},
        {-0.0, "0", "0"},
        {-150, "-150", "-150"},
    };
    // Converts through VariantToString, checks that it succeeded and returns UTF-8 to compare with
    // the table.
    auto text = [](const variant& v) {
        bstr s;
        EXPECT_EQ(VariantToString(&v, s.put()), S_OK);
        return s.utf8();
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.as_double);
        EXPECT_EQ(text(variant(r.value)), r.as_double);
        // The same value narrowed to float must print the shortest text that reads back as that
        // float, so 1/3 shows fewer digits and 4294967295 becomes 4294967296.
        EXPECT_EQ(text(variant(static_cast<float>(r.value))), r.as_float);
    }
}

// The type each C++ value becomes, decided at compile time: its own width and sign, nothing widened.
template <class T, VARTYPE expected>
constexpr bool becomes = vartype_for<T>() == expected && std::is_constructible_v<variant, T>;
// becomes checks both the mapping and that variant can be built from T, so dropping a constructor
// for any listed type breaks the build.
static_assert(becomes<BYTE, VT_UI1>);
static_assert(becomes<std::int8_t, VT_I1>);
static_assert(becomes<SHORT, VT_I2>);
static_assert(becomes<USHORT, VT_UI2>);
static_assert(becomes<LONG, VT_I4>);
// int and LONG both give VT_I4, and long long and int64_t both give VT_I8: the mapping follows
// width, whatever spelling names the type.
static_assert(becomes<int, VT_I4>);
static_assert(becomes<ULONG, VT_UI4>);
static_assert(becomes<std::int64_t, VT_I8>);
static_assert(becomes<long long, VT_I8>);
static_assert(becomes<std::uint64_t, VT_UI8>);
static_assert(becomes<bool, VT_BOOL>);
static_assert(becomes<float, VT_R4>);
static_assert(becomes<double, VT_R8>);
// A text pointer is a string; no other pointer is a truth value, and no character a number.
static_assert(std::is_constructible_v<variant, const char16_t*>);
static_assert(!std::is_constructible_v<variant, const char*>);
static_assert(!std::is_constructible_v<variant, const void*>);
static_assert(!std::is_constructible_v<variant, int*>);
// char and char16_t are refused, so a single character cannot quietly become a small integer.
static_assert(!std::is_constructible_v<variant, char>);
static_assert(!std::is_constructible_v<variant, char16_t>);
// Made on purpose only.
static_assert(!std::is_convertible_v<LONG, variant>);
// The constructors are explicit: a number or text passed where a variant is expected must be
// wrapped by name.
static_assert(!std::is_convertible_v<const char16_t*, variant>);

// What each constructor stores, at the edges of its type.
TEST(Variant, EachValueIsStoredAsTheTypeItWasMadeFrom) {
    variant text(u"gal/m");
    EXPECT_EQ(text.vt, VT_BSTR);
    EXPECT_EQ(bstr_view(text.bstrVal), u"gal/m");
    // A null text pointer still makes a string variant, not an empty one.
    EXPECT_EQ(variant(static_cast<const char16_t*>(nullptr)).vt, VT_BSTR);
    EXPECT_EQ(variant(BYTE{200}).vt, VT_UI1);
    EXPECT_EQ(variant(BYTE{200}).bVal, 200);
    EXPECT_EQ(variant(std::int8_t{-5}).vt, VT_I1);
    EXPECT_EQ(variant(std::int8_t{-5}).cVal, -5);
    // Each width's edge values survive unchanged: the lowest SHORT, the highest USHORT, a ULONG
    // above LONG's range, an int64 below it and the largest uint64.
    EXPECT_EQ(variant(SHORT{-32768}).iVal, -32768);
    EXPECT_EQ(variant(USHORT{65535}).vt, VT_UI2);
    EXPECT_EQ(variant(USHORT{65535}).uiVal, 65535);
    EXPECT_EQ(variant(LONG{-2}).lVal, -2);
    EXPECT_EQ(variant(ULONG{4000000000u}).vt, VT_UI4);
    EXPECT_EQ(variant(ULONG{4000000000u}).ulVal, 4000000000u);
    EXPECT_EQ(variant(std::int64_t{-3000000000}).vt, VT_I8);
    EXPECT_EQ(variant(std::int64_t{-3000000000}).llVal, -3000000000);
    EXPECT_EQ(variant(UINT64_MAX).vt, VT_UI8);
    EXPECT_EQ(variant(UINT64_MAX).ullVal, UINT64_MAX);
    EXPECT_EQ(variant(true).vt, VT_BOOL);
    // true is stored as VARIANT_TRUE, which VarCmp treats as -1.
    EXPECT_EQ(variant(true).boolVal, VARIANT_TRUE);
    EXPECT_EQ(variant(false).boolVal, VARIANT_FALSE);
    EXPECT_EQ(variant(0.5f).vt, VT_R4);
    EXPECT_EQ(variant(0.5).vt, VT_R8);
}

// The 64-bit types take part in comparison and text as the other numbers do.
TEST(Variant, SixtyFourBitValuesCompareAndShowAsNumbers) {
    variant big(std::int64_t{-3000000000}), huge(UINT64_MAX);
    variant five(SHORT{5});
    // An I8 below LONG's range and a UI8 above every signed value both order correctly against a
    // SHORT.
    EXPECT_EQ(VarCmp(&big, &five), VARCMP_LT);
    EXPECT_EQ(VarCmp(&huge, &five), VARCMP_GT);
    bstr t;
    ASSERT_EQ(VariantToString(&big, t.put()), S_OK);
    EXPECT_EQ(t.view(), u"-3000000000");
    ASSERT_EQ(VariantToString(&huge, t.put()), S_OK);
    // The largest UI8 prints in full, with no sign and nothing lost to floating point.
    EXPECT_EQ(t.view(), u"18446744073709551615");
    std::int64_t local = 7;
    variant ref;
    ref.vt = VT_BYREF | VT_I8;
    // byref is the untyped pointer member; the VT_I8 in the tag tells VariantCopyInd to read 64
    // bits through it.
    ref.byref = &local;
    variant got;
    ASSERT_EQ(VariantCopyInd(&got, &ref), S_OK);
    EXPECT_EQ(got.vt, VT_I8);
    EXPECT_EQ(got.llVal, 7);
}

TEST(VarCmp, ComparesAnyValueWithASixteenBitConstant) {
    // EMPTY compares as zero, a NULL makes the result VARCMP_NULL, VARIANT_TRUE compares as -1,
    // and any string, even empty or reading as a digit, is greater than any number.
    const comparison cases[] = {
        {"I2 zero", variant(SHORT(0)), 0, VARCMP_EQ},
        {"I4 zero", variant(LONG(0)), 0, VARCMP_EQ},
        {"R8 zero", variant(0.0), 0, VARCMP_EQ},
        {"R4 zero", variant(0.0f), 0, VARCMP_EQ},
        {"UI1 zero", byte(0), 0, VARCMP_EQ},
        {"I4 above", variant(LONG(70000)), 33, VARCMP_GT},
        {"R8 fraction below", variant(8.999), 9, VARCMP_LT},
        {"R8 fraction above", variant(9.001), 9, VARCMP_GT},
        {"negative", variant(SHORT(-10)), -1, VARCMP_LT},
        {"BOOL true is -1", variant(true), -1, VARCMP_EQ},
        {"EMPTY counts as 0", empty(), 0, VARCMP_EQ},
        {"EMPTY below 1", empty(), 1, VARCMP_LT},
        {"NULL", null(), 0, VARCMP_NULL},
        {"BSTR above every number", variant(std::u16string_view(u"0")), 32767, VARCMP_GT},
        {"empty BSTR above negative", variant(std::u16string_view(u"")), -32768, VARCMP_GT},
    };
    for (auto& c : cases) {
        // Each constant becomes a VT_I2 variant, so nearly every row also crosses types.
        variant right(c.right);
        EXPECT_EQ(VarCmp(&c.left, &right), c.expected) << c.what;
    }
}

// Integers compare as integers whatever their size and sign, and an integer with a floating value exactly: past
// 2^53 neighbouring integers are one double, and 2^63 - 1 and 2^64 - 1 each round to a power of two.
TEST(VarCmp, SixtyFourBitIntegersCompareExactly) {
    constexpr std::int64_t two_to_53 = std::int64_t{1} << 53;
    constexpr std::uint64_t two_to_63 = std::uint64_t{1} << 63;
    const double infinity = std::numeric_limits<double>::infinity();
    // 2^53 + 1 as a double rounds to 2^53, so comparing through double would call them equal.
    // -9223372036854777856 is the next double below -2^63, because doubles at that magnitude are
    // 2048 apart.
    const struct {
        const char* what;
        variant left, right;
        HRESULT expected;
    } cases[] = {
        {"I8 past 2^53", variant(two_to_53 + 1), variant(two_to_53), VARCMP_GT},
        {"UI8 at the top", variant(UINT64_MAX), variant(UINT64_MAX - 1), VARCMP_GT},
        {"I8 at the top and UI8 2^63", variant(INT64_MAX), variant(two_to_63), VARCMP_LT},
        {"I8 at the bottom and I8 one above", variant(INT64_MIN), variant(INT64_MIN + 1), VARCMP_LT},
        {"I8 -1 and UI8 at the top", variant(std::int64_t{-1}), variant(UINT64_MAX), VARCMP_LT},
        {"UI4 and I4", variant(ULONG{4000000000u}), variant(LONG{-1}), VARCMP_GT},
        {"equal I8 and UI8", variant(INT64_MAX), variant(static_cast<std::uint64_t>(INT64_MAX)), VARCMP_EQ},
        {"I8 past 2^53 and R8 2^53", variant(two_to_53 + 1), variant(9007199254740992.0), VARCMP_GT},
        {"I8 at the top and R8 2^63", variant(INT64_MAX), variant(9223372036854775808.0), VARCMP_LT},
        {"UI8 2^63 and R8 2^63", variant(two_to_63), variant(9223372036854775808.0), VARCMP_EQ},
        {"UI8 at the top and R8 2^64", variant(UINT64_MAX), variant(18446744073709551616.0), VARCMP_LT},
        {"I8 at the bottom and R8 -2^63", variant(INT64_MIN), variant(-9223372036854775808.0), VARCMP_EQ},
        {"I8 at the bottom and the R8 below", variant(INT64_MIN), variant(-9223372036854777856.0), VARCMP_GT},
        {"I8 and a fraction above", variant(std::int64_t{5}), variant(5.5), VARCMP_LT},
        {"I8 and a fraction below", variant(std::int64_t{-5}), variant(-5.5), VARCMP_GT},
        {"I8 past 2^53 and R4 2^53", variant(two_to_53 + 1), variant(9007199254740992.0f), VARCMP_GT},
        {"I8 and negative zero", variant(std::int64_t{0}), variant(-0.0), VARCMP_EQ},
        {"UI8 at the top and infinity", variant(UINT64_MAX), variant(infinity), VARCMP_LT},
        {"I8 at the bottom and minus infinity", variant(INT64_MIN), variant(-infinity), VARCMP_GT},
        {"I8 and not a number", variant(std::int64_t{1}), variant(std::numeric_limits<double>::quiet_NaN()),
         VARCMP_NULL},
    };
    // Indexed by the expected result, with VARCMP_LT, EQ, GT and NULL being 0 to 3: swapping the
    // operands swaps less and greater and keeps equal and NULL.
    const HRESULT mirrored[] = {VARCMP_GT, VARCMP_EQ, VARCMP_LT, VARCMP_NULL};
    for (const auto& c : cases) {
        EXPECT_EQ(VarCmp(&c.left, &c.right), c.expected) << c.what;
        EXPECT_EQ(VarCmp(&c.right, &c.left), mirrored[c.expected]) << c.what << ", the other way round";
    }
}

TEST(VarCmp, FollowsByReferenceValuesAndRefusesObjects) {
    LONG target = 9;
    variant ref;
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &target;
    variant nine(SHORT(9));
    // A by-reference integer compares by the value it points at.
    EXPECT_EQ(VarCmp(&ref, &nine), VARCMP_EQ);

    variant obj;
    obj.vt = VT_UNKNOWN;  // a null object: still not comparable
    EXPECT_EQ(VarCmp(&obj, &nine), DISP_E_TYPEMISMATCH);
    // A null VARIANT pointer fails with E_POINTER instead of comparing as empty.
    EXPECT_EQ(VarCmp(nullptr, &nine), E_POINTER);
}

TEST(Variant, CopyDuplicatesStringsAndArraysAndClearFreesThem) {
    variant s(std::u16string_view(u"mA|kt|.b.mA.e."));
    // Copying a string variant allocates a new BSTR with the same text.
    variant c(s);
    EXPECT_NE(c.bstrVal, s.bstrVal);
    EXPECT_EQ(bstr_view(c.bstrVal), u"mA|kt|.b.mA.e.");

    variant a;
    a.vt = VT_ARRAY | VT_BSTR;
    a.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    bstr text(u"x");
    LONG i = 1;
    // For a BSTR array the element is passed as the BSTR itself, not its address.
    ASSERT_EQ(SafeArrayPutElement(a.parray, &i, text.get()), S_OK);
    variant b(a);
    // The copy has its own array, so its element is read independently of a's.
    ASSERT_NE(b.parray, a.parray);
    BSTR got = nullptr;
    ASSERT_EQ(SafeArrayGetElement(b.parray, &i, &got), S_OK);
    EXPECT_EQ(bstr_view(got), u"x");
    // SafeArrayGetElement hands out a string the caller frees.
    SysFreeString(got);
}

TEST(Variant, CopyIndDereferencesAndCopyKeepsReference) {
    SHORT x = 7;
    variant ref;
    ref.vt = VT_I2 | VT_BYREF;
    ref.piVal = &x;
    variant copy(ref);
    // A plain copy keeps the reference tag and pointer; only VariantCopyInd follows it to the
    // value.
    EXPECT_EQ(copy.vt, VT_I2 | VT_BYREF);
    variant value;
    ASSERT_EQ(VariantCopyInd(&value, &ref), S_OK);
    EXPECT_EQ(value.vt, VT_I2);
    EXPECT_EQ(value.iVal, 7);
}

// A reference to a VARIANT is followed to that one VARIANT (and through a by-reference value it holds); a
// chain of references to VARIANTs, which can close on itself, is refused by every call that follows one.
TEST(Variant, AReferenceToAVariantReachesOneVariantNotAChain) {
    SHORT x = 7;
    variant plain(SHORT(7)), to_short, to_plain, to_itself, to_reference;
    to_short.vt = VT_I2 | VT_BYREF;
    to_short.piVal = &x;
    to_plain.vt = VT_VARIANT | VT_BYREF;
    to_plain.pvarVal = &plain;
    to_itself.vt = VT_VARIANT | VT_BYREF;
    to_itself.pvarVal = &to_itself;
    to_reference.vt = VT_VARIANT | VT_BYREF;
    to_reference.pvarVal = &to_plain;
    variant through_short;
    through_short.vt = VT_VARIANT | VT_BYREF;
    // through_short is one VARIANT link followed by a typed by-reference SHORT, which is accepted;
    // to_reference has two VARIANT links and is refused like to_itself.
    through_short.pvarVal = &to_short;
    const struct {
        const char* what;
        const variant& value;
        HRESULT hr;
    } cases[] = {
        {"a plain VARIANT", to_plain, S_OK},
        {"a VARIANT referring to a SHORT", through_short, S_OK},
        {"itself", to_itself, DISP_E_TYPEMISMATCH},
        {"a reference to a VARIANT", to_reference, DISP_E_TYPEMISMATCH},
    };
    variant seven(SHORT(7));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        variant value;
        EXPECT_EQ(VariantCopyInd(&value, &c.value), c.hr);
        // A refused VariantCopyInd leaves the destination empty, and a refused VariantToString
        // leaves the text empty.
        EXPECT_EQ(value.vt, c.hr == S_OK ? VT_I2 : VT_EMPTY);
        // Comparing returns the refusal code itself, in either operand order.
        EXPECT_EQ(VarCmp(&c.value, &seven), c.hr == S_OK ? VARCMP_EQ : c.hr);
        EXPECT_EQ(VarCmp(&seven, &c.value), c.hr == S_OK ? VARCMP_EQ : c.hr);
        bstr text;
        EXPECT_EQ(VariantToString(&c.value, text.put()), c.hr);
        EXPECT_EQ(text.view(), c.hr == S_OK ? u"7" : u"");
    }
}

TEST(SafeArray, BoundsAreChecked) {
    // Lower bound 1 with 3 elements gives valid indices 1 to 3, so 0, 4 and -1 are each out of
    // range.
    SAFEARRAY* a = SafeArrayCreateVector(VT_I4, 1, 3);
    ASSERT_NE(a, nullptr);
    LONG v = 5;
    for (LONG i : {0, 4, -1}) EXPECT_EQ(SafeArrayPutElement(a, &i, &v), DISP_E_BADINDEX) << i;
    LONG lo, hi;
    ASSERT_EQ(SafeArrayGetLBound(a, 1, &lo), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(a, 1, &hi), S_OK);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    LONG three = 3;
    EXPECT_EQ(SafeArrayPutElement(a, &three, &v), S_OK);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
    // VT_DISPATCH + 100 is no element type, so creation returns null.
    EXPECT_EQ(SafeArrayCreateVector(VT_DISPATCH + 100, 0, 1), nullptr);
}
