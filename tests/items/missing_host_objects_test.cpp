// A careless host that hands the library no kernel or no component model. Every request and every method run
// goes exactly as a sound host's does up to the first call into the missing object, and ends there with
// E_POINTER, as a failing call into it would; one that never calls the missing object goes as the sound one.
// The sound run is the reference: it is run in the same state first, then each run without an object.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.h"
#include "host/method_operators.h"

namespace {

using comrt::HRESULT;
using item_testing::registered_session;

enum class missing { nothing, kernel, model };

struct outcome {
    HRESULT hr = comrt::E_FAIL;
    std::vector<std::string> calls;
};

// The trace prefix "IDDKernel." or "IDDComponentModel." of the missing object's calls.
std::string_view calls_into(missing m) { return m == missing::kernel ? "IDDKernel." : "IDDComponentModel."; }

// What a run without `m` must give, from the sound run: its calls before the first into `m` and E_POINTER, or,
// when it never calls `m`, the sound run itself.
outcome expected_without(const outcome& sound, missing m) {
    auto first = std::find_if(sound.calls.begin(), sound.calls.end(),
                              [&](const std::string& c) { return c.starts_with(calls_into(m)); });
    if (first == sound.calls.end()) return sound;
    return {comrt::E_POINTER, {sound.calls.begin(), first}};
}

template <class Run>
outcome recorded(Run run) {
    host::reset();
    host::record_nested(false);
    host::start_recording();
    outcome o;
    o.hr = run();
    host::stop_recording();
    o.calls = host::take_lines();
    host::reset();
    return o;
}

// ---- attribute requests --------------------------------------------------------------------------------------

// Every Compute* a host makes for the item, each through the kernel and model `m` leaves.
std::vector<outcome> requests(host::session& s, host::item& it, missing m) {
    using namespace hostapi;
    IDDKernel* k = m == missing::kernel ? nullptr : s.kernel();
    IDDComponentModel* c = m == missing::model ? nullptr : s.component_model();
    std::u16string name(it.name());
    std::vector<outcome> r;
    r.push_back(recorded([&] {
        it.before_request();
        return item_testing::request(s, it, k, c, name);
    }));
    if (it.kind() == static_cast<std::int32_t>(ItemKind::VARIABLE))
        r.push_back(recorded([&] {
            return item_testing::request<IDDVariable>(s, it, k, c, name, &IDDDataModel::ComputeVarType);
        }));
    return r;
}

struct tally {
    int items = 0;
    int need_kernel = 0;  // items whose requests call the kernel
    int need_model = 0;   // items whose requests call the component model
};

// Every registered item, with the current values `prepare` sets: each request without the kernel and without
// the model against the sound one, in one session taken back to its start after every run.
template <class Prepare>
tally every_item_without_kernel_or_model(Prepare prepare) {
    tally t;
    const long live = comrt::live_objects();
    {
        auto s = registered_session();
        prepare(*s);
        host::snapshot start(*s);
        for (host::item* it : s->items().items()) {
            SCOPED_TRACE(comrt::to_utf8(it->name()));
            const std::vector<outcome> sound = requests(*s, *it, missing::nothing);
            EXPECT_EQ(item_testing::restore_to(start), "");
            ++t.items;
            for (missing m : {missing::kernel, missing::model}) {
                const std::vector<outcome> without = requests(*s, *it, m);
                EXPECT_EQ(item_testing::restore_to(start), "") << "references kept";
                bool calls_it = false;
                for (std::size_t i = 0; i < sound.size(); ++i) {
                    const outcome want = expected_without(sound[i], m);
                    calls_it = calls_it || want.hr == comrt::E_POINTER;
                    EXPECT_EQ(without[i].hr, want.hr) << "request " << i;
                    EXPECT_EQ(without[i].calls, want.calls) << "request " << i;
                }
                (m == missing::kernel ? t.need_kernel : t.need_model) += calls_it;
            }
            if (testing::Test::HasFailure()) break;  // one item is enough to look at
        }
    }
    host::reset();
    EXPECT_EQ(comrt::live_objects(), live) << "objects left alive after the session";
    return t;
}

TEST(MissingHostObjects, EveryRequestEndsAtItsFirstCallIntoTheMissingObject) {
    const tally t = every_item_without_kernel_or_model([](host::session&) {});
    // The whole catalogue, and the share of it that reads current values through the kernel.
    EXPECT_EQ(t.items, 536);
    EXPECT_EQ(t.need_kernel, 156);
    EXPECT_EQ(t.need_model, 0) << "a sound request reports nothing";
}

TEST(MissingHostObjects, RequestsThatReportEndAtTheReportWithoutAModel) {
    // Index variables that reach no element: the references through them are reported to the model.
    const tally t = every_item_without_kernel_or_model([](host::session& s) {
        for (const char* index : {"primary_variable_code", "device_variable_alert_code", "scaled_index"})
            s.set_value(index, comrt::variant(comrt::SHORT{200}));
    });
    EXPECT_EQ(t.items, 536);
    EXPECT_GT(t.need_model, 0);
}

TEST(MissingHostObjects, ValidityNeedsNeitherObject) {
    auto s = registered_session();
    comrt::VARIANT_BOOL valid = comrt::VARIANT_FALSE;
    comrt::bstr name(u"pressure_value");
    comrt::BSTR raw = name.get();
    EXPECT_EQ(s->data_model()->ComputeVarValidity(nullptr, nullptr, &raw, nullptr, &valid), comrt::S_OK);
    EXPECT_EQ(valid, comrt::VARIANT_TRUE);
    valid = comrt::VARIANT_FALSE;
    EXPECT_EQ(s->data_model()->ComputeMethodValidity(nullptr, nullptr, &raw, nullptr, &valid), comrt::S_OK);
    EXPECT_EQ(valid, comrt::VARIANT_TRUE);
}

// ---- method runs ---------------------------------------------------------------------------------------------

// Confirms every prompt, keeps every value, takes the first option, and aborts at the 40th prompt, so that
// every run ends the same way each time it is made.
class agreeable_user final : public host::method_operator {
public:
    host::answer ask(const host::prompt&) override { return {.abort = ++asked_ >= 40}; }

private:
    int asked_ = 0;
};

// One run of `method` in a fresh session, through the kernel and model `m` leaves.
outcome run_without(const std::string& method, missing m) {
    auto s = registered_session();
    host::item* it = s->items().find(comrt::to_utf16(method), static_cast<std::int32_t>(hostapi::ItemKind::METHOD));
    comrt::com_ptr<hostapi::IDDItem> obj;
    comrt::check(it->identity()->QueryInterface(hostapi::IDDItem::iid, obj.put_void()));
    agreeable_user user;
    s->answer_with(&user);
    outcome o = recorded([&] {
        comrt::bstr name(it->name());
        comrt::BSTR raw_name = name.get();
        hostapi::IDDItem* raw_obj = obj.get();
        comrt::VARIANT_BOOL in_abort = comrt::VARIANT_FALSE;
        return s->data_model()->ExecuteMethodBody(m == missing::kernel ? nullptr : s->kernel(),
                                                  m == missing::model ? nullptr : s->component_model(), &raw_name,
                                                  &raw_obj, &in_abort);
    });
    s->answer_with(nullptr);
    return o;
}

TEST(MissingHostObjects, EveryMethodRunEndsAtItsFirstCallIntoTheMissingObject) {
    std::vector<std::string> methods;
    {
        auto s = registered_session();
        for (host::item* it : s->items().items())
            if (it->kind() == static_cast<std::int32_t>(hostapi::ItemKind::METHOD))
                methods.push_back(comrt::to_utf8(it->name()));
    }
    ASSERT_EQ(methods.size(), 34u);
    const long live = comrt::live_objects();
    int need_kernel = 0;
    for (const std::string& method : methods) {
        SCOPED_TRACE(method);
        const outcome sound = run_without(method, missing::nothing);
        for (missing m : {missing::kernel, missing::model}) {
            const outcome want = expected_without(sound, m);
            const outcome without = run_without(method, m);
            EXPECT_EQ(without.hr, want.hr);
            EXPECT_EQ(without.calls, want.calls);
            if (m == missing::kernel) {
                need_kernel += want.hr == comrt::E_POINTER;
            } else {
                EXPECT_EQ(want.hr, comrt::E_POINTER) << "a run starts by asking the model for its builtins";
            }
        }
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_GT(need_kernel, 0);
    host::reset();
    EXPECT_EQ(comrt::live_objects(), live) << "objects left alive after the runs";
}

}  // namespace
