// The library as an in-process server: its classes, their activity count and the exported entry points.
#pragma once

#include <atomic>

#include "frame/frame.h"

namespace t88 {

// Objects of the library's classes; the library may be unloaded when this is zero and no class factory is
// locked.
extern std::atomic<long> server_activity;

// Counts one object of the library's classes for as long as it lives.
struct server_object {
    server_object() { ++server_activity; }
    ~server_object() { --server_activity; }
    server_object(const server_object&) = delete;
    server_object& operator=(const server_object&) = delete;
};

HRESULT CreateKernelInformation(const comrt::IID& riid, void** ppv);
HRESULT CreateDataModel(const comrt::IID& riid, void** ppv);

}  // namespace t88

// The four entry points the library exports, under the runtime's conventions.
extern "C" {
COMRT_API comrt::HRESULT DllCanUnloadNow();
COMRT_API comrt::HRESULT DllGetClassObject(const comrt::CLSID& clsid, const comrt::IID& riid, void** ppv);
COMRT_API comrt::HRESULT DllRegisterServer();
COMRT_API comrt::HRESULT DllUnregisterServer();
}
