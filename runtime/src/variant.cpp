/*
 * Manages the lifetime of VARIANTs and of one-dimensional SAFEARRAYs, compares VARIANTs and turns
 * them into text. Copying and clearing decide by the type tag what a value owns: a string, an
 * object reference or an array. A reference owns nothing and is never released. Arrays hold their
 * elements in one calloc'd block and own each element by the array's type; a VARIANT element is
 * cleared and copied through the VARIANT functions. VarCmp and VariantToString first resolve
 * references with VariantCopyInd and then work on the direct value. A VARIANT must be initialized
 * before it is copied into or cleared, because both release what it held.
 */
#include "comrt/variant.h"

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <variant>

namespace comrt {

// Zeroing the whole struct leaves every pointer in the union null before the tag is set. A null
// argument is ignored.
void VariantInit(VARIANT* v) {
    if (!v) return;
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_POINTER;
    // Only a value that is not a reference owns what it holds. If destroying an array fails (for
    // example while it is locked), the variant is left as it was and the error is returned.
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(v->parray);
            if (failed(hr)) return hr;
        } else {
            switch (v->vt) {
            case VT_BSTR: SysFreeString(v->bstrVal); break;
            case VT_DISPATCH:
            case VT_UNKNOWN:
                if (v->punkVal) v->punkVal->Release();
                break;
            default: break;
            }
        }
    }
    // Resetting to VT_EMPTY means a second clear finds nothing to release.
    VariantInit(v);
    return S_OK;
}

namespace {

// The copy is built in tmp and written to dest only on success, so a failed copy leaves dest
// untouched. A reference is copied as the bare pointer, and a null string or array stays null.
HRESULT copy_value(VARIANT* dest, const VARIANT* src) {
    VARIANT tmp = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            tmp.parray = nullptr;
            if (src->parray) {
                HRESULT hr = SafeArrayCopy(src->parray, &tmp.parray);
                if (failed(hr)) return hr;
            }
        } else if (src->vt == VT_BSTR) {
            if (src->bstrVal) {
                tmp.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
                if (!tmp.bstrVal) return E_OUTOFMEMORY;
            }
        } else if (src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) {
            if (src->punkVal) src->punkVal->AddRef();
        }
    }
    *dest = tmp;
    return S_OK;
}

}  // namespace

// Copying before clearing dest keeps dest's old value when the copy fails. A self-copy returns at
// once, since clearing dest would free the source. If clearing dest fails, the new copy is
// released instead of leaking.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_POINTER;
    if (dest == src) return S_OK;
    VARIANT tmp;
    HRESULT hr = copy_value(&tmp, src);
    if (failed(hr)) return hr;
    hr = VariantClear(dest);
    if (failed(hr)) {
        VariantClear(&tmp);
        return hr;
    }
    *dest = tmp;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_POINTER;
    if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
    if (!src->byref) return E_INVALIDARG;
    VARTYPE base = static_cast<VARTYPE>(src->vt & ~VT_BYREF);
    // A reference to a VARIANT reaches one value, not a further reference to a VARIANT: following such a
    // chain could go on forever (one that refers to itself).
    if (base == VT_VARIANT)
        return src->pvarVal->vt == (VT_BYREF | VT_VARIANT) ? DISP_E_TYPEMISMATCH : VariantCopyInd(dest, src->pvarVal);
    // direct only borrows the referenced value and is never cleared. VariantCopy gives dest its
    // own copy: a duplicated string, an AddRef'd object or a copied array.
    VARIANT direct;
    VariantInit(&direct);
    direct.vt = base;
    // The base type of an array reference still carries VT_ARRAY, so the array pointer is taken
    // and VariantCopy copies the whole array.
    if (base & VT_ARRAY) direct.parray = *src->pparray;
    else switch (base) {
        case VT_I1:
        case VT_UI1: direct.bVal = *src->pbVal; break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL: direct.iVal = *src->piVal; break;
        case VT_I4:
        case VT_UI4:
        case VT_ERROR: direct.lVal = *src->plVal; break;
        case VT_R4: direct.fltVal = *src->pfltVal; break;
        case VT_R8: direct.dblVal = *src->pdblVal; break;
        case VT_I8:
        // Signed and unsigned 64-bit values share the same bits, so one unsigned read serves both.
        case VT_UI8: direct.ullVal = *static_cast<const std::uint64_t*>(src->byref); break;
        case VT_BSTR: direct.bstrVal = *src->pbstrVal; break;
        case VT_DISPATCH:
        case VT_UNKNOWN: direct.punkVal = *src->ppunkVal; break;
        default: return DISP_E_TYPEMISMATCH;
        }
    return VariantCopy(dest, &direct);
}

// ---- SAFEARRAY ------------------------------------------------------------------------------------------

namespace {

// Bytes per element. Zero marks a type arrays cannot hold, and SafeArrayCreateVector refuses it.
std::size_t element_size(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_R8:
    case VT_I8:
    case VT_UI8: return 8;
    case VT_BSTR: return sizeof(BSTR);
    case VT_DISPATCH:
    case VT_UNKNOWN: return sizeof(IUnknown*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

// offset is a zero-based position, not an index. With 8-byte elements, offset 3 lies 24 bytes into
// the data.
void* element_at(const SAFEARRAY* a, ULONG offset) { return static_cast<char*>(a->pvData) + offset * a->cbElements; }

// The subtraction is done in long long so that no bound can overflow it. With lower bound 1 and 3
// elements, index 1 gives offset 0 and index 3 gives offset 2, while indexes 0 and 4 give
// DISP_E_BADINDEX.
HRESULT offset_of(const SAFEARRAY* a, const LONG* index, ULONG* offset) {
    if (!a || !index) return E_POINTER;
    long long i = static_cast<long long>(*index) - a->rgsabound[0].lLbound;
    if (i < 0 || i >= static_cast<long long>(a->rgsabound[0].cElements)) return DISP_E_BADINDEX;
    *offset = static_cast<ULONG>(i);
    return S_OK;
}

// Releases what one element owns. Numeric elements own nothing.
void release_element(VARTYPE vt, void* p) {
    switch (vt) {
    case VT_BSTR: SysFreeString(*static_cast<BSTR*>(p)); break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        if (auto* u = *static_cast<IUnknown**>(p)) u->Release();
        break;
    case VT_VARIANT: VariantClear(static_cast<VARIANT*>(p)); break;
    default: break;
    }
}

// dest is treated as raw storage and its old content is not released; the caller does that. A null
// string or object is copied as null.
HRESULT copy_element(VARTYPE vt, void* dest, const void* src, std::size_t size) {
    switch (vt) {
    case VT_BSTR: {
        BSTR s = *static_cast<const BSTR*>(src);
        BSTR c = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        if (s && !c) return E_OUTOFMEMORY;
        *static_cast<BSTR*>(dest) = c;
        return S_OK;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        auto* u = *static_cast<IUnknown* const*>(src);
        if (u) u->AddRef();
        *static_cast<IUnknown**>(dest) = u;
        return S_OK;
    }
    case VT_VARIANT:
        VariantInit(static_cast<VARIANT*>(dest));
        return VariantCopy(static_cast<VARIANT*>(dest), static_cast<const VARIANT*>(src));
    default: std::memcpy(dest, src, size); return S_OK;
    }
}

}  // namespace

// The division check keeps count times size within a ULONG. calloc leaves strings and objects null
// and numbers zero, and VARIANT elements are initialized explicitly. An empty vector still gets
// storage for one element, so pvData is never null.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lbound, ULONG count) {
    std::size_t size = element_size(vt);
    if (size == 0 || count > std::numeric_limits<ULONG>::max() / size) return nullptr;
    auto* a = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (!a) return nullptr;
    a->pvData = std::calloc(count ? count : 1, size);
    if (!a->pvData) {
        std::free(a);
        return nullptr;
    }
    a->cDims = 1;
    a->cbElements = static_cast<ULONG>(size);
    a->rgsabound[0] = {count, lbound};
    a->vt = vt;
    if (vt == VT_VARIANT)
        for (ULONG i = 0; i < count; ++i) VariantInit(static_cast<VARIANT*>(element_at(a, i)));
    return a;
}

// A locked array is refused and nothing is freed. Otherwise each element is released by the
// array's type before the memory goes.
HRESULT SafeArrayDestroy(SAFEARRAY* a) {
    if (!a) return S_OK;
    if (a->cLocks) return DISP_E_ARRAYISLOCKED;
    for (ULONG i = 0; i < a->rgsabound[0].cElements; ++i) release_element(a->vt, element_at(a, i));
    std::free(a->pvData);
    std::free(a);
    return S_OK;
}

// The copy keeps the source's bounds. When an element fails to copy, the partial copy is
// destroyed; the elements it has not reached still hold what creation put there.
HRESULT SafeArrayCopy(const SAFEARRAY* a, SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!a) return S_OK;
    SAFEARRAY* c = SafeArrayCreateVector(a->vt, a->rgsabound[0].lLbound, a->rgsabound[0].cElements);
    if (!c) return E_OUTOFMEMORY;
    for (ULONG i = 0; i < a->rgsabound[0].cElements; ++i) {
        HRESULT hr = copy_element(a->vt, element_at(c, i), element_at(a, i), a->cbElements);
        if (failed(hr)) {
            SafeArrayDestroy(c);
            return hr;
        }
    }
    *out = c;
    return S_OK;
}

// The new value is copied into fresh before the slot's old value is released, so a failed copy
// leaves the slot as it was.
HRESULT SafeArrayPutElement(SAFEARRAY* a, const LONG* index, const void* value) {
    ULONG off;
    HRESULT hr = offset_of(a, index, &off);
    if (failed(hr)) return hr;
    alignas(VARIANT) unsigned char fresh[sizeof(VARIANT)];
    // Strings and objects are passed as themselves, every other type through a pointer to the value.
    bool by_itself = a->vt == VT_BSTR || a->vt == VT_UNKNOWN || a->vt == VT_DISPATCH;
    if (!value && !by_itself) return E_POINTER;
    // For strings and objects, value is the element itself, so its address is passed, letting
    // copy_element read it the way it reads a slot. A null string or object stores null.
    const void* source = by_itself ? static_cast<const void*>(&value) : value;
    hr = copy_element(a->vt, fresh, source, a->cbElements);
    if (failed(hr)) return hr;
    void* slot = element_at(a, off);
    release_element(a->vt, slot);
    std::memcpy(slot, fresh, a->cbElements);
    return S_OK;
}

// value receives a copy the caller owns; whatever it held before is overwritten, not released.
HRESULT SafeArrayGetElement(const SAFEARRAY* a, const LONG* index, void* value) {
    ULONG off;
    HRESULT hr = offset_of(a, index, &off);
    if (failed(hr)) return hr;
    if (!value) return E_POINTER;
    return copy_element(a->vt, value, element_at(a, off), a->cbElements);
}

HRESULT SafeArrayGetLBound(const SAFEARRAY* a, ULONG dim, LONG* out) {
    if (!a || !out) return E_POINTER;
    if (dim != 1) return DISP_E_BADINDEX;
    *out = a->rgsabound[0].lLbound;
    return S_OK;
}

// Computed in long long: lower bound 1 with 3 elements gives 3, and an empty array gives one less
// than its lower bound.
HRESULT SafeArrayGetUBound(const SAFEARRAY* a, ULONG dim, LONG* out) {
    if (!a || !out) return E_POINTER;
    if (dim != 1) return DISP_E_BADINDEX;
    *out = static_cast<LONG>(a->rgsabound[0].lLbound + static_cast<long long>(a->rgsabound[0].cElements) - 1);
    return S_OK;
}

// ---- comparison -----------------------------------------------------------------------------------------

namespace {

enum class operand_kind { number, null, string, other };

// text borrows the variant's string and is valid only while that variant lives.
struct operand {
    operand_kind kind = operand_kind::other;
    // Integers as integers of their sign, so that every one compares exactly.
    std::variant<std::int64_t, std::uint64_t, double> number = std::int64_t{0};
    std::u16string_view text;
};

// A boolean compares as its integer value. Every type not listed here, arrays and objects among
// them, is kind other, which VarCmp refuses.
operand classify(const VARIANT& v) {
    operand o;
    switch (v.vt) {
    case VT_EMPTY: o.kind = operand_kind::number; break;  // counts as 0
    case VT_NULL: o.kind = operand_kind::null; break;
    case VT_I1: o.kind = operand_kind::number, o.number = std::int64_t{v.cVal}; break;
    case VT_UI1: o.kind = operand_kind::number, o.number = std::uint64_t{v.bVal}; break;
    case VT_I2: o.kind = operand_kind::number, o.number = std::int64_t{v.iVal}; break;
    case VT_UI2: o.kind = operand_kind::number, o.number = std::uint64_t{v.uiVal}; break;
    case VT_I4: o.kind = operand_kind::number, o.number = std::int64_t{v.lVal}; break;
    case VT_UI4: o.kind = operand_kind::number, o.number = std::uint64_t{v.ulVal}; break;
    case VT_I8: o.kind = operand_kind::number, o.number = std::int64_t{v.llVal}; break;
    case VT_UI8: o.kind = operand_kind::number, o.number = std::uint64_t{v.ullVal}; break;
    case VT_R4: o.kind = operand_kind::number, o.number = double{v.fltVal}; break;
    case VT_R8: o.kind = operand_kind::number, o.number = v.dblVal; break;
    case VT_BOOL: o.kind = operand_kind::number, o.number = std::int64_t{v.boolVal}; break;
    case VT_BSTR: o.kind = operand_kind::string, o.text = bstr_view(v.bstrVal); break;
    default: break;
    }
    return o;
}

// The shortest digits that read back as the value, laid out in plain notation within the range a person
// reads at a glance, in exponent notation outside it.
template <class T>
std::string shortest(T value) {
    // The zero test is also true for -0.0, so both zeros print as "0".
    if (value == 0) return "0";
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    const T magnitude = std::fabs(value);
    // Within the plain range, 0.5 prints as "0.5" and 1e14 as "100000000000000", while 1e15 prints
    // as "1e15". to_chars without a precision gives the shortest digits that round-trip.
    const bool plain = magnitude >= T(1e-6) && magnitude < T(1e15);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buf, r.ptr);
    if (plain) return text;
    // "3.4e+38" -> "3.4e38", "1e-07" -> "1e-7"
    std::size_t e = text.find('e');
    std::string exponent = text.substr(e + 1);
    bool negative = exponent[0] == '-';
    // The exponent is never zero outside the plain range, so a digit other than zero always
    // remains after the sign and leading zeros.
    std::size_t digits = exponent.find_first_not_of("+-0");
    return text.substr(0, e + 1) + (negative ? "-" : "") + exponent.substr(digits);
}

// NaN never reaches this overload, because VarCmp handles it first.
HRESULT order(double a, double b) { return a < b ? VARCMP_LT : a > b ? VARCMP_GT : VARCMP_EQ; }

// cmp_less compares mixed signs by value: int64 -1 against the largest uint64 is LT, where plain
// conversion would turn -1 into a huge unsigned number.
template <std::integral A, std::integral B>
HRESULT order(A a, B b) {
    return std::cmp_less(a, b) ? VARCMP_LT : std::cmp_greater(a, b) ? VARCMP_GT : VARCMP_EQ;
}

// An integer and a floating value (not NaN), exactly: where an integer can equal it, the floating value's whole
// part is an integer of one of the two 64-bit types, and its fraction settles a tie.
template <std::integral I>
HRESULT order(I a, double b) {
    // Any double of at least 2^64 is larger than every 64-bit integer, and any below -2^63 is
    // smaller. Tracing a = 3, b = 3.5: whole is 3, the wholes are equal, b > whole, so LT. For a =
    // -3, b = -3.5: whole is -3, the wholes are equal, b < whole, so GT.
    constexpr double two_to_63 = 9223372036854775808.0, two_to_64 = 18446744073709551616.0;
    if (b >= two_to_64) return VARCMP_LT;
    if (b < -two_to_63) return VARCMP_GT;
    const double whole = std::trunc(b);
    HRESULT by_whole = whole >= two_to_63 ? order(a, static_cast<std::uint64_t>(whole))
                                          : order(a, static_cast<std::int64_t>(whole));
    if (by_whole != VARCMP_EQ) return by_whole;
    return b > whole ? VARCMP_LT : b < whole ? VARCMP_GT : VARCMP_EQ;
}

// The comparison is done the other way round and the result flipped; equality stays equal.
template <std::integral I>
HRESULT order(double a, I b) {
    HRESULT r = order(b, a);
    return r == VARCMP_LT ? VARCMP_GT : r == VARCMP_GT ? VARCMP_LT : r;
}

bool is_nan(const operand& o) {
    const double* d = std::get_if<double>(&o.number);
    return d && std::isnan(*d);
}

}  // namespace

// The rules apply in this order: an unsupported type gives a mismatch, a NULL on either side gives
// VARCMP_NULL, two strings compare as text, and a string is greater than any number. A NaN then
// gives VARCMP_NULL, and other numbers compare exactly across types. Empty counts as 0, so Empty
// against VT_I4 0 is EQ.
HRESULT VarCmp(const VARIANT* left, const VARIANT* right) {
    if (!left || !right) return E_POINTER;
    variant l, r;
    HRESULT hr = VariantCopyInd(&l, left);
    if (failed(hr)) return hr;
    hr = VariantCopyInd(&r, right);
    if (failed(hr)) return hr;
    operand a = classify(l), b = classify(r);
    if (a.kind == operand_kind::other || b.kind == operand_kind::other) return DISP_E_TYPEMISMATCH;
    if (a.kind == operand_kind::null || b.kind == operand_kind::null) return VARCMP_NULL;
    if (a.kind == operand_kind::string && b.kind == operand_kind::string) {
        // The comparison is by UTF-16 code unit, without case folding, so "B" is less than "a".
        int c = a.text.compare(b.text);
        return c < 0 ? VARCMP_LT : c > 0 ? VARCMP_GT : VARCMP_EQ;
    }
    if (a.kind == operand_kind::string) return VARCMP_GT;
    if (b.kind == operand_kind::string) return VARCMP_LT;
    if (is_nan(a) || is_nan(b)) return VARCMP_NULL;
    return std::visit([](auto x, auto y) { return order(x, y); }, a.number, b.number);
}

// result is nulled first, so a caller sees null on any failure. Empty gives an empty string, a
// boolean prints as its integer value, and floating values go through number_text.
HRESULT VariantToString(const VARIANT* value, BSTR* result) {
    if (!value || !result) return E_POINTER;
    *result = nullptr;
    variant v;
    HRESULT hr = VariantCopyInd(&v, value);
    if (failed(hr)) return hr;
    char buf[64];
    switch (v.vt) {
    case VT_EMPTY: buf[0] = 0; break;
    case VT_BSTR: return guarded([&] { *result = bstr(bstr_view(v.bstrVal)).detach(); });
    case VT_I1: std::snprintf(buf, sizeof buf, "%d", v.cVal); break;
    case VT_UI1: std::snprintf(buf, sizeof buf, "%u", v.bVal); break;
    case VT_I2:
    case VT_BOOL: std::snprintf(buf, sizeof buf, "%d", v.iVal); break;
    case VT_UI2: std::snprintf(buf, sizeof buf, "%u", v.uiVal); break;
    case VT_I4: std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(v.lVal)); break;
    case VT_UI4: std::snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(v.ulVal)); break;
    case VT_I8: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.llVal)); break;
    case VT_UI8: std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v.ullVal)); break;
    case VT_R4: return guarded([&] { *result = bstr(to_utf16(number_text(v.fltVal))).detach(); });
    case VT_R8: return guarded([&] { *result = bstr(to_utf16(number_text(v.dblVal))).detach(); });
    default: return DISP_E_TYPEMISMATCH;
    }
    return guarded([&] { *result = bstr(to_utf16(buf)).detach(); });
}

// The float overload finds the shortest digits for a float, so 0.1f prints "0.1" rather than the
// longer digits of its double value.
std::string number_text(double value) { return shortest(value); }
std::string number_text(float value) { return shortest(value); }

}  // namespace comrt
