// Basic types of the component runtime: result codes, identifiers, truth values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Gives exported symbols default visibility through the GCC-style attribute; to_string below is
// declared with it.
#define COMRT_API __attribute__((visibility("default")))

namespace comrt {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BYTE = std::uint8_t;
using DISPID = std::int32_t;
using LCID = std::uint32_t;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR*;

// VARIANT_TRUE is -1, all bits set in 16 bits, not 1. Compare against these constants rather than
// converting a C++ bool.
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Reinterprets a 32-bit pattern as the signed HRESULT. A code with the top bit set, such as
// 0x80004005, comes out negative, which is the test that failed applies.
constexpr HRESULT make_hresult(std::uint32_t v) { return static_cast<HRESULT>(v); }

inline constexpr HRESULT S_OK = 0;
// S_FALSE is 1, a success code, so succeeded is true for it. A caller that needs the yes/no answer
// must compare against S_OK.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = make_hresult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = make_hresult(0x80004002);
inline constexpr HRESULT E_POINTER = make_hresult(0x80004003);
inline constexpr HRESULT E_ABORT = make_hresult(0x80004004);
inline constexpr HRESULT E_FAIL = make_hresult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = make_hresult(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = make_hresult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = make_hresult(0x80070057);
inline constexpr HRESULT E_ACCESSDENIED = make_hresult(0x80070005);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = make_hresult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = make_hresult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = make_hresult(0x80040154);
inline constexpr HRESULT SELFREG_E_CLASS = make_hresult(0x80040201);
inline constexpr HRESULT SELFREG_E_TYPELIB = make_hresult(0x80040200);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = make_hresult(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = make_hresult(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = make_hresult(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = make_hresult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = make_hresult(0x80020006);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = make_hresult(0x8002000E);
inline constexpr HRESULT DISP_E_OVERFLOW = make_hresult(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = make_hresult(0x8002000B);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = make_hresult(0x8002000D);
inline constexpr HRESULT DISP_E_DIVBYZERO = make_hresult(0x80020012);
inline constexpr HRESULT RESOURCE_E_NOTFOUND = make_hresult(0x80070716);  // resource type/name not found
inline constexpr HRESULT MODULE_E_NOTFOUND = make_hresult(0x8007007E);    // library file not found / not loadable
inline constexpr HRESULT PROC_E_NOTFOUND = make_hresult(0x8007007F);      // entry point missing
inline constexpr HRESULT MODULE_E_BADFORMAT = make_hresult(0x800700C1);   // not a shared object for this machine
inline constexpr HRESULT REGDB_E_READREGDB = make_hresult(0x80040150);    // registry cannot be read
inline constexpr HRESULT REGDB_E_WRITEREGDB = make_hresult(0x80040151);   // registry cannot be written
inline constexpr HRESULT REGDB_E_INVALIDVALUE = make_hresult(0x80040153); // registry holds what is not text

// A pure sign test: any negative value is a failure, and zero or any positive value is a success.
constexpr bool failed(HRESULT hr) { return hr < 0; }
constexpr bool succeeded(HRESULT hr) { return hr >= 0; }

inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_NEWENUM = -4;

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    // Equal only when all three leading fields and all eight Data4 bytes match.
    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return false;
        return true;
    }
    // A strict weak order over the fields in declaration order, then Data4 byte by byte, so a GUID
    // can key an ordered container. It compares numeric field values, not the bytes as laid out in
    // memory.
    friend constexpr bool operator<(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
        if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
        if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
        return false;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

namespace detail {
// Returns the value of one hex digit in either letter case, or -1 for any other character.
constexpr int hex_digit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}
// Reads n characters, most significant first. A bad character clears ok but counts as 0, so the
// loop still finishes. n is at most 8 in every call here, so the 64-bit sum cannot overflow.
constexpr std::uint64_t hex_field(const char* s, int n, bool& ok) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
        int d = hex_digit(s[i]);
        if (d < 0) ok = false;
        v = v * 16 + static_cast<std::uint64_t>(d < 0 ? 0 : d);
    }
    return v;
}
}  // namespace detail

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional). Returns false on malformed text.
constexpr bool parse_guid(std::string_view text, GUID& out) {
    // A 38-character input must be braced, and stripping the braces leaves the same 36-character
    // core as the unbraced form. Any other length fails the next check.
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') return false;
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return false;
    // Dashes at offsets 8, 13, 18 and 23 separate groups of 8, 4, 4, 4 and 12 hex digits.
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
    bool ok = true;
    const char* s = text.data();
    GUID g{};
    g.Data1 = static_cast<std::uint32_t>(detail::hex_field(s, 8, ok));
    g.Data2 = static_cast<std::uint16_t>(detail::hex_field(s + 9, 4, ok));
    g.Data3 = static_cast<std::uint16_t>(detail::hex_field(s + 14, 4, ok));
    // The fourth group fills Data4[0] and Data4[1], and the last 12 digits fill Data4[2] to
    // Data4[7], two digits per byte from offset 24. For example, a fourth group "ABCD" gives
    // Data4[0]=0xAB and Data4[1]=0xCD.
    g.Data4[0] = static_cast<std::uint8_t>(detail::hex_field(s + 19, 2, ok));
    g.Data4[1] = static_cast<std::uint8_t>(detail::hex_field(s + 21, 2, ok));
    for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<std::uint8_t>(detail::hex_field(s + 24 + 2 * i, 2, ok));
    // out is written only when every digit was valid, so on failure the caller's GUID keeps its
    // old value.
    if (ok) out = g;
    return ok;
}

// Compile-time identifier from its registry form; a malformed literal does not compile.
consteval GUID guid(std::string_view text) {
    GUID g{};
    // A throw inside a consteval call is not a constant expression, so a malformed literal becomes
    // a compile error rather than a throw at run time.
    if (!parse_guid(text, g)) throw "malformed GUID literal";
    return g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
COMRT_API std::string to_string(const GUID& g);

}  // namespace comrt
