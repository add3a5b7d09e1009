// Two sessions, each on a thread of its own, as a host that serves two devices drives them: each must do
// exactly what one session does alone, its calls counted, failed and recorded for itself, its reports its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <latch>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "comrt/comrt.h"
#include "fault_harness.h"
#include "host/calls.h"
#include "host/device_script.h"
#include "host/method_operators.h"
#include "host/session.h"
#include "host/simulated_device.h"
#include "hostapi/hostapi.h"

namespace {

constexpr const char* method = "configure_scaled_variable_method";

// What one round leaves to compare.
struct round_result {
    std::uint64_t registration_calls = 0;
    std::vector<std::string> shown;  // every variable's current value with its unit, as a person reads it
    comrt::HRESULT run = comrt::E_FAIL;
    std::vector<std::string> run_calls;  // the method run's host calls, the host's own work included
    std::vector<std::string> reports;
};

// The whole round in a new session: registration, the simulated T88's values read by their variables' types
// and taken in as the host connects, every variable's type with its unit, and a method run.
round_result whole_round(const std::vector<std::string>& answers) {
    round_result r;
    host::session s(DD_LIBRARY_PATH);
    host::reset();
    comrt::check(s.register_all());
    r.registration_calls = host::calls_made();
    host::read_device_values(s.device(), host::script_file::read(DD_DEVICE_FILE, "the device's values"),
                             host::script_description_of(s));
    s.connect();
    for (host::item* it : s.items().items()) {
        if (it->kind() != hostapi::value_of(hostapi::ItemKind::VARIABLE)) continue;
        const std::string name = comrt::to_utf8(it->name());
        r.shown.push_back(name + ": " + s.type_with_unit(name).readable_with_unit(s.value(name)));
    }
    host::scripted_operator user(answers, &s.device());
    host::reset();
    host::start_recording();
    r.run = s.run_method(method, user);
    host::stop_recording();
    r.run_calls = host::take_lines();
    host::reset();
    r.reports = s.reports();
    return r;
}

void expect_same_round(const round_result& r, const round_result& alone, const std::string& which) {
    SCOPED_TRACE(which);
    EXPECT_EQ(r.registration_calls, alone.registration_calls);
    EXPECT_EQ(r.shown, alone.shown);
    EXPECT_EQ(r.run, alone.run);
    EXPECT_EQ(r.run_calls, alone.run_calls);
    EXPECT_EQ(r.reports, alone.reports);
}

TEST(SessionsOnThreads, EachDoesTheWholeRoundAsOneSessionAlone) {
    const long live = comrt::live_objects();
    const std::vector<std::string> answers =
        host::script_file::read(DD_ANSWERS_DIR "/scaled_linear.answers", "the answers file").lines;
    constexpr int rounds = 3;
    std::vector<round_result> results[2];
    std::string failed[2];
    {
        std::latch start(2);
        auto rounds_on_a_thread = [&](int t) {
            start.arrive_and_wait();
            try {
                for (int i = 0; i < rounds; ++i) results[t].push_back(whole_round(answers));
            } catch (const std::exception& e) {
                failed[t] = e.what();
            }
        };
        std::jthread first(rounds_on_a_thread, 0);
        std::jthread second(rounds_on_a_thread, 1);
    }
    // After the threads, so that they are the first to meet every name and class of the process.
    const round_result alone = whole_round(answers);
    ASSERT_EQ(alone.run, comrt::S_OK);
    ASSERT_GT(alone.registration_calls, 0u);
    ASSERT_FALSE(alone.run_calls.empty());
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(failed[t], "") << "thread " << t;
        for (std::size_t i = 0; i < results[t].size(); ++i)
            expect_same_round(results[t][i], alone, "thread " + std::to_string(t) + ", round " + std::to_string(i));
    }
    EXPECT_EQ(comrt::live_objects(), live);
}

// The host's state of one thread while another works: its own work under way (during which its reports are
// not the request's and its calls go uncounted) and a failure armed for its next call. The other session's
// request reports, counts and succeeds as it does alone; the armed failure then strikes the thread that armed it.
TEST(SessionsOnThreads, OneThreadsOwnWorkAndArmedFailureLeaveTheOtherAlone) {
    constexpr const char* request = "read_dynamic_variables_and_pv_current";
    auto registered = [] {
        auto s = std::make_unique<host::session>(DD_LIBRARY_PATH);
        comrt::check(s->register_all());
        s->set_value("primary_variable_code", comrt::variant(comrt::SHORT(3)));  // an element no array has
        return s;
    };
    struct outcome {
        comrt::HRESULT hr = comrt::E_FAIL;
        std::uint64_t calls = 0;
        std::vector<std::string> reports;
    };
    auto asked = [&](host::session& s) {
        s.reporter().clear();
        host::reset();
        outcome o{s.compute(request), 0, {}};
        o.calls = host::calls_made();
        o.reports = s.reports();
        return o;
    };
    outcome alone;
    {
        auto s = registered();
        alone = asked(*s);
    }
    ASSERT_EQ(alone.hr, comrt::S_OK);
    ASSERT_FALSE(alone.reports.empty()) << "the request reports nothing: the case shows nothing";

    outcome beside_own_work, beside_armed_failure;
    comrt::HRESULT struck = comrt::S_OK;
    std::uint64_t counted_by_the_armed = 0;
    {
        std::latch working(1), asked_beside_work(1), armed(1), asked_beside_failure(1);
        std::jthread other([&] {
            auto s = registered();
            {
                host::nested own_work;
                working.count_down();
                asked_beside_work.wait();
            }
            host::reset();
            host::fail_call(1, testing_support::injected_failure);
            armed.count_down();
            asked_beside_failure.wait();
            counted_by_the_armed = host::calls_made();
            struck = s->compute(request);
            host::reset();
        });
        std::jthread one([&] {
            auto s = registered();
            working.wait();
            beside_own_work = asked(*s);
            asked_beside_work.count_down();
            armed.wait();
            beside_armed_failure = asked(*s);
            asked_beside_failure.count_down();
            host::reset();
        });
    }
    for (const outcome* o : {&beside_own_work, &beside_armed_failure}) {
        EXPECT_EQ(o->hr, alone.hr);
        EXPECT_EQ(o->calls, alone.calls);
        EXPECT_EQ(o->reports, alone.reports);
    }
    EXPECT_EQ(counted_by_the_armed, 0u);
    EXPECT_EQ(struck, testing_support::injected_failure);
}

// An item of a session that ends, and two sessions that live, each holding a value of its own for it. Rounds of
// a race: adder 0 adds the item to its table while, on another thread, adder 1 does the same or its owner ends.
struct item_of_an_ending_session {
    static constexpr const char* name = "loopCurrent";
    // Enough rounds for the race to show (two adders both took the item in most rounds), few enough to stay fast.
    static constexpr int rounds = 20;
    enum class rival { adder, owners_end };

    item_of_an_ending_session() {
        for (int t = 0; t < 2; ++t) {
            adders[t] = std::make_unique<host::session>(DD_LIBRARY_PATH);
            adders[t]->set_value(name, comrt::variant(float(t + 1)));
        }
    }

    // A variable as the library makes one (by class identifier, holding its own reference), in a new session's
    // table.
    comrt::com_ptr<hostapi::IDDItem> owned_item() {
        owner = std::make_unique<host::session>(DD_LIBRARY_PATH);
        auto v = comrt::create<hostapi::IDDVariable>(hostapi::CLSID_DDVariable);
        auto ref = comrt::create<hostapi::IDDItemRef>(hostapi::CLSID_DDItemRef);
        comrt::bstr n(comrt::to_utf16(name));
        comrt::BSTR raw_name = n.get();
        comrt::LONG kind = hostapi::value_of(hostapi::ItemKind::VARIABLE);
        comrt::check(ref->Init(&raw_name, &kind));
        hostapi::IDDItemRef* raw_ref = ref.get();
        comrt::check(v->putref_ItemRef(&raw_ref));
        comrt::com_ptr<hostapi::IDDItem> it;
        comrt::check(v->get_GenericItem(it.put()));
        hostapi::IDDItem* raw = it.get();
        comrt::check(owner->items().Add(&raw));
        return it;
    }

    bool holds(int adder, hostapi::IDDItem* it) const {
        const auto& entries = adders[adder]->items().entries();
        return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.get() == it; });
    }

    // The value the item answers as a variable: its session's, none when no session that lives holds it.
    static std::optional<float> answered(hostapi::IDDItem* it) {
        comrt::com_ptr<hostapi::IDDVariable> v;
        comrt::check(it->QueryInterface(hostapi::IDDVariable::iid, v.put_void()));
        comrt::variant value;
        comrt::check(v->get_Value(&value));
        if (value.vt == comrt::VT_EMPTY) return std::nullopt;
        EXPECT_EQ(value.vt, comrt::VT_R4);
        return value.fltVal;
    }

    // Round after round, with a new item, until one fails: what each adder's Add answered is handed to `check`
    // (adder 1's E_FAIL when it did not add).
    template <class Check>
    void race(rival against, Check check) {
        for (int round = 0; round < rounds && !::testing::Test::HasFailure(); ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            comrt::com_ptr<hostapi::IDDItem> it = owned_item();
            if (against == rival::adder) owner.reset();
            hostapi::IDDItem* raw = it.get();
            comrt::HRESULT added[2] = {comrt::E_FAIL, comrt::E_FAIL};
            {
                std::latch start(2);
                std::jthread first([&] {
                    start.arrive_and_wait();
                    added[0] = adders[0]->items().Add(&raw);
                });
                std::jthread second([&] {
                    start.arrive_and_wait();
                    if (against == rival::adder) added[1] = adders[1]->items().Add(&raw);
                    else owner.reset();
                });
            }
            check(raw, added[0], added[1]);
        }
    }

    std::unique_ptr<host::session> adders[2];
    std::unique_ptr<host::session> owner;
};

// Two sessions add the item of a session that ended, at once: one takes it, the other is refused, and the item
// answers the value of the one that took it.
TEST(SessionsOnThreads, OneOfTwoSessionsAddingAnItemAtOnceTakesIt) {
    const long live = comrt::live_objects();
    {
        item_of_an_ending_session world;
        world.race(item_of_an_ending_session::rival::adder, [&](hostapi::IDDItem* it, comrt::HRESULT first,
                                                                 comrt::HRESULT second) {
            ASSERT_EQ((first == comrt::S_OK) + (second == comrt::S_OK), 1) << "both or neither took it";
            const int taker = first == comrt::S_OK ? 0 : 1;
            EXPECT_EQ(taker == 0 ? second : first, comrt::E_INVALIDARG);
            EXPECT_TRUE(world.holds(taker, it));
            EXPECT_FALSE(world.holds(1 - taker, it));
            EXPECT_EQ(item_of_an_ending_session::answered(it), float(taker + 1));
        });
    }
    EXPECT_EQ(comrt::live_objects(), live);
}

// A session adds an item while, on another thread, the item's own session ends: before the end it is refused,
// after it the item is its own; either way whole.
TEST(SessionsOnThreads, AnItemAddedWhileItsSessionEndsIsRefusedOrTakenWhole) {
    const long live = comrt::live_objects();
    {
        item_of_an_ending_session world;
        world.race(item_of_an_ending_session::rival::owners_end,
                   [&](hostapi::IDDItem* it, comrt::HRESULT added, comrt::HRESULT) {
                       if (added == comrt::S_OK) {
                           EXPECT_TRUE(world.holds(0, it));
                           EXPECT_EQ(item_of_an_ending_session::answered(it), 1.0f);
                       } else {
                           EXPECT_EQ(added, comrt::E_INVALIDARG);
                           EXPECT_FALSE(world.holds(0, it));
                           EXPECT_EQ(item_of_an_ending_session::answered(it), std::nullopt);
                       }
                   });
    }
    EXPECT_EQ(comrt::live_objects(), live);
}

}  // namespace
