// A shared object with the four entry points of a component library that refuses every class.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) std::int32_t DllGetClassObject(const void*, const void*, void** object) {
    if (object) *object = nullptr;
    return static_cast<std::int32_t>(0x80040111u);  // CLASS_E_CLASSNOTAVAILABLE
}
__attribute__((visibility("default"))) std::int32_t DllCanUnloadNow() { return 0; }
__attribute__((visibility("default"))) std::int32_t DllRegisterServer() { return 0; }
__attribute__((visibility("default"))) std::int32_t DllUnregisterServer() { return 0; }
}
