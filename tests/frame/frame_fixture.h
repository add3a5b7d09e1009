// A small hand-built description in the host's objects, and the frame routines driven on it directly:
//
//   variables  pressure_value, pressure_usl, temperature_value, selector, index_code, units_table (a code
//              table with values 1 "bar" and 2 "psi"), source_text
//   menus      menu_a;  methods  method_a;  commands  cmd_a
//   devPressure     {DIGITAL_VALUE: pressure_value, UPPER_SENSOR_LIMIT: pressure_usl, MENU: menu_a,
//                    METHOD: method_a, COMMAND: cmd_a, NESTED: devInner, EMPTY: (no reference)}
//   devInner        {ALARM_CODE: temperature_value}
//   deviceVariables [0: devPressure, 1: devTemperature-less gap..., 2: pressure_value, 244: devPressure]
//   emptyArray      []
#pragma once

#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "frame/code_table.h"
#include "frame/references.h"
#include "frame/structures.h"
#include "frame/variable.h"
#include "fault_harness.h"
#include "host_fixture.h"

namespace frame_testing {

using namespace comrt;
using namespace hostapi;
using host_testing::HostTest;

// Fixture for frame tests that builds the items by hand. It privately serves as the session hooks
// of the items it creates, so it answers their current values from `values` and never computes
// them.
class FrameTest : public HostTest, private host::session_hooks {
protected:
    // The order follows what each object takes. The session link must exist before the item table
    // that holds it, and the table and reporter must exist before the model and kernel. Plain
    // items are added before the collections and arrays whose members name them.
    void SetUp() override {
        HostTest::SetUp();
        // The link is given this fixture, seen as its session_hooks base, so current_value and
        // ensure_computed below answer for every item of the table.
        serving = std::make_shared<host::session_link>(static_cast<host::session_hooks*>(this));
        table = make_object<host::item_table>(serving);
        reporter = make_object<host::error_reporter>();
        model = make_object<host::component_model>(table, reporter);
        kernel = make_object<host::kernel>(table);
        // "target" is registered here as well. fresh_variable also names its items "target" by
        // default, but those are never added to the table.
        for (auto name : {u"pressure_value", u"pressure_usl", u"temperature_value", u"selector", u"index_code",
                          u"source_text", u"target"})
            add(item<IDDVariable>(CLSID_DDVariable, name, ItemKind::VARIABLE));
        // Kept in a member, not only in the table, because BuildCodeTable writes the code table
        // into this very object.
        units = item<IDDVariable>(CLSID_DDVariable, u"units_table", ItemKind::VARIABLE);
        add(units);
        add(item<IDDMenu>(CLSID_DDMenu, u"menu_a", ItemKind::MENU));
        add(item<IDDMethod>(CLSID_DDMethod, u"method_a", ItemKind::METHOD));
        add(item<IDDCommand>(CLSID_DDCommand, u"cmd_a", ItemKind::COMMAND));
        // devInner is added first because devPressure's NESTED member names it as a collection.
        collection(u"devInner", {{u"ALARM_CODE", u"temperature_value", ItemKind::VARIABLE}});
        // EMPTY has a null target, so collection() gives that member a name but never sets a
        // reference on it.
        collection(u"devPressure", {{u"DIGITAL_VALUE", u"pressure_value", ItemKind::VARIABLE},
                                    {u"UPPER_SENSOR_LIMIT", u"pressure_usl", ItemKind::VARIABLE},
                                    {u"MENU", u"menu_a", ItemKind::MENU},
                                    {u"METHOD", u"method_a", ItemKind::METHOD},
                                    {u"COMMAND", u"cmd_a", ItemKind::COMMAND},
                                    {u"NESTED", u"devInner", ItemKind::COLLECTION},
                                    {u"EMPTY", nullptr, ItemKind::VARIABLE}});
        // Indices are sparse: there is no element at 1, and 244 refers to devPressure a second
        // time, so two elements share one target.
        array(u"deviceVariables", {{0, u"devPressure", ItemKind::COLLECTION},
                                   {2, u"pressure_value", ItemKind::VARIABLE},
                                   {244, u"devPressure", ItemKind::COLLECTION}});
        // The array still gets an element list through putref_Elements; the list just holds no
        // elements.
        array(u"emptyArray", {});
        // The code table, written as the library writes one.
        static constexpr t88::enum_row rows[] = {{1, u"bar", u"the bar help"}, {2, u"psi"}};
        // The second row carries no help text, so the table mixes a row with help and a row
        // without it.
        t88::BuildCodeTable(ctx(), units.get(), 1, rows);
        // Resets the host once building is done, the same call trace() makes before it starts
        // recording.
        host::reset();
    }
    // Releases happen in reverse order of creation, and `values` is cleared first. The serving
    // link goes last, just before the base teardown.
    void TearDown() override {
        values.clear();
        units = nullptr;
        kernel = nullptr;
        model = nullptr;
        reporter = nullptr;
        table = nullptr;
        serving = nullptr;
        HostTest::TearDown();
    }

    // Holds raw pointers borrowed from `kernel` and `model`, so a context is only good while the
    // fixture holds those members.
    t88::item_context ctx() const { return {kernel.get(), model.get()}; }

    // The object of a registered item, as the interface the builders take.
    template <class I>
    com_ptr<I> obj(std::u16string_view name) {
        com_ptr<I> r;
        // Looks the item up by name in the table and asks its identity object for I. A failing
        // query goes through check.
        check(table->find(name)->identity()->QueryInterface(I::iid, r.put_void()));
        return r;
    }
    // The new variable is not added to the table, so lookups by name still find the registered
    // item.
    com_ptr<IDDVariable> fresh_variable(std::u16string_view name = u"target") {
        return item<IDDVariable>(CLSID_DDVariable, name, ItemKind::VARIABLE);
    }

    // Runs `f` with the trace on; its lines.
    template <class F>
    std::vector<std::string> trace(F&& f) {
        // The reset comes before recording starts, so the returned lines hold only what `f`
        // caused.
        host::reset();
        host::start_recording();
        f();
        host::stop_recording();
        return host::take_lines();
    }
    std::vector<std::string> reports() const {
        std::vector<std::string> r;
        // Messages are converted to UTF-8 so tests can compare them with narrow string literals.
        for (auto& m : reporter->messages()) r.push_back(to_utf8(m));
        return r;
    }

    // Keyed by item name and read only by current_value; a name missing here leaves the result
    // untouched.
    std::map<std::u16string, variant> values;
    std::shared_ptr<host::session_link> serving;  // the fixture stands in for the session of its items
    com_ptr<host::item_table> table;
    com_ptr<host::error_reporter> reporter;
    com_ptr<host::component_model> model;
    com_ptr<host::kernel> kernel;
    com_ptr<IDDVariable> units;

private:
    void current_value(const host::item& variable, VARIANT* result) noexcept override {
        auto it = values.find(variable.name());
        // When the item has no entry, `result` is left as the caller passed it.
        if (it != values.end()) VariantCopy(result, &it->second);
    }
    void ensure_computed(host::item&) noexcept override {}  // everything is built by hand

    template <class I>
    void add(const com_ptr<I>& typed) {
        // Add takes a pointer to a pointer, so the generic object is held in `g` while its raw
        // pointer is handed over.
        auto g = generic(typed);
        IDDItem* raw = g.get();
        check(table->Add(&raw));
    }
    struct link {
        const char16_t* name;
        const char16_t* target;
        ItemKind kind;
    };
    void collection(const char16_t* name, std::initializer_list<link> members) {
        auto c = item<IDDCollection>(CLSID_DDCollection, name, ItemKind::COLLECTION);
        // The empty member list is attached before it is filled, so members added afterwards land
        // in the collection's own list.
        auto list = make<IDDCollectionMemberList>(CLSID_DDCollectionMemberList);
        check(c->putref_Members(list.get()));
        for (auto& m : members) {
            auto member = make<IDDCollectionMember>(CLSID_DDCollectionMember);
            check(member->put_Name(bstr(m.name).get()));
            // A member whose target is null gets only a name, which is how EMPTY gets no
            // reference.
            if (m.target) check(member->putref_Reference(ref(m.target, m.kind).get()));
            IDDCollectionMember* raw = member.get();
            check(list->Add(&raw));
        }
        add(c);
    }
    struct element_def {
        SHORT index;
        const char16_t* target;
        ItemKind kind;
    };
    void array(const char16_t* name, std::initializer_list<element_def> elements) {
        auto a = item<IDDReferenceArray>(CLSID_DDReferenceArray, name, ItemKind::REFERENCE_ARRAY);
        auto list = make<IDDArrayElementList>(CLSID_DDArrayElementList);
        // As in collection(), the list is attached to the array first and filled afterwards.
        check(a->putref_Elements(list.get()));
        for (auto& e : elements) {
            auto el = make<IDDArrayElement>(CLSID_DDArrayElement);
            // Each element keeps the index given in its definition, not its position in the list,
            // which is how gaps such as the missing 1 come about.
            check(el->put_Index(e.index));
            check(el->putref_Reference(ref(e.target, e.kind).get()));
            IDDArrayElement* raw = el.get();
            LONG zero = 0;
            check(list->Add(&raw, &zero, &zero));
        }
        add(a);
    }
};

}  // namespace frame_testing
