// What a request leaves in its item when one of its host calls fails: the call is found by its line in the
// request's trace, then a fresh session fails exactly that call, and the item is read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "fixture.h"

namespace item_testing {

struct failure_case {
    const char* what;
    const char* item;
    const char* call;  // the line of the call that fails
    int occurrence;    // which of the lines equal to `call` (1: the first)
    std::function<void(const json&)> check;
};
inline void PrintTo(const failure_case& c, std::ostream* os) { *os << c.what; }

// `prepare(session)` sets current values; `compute(session, item)` makes the request (the plain one, or one
// through a test kernel). Nothing may be left alive afterwards.
template <class Prepare, class Compute>
void expect_failure_leaves(const failure_case& fc, Prepare prepare, Compute compute) {
    long live = comrt::live_objects();
    {
        std::uint64_t k = 0;
        {
            auto s = registered_session();
            prepare(*s);
            host::reset();
            host::record_nested(false);
            host::start_recording();
            ASSERT_EQ(compute(*s, std::string(fc.item)), comrt::S_OK);
            host::stop_recording();
            auto lines = host::take_lines();
            host::reset();
            int seen = 0;
            for (std::size_t i = 0; i < lines.size() && !k; ++i)
                if (lines[i] == fc.call && ++seen == fc.occurrence) k = i + 1;
            ASSERT_NE(k, 0u) << "no call " << fc.call;
        }
        auto s = registered_session();
        prepare(*s);
        host::reset();
        host::fail_call(k, testing_support::injected_failure);
        EXPECT_EQ(compute(*s, std::string(fc.item)), testing_support::injected_failure);
        host::reset();
        fc.check(s->find(fc.item)->to_json());
    }
    EXPECT_EQ(comrt::live_objects(), live);
}

// The plain request.
inline comrt::HRESULT plain_request(host::session& s, const std::string& item) { return s.compute(item); }

}  // namespace item_testing
