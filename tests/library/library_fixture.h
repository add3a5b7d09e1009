// Loads the built library through the runtime, the way a host does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "comrt/comrt.h"
#include "hostapi/hostapi.h"

namespace testing_support {

inline const char* library_path() { return DD_LIBRARY_PATH; }

// Loads the library on construction, expecting S_OK, and unloads it on destruction only if a
// module was obtained. It cannot be copied, so each load is unloaded exactly once.
struct loaded_library {
    comrt::module* module = nullptr;

    explicit loaded_library(const char* path = library_path()) {
        EXPECT_EQ(comrt::LoadModule(path, &module), comrt::S_OK) << path;
    }
    ~loaded_library() {
        if (module) comrt::UnloadModule(module);
    }
    loaded_library(const loaded_library&) = delete;
    loaded_library& operator=(const loaded_library&) = delete;

    template <class I>
    comrt::com_ptr<I> create(const comrt::CLSID& clsid) {
        comrt::com_ptr<comrt::IClassFactory> factory;
        comrt::check(comrt::ModuleGetClassObject(module, clsid, comrt::IClassFactory::iid, factory.put_void()));
        comrt::com_ptr<I> object;
        comrt::check(factory->CreateInstance(nullptr, I::iid, object.put_void()));
        return object;
    }
};

}  // namespace testing_support
