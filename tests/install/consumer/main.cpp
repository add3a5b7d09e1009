// A host author's program: loads the library named on its command line as a host does and prints the device's
// name.
#include <cstdio>

#include "comrt/comrt.h"
#include "hostapi/hostapi.h"

int main(int argc, char** argv) {
    // Exactly one argument, the library path, is taken; anything else prints the usage and exits
    // with 2, apart from the 1 used when loading or reading the name fails.
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer LIBRARY\n");
        return 2;
    }
    comrt::module* m = nullptr;
    if (comrt::failed(comrt::LoadModule(argv[1], &m))) {
        std::fprintf(stderr, "consumer: cannot load %s\n", argv[1]);
        return 1;
    }
    // The result stays 1 unless all three calls below succeed.
    int rc = 1;
    {
        // These holders live in an inner block so they are destroyed before UnloadModule runs.
        comrt::com_ptr<comrt::IClassFactory> factory;
        comrt::com_ptr<hostapi::IKernelInformation> info;
        comrt::bstr name;
        // The && chain stops at the first failure, so factory and info are used only after the
        // call that fills them succeeded.
        if (comrt::succeeded(comrt::ModuleGetClassObject(m, hostapi::CLSID_KernelInformation, comrt::IClassFactory::iid,
                                                         factory.put_void())) &&
            comrt::succeeded(factory->CreateInstance(nullptr, hostapi::IKernelInformation::iid, info.put_void())) &&
            comrt::succeeded(info->get_DeviceName(name.put()))) {
            std::printf("DeviceName: %s\n", name.utf8().c_str());
            rc = 0;
        }
    }
    // Reached on success and failure alike once the module loaded.
    comrt::UnloadModule(m);
    return rc;
}
