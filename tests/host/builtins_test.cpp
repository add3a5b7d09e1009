// The builtins' own abort-method list: what add, remove and clear leave in it, in order, as the library reads
// it back through get_AbortMethods.
#include <string>
#include <vector>

#include "host/builtins.h"
#include "host/byte_array.h"
#include "host_fixture.h"

namespace {

using namespace comrt;
using namespace hostapi;
using host_testing::HostTest;

// A host that serves nothing but the builtins object itself.
struct no_host final : host::method_host {
    host::method_operator& user() override { throw hresult_error(E_FAIL); }
    variant value(std::u16string_view) override { return {}; }
    void assign(std::u16string_view, const VARIANT&) override {}
    BYTE perform(std::int32_t, std::optional<std::int32_t>) override { return 0; }
    std::u16string response_text(std::int32_t, std::int32_t) override { return {}; }
    SHORT variable_id(std::u16string_view) override { return 0; }
    std::u16string variable_name(SHORT) override { return {}; }
};

class AbortMethodList : public HostTest {
protected:
    // The list as get_AbortMethods hands it over: the names, in order.
    static std::vector<std::string> listed(IDDBuiltins* b) {
        com_ptr<IDispatch> list;
        check(b->get_AbortMethods(list.put()));
        std::vector<std::string> names;
        auto* l = host::object_as<host::list_base>(list.get());
        for (std::size_t i = 0; l && i < l->size(); ++i)
            if (auto* r = host::object_as<host::item_ref>(l->elements()[i].pdispVal)) {
                EXPECT_EQ(r->kind(), value_of(ItemKind::METHOD));
                names.push_back(to_utf8(r->name()));
            }
        return names;
    }
};

// Each step: "+name" adds, "-name" removes (the answer it gives follows as "-name:false"), "*" clears.
TEST_F(AbortMethodList, AddRemoveAndClearLeaveTheListInOrder) {
    struct row {
        std::vector<std::string> steps;
        std::vector<std::string> left;
    };
    const row rows[] = {
        {{"+a", "+b", "+c"}, {"a", "b", "c"}},
        {{"+a", "+b", "+c", "-b"}, {"a", "c"}},  // what follows the match stays
        {{"+a", "+b", "+c", "-a"}, {"b", "c"}},
        {{"+a", "+b", "+a", "-a"}, {"b", "a"}},  // the first of two is removed, the second stays
        {{"+a", "-x:false"}, {"a"}},
        {{"-a:false"}, {}},
        {{"+a", "+b", "*"}, {}},
        {{"+a", "*", "+b", "-b", "+c"}, {"c"}},
    };
    no_host h;
    for (const row& r : rows) {
        std::string name;
        for (const auto& s : r.steps) name += s + " ";
        SCOPED_TRACE(name);
        auto b = make_object<host::builtins>(h, u"m");
        for (std::string step : r.steps) {
            VARIANT_BOOL done = VARIANT_FALSE;
            bool expected = !step.ends_with(":false");
            if (!expected) step.resize(step.size() - 6);
            bstr method(to_utf16(step.substr(1)));
            if (step[0] == '+') check(b->add_abort_method(method.get(), &done));
            if (step[0] == '-') check(b->remove_abort_method(method.get(), &done));
            if (step[0] == '*') check(b->remove_all_abort_methods()), done = VARIANT_TRUE;
            EXPECT_EQ(done != VARIANT_FALSE, expected) << step;
        }
        EXPECT_EQ(listed(b.get()), r.left);
    }
}

}  // namespace
