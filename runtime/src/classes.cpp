#include "comrt/classes.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace comrt {

namespace {

// Creation reads the table without a lock and calls the registered function in place. Registration, rare,
// takes the lock: it publishes a new function by an atomic store and retires the one it replaces, which is
// freed once no creation is under way (creations in flight may still be calling it).
struct class_entry {
    CLSID clsid;
    std::atomic<const class_creator*> creator{nullptr};
    class_entry* next = nullptr;  // in the same bucket; entries are never removed
};

struct class_table {
    static constexpr std::size_t bucket_count = 64;
    std::mutex lock;
    std::atomic<class_entry*> buckets[bucket_count]{};
    std::atomic<const creation_hook*> hook{nullptr};
    std::atomic<long> creating{0};
    std::vector<std::unique_ptr<const class_creator>> retired_creators;
    std::vector<std::unique_ptr<const creation_hook>> retired_hooks;

    static std::size_t bucket_of(REFCLSID clsid) {
        std::uint32_t h = clsid.Data1 ^ (std::uint32_t{clsid.Data2} << 16) ^ clsid.Data3;
        return (h ^ (h >> 13)) % bucket_count;
    }

    class_entry* find(REFCLSID clsid) const {
        for (class_entry* e = buckets[bucket_of(clsid)].load(std::memory_order_acquire); e; e = e->next)
            if (e->clsid == clsid) return e;
        return nullptr;
    }

    // Under the lock.
    class_entry& entry(REFCLSID clsid) {
        if (class_entry* e = find(clsid)) return *e;
        auto& head = buckets[bucket_of(clsid)];
        auto* e = new class_entry{clsid};
        e->next = head.load(std::memory_order_relaxed);
        head.store(e, std::memory_order_release);
        return *e;
    }

    // Under the lock: frees what was retired when no creation is under way.
    void collect() {
        if (creating.load() != 0) return;
        retired_creators.clear();
        retired_hooks.clear();
    }
};

class_table& table() {
    static class_table* t = new class_table;  // lives as long as the process: modules may outlive statics
    return *t;
}

void replace(class_entry& e, const class_creator* creator) {
    auto& t = table();
    if (const class_creator* old = e.creator.exchange(creator)) t.retired_creators.emplace_back(old);
    t.collect();
}

}  // namespace

void RegisterClass(REFCLSID clsid, class_creator creator) {
    auto& t = table();
    auto fresh = std::make_unique<const class_creator>(std::move(creator));
    std::lock_guard g(t.lock);
    replace(t.entry(clsid), *fresh ? fresh.release() : nullptr);
}

void RevokeClass(REFCLSID clsid) {
    auto& t = table();
    std::lock_guard g(t.lock);
    if (class_entry* e = t.find(clsid)) replace(*e, nullptr);
}

void SetCreationHook(creation_hook hook) {
    auto& t = table();
    auto fresh = hook ? std::make_unique<const creation_hook>(std::move(hook)) : nullptr;
    std::lock_guard g(t.lock);
    if (const creation_hook* old = t.hook.exchange(fresh.release())) t.retired_hooks.emplace_back(old);
    t.collect();
}

HRESULT CreateInstance(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    auto& t = table();
    t.creating.fetch_add(1);
    struct done {
        std::atomic<long>& n;
        ~done() { n.fetch_sub(1); }
    } in_flight{t.creating};
    if (const creation_hook* hook = t.hook.load()) {
        HRESULT hr = (*hook)(clsid, riid);
        if (failed(hr)) return hr;
    }
    class_entry* e = t.find(clsid);
    const class_creator* creator = e ? e->creator.load() : nullptr;
    if (!creator) return CLASS_E_CLASSNOTAVAILABLE;
    return (*creator)(riid, ppv);
}

}  // namespace comrt
