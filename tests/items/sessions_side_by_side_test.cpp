// Two sessions alive in one process: what one is given or told stays its own.
#include <gtest/gtest.h>

#include "comrt/comrt.h"
#include "fixture.h"
#include "hostapi/hostapi.h"

namespace item_testing {
namespace {

using comrt::com_ptr;

// The generic view of a registered item, as the library hands it to a table.
com_ptr<hostapi::IDDItem> generic_item(host::session& s, std::string_view name) {
    com_ptr<hostapi::IDDItem> g;
    comrt::check(s.find(name)->identity()->QueryInterface(hostapi::IDDItem::iid, g.put_void()));
    return g;
}

comrt::variant value_answered(hostapi::IDDItem* it) {
    com_ptr<hostapi::IDDVariable> v;
    comrt::check(it->QueryInterface(hostapi::IDDVariable::iid, v.put_void()));
    comrt::variant value;
    comrt::check(v->get_Value(&value));
    return value;
}

// Another session's table, and a table of no session, refuse an item while its session lives: the item goes on
// answering its own session's value, and the tables keep what they held. Once its session has ended, another
// table takes it.
TEST(SessionsSideBySide, ATableRefusesAnItemOfAnotherSessionWhileThatSessionLives) {
    const long live = comrt::live_objects();
    {
        auto first = registered_session();
        auto second = registered_session();
        first->set_value("loopCurrent", comrt::variant(4.5f));
        second->set_value("loopCurrent", comrt::variant(12.0f));
        com_ptr<hostapi::IDDItem> theirs = generic_item(*first, "loopCurrent");
        host::item* seconds_own = second->find("loopCurrent");
        const std::size_t held = second->items().entries().size();
        auto of_none = comrt::make_object<host::item_table>();

        hostapi::IDDItem* raw = theirs.get();
        EXPECT_EQ(second->items().Add(&raw), comrt::E_INVALIDARG);
        EXPECT_EQ(of_none->Add(&raw), comrt::E_INVALIDARG);

        EXPECT_EQ(second->items().entries().size(), held);
        EXPECT_EQ(second->find("loopCurrent"), seconds_own);
        EXPECT_TRUE(of_none->entries().empty());
        comrt::variant answered = value_answered(theirs.get());
        ASSERT_EQ(answered.vt, comrt::VT_R4);
        EXPECT_EQ(answered.fltVal, 4.5f);
        // Its own session's table takes it again.
        EXPECT_EQ(first->items().Add(&raw), comrt::S_OK);

        first.reset();
        EXPECT_EQ(second->items().Add(&raw), comrt::S_OK);
        answered = value_answered(theirs.get());
        ASSERT_EQ(answered.vt, comrt::VT_R4);
        EXPECT_EQ(answered.fltVal, 12.0f);
    }
    EXPECT_EQ(comrt::live_objects(), live);
}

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
