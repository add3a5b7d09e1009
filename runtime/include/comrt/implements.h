// implements<D, I...>: reference counting, QueryInterface over each interface and its bases, IDispatch
// stubs, and a place in the runtime's count of live objects. No class writes its own QueryInterface.
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

#include "comrt/com_ptr.h"
#include "comrt/variant.h"

namespace comrt {

// Live objects of every class built on implements<>, across every module of the process.
COMRT_API long live_objects() noexcept;
namespace detail {
COMRT_API void object_created() noexcept;
COMRT_API void object_destroyed() noexcept;

template <class I>
bool matches_chain(REFIID riid) {
    if constexpr (std::is_void_v<I>) {
        return false;
    } else {
        return riid == I::iid || matches_chain<typename I::base_interface>(riid);
    }
}

template <class Self, class First, class... Rest>
void* find_interface(Self* self, REFIID riid) {
    if (matches_chain<First>(riid)) return static_cast<First*>(self);
    if constexpr (sizeof...(Rest) > 0) {
        return find_interface<Self, Rest...>(self, riid);
    } else {
        return nullptr;
    }
}

// The interfaces as bases, with IDispatch's members where one of them is a dispatch interface (so that they
// are declared as overrides, and only where there is something to override).
template <bool Dispatch, class... I>
class interface_bases : public I... {};

template <class... I>
class interface_bases<true, I...> : public I... {
public:
    // Callers of this component bind to the slots directly; late binding is not served, except where a
    // class overrides Invoke (the collections' enumerator).
    HRESULT GetTypeInfoCount(std::uint32_t* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo) *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, std::uint32_t, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, std::uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, std::uint32_t*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
};
}  // namespace detail

template <class D, class... I>
class implements : public detail::interface_bases<(std::is_base_of_v<IDispatch, I> || ...), I...> {
public:
    implements() { detail::object_created(); }
    implements(const implements&) = delete;
    implements& operator=(const implements&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = detail::find_interface<implements, I...>(this, riid);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) delete static_cast<D*>(this);
        return n;
    }

protected:
    virtual ~implements() { detail::object_destroyed(); }

private:
    std::atomic<ULONG> refs_{1};
};

// Makes a new object with its first reference owned by the result.
template <class D, class... Args>
com_ptr<D> make_object(Args&&... args) {
    return com_ptr<D>::attach(new D(std::forward<Args>(args)...));
}

}  // namespace comrt
