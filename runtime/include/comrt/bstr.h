// Length-prefixed UTF-16 strings (BSTR) and their owner, bstr.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "comrt/base.h"

namespace comrt {

// The length prefix (in bytes) sits in the 32 bits before the returned pointer; the text is
// followed by a terminating zero. A null BSTR is the empty string.
COMRT_API BSTR SysAllocString(const OLECHAR* text);
COMRT_API BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length);
COMRT_API void SysFreeString(BSTR s);
COMRT_API std::uint32_t SysStringLen(BSTR s);

inline std::u16string_view bstr_view(BSTR s) { return s ? std::u16string_view(s, SysStringLen(s)) : std::u16string_view(); }

// A lone surrogate becomes U+FFFD.
COMRT_API std::string to_utf8(std::u16string_view text);
// Each ill-formed sequence (an overlong form, an encoded surrogate, a value past U+10FFFF, a sequence cut
// short, a stray continuation byte) becomes one U+FFFD, by its maximal subpart as Unicode recommends.
COMRT_API std::u16string to_utf16(std::string_view utf8);
// For input that must be well-formed: nothing when any sequence is not.
COMRT_API std::optional<std::u16string> to_utf16_strict(std::string_view utf8);

// Owns one BSTR; frees it on every path out of the scope that holds it.
class bstr {
public:
    bstr() = default;
    explicit bstr(std::u16string_view text)
        : s_(SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()))) {
        if (!s_) throw std::bad_alloc();
    }
    bstr(const char16_t* text) : bstr(std::u16string_view(text)) {}
    bstr(const bstr& other) : bstr(other.view()) {}
    bstr(bstr&& other) noexcept : s_(std::exchange(other.s_, nullptr)) {}
    bstr& operator=(bstr other) noexcept {
        std::swap(s_, other.s_);
        return *this;
    }
    ~bstr() { SysFreeString(s_); }

    // Takes ownership of a BSTR handed out by someone else.
    static bstr attach(BSTR s) {
        bstr b;
        b.s_ = s;
        return b;
    }
    BSTR get() const { return s_; }
    BSTR* put() {
        reset();
        return &s_;
    }
    BSTR detach() { return std::exchange(s_, nullptr); }
    void reset() { SysFreeString(std::exchange(s_, nullptr)); }
    std::u16string_view view() const { return bstr_view(s_); }
    std::uint32_t size() const { return SysStringLen(s_); }
    std::string utf8() const { return to_utf8(view()); }

    friend bool operator==(const bstr& a, std::u16string_view b) { return a.view() == b; }

private:
    BSTR s_ = nullptr;
};

}  // namespace comrt
