// The JSON form of stored values.
#include "host/stored_values.h"

#include "host/object.h"
#include "stored_value_forms.h"

namespace host {

using namespace comrt;

// A null pointer writes null; a pointer that object_of recognizes writes that object's own JSON
// value; any other pointer writes the fixed string "(foreign object)".
void write_unknown(json_writer& w, IUnknown* p) {
    if (!p) return w.null();
    if (const object* o = object_of(p)) return o->write_json_value(w);
    w.string(std::string_view("(foreign object)"));
}

// With no namer, or a namer that returns null for v, the number itself is written: a value 7 that
// has no name writes 7.
void write_named(json_writer& w, std::int32_t v, namer names) {
    const char* name = names ? names(v) : nullptr;
    if (name) w.string(std::string_view(name));
    else w.integer(v);
}

// Each non-empty VARIANT becomes an object with a single key, the type's name (or "BYREF"), whose
// value is the contents. VT_EMPTY alone is a bare null.
void write_json(json_writer& w, const VARIANT& v) {
    if (v.vt == VT_EMPTY) return w.null();
    w.begin_object();
    // A by-reference value is copied through its reference and written nested under "BYREF". If
    // that copy fails, the type's name keys a null instead.
    if (v.vt & VT_BYREF) {
        variant value;
        if (succeeded(VariantCopyInd(&value, &v))) {
            w.key("BYREF");
            write_json(w, value);
        } else {
            w.key(vartype_name(v.vt));
            w.null();
        }
        return w.end_object();
    }
    w.key(vartype_name(v.vt));
    if (v.vt & VT_ARRAY) {
        w.begin_array();
        // Starting with lo 0 and hi -1 makes the loop run zero times when there is no array. Only
        // the first dimension is walked.
        LONG lo = 0, hi = -1;
        if (v.parray) SafeArrayGetLBound(v.parray, 1, &lo), SafeArrayGetUBound(v.parray, 1, &hi);
        for (LONG i = lo; i <= hi; ++i) {
            variant e;
            // Elements of a typed array are read straight into the variant's storage: a BSTR into
            // bstrVal, every other type at lVal's address, the start of the union.
            VARTYPE et = v.vt & VT_TYPEMASK;
            if (et == VT_VARIANT) {
                if (failed(SafeArrayGetElement(v.parray, &i, &e))) break;
            } else {
                e.vt = et;
                if (failed(SafeArrayGetElement(v.parray, &i, et == VT_BSTR ? static_cast<void*>(&e.bstrVal)
                                                                          : static_cast<void*>(&e.lVal)))) {
                    // After a failed read, e is set back to empty so it is not taken as holding a
                    // value of type et. The array then ends early, keeping the elements already
                    // written.
                    e.vt = VT_EMPTY;
                    break;
                }
            }
            write_json(w, e);
        }
        w.end_array();
        return w.end_object();
    }
    switch (v.vt) {
    case VT_I2: w.integer(v.iVal); break;
    case VT_I4: w.integer(v.lVal); break;
    case VT_I1: w.integer(v.cVal); break;
    case VT_UI1: w.integer(v.bVal); break;
    case VT_UI2: w.integer(v.uiVal); break;
    case VT_UI4: w.integer(v.ulVal); break;
    case VT_I8: w.integer(v.llVal); break;
    case VT_UI8: w.unsigned_integer(v.ullVal); break;
    case VT_ERROR: w.integer(v.scode); break;
    case VT_R4: w.number(v.fltVal); break;
    case VT_R8: w.number(v.dblVal); break;
    case VT_BOOL: w.boolean(v.boolVal != 0); break;
    case VT_BSTR: w.string(bstr_view(v.bstrVal)); break;
    case VT_DISPATCH:
    case VT_UNKNOWN: write_unknown(w, v.punkVal); break;
    default: w.null(); break;  // VT_NULL and what has no JSON form
    }
    w.end_object();
}

// The int32 alternative goes through write_named with the caller's namer. Texts and booleans are
// written directly, a variant takes the VARIANT form, and an object pointer goes through
// write_unknown.
void write_json(json_writer& w, const value& v, namer names) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::u16string>) w.string(std::u16string_view(x));
            else if constexpr (std::is_same_v<T, std::int32_t>) write_named(w, x, names);
            else if constexpr (std::is_same_v<T, bool>) w.boolean(x);
            else if constexpr (std::is_same_v<T, variant>) write_json(w, static_cast<const VARIANT&>(x));
            else write_unknown(w, x.get());
        },
        v);
}

}  // namespace host
