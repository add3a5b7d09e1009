// Host objects built the way the library builds them: by class identifier through the runtime, filled
// through their interfaces. Every test starts with an empty trace and ends with no host object alive.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "comrt/comrt.h"
#include "host/objects.h"
#include "hostapi/hostapi.h"

namespace host_testing {

using comrt::bstr;
using comrt::com_ptr;

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::register_classes();
        host::reset();
        live_ = comrt::live_objects();
    }
    void TearDown() override {
        host::reset();
        host::revoke_classes();
        EXPECT_EQ(comrt::live_objects(), live_) << "host objects left alive";
    }

    template <class I>
    static com_ptr<I> make(const comrt::CLSID& clsid) {
        return comrt::create<I>(clsid);
    }

    static com_ptr<hostapi::IDDItemRef> ref(std::u16string_view name, hostapi::ItemKind kind) {
        auto r = make<hostapi::IDDItemRef>(hostapi::CLSID_DDItemRef);
        bstr n(name);
        comrt::BSTR raw = n.get();
        comrt::LONG k = hostapi::value_of(kind);
        comrt::check(r->Init(&raw, &k));
        return r;
    }

    // A registered-looking item: its object holding its own reference.
    template <class I>
    static com_ptr<I> item(const comrt::CLSID& clsid, std::u16string_view name, hostapi::ItemKind kind) {
        auto it = make<I>(clsid);
        auto r = ref(name, kind);
        hostapi::IDDItemRef* raw = r.get();
        comrt::check(it->putref_ItemRef(&raw));
        return it;
    }

    template <class I>
    static com_ptr<hostapi::IDDItem> generic(const com_ptr<I>& typed) {
        com_ptr<hostapi::IDDItem> g;
        comrt::check(typed->get_GenericItem(g.put()));
        return g;
    }

    static nlohmann::ordered_json json_of(comrt::IUnknown* p) {
        const host::object* o = host::object_of(p);
        return o ? o->to_json() : nlohmann::ordered_json("(not a host object)");
    }

private:
    long live_ = 0;
};

}  // namespace host_testing
