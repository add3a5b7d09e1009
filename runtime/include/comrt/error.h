// The error pattern: inside our code a failing call throws; each exported operation turns the exception
// back into its HRESULT, so that no exception ever crosses an interface.
#pragma once

#include <exception>
#include <new>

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

// The HRESULT of the exception in flight; call from a catch (...) block only.
inline HRESULT to_hresult() noexcept {
    try {
        throw;
    } catch (const hresult_error& e) {
        return e.code();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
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
