// The host's own type lookups, which every value read or shown goes by: which unit relations they compute, and
// what they leave in the items that a request then shows.
#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"

namespace item_testing {
namespace {

class TypeLookups : public ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        set("pressure_units", comrt::SHORT(12));
        set("primary_variable_code", comrt::SHORT(0));
    }

    // Each unit relation's count of changes: a computation of the relation changes it.
    std::map<std::string, std::uint64_t> relation_changes() {
        std::map<std::string, std::uint64_t> out;
        for (host::item* it : session().items().items())
            if (it->kind() == hostapi::value_of(hostapi::ItemKind::UNIT))
                out[comrt::to_utf8(it->name())] = it->props().changes();
        return out;
    }

    // NAME -> VALUE of the simulated T88's "device NAME VALUE" lines: what connecting reads.
    static std::map<std::string, std::string> device_values() {
        std::map<std::string, std::string> v;
        std::ifstream in(DD_DEVICE_FILE);
        EXPECT_TRUE(in) << DD_DEVICE_FILE;
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("device ")) {
                std::size_t space = line.find(' ', 7);
                v.emplace(line.substr(7, space - 7), line.substr(space + 1));
            }
        return v;
    }

    // The English piece of the label of `key` in the enumeration of `table`.
    std::string english_label(std::string_view table, int key) {
        const json variable = attributes(table);
        for (const json& e : variable.at("TypeInfo").at("EnumValues"))
            if (e.at("key") == key) {
                const std::string d = e.at("value").at("Description");
                return d.substr(0, d.find('|'));
            }
        ADD_FAILURE() << "no entry " << key << " in " << table;
        return {};
    }

    std::string unit_of(std::string_view variable) { return session().type_with_unit(variable).unit(); }
};

// A value read needs its variable's type, not its unit: reading every value of the simulated T88, as connecting
// does, computes no unit relation.
TEST_F(TypeLookups, ReadingTheDevicesValuesComputesNoUnitRelation) {
    const auto before = relation_changes();
    ASSERT_FALSE(before.empty());
    for (const auto& [name, text] : device_values()) {
        SCOPED_TRACE(name + " " + text);
        EXPECT_TRUE(session().type_of(name).parse(text).value);
    }
    EXPECT_EQ(relation_changes(), before);
}

// Units shown for every value of the simulated T88 compute each unit relation once; it is computed again only when
// a value it read changes.
TEST_F(TypeLookups, AUnitRelationIsComputedAgainOnlyWhenAValueItReadChanged) {
    const auto values = device_values();
    auto show_every_unit = [&] {
        for (const auto& [name, text] : values) unit_of(name);
        return relation_changes();
    };
    const auto before = relation_changes();
    const auto shown = show_every_unit();
    for (const auto& [relation, changes] : shown)
        EXPECT_GT(changes, before.at(relation)) << relation << " not computed";
    EXPECT_EQ(show_every_unit(), shown) << "computed again with no value changed";
    set("tag", comrt::variant(u"PT-102"));
    EXPECT_EQ(show_every_unit(), shown) << "computed again for a value none reads";
    set("primary_variable_code", comrt::SHORT(0));  // changed, to the same value
    EXPECT_GT(show_every_unit().at("pv_units_relation"), shown.at("pv_units_relation"));
}

// The unit is what the relation gives under the current values: none where its reference evaluates to nothing,
// even after a request wrote one under other values; the units variable's current value, as it changes.
TEST_F(TypeLookups, AUnitIsWhatTheRelationGivesUnderTheCurrentValues) {
    const std::string kpa = english_label("pressure_units", 12), bar = english_label("pressure_units", 7);
    ASSERT_TRUE(attributes("pv_units_relation").contains("UnitVariable"));
    EXPECT_EQ(unit_of("upperRange_value"), kpa);
    set("primary_variable_code", comrt::SHORT(3));
    EXPECT_EQ(unit_of("upperRange_value"), "");
    set("primary_variable_code", comrt::SHORT(0));
    set("pressure_units", comrt::SHORT(7));
    EXPECT_EQ(unit_of("upperRange_value"), bar);
}

// A request after a lookup made under other values shows what it wrote and nothing the lookup left: the relation
// holds a units variable exactly when its request's trace gives one.
TEST_F(TypeLookups, ARequestAfterALookupUnderOtherValuesHoldsWhatItWrote) {
    for (comrt::SHORT code : {0, 3}) {
        SCOPED_TRACE(code);
        set("primary_variable_code", comrt::SHORT(0));
        EXPECT_NE(unit_of("upperRange_value"), "");
        set("primary_variable_code", code);
        const auto lines = trace("pv_units_relation");
        const bool written = std::ranges::any_of(
            lines, [](const std::string& l) { return l.starts_with("IDDUnitRelation.putref_UnitVariable("); });
        EXPECT_EQ(written, code == 0) << "the case this test stands on";
        EXPECT_EQ(session().find("pv_units_relation")->to_json().contains("UnitVariable"), written);
    }
}

}  // namespace
}  // namespace item_testing
