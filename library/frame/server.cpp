// The four exported entry points. Each hands the library's registration data to the runtime and returns
// the runtime's answer unchanged.
#include "frame/server.h"

#include "resources/resources.h"

namespace t88 {

std::atomic<long> server_activity{0};

const void* module_address() { return reinterpret_cast<const void*>(&module_address); }

namespace {

std::atomic<long> factory_locks{0};

constexpr comrt::server_class classes[] = {
    {"KernelInformation", CLSID_KernelInformation, IID_KernelInformationDefault, &CreateKernelInformation},
    {"DDDataModel", CLSID_DDDataModel, IID_DDDataModelDefault, &CreateDataModel},
};

const comrt::server_data registration{
    "DDCQRVH48150202",
    "Apartment",
    classes,
    std::size(classes),
    LIBID_DDCQRVH48150202,
    LIBVER_DDCQRVH48150202_MAJOR,
    LIBVER_DDCQRVH48150202_MINOR,
    0x0409,
    &server_activity,
    &factory_locks,
};

// The runtime learns the library's resources while the library is loaded.
struct resource_announcement {
    resource_announcement() { comrt::AnnounceModuleResources(module_address(), &resources::table); }
    ~resource_announcement() { comrt::WithdrawModuleResources(module_address()); }
} announcement;

}  // namespace

}  // namespace t88

extern "C" {

COMRT_API comrt::HRESULT DllCanUnloadNow() { return comrt::ServerCanUnloadNow(t88::registration); }

COMRT_API comrt::HRESULT DllGetClassObject(const comrt::CLSID& clsid, const comrt::IID& riid, void** ppv) {
    return comrt::ServerGetClassObject(t88::registration, clsid, riid, ppv);
}

COMRT_API comrt::HRESULT DllRegisterServer() { return comrt::ServerRegister(t88::module_address(), t88::registration); }

COMRT_API comrt::HRESULT DllUnregisterServer() {
    return comrt::ServerUnregister(t88::module_address(), t88::registration);
}
}
