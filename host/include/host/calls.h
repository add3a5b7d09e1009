// The host's call trace and fault injection.
//
// Every operation of a host object that the library calls begins with
//     if (auto hr = host::call("IDDVariable.put_Label", Text); comrt::failed(hr)) return hr;
// which records `IDDVariable.put_Label("Loop current")` while recording is on, counts the call, and answers
// the failure that a test injected for it. Objects the library creates through the runtime pass the same
// door ("create DDItemRef"). Work the host does on its own initiative (computing an item that the library
// asks about) runs inside a host::nested scope: such calls are neither counted nor failed, and their lines
// carry the marker "  > " per level (or are left out, see record_nested).
//
// One recorder per thread, not per session: every function below acts on the calling thread's, and every call is
// counted, failed and recorded by the recorder of the thread it runs on, whatever session its object belongs to.
// The library calls objects that know no session (those it creates by class identifier, and host objects made
// without one), and the k-th call of a request is the k-th in one sequence over all of them: the sequence of the
// thread that made the request. A thread that drives one session so has that session's count, trace and armed
// failure, and one session's own work silences nothing of a session on another thread. Sessions used in turn on
// one thread share its recorder; a session handed to another thread meets that thread's. A thread's recorder ends
// with the thread (lines not taken are dropped); objects it made live on.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "comrt/comrt.h"

namespace host {

// ---- recording ------------------------------------------------------------------------------------------

// Starts a new trace (earlier lines are dropped).
void start_recording();
void stop_recording();
bool recording();
// The lines recorded so far; the trace is empty afterwards.
std::vector<std::string> take_lines();
// Hands each line to `sink` as it is recorded instead of keeping it (a long run's trace is never held at once);
// an empty function (or reset()) keeps lines again.
void send_lines_to(std::function<void(const std::string&)> sink);
// Whether calls at depth > 0 are recorded (with their marker). On by default and after reset().
void record_nested(bool on);

// ---- fault injection ------------------------------------------------------------------------------------

// Makes the k-th counted call from now (1: the very next one) fail with hr, once. k = 0 disarms.
void fail_call(std::uint64_t k, comrt::HRESULT hr);
// Calls (and creations) counted since the last reset().
std::uint64_t calls_made();
// Stops recording, drops the lines, zeroes the count, disarms the failure and turns nested lines back on.
void reset();

// ---- nesting --------------------------------------------------------------------------------------------

// The host's own work: the calls made meanwhile are not counted and never fail by injection.
class nested {
public:
    nested();
    ~nested();
    nested(const nested&) = delete;
    nested& operator=(const nested&) = delete;
};
int depth();

// A line of the host's own (what it computes on demand, for example), at the current depth; not counted.
void note(std::string_view text);

// ---- formatting of arguments ----------------------------------------------------------------------------

// A VARIANT_BOOL argument: the same C++ type as a 16-bit integer, shown as true or false.
struct boolean {
    comrt::VARIANT_BOOL value;
};

// "I2", "BSTR", "BYREF|R4", "ARRAY|UI1", ...
std::string vartype_name(comrt::VARTYPE vt);

namespace detail {

bool tracing();
void record(std::string line);
comrt::HRESULT count();

void append_text(std::string& out, std::u16string_view text);  // quoted, escaped, UTF-8
void append_variant(std::string& out, const comrt::VARIANT* v);  // "I2 5", "BSTR \"x\"", "EMPTY"; null: "null"
void append_object(std::string& out, comrt::IUnknown* p);  // an item reference as name/KIND, an item by its
                                                           // reference, another host object by its class
void append_number(std::string& out, double v);

template <class>
inline constexpr bool unsupported = false;

template <class T>
void append(std::string& out, const T& v) {
    using P = std::conditional_t<std::is_pointer_v<T>, std::remove_pointer_t<T>, void>;
    if constexpr (std::is_same_v<T, boolean>) {
        out += v.value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, comrt::BSTR>) {
        append_text(out, comrt::bstr_view(v));
    } else if constexpr (std::is_same_v<T, comrt::BSTR*>) {
        if (v) append_text(out, comrt::bstr_view(*v));
        else out += "null";
    } else if constexpr (std::is_same_v<T, std::string_view> || std::is_same_v<T, std::string>) {
        out += v;
    } else if constexpr (std::is_integral_v<T>) {
        out += std::to_string(static_cast<long long>(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        append_number(out, static_cast<double>(v));
    } else if constexpr (std::is_same_v<T, comrt::VARIANT> || std::is_same_v<T, comrt::variant>) {
        append_variant(out, &v);
    } else if constexpr (std::is_same_v<T, comrt::VARIANT*>) {
        append_variant(out, v);
    } else if constexpr (std::is_pointer_v<T> && std::is_integral_v<P>) {
        if (v) append(out, *v);
        else out += "null";
    } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<comrt::IUnknown, P>) {
        append_object(out, v);
    } else if constexpr (std::is_pointer_v<T> && std::is_pointer_v<P>) {
        if (v) append(out, *v);
        else out += "null";
    } else {
        static_assert(unsupported<T>, "no trace form for this argument type");
    }
}

}  // namespace detail

// "Interface.Operation" in two parts, joined only when the line is recorded.
struct qualified {
    const char* interface_name;
    const char* operation;
};

namespace detail {
inline void append_operation(std::string& out, std::string_view op) { out += op; }
inline void append_operation(std::string& out, qualified op) {
    out += op.interface_name;
    out += '.';
    out += op.operation;
}
}  // namespace detail

// The first line of every host operation: records "op(arg, ...)" and answers the injected failure, if due.
// Never throws: a line that cannot be built for want of memory fails the call with E_OUTOFMEMORY.
template <class Op, class... A>
    requires std::convertible_to<Op, std::string_view> || std::same_as<Op, qualified>
comrt::HRESULT call(const Op& op, const A&... args) noexcept {
    if (detail::tracing()) {
        try {
            std::string line;
            detail::append_operation(line, op);
            line += '(';
            [[maybe_unused]] const char* separator = "";
            ((line += separator, detail::append(line, args), separator = ", "), ...);
            line += ')';
            detail::record(std::move(line));
        } catch (...) {
            return comrt::E_OUTOFMEMORY;
        }
    }
    return detail::count();
}

// The runtime's creation hook: records "create DDItemRef" and counts the creation like a call.
comrt::HRESULT creation(const comrt::CLSID& clsid) noexcept;

}  // namespace host
