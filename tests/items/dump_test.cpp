// The whole description as JSON: what the host writes as it goes equals, byte for byte, the tree rendering
// it replaced, over every item and with the current values that change what the library computes.
#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>

#include "case_names.h"
#include "fixture.h"
#include "json_tree.h"

namespace item_testing {
namespace {

struct dump_case {
    const char* what;
    std::vector<std::pair<const char*, comrt::variant>> values;
    const char* failing_item;  // its request fails at its first call (null: none fails)
};

const std::vector<dump_case> dump_cases = {
    {"default values", {}, nullptr},
    {"units, range and current",
     {{"pressure_units", comrt::variant(comrt::SHORT{12})},
      {"upperRange_value", comrt::variant(100.5)},
      {"loopCurrent", comrt::variant(comrt::SHORT{7})}},
     nullptr},
    {"transfer function and a negative pressure",
     {{"transfer_function", comrt::variant(comrt::SHORT{1})}, {"pressure_value", comrt::variant(-3.25)}},
     nullptr},
    {"texts, truth values and wide integers",
     {{"tag", comrt::variant(std::u16string_view(u"T\u00e4g \"7\"\\\t"))},
      {"pressure_damping", comrt::variant(comrt::variant(3.0f))},
      {"loop_flags", comrt::variant(true)},
      {"pressure_serialNum", comrt::variant(comrt::LONG{1234567})}},
     nullptr},
    {"an item whose request failed", {}, "pressure_units"},
    {"lone surrogates, a pair and control characters",
     {{"tag", comrt::variant(std::u16string_view(u"\xD800" u"x\U0001F600y\xDC00" u"\x01\x1F\x7F"))}},
     nullptr},
};

void PrintTo(const dump_case& c, std::ostream* os) { *os << c.what; }

class DumpTest : public ItemTest, public ::testing::WithParamInterface<dump_case> {};

TEST_P(DumpTest, WrittenAsItGoesEqualsTheTreeRendering) {
    const dump_case& c = GetParam();
    for (auto& [name, v] : c.values) set(name, v);
    std::map<const host::item*, comrt::HRESULT> failures;
    for (host::item* it : session().items().items()) {
        if (c.failing_item && comrt::to_utf8(it->name()) == c.failing_item) host::fail_call(1, comrt::E_FAIL);
        failures[it] = session().compute(*it);
        host::reset();
    }
    if (c.failing_item) {
        ASSERT_EQ(failures[session().find(c.failing_item)], comrt::E_FAIL);
    }
    auto failure = [&](const host::item& it) { return failures.at(&it); };

    std::string written;
    host::json_writer w(written);
    session().write_dump(w);
    const std::string expected = json_tree::dump(session(), failure).dump(2);
    auto [w_at, e_at] = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    auto at = static_cast<std::size_t>(w_at - written.begin());
    auto around = [&](const std::string& s) { return s.substr(at < 80 ? 0 : at - 80, 160); };
    EXPECT_TRUE(w_at == written.end() && e_at == expected.end())
        << "first difference at byte " << at << "\nwritten:\n" << around(written) << "\nexpected:\n" << around(expected);
}

// One compute_all pass computes an item on demand only once while nothing it reads changes: what it leaves
// in a fresh session must be what asking every item in turn leaves in another. The failing item fails at its
// first call in both: the calls counted before its request are the same, as what the host computes on demand
// is not counted.
TEST_P(DumpTest, OnePassLeavesWhatAskingEachItemLeaves) {
    const dump_case& c = GetParam();
    std::uint64_t calls_before_failing = 0;
    auto dump_after = [&](auto compute) {
        std::string text;
        {
            auto s = registered_session();
            for (auto& [name, v] : c.values) s->set_value(name, v);
            host::reset();
            compute(*s);
            host::reset();
            host::json_writer w(text);
            s->write_dump(w);
        }
        return text;
    };
    const std::string each = dump_after([&](host::session& s) {
        for (host::item* it : s.items().items()) {
            if (c.failing_item && comrt::to_utf8(it->name()) == c.failing_item) {
                calls_before_failing = host::calls_made();
                host::fail_call(1, comrt::E_FAIL);
                EXPECT_EQ(s.compute(*it), comrt::E_FAIL);
            } else {
                s.compute(*it);
            }
        }
    });
    const std::string pass = dump_after([&](host::session& s) {
        if (c.failing_item) host::fail_call(calls_before_failing + 1, comrt::E_FAIL);
        EXPECT_EQ(s.compute_all(), c.failing_item ? comrt::E_FAIL : comrt::S_OK);
    });
    auto [p_at, e_at] = std::mismatch(pass.begin(), pass.end(), each.begin(), each.end());
    auto at = static_cast<std::size_t>(p_at - pass.begin());
    EXPECT_TRUE(p_at == pass.end() && e_at == each.end())
        << "first difference at byte " << at << "\npass:\n" << pass.substr(at < 80 ? 0 : at - 80, 160)
        << "\neach:\n" << each.substr(at < 80 ? 0 : at - 80, 160);
}

INSTANTIATE_TEST_SUITE_P(Values, DumpTest, ::testing::ValuesIn(dump_cases), testing_support::printed_name());

}  // namespace
}  // namespace item_testing
