// Loads the installed library as a host does and prints the device's name.
#include <cstdio>

#include "comrt/comrt.h"
#include "hostapi/hostapi.h"

int main() {
    comrt::module* m = nullptr;
    if (comrt::failed(comrt::LoadModule(LIBRARY_PATH, &m))) return 1;
    int rc = 2;
    {
        comrt::com_ptr<comrt::IClassFactory> factory;
        comrt::com_ptr<hostapi::IKernelInformation> info;
        comrt::bstr name;
        if (comrt::succeeded(comrt::ModuleGetClassObject(m, hostapi::CLSID_KernelInformation, comrt::IClassFactory::iid,
                                                         factory.put_void())) &&
            comrt::succeeded(factory->CreateInstance(nullptr, hostapi::IKernelInformation::iid, info.put_void())) &&
            comrt::succeeded(info->get_DeviceName(name.put()))) {
            std::printf("%s\n", name.utf8().c_str());
            rc = 0;
        }
    }
    comrt::UnloadModule(m);
    return rc;
}
