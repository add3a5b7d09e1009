// VARIANT, one-dimensional SAFEARRAYs, and the runtime's comparison of two values.
#pragma once

#include <concepts>
#include <type_traits>
#include <string>
#include <utility>

#include "comrt/bstr.h"
#include "comrt/error.h"
#include "comrt/unknown.h"

namespace comrt {

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0fff,
};

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

// One-dimensional arrays only: that is all the library and its host exchange.
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
    VARTYPE vt;  // element type
};

struct VARIANT {
    VARTYPE vt;
    USHORT wReserved1, wReserved2, wReserved3;
    union {
        std::int8_t cVal;
        BYTE bVal;
        SHORT iVal;
        USHORT uiVal;
        LONG lVal;
        ULONG ulVal;
        std::int64_t llVal;
        std::uint64_t ullVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        void* byref;
        void* padding_[2];
    };
};

COMRT_API void VariantInit(VARIANT* v);
COMRT_API HRESULT VariantClear(VARIANT* v);
// Deep copy: strings and arrays are duplicated, interfaces AddRef'd; a by-reference source is copied as a
// by-reference variant (the pointer), as the component runtime does.
COMRT_API HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Like VariantCopy, but a by-reference source yields the value it points to. A reference to a VARIANT may reach
// one VARIANT that is no reference to a VARIANT itself; a deeper one (or one referring to itself) is refused
// with DISP_E_TYPEMISMATCH.
COMRT_API HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);

COMRT_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lbound, ULONG count);
COMRT_API HRESULT SafeArrayDestroy(SAFEARRAY* a);
COMRT_API HRESULT SafeArrayCopy(const SAFEARRAY* a, SAFEARRAY** out);
// Stores a copy of the value: a string or object is passed as itself, any other type through a pointer.
COMRT_API HRESULT SafeArrayPutElement(SAFEARRAY* a, const LONG* index, const void* value);
COMRT_API HRESULT SafeArrayGetElement(const SAFEARRAY* a, const LONG* index, void* value);
COMRT_API HRESULT SafeArrayGetLBound(const SAFEARRAY* a, ULONG dim, LONG* out);
COMRT_API HRESULT SafeArrayGetUBound(const SAFEARRAY* a, ULONG dim, LONG* out);

inline constexpr HRESULT VARCMP_LT = 0;
inline constexpr HRESULT VARCMP_EQ = 1;
inline constexpr HRESULT VARCMP_GT = 2;
inline constexpr HRESULT VARCMP_NULL = 3;

// Compares two values as the runtime compares VARIANTs: by-reference values are compared by what they
// point to; EMPTY counts as 0; NULL on either side gives VARCMP_NULL; numbers compare exactly by value whatever
// their types; a string is greater than every number and strings compare by code unit. Anything else
// (objects, arrays) is DISP_E_TYPEMISMATCH.
COMRT_API HRESULT VarCmp(const VARIANT* left, const VARIANT* right);

// The runtime's standard conversion of a value to text: strings as they are, numbers in decimal (floating
// values as number_text gives them), EMPTY as "", booleans as "-1" and "0". NULL and objects have no text
// form: DISP_E_TYPEMISMATCH.
COMRT_API HRESULT VariantToString(const VARIANT* value, BSTR* result);

// A floating value as a person reads it: the shortest decimal text that reads back as the same value of its
// own width, in plain notation ("20", "0.1", "2147483648"), with an exponent only for magnitudes below 1e-6
// or from 1e15 on ("1e-7", "3.4e38"). Zero shows as "0" whatever its sign; "nan", "inf" and "-inf" otherwise.
COMRT_API std::string number_text(double value);
COMRT_API std::string number_text(float value);

// The type a C++ value becomes in a variant: integers by their size and sign, bool, float and double; VT_EMPTY
// for every other type (characters included), which no variant is made from.
template <class T>
constexpr VARTYPE vartype_for() {
    if constexpr (std::same_as<T, bool>) return VT_BOOL;
    else if constexpr (std::same_as<T, float>) return VT_R4;
    else if constexpr (std::same_as<T, double>) return VT_R8;
    else if constexpr (std::same_as<T, char> || std::same_as<T, wchar_t> || std::same_as<T, char8_t> ||
                       std::same_as<T, char16_t> || std::same_as<T, char32_t> || !std::integral<T>)
        return VT_EMPTY;
    else if constexpr (sizeof(T) == 1) return std::is_signed_v<T> ? VT_I1 : VT_UI1;
    else if constexpr (sizeof(T) == 2) return std::is_signed_v<T> ? VT_I2 : VT_UI2;
    else if constexpr (sizeof(T) == 4) return std::is_signed_v<T> ? VT_I4 : VT_UI4;
    else if constexpr (sizeof(T) == 8) return std::is_signed_v<T> ? VT_I8 : VT_UI8;
    else return VT_EMPTY;
}

// Owns one VARIANT and clears it on every path.
class variant : public VARIANT {
public:
    variant() { VariantInit(this); }
    // Each value becomes the type of its own size and sign (vartype_for), and nothing converts on the way: a
    // text literal is a string, never a pointer taken as true; a BYTE stays one byte, a 64-bit value 64 bits.
    template <class T>
        requires(std::integral<T> && vartype_for<T>() != VT_EMPTY)
    explicit variant(T v) : variant() {
        vt = vartype_for<T>();
        if constexpr (std::same_as<T, bool>) boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        else if constexpr (sizeof(T) == 1) bVal = static_cast<BYTE>(v);
        else if constexpr (sizeof(T) == 2) uiVal = static_cast<USHORT>(v);
        else if constexpr (sizeof(T) == 4) ulVal = static_cast<ULONG>(v);
        else ullVal = static_cast<std::uint64_t>(v);
    }
    explicit variant(double v) : variant() { vt = VT_R8, dblVal = v; }
    explicit variant(float v) : variant() { vt = VT_R4, fltVal = v; }
    explicit variant(std::u16string_view s) : variant() { vt = VT_BSTR, bstrVal = bstr(s).detach(); }
    explicit variant(const char16_t* s) : variant(s ? std::u16string_view(s) : std::u16string_view()) {}
    variant(const VARIANT& other) : variant() { copy_from(other); }
    variant(const variant& other) : variant() { copy_from(other); }
    variant(variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
    variant& operator=(const variant& other) {
        if (this != &other) {
            variant tmp(other);
            swap(tmp);
        }
        return *this;
    }
    variant& operator=(variant&& other) noexcept {
        swap(other);
        return *this;
    }
    ~variant() { VariantClear(this); }

    void swap(variant& other) noexcept { std::swap(static_cast<VARIANT&>(*this), static_cast<VARIANT&>(other)); }
    VARIANT* put() {
        VariantClear(this);
        return this;
    }
    VARIANT detach() {
        VARIANT v = *this;
        VariantInit(this);
        return v;
    }

private:
    void copy_from(const VARIANT& other) { check(VariantCopy(this, &other)); }
};

}  // namespace comrt
