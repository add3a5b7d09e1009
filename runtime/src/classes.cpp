#include "comrt/classes.h"

#include <map>
#include <mutex>

namespace comrt {

namespace {

struct class_table {
    std::mutex lock;
    std::map<CLSID, class_creator> creators;
    creation_hook hook;
};

class_table& table() {
    static class_table* t = new class_table;  // lives as long as the process: modules may outlive statics
    return *t;
}

}  // namespace

void RegisterClass(REFCLSID clsid, class_creator creator) {
    auto& t = table();
    std::lock_guard g(t.lock);
    t.creators[clsid] = std::move(creator);
}

void RevokeClass(REFCLSID clsid) {
    auto& t = table();
    std::lock_guard g(t.lock);
    t.creators.erase(clsid);
}

void SetCreationHook(creation_hook hook) {
    auto& t = table();
    std::lock_guard g(t.lock);
    t.hook = std::move(hook);
}

HRESULT CreateInstance(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    class_creator creator;
    creation_hook hook;
    {
        auto& t = table();
        std::lock_guard g(t.lock);
        auto it = t.creators.find(clsid);
        if (it != t.creators.end()) creator = it->second;
        hook = t.hook;
    }
    if (hook) {
        HRESULT hr = hook(clsid, riid);
        if (failed(hr)) return hr;
    }
    if (!creator) return CLASS_E_CLASSNOTAVAILABLE;
    return creator(riid, ppv);
}

}  // namespace comrt
