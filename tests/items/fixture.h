// A host session on the built library with every item registered, as a host drives it: tests of items ask
// for one item's attributes, read back what the library wrote, compare the exact calls it made, and inject
// a failure into every one of those calls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "comrt/comrt.h"
#include "fault_harness.h"
#include "host/calls.h"
#include "host/session.h"
#include "hostapi/hostapi.h"
#include "snapshot.h"

namespace item_testing {

using json = nlohmann::ordered_json;

inline std::unique_ptr<host::session> loaded_session() { return std::make_unique<host::session>(DD_LIBRARY_PATH); }

inline std::unique_ptr<host::session> registered_session() {
    auto s = loaded_session();
    comrt::check(s->register_all());
    return s;
}

// Takes the session back to the snapshot; what it could not take back, as text.
inline std::string restore_to(host::snapshot& start) {
    start.restore();
    std::string kept;
    for (const std::string& k : start.references_kept()) kept += (kept.empty() ? "" : ", ") + k;
    return kept;
}

// ---- requests as a host makes them ------------------------------------------------------------------------

template <class I>
using operation = comrt::HRESULT (hostapi::IDDDataModel::*)(hostapi::IDDKernel*, hostapi::IDDComponentModel*,
                                                            comrt::BSTR*, I**, I**);

// One attribute request for `name` into the object of item `it`, through `kernel` and `model` (either may be
// one a careless host gives: none, or one of its own).
template <class I>
comrt::HRESULT request(host::session& s, host::item& it, hostapi::IDDKernel* kernel, hostapi::IDDComponentModel* model,
                       const std::u16string& name, operation<I> op) {
    comrt::com_ptr<I> obj;
    comrt::check(it.identity()->QueryInterface(I::iid, obj.put_void()));
    comrt::bstr n(name);
    comrt::BSTR raw = n.get();
    I* slot = obj.detach();
    comrt::com_ptr<I> result;
    comrt::HRESULT hr = (s.data_model()->*op)(kernel, model, &raw, &slot, result.put());
    comrt::com_ptr<I>::attach(slot).reset();
    return hr;
}

// The same by the operation of the item's kind.
inline comrt::HRESULT request(host::session& s, host::item& it, hostapi::IDDKernel* kernel,
                              hostapi::IDDComponentModel* model, const std::u16string& name) {
    using namespace hostapi;
    switch (static_cast<ItemKind>(it.kind())) {
    case ItemKind::VARIABLE: return request<IDDVariable>(s, it, kernel, model, name, &IDDDataModel::ComputeVarAttrs);
    case ItemKind::COMMAND: return request<IDDCommand>(s, it, kernel, model, name, &IDDDataModel::ComputeCmdAttrs);
    case ItemKind::MENU: return request<IDDMenu>(s, it, kernel, model, name, &IDDDataModel::ComputeMenuAttrs);
    case ItemKind::METHOD: return request<IDDMethod>(s, it, kernel, model, name, &IDDDataModel::ComputeMethodAttrs);
    case ItemKind::REFRESH:
        return request<IDDRefreshRelation>(s, it, kernel, model, name, &IDDDataModel::ComputeRefreshSpecifier);
    case ItemKind::UNIT:
        return request<IDDUnitRelation>(s, it, kernel, model, name, &IDDDataModel::ComputeUnitSpecifier);
    case ItemKind::REFERENCE_ARRAY:
        return request<IDDReferenceArray>(s, it, kernel, model, name, &IDDDataModel::ComputeArrayAttrs);
    case ItemKind::COLLECTION:
        return request<IDDCollection>(s, it, kernel, model, name, &IDDDataModel::ComputeCollectionAttrs);
    default: return comrt::E_NOTIMPL;
    }
}

// Every host call of an operation fails in turn, all in one session that `open` makes: `make(session)` readies
// the session and returns the operation to run in it (a callable returning HRESULT). After each run the
// session is taken back to where `make` left it; each run must return the injected code, keep no reference
// to the session's objects, and leave nothing alive once its writes are taken back; the session, once gone,
// leaves nothing alive.
template <class Make>
void expect_fails_cleanly_in_session(Make make, std::uint64_t at_least = 1,
                                     std::unique_ptr<host::session> (*open)() = registered_session) {
    long live = comrt::live_objects();
    {
        auto s = open();
        auto op = make(*s);
        host::snapshot start(*s);
        testing_support::expect_every_call_fails_cleanly_in(op, [&] { return restore_to(start); }, at_least);
    }
    EXPECT_EQ(comrt::live_objects(), live) << "objects left alive after the session";
}

class ItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        live_ = comrt::live_objects();
        session_ = registered_session();
        host::reset();
    }
    void TearDown() override {
        host::reset();
        session_.reset();
        EXPECT_EQ(comrt::live_objects(), live_) << "objects left alive after the session";
    }

    host::session& session() { return *session_; }

    // Sets a variable's current value.
    void set(std::string_view name, const comrt::VARIANT& v) { session_->set_value(name, v); }
    void set(std::string_view name, comrt::SHORT v) { set(name, comrt::variant(v)); }

    // One request; what the library wrote into the item afterwards.
    json attributes(std::string_view name) {
        EXPECT_EQ(session_->compute(name), comrt::S_OK) << std::string(name);
        return session_->find(name)->to_json();
    }

    // One request, recording the library's calls into the host for it (the host's own preparations of other
    // items are left out).
    std::vector<std::string> trace(std::string_view name) {
        host::reset();
        host::record_nested(false);
        host::start_recording();
        comrt::HRESULT hr = session_->compute(name);
        host::stop_recording();
        EXPECT_EQ(hr, comrt::S_OK) << std::string(name);
        auto lines = host::take_lines();
        host::reset();
        return lines;
    }

    // The reports made so far, in order; clears them.
    std::vector<std::string> take_reports() {
        auto r = session_->reports();
        session_->reporter().clear();
        return r;
    }

    // Every host call of one request for `name` fails in turn (expect_fails_cleanly_in_session on a registered
    // session). `prepare` sets current values first.
    template <class Prepare>
    static void expect_request_fails_cleanly(std::string name, Prepare prepare) {
        expect_fails_cleanly_in_session([&](host::session& s) {
            prepare(s);
            return [&s, &name] { return s.compute(name); };
        });
    }
    static void expect_request_fails_cleanly(std::string name) {
        expect_request_fails_cleanly(std::move(name), [](host::session&) {});
    }

private:
    long live_ = 0;
    std::unique_ptr<host::session> session_;
};

}  // namespace item_testing
