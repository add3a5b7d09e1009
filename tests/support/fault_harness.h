// Fault injection over every host call of an operation.
//
// The operation runs once to count the calls it makes into the host (creations included); then, for each
// k, a fresh setup runs it again with the k-th call failing. Each run must return exactly the injected code,
// must not crash, and must leave the runtime's count of live objects where it was before the setup.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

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

}  // namespace testing_support
