// The host classes in the runtime's class table: registered and revoked by count, and named for the trace.
#include "host/class_table.h"

#include <mutex>
#include <vector>

#include "classes.h"
#include "host/calls.h"

namespace host {

using namespace comrt;

namespace {

std::vector<class_entry> all_classes() {
    std::vector<class_entry> r;
    for (auto area : {reference_classes(), variable_classes(), collection_classes(), command_classes(), menu_classes(),
                      method_classes()})
        r.insert(r.end(), area.begin(), area.end());
    return r;
}

const std::vector<class_entry>& classes() {
    static const std::vector<class_entry> table = all_classes();
    return table;
}

// Sessions on several threads register and revoke at once: the count and what it guards change under one lock.
std::mutex registration;
int registrations = 0;

}  // namespace

void register_classes() {
    std::lock_guard held(registration);
    if (registrations++ > 0) return;
    for (auto& c : classes()) RegisterClass(c.clsid, c.create);
    SetCreationHook([](REFCLSID clsid, REFIID) { return creation(clsid); });
}

void revoke_classes() {
    std::lock_guard held(registration);
    if (registrations == 0 || --registrations > 0) return;
    SetCreationHook(nullptr);
    for (auto& c : classes()) RevokeClass(c.clsid);
}

const char* class_name_of(const CLSID& clsid) {
    if (clsid == hostapi::CLSID_Collection) return "Collection";
    for (auto& c : classes())
        if (c.clsid == clsid) return c.name;
    return nullptr;
}

}  // namespace host
