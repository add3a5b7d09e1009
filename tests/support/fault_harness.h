// Fault injection over every host call of an operation.
//
// The operation runs once to count the calls it makes into the host (creations included); then, for each
// k, it runs again with the k-th call failing. Each run must return exactly the injected code, must not
// crash, and must leave the runtime's count of live objects where it was before. Either every run gets a
// fresh world (expect_every_call_fails_cleanly), or all runs share one world that is brought back to its
// starting state after each (expect_every_call_fails_cleanly_in), so that a run costs the operation alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "comrt/comrt.h"
#include "host/calls.h"

namespace testing_support {

// A failure code no host call returns by itself, so that a pass-through is unmistakable.
inline constexpr comrt::HRESULT injected_failure = comrt::make_hresult(0x8004D00D);

// `make` builds a fresh world and returns the operation to run in it (a callable returning HRESULT); the
// world must be gone (all its objects released) when the operation object is destroyed.
template <class Make>
void expect_every_call_fails_cleanly(Make make, std::uint64_t at_least = 1) {
    std::uint64_t calls = 0;
    {
        long before = comrt::live_objects();
        {
            auto op = make();
            host::reset();
            ASSERT_EQ(op(), comrt::S_OK) << "the operation fails without injection";
            calls = host::calls_made();
        }
        ASSERT_EQ(comrt::live_objects(), before) << "the operation leaks without injection";
    }
    ASSERT_GE(calls, at_least) << "the operation makes fewer host calls than expected";
    for (std::uint64_t k = 1; k <= calls; ++k) {
        long before = comrt::live_objects();
        {
            auto op = make();
            host::reset();
            host::fail_call(k, injected_failure);
            EXPECT_EQ(op(), injected_failure) << "call " << k << " of " << calls << " failed, but the operation "
                                              << "did not return its code";
            host::reset();
        }
        EXPECT_EQ(comrt::live_objects(), before) << "leak when call " << k << " of " << calls << " fails";
        if (testing::Test::HasFailure()) return;  // one broken step is enough to look at
    }
}

// All runs in one world. `restore` brings the world back to where it was before the first run (dropping what
// a run wrote and the objects it made) and returns what it could not take back (references to the world's
// objects that someone took and kept), empty when nothing. The live-object count is compared after each
// restore with the count before the first run.
template <class Op, class Restore>
void expect_every_call_fails_cleanly_in(Op op, Restore restore, std::uint64_t at_least = 1) {
    auto restored_cleanly = [&](const std::string& when) {
        std::string kept = restore();
        EXPECT_EQ(kept, "") << "references kept " << when;
        return kept.empty();
    };
    const long before = comrt::live_objects();
    host::reset();
    ASSERT_EQ(op(), comrt::S_OK) << "the operation fails without injection";
    const std::uint64_t calls = host::calls_made();
    host::reset();
    ASSERT_TRUE(restored_cleanly("without injection"));
    ASSERT_EQ(comrt::live_objects(), before) << "the operation leaks without injection";
    ASSERT_GE(calls, at_least) << "the operation makes fewer host calls than expected";
    // The restored world must behave as the first one did, or the runs below test something else.
    ASSERT_EQ(op(), comrt::S_OK) << "the operation fails when run again after restoring";
    ASSERT_EQ(host::calls_made(), calls) << "the restored world makes the operation call the host otherwise";
    host::reset();
    ASSERT_TRUE(restored_cleanly("when run again"));
    for (std::uint64_t k = 1; k <= calls; ++k) {
        host::fail_call(k, injected_failure);
        EXPECT_EQ(op(), injected_failure) << "call " << k << " of " << calls << " failed, but the operation "
                                          << "did not return its code";
        host::reset();
        restored_cleanly("when call " + std::to_string(k) + " of " + std::to_string(calls) + " fails");
        EXPECT_EQ(comrt::live_objects(), before) << "leak when call " << k << " of " << calls << " fails";
        if (testing::Test::HasFailure()) return;  // one broken step is enough to look at
    }
}

}  // namespace testing_support
