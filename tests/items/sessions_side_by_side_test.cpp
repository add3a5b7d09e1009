// Two sessions alive in one process: what one is given or told stays its own.
#include <gtest/gtest.h>

#include "comrt/comrt.h"
#include "fixture.h"

namespace item_testing {
namespace {

// A session measured with its stores keeping only the structure leaves the requests of another session whole.
TEST(SessionsSideBySide, KeepingOnlyTheStructureIsOneSessionsSetting) {
    constexpr const char* name = "loopCurrent";
    json alone;
    {
        auto s = registered_session();
        ASSERT_EQ(s->compute(name), comrt::S_OK);
        alone = s->find(name)->to_json();
    }
    ASSERT_TRUE(alone.contains("Label"));
    auto measured = registered_session();
    auto whole = registered_session();
    measured->keep_only_structure(true);
    ASSERT_EQ(measured->compute(name), comrt::S_OK);
    ASSERT_EQ(whole->compute(name), comrt::S_OK);
    EXPECT_FALSE(measured->find(name)->props().contains("Label"));
    EXPECT_EQ(whole->find(name)->to_json(), alone);
}

}  // namespace
}  // namespace item_testing
