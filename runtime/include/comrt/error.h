// The error pattern: inside our code a failing call throws; each exported operation turns the exception
// back into its HRESULT, so that no exception ever crosses an interface.
#pragma once

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "comrt/base.h"

namespace comrt {

class hresult_error : public std::exception {
public:
    explicit hresult_error(HRESULT hr) : hr_(hr) {}
    HRESULT code() const noexcept { return hr_; }
    const char* what() const noexcept override { return "component call failed"; }

private:
    HRESULT hr_;
};

// Throws for a failure code (negative); every other code is success.
inline HRESULT check(HRESULT hr) {
    if (failed(hr)) throw hresult_error(hr);
    return hr;
}

// Throws E_POINTER for a null object that a call answered with success.
template <class T>
inline T* check_pointer(T* p) {
    if (!p) throw hresult_error(E_POINTER);
    return p;
}

// The words of the calling thread's last unexpected failure: to_hresult leaves here the text of an exception that
// is not an hresult_error (what() of a std::exception, none of anything else) as it turns it into E_UNEXPECTED,
// which alone says nothing of it. One place per thread, shared by every module of the process, so that whoever
// shows the failure can say what it was; each unexpected failure replaces the words of the one before, and an
// operation that wants only its own clears them ("") as it starts.
COMRT_API void SetErrorText(std::string_view text) noexcept;
COMRT_API std::string GetErrorText();

// The HRESULT of the exception in flight; call from a catch (...) block only.
inline HRESULT to_hresult() noexcept {
    try {
        throw;
    } catch (const hresult_error& e) {
        return e.code();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        SetErrorText(e.what());
        return E_UNEXPECTED;
    } catch (...) {
        SetErrorText({});
        return E_UNEXPECTED;
    }
}

// Runs `f` and converts its exception, if any, into the operation's result code.
template <class F>
inline HRESULT guarded(F&& f) noexcept {
    try {
        f();
        return S_OK;
    } catch (...) {
        return to_hresult();
    }
}

}  // namespace comrt
