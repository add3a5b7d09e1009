// The numbers a VARIANT holds.
#include <cmath>
#include <limits>

#include "value_layer.h"

namespace host {

using namespace comrt;

// VariantCopyInd reads through VT_BYREF, so a by-reference value gives the same number as a
// by-value one. VT_EMPTY yields the caller's empty, other types yield nullopt, and VT_BOOL true
// gives -1.
std::optional<double> number_in(const VARIANT& value, std::optional<double> empty) {
    variant v;
    if (failed(VariantCopyInd(&v, &value))) return std::nullopt;
    switch (v.vt) {
    case VT_EMPTY: return empty;
    case VT_I1: return v.cVal;
    case VT_UI1: return v.bVal;
    case VT_I2: return v.iVal;
    case VT_BOOL: return v.boolVal;
    case VT_UI2: return v.uiVal;
    case VT_I4: return v.lVal;
    case VT_UI4: return v.ulVal;
    // Above 2^53 the double loses exactness, which exact_integer_in avoids.
    case VT_I8: return static_cast<double>(v.llVal);
    case VT_UI8: return static_cast<double>(v.ullVal);
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    default: return std::nullopt;
    }
}

std::optional<whole_number> exact_integer_in(const VARIANT& value) {
    variant v;
    if (failed(VariantCopyInd(&v, &value))) return std::nullopt;
    if (v.vt == VT_I8) return v.llVal;
    if (v.vt == VT_UI8) return v.ullVal;
    return std::nullopt;
}

std::optional<whole_number> whole_from(double n) {
    // NaN fails the negated comparison, as does any magnitude above 2^65. A fraction such as 2.5
    // fails the trunc test.
    if (!(std::fabs(n) <= 0x1p65) || std::trunc(n) != n) return std::nullopt;
    return static_cast<whole_number>(n);
}

std::optional<whole_number> whole_in(const VARIANT& v) {
    if (auto exact = exact_integer_in(v)) return exact;
    auto n = number_in(v);
    // Exact 64-bit values skip the double path. Others truncate toward zero, so 2.7 gives 2 and
    // -2.7 gives -2.
    return n ? whole_from(std::trunc(*n)) : std::nullopt;
}

std::optional<std::int64_t> integer_in(const VARIANT& v) {
    const std::optional<whole_number> whole = whole_in(v);
    // For example, VT_UI8 2^64-1 is whole but above the int64 maximum, so the result is nullopt.
    if (!whole || *whole < std::numeric_limits<std::int64_t>::min() ||
        *whole > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return static_cast<std::int64_t>(*whole);
}

}  // namespace host
