// The simulated device that method runs send their commands to, on commands built by hand the way the
// library builds them: requests carry the host's values to the device, replies bring the device's back.
#include <map>
#include <optional>
#include <string>

#include "host/method_run.h"
#include "host_fixture.h"

namespace {

using namespace comrt;
using namespace hostapi;
using host_testing::HostTest;

// The host's current values.
class values_map final : public host::simulated_device::values {
public:
    variant get(std::u16string_view v) override {
        auto it = map.find(std::u16string(v));
        return it == map.end() ? variant() : it->second;
    }
    void put(std::u16string_view v, const VARIANT& x) override { map[std::u16string(v)] = variant(x); }
    std::map<std::u16string, variant> map;
};

class Device : public HostTest {
protected:
    void TearDown() override {
        commands.clear();
        HostTest::TearDown();
    }

    // A data item list with one reference item per variable and a constant first.
    static com_ptr<IDDDataItemList> items(std::initializer_list<const char16_t*> variables) {
        auto list = make<IDDDataItemList>(CLSID_DDDataItemList);
        auto add = [&](com_ptr<IDDDataItem> d) {
            IDDDataItem* raw = d.get();
            LONG before = 0, after = 0;
            check(list->Add(&raw, &before, &after));
        };
        auto constant = make<IDDDataItem>(CLSID_DDDataItem);
        LONG k = value_of(DataItemKind::DATA_ITEM_CONSTANT);
        check(constant->put_Kind(&k));
        check(constant->put_Value(variant(SHORT{31})));
        add(constant);
        for (auto v : variables) {
            auto d = make<IDDDataItem>(CLSID_DDDataItem);
            LONG kind = value_of(DataItemKind::DATA_ITEM_REFERENCE);
            check(d->put_Kind(&kind));
            auto r = ref(v, ItemKind::VARIABLE);
            IDDItemRef* raw = r.get();
            check(d->putref_Reference(&raw));
            add(d);
        }
        return list;
    }

    struct transaction_def {
        SHORT number;
        std::initializer_list<const char16_t*> request, reply;
    };
    // A command item of that number with its transactions.
    const host::item* command(SHORT number, std::initializer_list<transaction_def> transactions) {
        auto c = item<IDDCommand>(CLSID_DDCommand, u"cmd_" + to_utf16(std::to_string(number)), ItemKind::COMMAND);
        check(c->put_Number(number));
        com_ptr<IDDTransactionList> list;
        check(c->get_Transactions(list.put()));
        for (auto& t : transactions) {
            auto tr = make<IDDTransaction>(CLSID_DDTransaction);
            check(tr->put_Number(t.number));
            check(tr->putref_Request(items(t.request).get()));
            check(tr->putref_Reply(items(t.reply).get()));
            IDDTransaction* raw = tr.get();
            check(list->Add(&raw));
        }
        commands.push_back(c);
        return host::object_as<host::item>(c.get());
    }

    host::simulated_device device;
    values_map host_values;
    std::vector<com_ptr<IDDCommand>> commands;
};

TEST_F(Device, AWriteFollowedByAReadGivesBackWhatWasWritten) {
    auto* write = command(6, {{0, {u"polling_address", u"loop_mode"}, {u"polling_address", u"loop_mode"}}});
    auto* read = command(7, {{0, {}, {u"polling_address", u"loop_mode", u"tag"}}});
    host_values.map[u"polling_address"] = variant(SHORT{5});
    host_values.map[u"loop_mode"] = variant(SHORT{1});
    host_values.map[u"tag"] = variant(std::u16string_view(u"host's own"));
    EXPECT_EQ(device.perform(6, write, std::nullopt, host_values), 0);
    host_values.map[u"polling_address"] = variant(SHORT{9});
    host_values.map[u"loop_mode"] = variant(SHORT{0});
    EXPECT_EQ(device.perform(7, read, std::nullopt, host_values), 0);
    EXPECT_EQ(host_values.map[u"polling_address"].iVal, 5);
    EXPECT_EQ(host_values.map[u"loop_mode"].iVal, 1);
    // The device had no tag: the host's stays.
    EXPECT_EQ(bstr_view(host_values.map[u"tag"].bstrVal), u"host's own");
    EXPECT_EQ(device.performed(), (std::vector<std::int32_t>{6, 7}));
}

TEST_F(Device, ATransactionIsChosenByItsNumberTheFirstWhenNoneIsGiven) {
    auto* c = command(179, {{0, {u"a"}, {}}, {1, {u"b"}, {}}});
    host_values.map[u"a"] = variant(SHORT{1});
    host_values.map[u"b"] = variant(SHORT{2});
    struct row {
        std::optional<std::int32_t> transaction;
        bool a, b;
    };
    const row rows[] = {{std::nullopt, true, false}, {0, true, false}, {1, false, true}, {2, false, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.transaction ? std::to_string(*r.transaction) : "none");
        device.clear();
        device.perform(179, c, r.transaction, host_values);
        EXPECT_EQ(device.value(u"a").vt != VT_EMPTY, r.a);
        EXPECT_EQ(device.value(u"b").vt != VT_EMPTY, r.b);
    }
}

TEST_F(Device, TheResponseCodeIsZeroUntilSetAndACommandWithoutAttributesStillAnswers) {
    EXPECT_EQ(device.perform(76, nullptr, std::nullopt, host_values), 0);
    device.respond(76, 16);
    EXPECT_EQ(device.perform(76, nullptr, std::nullopt, host_values), 16);
    EXPECT_EQ(device.perform(15, nullptr, std::nullopt, host_values), 0);
    device.respond(76, 0);
    EXPECT_EQ(device.perform(76, nullptr, std::nullopt, host_values), 0);
}

}  // namespace
