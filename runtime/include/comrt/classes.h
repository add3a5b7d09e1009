// The process-wide class table: class factories by class identifier, and creation of objects by it. Every function
// here may be called from several threads at once.
#pragma once

#include <functional>

#include "comrt/com_ptr.h"

namespace comrt {

using class_creator = std::function<HRESULT(REFIID riid, void** ppv)>;

// Registers a creator for a class identifier (a later registration of the same identifier replaces it).
COMRT_API void RegisterClass(REFCLSID clsid, class_creator creator);
COMRT_API void RevokeClass(REFCLSID clsid);

// Creates an object of a registered class and asks it for riid. CLASS_E_CLASSNOTAVAILABLE for an
// unknown class.
COMRT_API HRESULT CreateInstance(REFCLSID clsid, REFIID riid, void** ppv);

// Observer of every creation through CreateInstance, called before the object is made: a failure code it
// returns becomes the result of the creation (the host's call trace and fault injection use it).
using creation_hook = std::function<HRESULT(REFCLSID clsid, REFIID riid)>;
COMRT_API void SetCreationHook(creation_hook hook);

// Makes an object by class identifier; throws the failure code, and E_POINTER when none is given.
template <class I>
com_ptr<I> create(REFCLSID clsid) {
    com_ptr<I> r;
    check(CreateInstance(clsid, I::iid, r.put_void()));
    check_pointer(r.get());
    return r;
}

}  // namespace comrt
