// com_ptr<T>: owns one reference to an interface.
#pragma once

#include <utility>

#include "comrt/error.h"
#include "comrt/unknown.h"

namespace comrt {

template <class T>
class com_ptr {
public:
    com_ptr() = default;
    com_ptr(std::nullptr_t) {}
    com_ptr(const com_ptr& other) : p_(other.p_) { add(); }
    com_ptr(com_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    com_ptr(const com_ptr<U>& other) : p_(other.get()) { add(); }
    com_ptr& operator=(com_ptr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~com_ptr() { reset(); }

    // Shares a reference that someone else holds (AddRef).
    static com_ptr copy(T* p) {
        com_ptr r;
        r.p_ = p;
        r.add();
        return r;
    }
    // Takes over a reference already counted for us.
    static com_ptr attach(T* p) {
        com_ptr r;
        r.p_ = p;
        return r;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T** put() {
        reset();
        return &p_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    T* detach() { return std::exchange(p_, nullptr); }
    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }

    // Asks for another interface; throws E_NOINTERFACE (or the object's code) when it is refused,
    // and E_POINTER on a null pointer.
    template <class I>
    com_ptr<I> as() const {
        com_ptr<I> r;
        check(check_pointer(p_)->QueryInterface(I::iid, r.put_void()));
        check_pointer(r.get());
        return r;
    }
    // Asks for another interface; null when refused or when this pointer is null.
    template <class I>
    com_ptr<I> try_as() const {
        com_ptr<I> r;
        if (p_ && failed(p_->QueryInterface(I::iid, r.put_void()))) r.reset();
        return r;
    }

    // Views the object as another interface the way a typed assignment does: no object stays no object, an
    // object that refuses the interface is DISP_E_TYPEMISMATCH.
    template <class I>
    com_ptr<I> cast() const {
        com_ptr<I> r;
        if (p_ && (failed(p_->QueryInterface(I::iid, r.put_void())) || !r)) throw hresult_error(DISP_E_TYPEMISMATCH);
        return r;
    }

    friend bool operator==(const com_ptr& a, const com_ptr& b) { return a.p_ == b.p_; }
    friend bool operator==(const com_ptr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    void add() {
        if (p_) p_->AddRef();
    }
    T* p_ = nullptr;
};

}  // namespace comrt
