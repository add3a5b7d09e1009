/*
 * Keeps a per-thread record of the calls the library makes into the host: an on/off switch, a call
 * count, a nesting depth and an armed failure live in plain thread-local counters, while the trace
 * lines and an optional sink live in a lazily built record. Entry points ask detail::tracing()
 * whether to write a line, format their arguments with the append_* helpers, hand the line to
 * detail::record and then return detail::count(), which may inject the armed failure. Code the
 * host runs on the library's behalf sits inside a nested guard, so its calls are indented in the
 * trace, or left out, and never counted.
 */
#include "host/calls.h"

#include <charconv>
#include <cstdio>
#include <functional>

#include "host/trace_names.h"

namespace host {

namespace {

// The calling thread's recorder (see calls.h). The part every call reads is plain data, reached without a guard.
struct counters {
    bool on = false;
    bool nested_lines = true;
    int depth = 0;
    std::uint64_t calls = 0;
    std::uint64_t fail_at = 0;  // the count at which the armed failure strikes; 0: none
    comrt::HRESULT fail_hr = comrt::S_OK;
};
// constinit makes this initialized statically, so the frequent reads need no first-use check; the
// vector and function below cannot be, hence trace().
constinit thread_local counters here;

struct recorded {
    std::vector<std::string> lines;
    std::function<void(const std::string&)> sink;  // while set, lines go here instead of `lines`
};
recorded& trace() {
    thread_local recorded r;
    return r;
}

}  // namespace

// Only the lines are cleared; the call count, the armed failure and the depth carry on.
void start_recording() {
    trace().lines.clear();
    here.on = true;
}
void stop_recording() { here.on = false; }
bool recording() { return here.on; }
std::vector<std::string> take_lines() { return std::exchange(trace().lines, {}); }
// An empty function clears the sink, and lines are kept in `lines` again.
void send_lines_to(std::function<void(const std::string&)> sink) { trace().sink = std::move(sink); }
void record_nested(bool on) { here.nested_lines = on; }

// The failure is counted from now: with 10 calls made, fail_call(3, hr) sets fail_at to 13, so the
// third top-level call from here returns hr; k = 0 disarms.
void fail_call(std::uint64_t k, comrt::HRESULT hr) {
    here.fail_at = k ? here.calls + k : 0;
    here.fail_hr = hr;
}
std::uint64_t calls_made() { return here.calls; }

// The depth is kept so that nested guards still alive bring it back to zero, not below, when they
// end.
void reset() {
    here = counters{.depth = here.depth};
    trace() = recorded{};
}

nested::nested() { ++here.depth; }
nested::~nested() { --here.depth; }
int depth() { return here.depth; }

void note(std::string_view text) {
    if (detail::tracing()) detail::record(std::string(text));
}

std::string vartype_name(comrt::VARTYPE vt) {
    using namespace comrt;
    std::string prefix;
    if (vt & VT_BYREF) prefix += "BYREF|";
    if (vt & VT_ARRAY) prefix += "ARRAY|";
    switch (vt & VT_TYPEMASK) {
    case VT_EMPTY: return prefix + "EMPTY";
    case VT_NULL: return prefix + "NULL";
    case VT_I2: return prefix + "I2";
    case VT_I4: return prefix + "I4";
    case VT_R4: return prefix + "R4";
    case VT_R8: return prefix + "R8";
    case VT_BSTR: return prefix + "BSTR";
    case VT_DISPATCH: return prefix + "DISPATCH";
    case VT_ERROR: return prefix + "ERROR";
    case VT_BOOL: return prefix + "BOOL";
    case VT_VARIANT: return prefix + "VARIANT";
    case VT_UNKNOWN: return prefix + "UNKNOWN";
    case VT_I1: return prefix + "I1";
    case VT_UI1: return prefix + "UI1";
    case VT_UI2: return prefix + "UI2";
    case VT_UI4: return prefix + "UI4";
    case VT_I8: return prefix + "I8";
    case VT_UI8: return prefix + "UI8";
    default: return prefix + "VT_" + std::to_string(vt & VT_TYPEMASK);
    }
}

namespace detail {

// Calls at depth 0 are traced whenever recording is on; nested ones only while record_nested
// allows them.
bool tracing() { return here.on && (here.depth == 0 || here.nested_lines); }

void record(std::string line) {
    // Two blanks per level, then "> ": at depth 2 a line starts with four blanks and "> ".
    if (here.depth > 0) line.insert(0, std::string(2 * static_cast<std::size_t>(here.depth), ' ') + "> ");
    recorded& r = trace();
    if (r.sink)
        r.sink(line);
    else
        r.lines.push_back(std::move(line));
}

// Nested calls neither count nor fail. The armed failure fires once, then disarms.
comrt::HRESULT count() {
    if (here.depth > 0) return comrt::S_OK;
    if (++here.calls == here.fail_at) {
        here.fail_at = 0;
        return here.fail_hr;
    }
    return comrt::S_OK;
}

// Escapes on the UTF-8 bytes: quote, backslash, \n, \r and \t by name, other bytes below 0x20 as
// \xNN; bytes from 0x80 up pass as they are.
void append_text(std::string& out, std::u16string_view text) {
    out += '"';
    for (char c : comrt::to_utf8(text)) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// to_chars without a format gives the shortest text that reads back as the same double.
void append_number(std::string& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void append_variant(std::string& out, const comrt::VARIANT* v) {
    using namespace comrt;
    if (!v) {
        out += "null";
        return;
    }
    // The pointed-to value is copied out and shown after "BYREF|"; if the copy fails, only the
    // type name is shown.
    if (v->vt & VT_BYREF) {
        variant value;
        if (failed(VariantCopyInd(&value, v))) {
            out += vartype_name(v->vt);
            return;
        }
        out += "BYREF|";
        append_variant(out, &value);
        return;
    }
    out += vartype_name(v->vt);
    // Only the first dimension is counted; a null array shows as [0], since hi - lo + 1 is then 0.
    if (v->vt & VT_ARRAY) {
        LONG lo = 0, hi = -1;
        if (v->parray) {
            SafeArrayGetLBound(v->parray, 1, &lo);
            SafeArrayGetUBound(v->parray, 1, &hi);
        }
        out += '[' + std::to_string(hi - lo + 1) + ']';
        return;
    }
    switch (v->vt) {
    case VT_EMPTY:
    case VT_NULL: return;
    case VT_I2: out += ' ' + std::to_string(v->iVal); return;
    case VT_I4: out += ' ' + std::to_string(v->lVal); return;
    case VT_I1: out += ' ' + std::to_string(v->cVal); return;
    case VT_UI1: out += ' ' + std::to_string(v->bVal); return;
    case VT_UI2: out += ' ' + std::to_string(v->uiVal); return;
    case VT_UI4: out += ' ' + std::to_string(v->ulVal); return;
    case VT_I8: out += ' ' + std::to_string(v->llVal); return;
    case VT_UI8: out += ' ' + std::to_string(v->ullVal); return;
    case VT_ERROR: out += ' ' + std::to_string(v->scode); return;
    case VT_R4: out += ' ', append_number(out, v->fltVal); return;
    case VT_R8: out += ' ', append_number(out, v->dblVal); return;
    case VT_BOOL: out += v->boolVal ? " true" : " false"; return;
    case VT_BSTR: out += ' ', append_text(out, bstr_view(v->bstrVal)); return;
    case VT_DISPATCH:
    case VT_UNKNOWN: out += ' ', append_object(out, v->punkVal); return;
    default: return;
    }
}

void append_object(std::string& out, comrt::IUnknown* p) {
    if (p) out += trace_text_of(p);
    else out += "null";
}

}  // namespace detail

// The class shows by its known name, else as its CLSID text; a creation counts as a call and can
// take the armed failure.
comrt::HRESULT creation(const comrt::CLSID& clsid) noexcept {
    if (detail::tracing()) {
        try {
            const char* name = class_name_of(clsid);
            detail::record("create " + (name ? std::string(name) : comrt::to_string(clsid)));
        } catch (...) {
            return comrt::E_OUTOFMEMORY;
        }
    }
    return detail::count();
}

}  // namespace host
