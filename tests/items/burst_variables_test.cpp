// The burst message variables and the burst trigger tables, through a host session: each variable's steps in
// order, the slot codes' handling over the values their message's command may hold, valid values against the
// arrays the host holds, copied labels against the tables they copy, and every failing host call.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "language_markers.h"
#include "step_reader.h"

namespace item_testing {
namespace {

using comrt::LONG;
using comrt::SHORT;

// Checks how the host computes the burst message variables and the burst trigger tables. Each test
// traces a request for a variable and reduces it to steps, then compares those steps with
// sequences built from small helpers. It then reads the computed attributes as JSON and compares
// labels, help, value lists and handling with other variables or with the tables they copy. Values
// set on the session before a request decide which handling block a slot code writes and what
// label the custom unit gets. Failure tests go through expect_request_fails_cleanly, optionally
// with a lambda that sets session values first.
comrt::variant text_value(const char16_t* s) { return comrt::variant(std::u16string_view(s)); }
// Builds a variant tagged VT_NULL, which is kept apart from the default-constructed empty variant.
// The two behave differently below: an empty custom unit gives empty labels, while a null one
// fails the request.
comrt::variant null_value() {
    comrt::variant v;
    v.vt = comrt::VT_NULL;
    return v;
}

// The values of an enumeration in the order the host holds them.
std::vector<LONG> values_of(const json& variable) {
    // Collects the "key" of each EnumValues entry in the order held. The json at() calls throw if
    // TypeInfo or EnumValues is absent.
    std::vector<LONG> r;
    for (const json& e : variable.at("TypeInfo").at("EnumValues")) r.push_back(e.at("key").get<LONG>());
    return r;
}
// Linear search that returns the first entry whose key matches. The reference points into the json
// passed in, so a temporary argument such as attributes(...) is safe only within the same full
// expression. An absent key throws out_of_range, which the EXPECT_NO_THROW checks on units_code
// rely on.
const json& enum_value(const json& variable, LONG value) {
    for (const json& e : variable.at("TypeInfo").at("EnumValues"))
        if (e.at("key") == value) return e.at("value");
    throw std::out_of_range("no value " + std::to_string(value));
}

// Inclusive range: run(64, 91) gives the 28 values 64 to 91, and first greater than last gives an
// empty vector.
std::vector<LONG> run(LONG first, LONG last) {
    std::vector<LONG> r;
    for (LONG v = first; v <= last; ++v) r.push_back(v);
    return r;
}
// Appends each further range to a, which is taken by value, through a comma fold in argument
// order. For example, runs({0}, run(64, 91)) gives 29 values: 0, then 64 to 91.
template <class... More>
std::vector<LONG> runs(std::vector<LONG> a, const More&... more) {
    (a.insert(a.end(), more.begin(), more.end()), ...);
    return a;
}

// Two variables' attributes apart from their names.
void expect_same_attributes(json a, json b) {
    // Both arguments are copies, so erasing the names leaves the callers' json untouched. Any
    // other attribute difference, labels included, fails the comparison.
    a.erase("name");
    b.erase("name");
    EXPECT_EQ(a, b);
}

// Only the flags named are set.
void expect_classes(const json& variable, std::initializer_list<std::string> set) {
    // Each flag present in ClassFlags must be on exactly when it is listed. A listed name absent
    // from ClassFlags is not checked at all.
    for (auto& [flag, on] : variable.at("ClassFlags").items())
        EXPECT_EQ(on.get<bool>(), std::find(set.begin(), set.end(), flag) != set.end()) << flag;
}

class BurstVariables : public ItemTest {
protected:
    // Reduces the raw trace lines of one request to the step names that the expectations are
    // written in.
    steps_t steps(std::string_view name) { return steps_of(trace(name)); }

    // Takes the item out of the host's table, so that the kernel answers no object for it.
    void drop(std::u16string_view name) {
        // Rebuilds the item table from the entries taken here, re-adding every item except the
        // named one in its former order. Each Add must answer S_OK.
        auto kept = session().items().entries();
        session().items().clear();
        for (auto& it : kept) {
            if (host::object_as<host::item>(it.get())->name() == name) continue;
            hostapi::IDDItem* raw = it.get();
            EXPECT_EQ(session().items().Add(&raw), comrt::S_OK);
        }
        // host::reset() is called only after the table has been rebuilt.
        host::reset();
    }

    // The element indexes of an array as the host holds it after computing it.
    json element_indexes(std::string_view array) {
        // Computes the array and turns each of its elements into {"I2": Index}, the shape the
        // tests expect in a variable's IndexValues. An array with no elements gives an empty json
        // array.
        json r = json::array();
        const json held = attributes(array);
        for (const json& e : held.at("Elements")) r.push_back({{"I2", e.at("Index")}});
        return r;
    }
};

// ---- slot codes ----------------------------------------------------------------------------------------------

enum class handling { none, before_type, after_type };

// One slot code: cls is the single class passed to classes(), array is the indexed array its type
// refers to, and place is the side of the type on which its handling block falls.
struct slot_row {
    const char* name;
    int cls;
    const char* array;
    const char* command;  // the condition variable, "" for none
    handling place;
};

// Thirty-one rows. The eight burst_variable_code rows have class 7 and no handling. Message 1
// (suffix _0) handles slots 1 to 3 before the type under burst_command_number. Messages 2 and 3
// handle slots 0 to 3 after the type, under their own commands. Only compat_burst_vars_0_1 indexes
// deviceVariables. The rows picked by position further down (8, 15 and 26) depend on this order.
const slot_row slot_rows[] = {
    {"burst_variable_code_1", 7, "burstVariables", "", handling::none},
    {"burst_variable_code_2", 7, "burstVariables", "", handling::none},
    {"burst_variable_code_3", 7, "burstVariables", "", handling::none},
    {"burst_variable_code_4", 7, "burstVariables", "", handling::none},
    {"burst_variable_code_5", 7, "burstVariables", "", handling::none},
    {"burst_variable_code_6", 7, "burstVariables", "", handling::none},
    {"burst_variable_code_7", 7, "burstVariables", "", handling::none},
    {"burst_variable_code_8", 7, "burstVariables", "", handling::none},
    {"compat_burst_vars_1_0", 8, "burstVariables", "burst_command_number", handling::before_type},
    {"compat_burst_vars_2_0", 8, "burstVariables", "burst_command_number", handling::before_type},
    {"compat_burst_vars_3_0", 8, "burstVariables", "burst_command_number", handling::before_type},
    {"compat_burst_vars_4_0", 8, "burstVariables", "", handling::none},
    {"compat_burst_vars_5_0", 8, "burstVariables", "", handling::none},
    {"compat_burst_vars_6_0", 8, "burstVariables", "", handling::none},
    {"compat_burst_vars_7_0", 8, "burstVariables", "", handling::none},
    {"compat_burst_vars_0_1", 8, "deviceVariables", "compat_burst_cmd_1", handling::after_type},
    {"compat_burst_vars_1_1", 8, "burstVariables", "compat_burst_cmd_1", handling::after_type},
    {"compat_burst_vars_2_1", 8, "burstVariables", "compat_burst_cmd_1", handling::after_type},
    {"compat_burst_vars_3_1", 8, "burstVariables", "compat_burst_cmd_1", handling::after_type},
    {"compat_burst_vars_4_1", 8, "burstVariables", "", handling::none},
    {"compat_burst_vars_5_1", 8, "burstVariables", "", handling::none},
    {"compat_burst_vars_6_1", 8, "burstVariables", "", handling::none},
    {"compat_burst_vars_7_1", 8, "burstVariables", "", handling::none},
    {"compat_burst_vars_0_2", 8, "burstVariables", "compat_burst_cmd_2", handling::after_type},
    {"compat_burst_vars_1_2", 8, "burstVariables", "compat_burst_cmd_2", handling::after_type},
    {"compat_burst_vars_2_2", 8, "burstVariables", "compat_burst_cmd_2", handling::after_type},
    {"compat_burst_vars_3_2", 8, "burstVariables", "compat_burst_cmd_2", handling::after_type},
    {"compat_burst_vars_4_2", 8, "burstVariables", "", handling::none},
    {"compat_burst_vars_5_2", 8, "burstVariables", "", handling::none},
    {"compat_burst_vars_6_2", 8, "burstVariables", "", handling::none},
    {"compat_burst_vars_7_2", 8, "burstVariables", "", handling::none},
};

// Expected element indexes of the two arrays: five for deviceVariables and ten for burstVariables.
// ValidValuesAreRenewedAtEveryRequest checks the count of five.
const std::initializer_list<int> device_indexes = {0, 1, 2, 244, 245};
const std::initializer_list<int> burst_indexes = {0, 1, 2, 244, 245, 246, 247, 248, 249, 250};

// Four steps: a clear, two reads of the command, then READ, with WRITE appended only when
// writable. An open block is therefore five steps long and a closed one four.
steps_t handling_block(const std::string& command, bool writable) {
    steps_t s = {"handling cleared", "read " + command, "read " + command, "READ"};
    if (writable) s.push_back("WRITE");
    return s;
}

// Every slot code: label, help, its one class, then type and valid values and, where it has one, its handling
// block on the side its row gives.
TEST_F(BurstVariables, EachSlotCodeWritesItsBlocksInItsOrder) {
    // Setting all three commands to 33 opens every handling block, which is why both
    // handling_block calls below pass true.
    for (const char* command : {"burst_command_number", "compat_burst_cmd_1", "compat_burst_cmd_2"}) set(command, 33);
    for (const slot_row& r : slot_rows) {
        SCOPED_TRACE(r.name);
        // Only deviceVariables takes the five-index list; every other array takes the ten-index
        // list.
        steps_t type = index_type(r.array, std::string(r.array) == "deviceVariables" ? device_indexes : burst_indexes);
        steps_t expected = steps_t{"label", "help"} + classes({r.cls});
        // The step order being built is label, help, class, then any handling before the type, the
        // type itself, and any handling after it.
        if (r.place == handling::before_type) expected = expected + handling_block(r.command, true);
        expected = expected + type;
        if (r.place == handling::after_type) expected = expected + handling_block(r.command, true);
        EXPECT_EQ(steps(r.name), (expected));
        json v = attributes(r.name);
        EXPECT_EQ(v.at("TypeInfo").at("IndexedArray").at("name"), r.array);
        EXPECT_EQ(v.at("TypeInfo").at("IndexValues"), element_indexes(r.array));
        // Handling appears in the attributes exactly for the rows that write a handling block.
        EXPECT_EQ(v.contains("Handling"), r.place != handling::none);
        EXPECT_FALSE(v.at("Help").get<std::string>().empty());
    }
}

// One command value to try, with whether it must open the slots for writing.
struct command_value {
    const char* title;
    comrt::variant value;
    bool writable;
};

// The handling of the slots 0 to 3 of messages 2 and 3 (and of the unreferenced 1 to 3) follows the current
// value of the message's command: only a value equal to 9 or to 33 opens them for writing.
TEST_F(BurstVariables, SlotHandlingOpensForCommandsNineAndThirtyThreeOnly) {
    // Short, long and double values all count by their numeric value, so 9 as a double still
    // opens. Empty, text and null values keep the slots closed, as does any other number.
    const command_value cases[] = {
        {"9", comrt::variant(SHORT(9)), true},
        {"33", comrt::variant(SHORT(33)), true},
        {"33 as a long", comrt::variant(LONG(33)), true},
        {"9 as a double", comrt::variant(9.0), true},
        {"1", comrt::variant(SHORT(1)), false},
        {"48", comrt::variant(SHORT(48)), false},
        {"10", comrt::variant(SHORT(10)), false},
        {"empty", comrt::variant(), false},
        {"text", text_value(u"Process Variables"), false},
        {"null", null_value(), false},
    };
    // One row for each command variable: compat_burst_vars_1_0 under burst_command_number, 0_1
    // under compat_burst_cmd_1, and 3_2 under compat_burst_cmd_2.
    const slot_row* rows[] = {&slot_rows[8], &slot_rows[15], &slot_rows[26]};
    for (const command_value& c : cases) {
        for (const slot_row* r : rows) {
            SCOPED_TRACE(std::string(c.title) + " " + r->name);
            set(r->command, c.value);
            steps_t got = steps(r->name);
            // The block is located by its first step, so it holds whether the handling comes
            // before or after the type.
            auto from = std::find(got.begin(), got.end(), "handling cleared");
            ASSERT_NE(from, got.end());
            steps_t block(from, std::min(from + 5, got.end()));
            // A closed block has only four steps. A fifth taken here would belong to what follows,
            // such as the type steps of compat_burst_vars_1_0, so it is cut off before the
            // comparison.
            if (!c.writable) block.resize(std::min<std::size_t>(block.size(), 4));
            EXPECT_EQ(block, handling_block(r->command, c.writable));
            json h = attributes(r->name).at("Handling");
            // READ stays true in every case; only WRITE follows the command value.
            EXPECT_EQ(h, (json{{"WRITE", c.writable}, {"READ", true}}));
        }
    }
    // Messages are told apart: message 2 open, message 3 closed.
    set("compat_burst_cmd_1", SHORT(33));
    set("compat_burst_cmd_2", SHORT(1));
    // With cmd_1 set to 33 and cmd_2 set to 1, the same slot in messages 2 and 3 must differ, so
    // each message reads its own command.
    EXPECT_EQ(attributes("compat_burst_vars_3_1").at("Handling").at("WRITE"), true);
    EXPECT_EQ(attributes("compat_burst_vars_3_2").at("Handling").at("WRITE"), false);
}

// A command variable the kernel cannot supply fails the request inside the handling block, both flags left
// cleared; the type written before it stays.
TEST_F(BurstVariables, AnUnresolvableCommandFailsTheRequestWithBothFlagsCleared) {
    // Once the command item is removed, computing the slot returns E_POINTER.
    drop(u"compat_burst_cmd_1");
    EXPECT_EQ(session().compute("compat_burst_vars_2_1"), comrt::E_POINTER);
    json v = session().find("compat_burst_vars_2_1")->to_json();
    EXPECT_EQ(v.at("Handling"), (json{{"WRITE", false}, {"READ", false}}));
    // The type, written before the handling block, is still present and complete after the
    // failure.
    EXPECT_EQ(v.at("TypeInfo").at("Type"), "INDEX");
    EXPECT_EQ(v.at("TypeInfo").at("IndexValues"), element_indexes("burstVariables"));
    // The failed request must leave the report list empty.
    EXPECT_TRUE(take_reports().empty());
}

TEST_F(BurstVariables, ValidValuesAreRenewedAtEveryRequest) {
    // Two successive requests for the same slot must give equal index values, five of them, one
    // per deviceVariables element.
    json first = attributes("compat_burst_vars_0_1").at("TypeInfo").at("IndexValues");
    json second = attributes("compat_burst_vars_0_1").at("TypeInfo").at("IndexValues");
    EXPECT_EQ(first.size(), device_indexes.size());
    EXPECT_EQ(second, first);
    // The message selector's index values must match the computed elements of
    // compat_burst_messages.
    EXPECT_EQ(attributes("burst_message_number").at("TypeInfo").at("IndexValues"),
              element_indexes("compat_burst_messages"));
}

// ---- settings ------------------------------------------------------------------------------------------------

TEST_F(BurstVariables, UpdatePeriodsCountThirtySecondsOfAMillisecond) {
    // The ScalingFactor 3.125e-05 is 1/32000: one count is 1/32 of a millisecond, 0.03125 ms,
    // which is 3.125e-05 s in the constant unit Seconds.
    const steps_t expected = steps_t{"label", "help"} + classes({8}) + steps_t{"Type(3)", "Size(4)"} +
                             numeric_defaults + steps_t{"ScalingFactor(R8 3.125e-05)", "unit"};
    const char* periods[] = {"update_period_int",       "max_update_period_int",       "compat_update_per_int_1",
                             "compat_max_update_per_int_1", "compat_update_per_int_2", "compat_max_update_per_int_2"};
    for (const char* name : periods) {
        SCOPED_TRACE(name);
        EXPECT_EQ(steps(name), (expected));
        EXPECT_EQ(attributes(name).at("ConstantUnit"), "Seconds");
    }
    // Messages 2 and 3 describe their periods exactly as message 1 does.
    expect_same_attributes(attributes("compat_update_per_int_1"), attributes("update_period_int"));
    // The max period of message 3 must match message 1's max period, as the normal period of
    // message 2 matches message 1's period.
    expect_same_attributes(attributes("compat_max_update_per_int_2"), attributes("max_update_period_int"));
    // Within a message, the period and the max period are told apart by their help.
    EXPECT_NE(attributes("update_period_int").at("Help"), attributes("max_update_period_int").at("Help"));
    // The message count differs from the periods: it is read-only, one byte wide, and has no
    // scaling or unit steps.
    EXPECT_EQ(steps("total_number_burst_messages"), (steps_t{"label", "help"} + classes({8}) + read_only +
                                                        steps_t{"Type(3)", "Size(1)"} + numeric_defaults));
}

TEST_F(BurstVariables, CommandNumbersShareTheirValuesUnderTheirOwnLabels) {
    // The shared command codes; MaxEnumValue(48) is the largest of them.
    const std::vector<LONG> commands = {1, 2, 3, 9, 33, 48};
    steps_t values;
    for (LONG v : commands) values.push_back("value " + std::to_string(v));
    const steps_t tail = steps_t{"Type(4)", "Size(2)", "MaxEnumValue(48)"} + values;
    // burst_command_number and compat_burst_cmd_1 write the same value steps and differ in their
    // class, 7 against 8.
    EXPECT_EQ(steps("burst_command_number"), (steps_t{"label", "help"} + classes({7}) + tail));
    EXPECT_EQ(steps("compat_burst_cmd_1"), (steps_t{"label", "help"} + classes({8}) + tail));

    json first = attributes("burst_command_number");
    json second = attributes("compat_burst_cmd_1");
    json third = attributes("compat_burst_cmd_2");
    EXPECT_EQ(values_of(first), commands);
    for (LONG v : commands) {
        SCOPED_TRACE(v);
        // Each value keeps its code but gets a different description in the compat variable.
        EXPECT_NE(enum_value(first, v).at("Description"), enum_value(second, v).at("Description"));
        EXPECT_EQ(enum_value(second, v).at("Help"), "");
        // In burst_command_number, only the help of values 1 to 3 carries the three language
        // markers; the help of 9, 33 and 48 carries none.
        EXPECT_EQ(languages(enum_value(first, v).at("Help")), v <= 3 ? "fr de kt" : "");
    }
    EXPECT_EQ(languages(first.at("Help")), "fr de kt");
    EXPECT_NE(second.at("Label"), third.at("Label"));
    // After the labels, which must differ, are made equal, message 3's command must match message
    // 2's in every other attribute.
    third.at("Label") = second.at("Label");
    expect_same_attributes(third, second);
}

TEST_F(BurstVariables, BurstModesDifferInTheirLabelsAlone) {
    const steps_t expected = steps_t{"label", "help"} + classes({8}) +
                             steps_t{"Type(4)", "Size(1)", "MaxEnumValue(1)", "value 0", "value 1"};
    json first = attributes("compat_burst_mode_0");
    for (const char* name : {"compat_burst_mode_0", "compat_burst_mode_1", "compat_burst_mode_2"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(steps(name), (expected));
        json mode = attributes(name);
        // Mode 0 is the reference, so only the other two modes must have a label of their own.
        if (std::string(name) != "compat_burst_mode_0") {
            EXPECT_NE(mode.at("Label"), first.at("Label"));
        }
        // With the label overwritten, each mode must equal mode 0 in everything else.
        mode.at("Label") = first.at("Label");
        expect_same_attributes(mode, first);
    }
}

TEST_F(BurstVariables, TheMessageSelectorIsALocalIndexOverTheMessages) {
    // The selector has class 12, empty help and an index over the three message elements 0, 1 and
    // 2.
    EXPECT_EQ(steps("burst_message_number"), (steps_t{"label", "help \"\""} + classes({12}) +
                                                 index_type("compat_burst_messages", {0, 1, 2})));
}

// ---- trigger settings of messages 2 and 3 --------------------------------------------------------------------

TEST_F(BurstVariables, TriggerLevelsAreFloatsWithTheDefaultsAlone) {
    // The trigger level of message 1 differs from message 2's only in its empty help.
    EXPECT_EQ(steps("trigger_level"), (steps_t{"label", "help \"\""} + classes({8}) + read_write + float_type));
    EXPECT_EQ(steps("compat_burst_trig_level_1"), (steps_t{"label", "help"} + classes({8}) + read_write + float_type));
    expect_same_attributes(attributes("compat_burst_trig_level_2"), attributes("compat_burst_trig_level_1"));
}

TEST_F(BurstVariables, TriggerModesOfferFiveModesWithoutHandling) {
    // Five modes, 0 to 4, with MaxEnumValue(4) and no handling steps.
    EXPECT_EQ(steps("compat_burst_trig_mode_1"), (steps_t{"label", "help"} + classes({8}) +
                  steps_t{"Type(4)", "Size(1)", "MaxEnumValue(4)", "value 0", "value 1", "value 2", "value 3",
                          "value 4"}));
    expect_same_attributes(attributes("compat_burst_trig_mode_2"), attributes("compat_burst_trig_mode_1"));
}

// The classification of every message copies 0 and 64 to 91 from the code table; only the class differs.
TEST_F(BurstVariables, TriggerClassificationsCopyTheirLabelsFromTheTable) {
    // 29 values are offered: 0 and the 28 codes 64 to 91, so MaxEnumValue is 91.
    const std::vector<LONG> offered = runs({0}, run(64, 91));
    steps_t copies;
    for (LONG v : offered) copies.push_back("value " + std::to_string(v) + " from device_variable_classification_codes");
    const steps_t tail = steps_t{"Type(4)", "Size(1)", "MaxEnumValue(91)"} + copies;
    EXPECT_EQ(steps("compat_burst_trig_class_1"), (steps_t{"label", "help \"\""} + classes({8}) + tail));
    // Message 1's classification writes the same tail as message 2's and differs only in its
    // class, 1 against 8.
    EXPECT_EQ(steps("burst_trigger_classification"), (steps_t{"label", "help \"\""} + classes({1}) + tail));

    json table = attributes("device_variable_classification_codes");
    json by_flag_1 = attributes("burst_trigger_classification");
    for (const char* name : {"compat_burst_trig_class_1", "compat_burst_trig_class_2"}) {
        SCOPED_TRACE(name);
        json v = attributes(name);
        expect_classes(v, {"DEVICE"});
        EXPECT_EQ(values_of(v), offered);
        for (LONG value : offered) {
            // Each description is the table's own, while the help is dropped.
            EXPECT_EQ(enum_value(v, value).at("Description"), enum_value(table, value).at("Description")) << value;
            EXPECT_EQ(enum_value(v, value).at("Help"), "");
        }
        // The type information of every message equals message 1's, so the copied descriptions are
        // identical too.
        EXPECT_EQ(v.at("TypeInfo"), by_flag_1.at("TypeInfo"));
    }
    expect_classes(by_flag_1, {"class_flag_1"});
    // The table holds more than is offered.
    EXPECT_EQ(values_of(table).size(), offered.size() + 5);
}

// 35 codes in the order the messages offer them. The last three are 240, 241 and 250, with the two
// custom-unit codes just before 250.
const std::vector<LONG> message_unit_order = runs(run(1, 14), std::vector<LONG>{145}, run(170, 174), run(176, 179),
                                                  run(237, 239), std::vector<LONG>{32, 33, 39, 57, 58, 240, 241, 250});

// Units of messages 2 and 3: their own labels in their own order, the custom unit under 240 and 241.
TEST_F(BurstVariables, MessageTriggerUnitsLabelTheCustomUnitWithItsCurrentText) {
    set("scaled_units_string_long", text_value(u"gal/h"));
    steps_t values;
    for (LONG v : message_unit_order)
        values.push_back(v == 240 || v == 241 ? "value " + std::to_string(v) + " labelled" : "value " + std::to_string(v));
    // The custom unit's label is a read of scaled_units_string_long through its generic item.
    steps_t got = steps("compat_burst_trig_units_1");
    const steps_t head = steps_t{"label", "help \"\""} + classes({8}) + steps_t{"Type(4)", "Size(1)", "MaxEnumValue(250)"};
    ASSERT_GE(got.size(), head.size());
    // The head is compared first; the value steps are checked for order on their own.
    EXPECT_EQ(steps_t(got.begin(), got.begin() + head.size()), head);
    steps_t order;
    for (const std::string& s : got)
        if (s.starts_with("value ")) order.push_back(s);
    std::vector<std::string> expected_order;
    for (LONG v : message_unit_order)
        if (v != 240 && v != 241) expected_order.push_back("value " + std::to_string(v));
    // Only steps that start with "value " are kept, and the expected order leaves out 240 and 241,
    // so the steps for those two codes must not take that form.
    EXPECT_EQ(order, expected_order);  // 240 and 241 are made around the read, below

    for (const char* name : {"compat_burst_trig_units_1", "compat_burst_trig_units_2"}) {
        SCOPED_TRACE(name);
        json v = attributes(name);
        EXPECT_EQ(values_of(v), message_unit_order);
        // Both custom-unit codes take the current text of scaled_units_string_long as their
        // description.
        EXPECT_EQ(enum_value(v, 240).at("Description"), "gal/h");
        EXPECT_EQ(enum_value(v, 241).at("Description"), "gal/h");
        for (LONG value : {39, 58, 240, 241, 250}) EXPECT_EQ(enum_value(v, value).at("Help"), "") << value;
        // Help of codes 1 to 14 carries the three language markers. Among 170 to 179 none do, and
        // 175 is skipped because it is not offered, so enum_value would throw for it.
        for (LONG value : run(1, 14)) EXPECT_EQ(languages(enum_value(v, value).at("Help")), "fr de kt") << value;
        for (LONG value : run(170, 179)) {
            if (value == 175) continue;
            EXPECT_EQ(languages(enum_value(v, value).at("Help")), "") << value;
        }
        expect_classes(v, {"DEVICE"});
        EXPECT_FALSE(v.contains("Handling"));
    }
    expect_same_attributes(attributes("compat_burst_trig_units_2"), attributes("compat_burst_trig_units_1"));
    // The text is read afresh at each request.
    set("scaled_units_string_long", text_value(u"bbl"));
    // A new text set between requests shows up in the next computation.
    EXPECT_EQ(enum_value(attributes("compat_burst_trig_units_1"), 241).at("Description"), "bbl");
}

TEST_F(BurstVariables, TheCustomUnitIsReadOnceForEachOfItsTwoCodes) {
    set("scaled_units_string_long", text_value(u"x"));
    // The raw trace lines are kept, not steps, so that individual host calls can be located.
    std::vector<std::string> lines = trace("compat_burst_trig_units_2");
    // Yields the position of the first matching line, or lines.size() when the line is absent. The
    // ASSERT below then fails instead of reading past the end.
    auto value_at = [&](const std::string& call) {
        return std::find(lines.begin(), lines.end(), call) - lines.begin();
    };
    // The eight calls that must follow each put_Value of a custom-unit code. The text passes
    // through its generic item's value into the description, with empty help.
    const steps_t read = {"create DDItemRef",
                          "IDDItemRef.Init(\"scaled_units_string_long\", 0)",
                          "IDDKernel.ResolveVariable(scaled_units_string_long/VARIABLE)",
                          "IDDVariable.get_GenericItem()",
                          "IDDItem.get_Variable()",
                          "IDDVariable.get_Value()",
                          "IDDEnumValue.put_Description(\"x\")",
                          "IDDEnumValue.put_Help(\"\")"};
    for (int code : {240, 241}) {
        SCOPED_TRACE(code);
        auto at = value_at("IDDEnumValue.put_Value(" + std::to_string(code) + ")");
        ASSERT_LT(at + 8, static_cast<long>(lines.size()));
        EXPECT_EQ(steps_t(lines.begin() + at + 1, lines.begin() + at + 9), read);
    }
    // Exactly two value reads in the whole request, one for each code, so the text is not read
    // once and shared between them.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "IDDVariable.get_Value()"), 2);
}

TEST_F(BurstVariables, AnEmptyCustomUnitGivesEmptyLabelsAndANullOneFailsBeforeItsCodes) {
    set("scaled_units_string_long", comrt::variant());
    json v = attributes("compat_burst_trig_units_1");
    EXPECT_EQ(enum_value(v, 240).at("Description"), "");
    EXPECT_EQ(enum_value(v, 241).at("Description"), "");

    set("scaled_units_string_long", null_value());
    // A null value fails the request.
    EXPECT_TRUE(comrt::failed(session().compute("compat_burst_trig_units_2")));
    json failed = session().find("compat_burst_trig_units_2")->to_json();
    // The failed item holds the first 32 codes, up to 58. Nothing from 240 onward is present, so
    // the failure comes before 240 is added.
    EXPECT_EQ(values_of(failed), std::vector<LONG>(message_unit_order.begin(), message_unit_order.end() - 3));
}

// ---- trigger tables of message 1 and the burst mode selection -----------------------------------------------

// Five runs of units_code's values, 125 to 129 left out, each label the table's own.
TEST_F(BurstVariables, MessageOneTriggerUnitsCopyFiveRunsOfTheUnitTable) {
    // 124 + 26 + 10 + 5 + 4 = 169 values, the largest being 253, hence MaxEnumValue(253).
    const std::vector<LONG> offered = runs(run(1, 124), run(130, 155), run(160, 169), run(235, 239), run(250, 253));
    steps_t copies;
    for (LONG v : offered) copies.push_back("value " + std::to_string(v) + " from units_code");
    EXPECT_EQ(steps("burst_trigger_units"), (steps_t{"label", "help \"\""} + classes({1}) +
                                                steps_t{"Type(4)", "Size(1)", "MaxEnumValue(253)"} + copies));
    json v = attributes("burst_trigger_units");
    json table = attributes("units_code");
    EXPECT_EQ(values_of(v).size(), 169u);
    EXPECT_EQ(values_of(v), offered);
    for (LONG value : offered) {
        EXPECT_EQ(enum_value(v, value).at("Description"), enum_value(table, value).at("Description")) << value;
        EXPECT_EQ(enum_value(v, value).at("Help"), "") << value;
    }
    // The five codes left out are present in units_code, so leaving them out is the variable's own
    // choice.
    for (LONG value : run(125, 129)) EXPECT_NO_THROW(enum_value(table, value)) << "the table has " << value;
    expect_classes(v, {"class_flag_1"});
    EXPECT_FALSE(v.contains("Handling"));
}

TEST_F(BurstVariables, MessageOneTriggerModeCopiesTheWholeModeTable) {
    EXPECT_EQ(steps("burst_message_trigger_mode"), (steps_t{"label", "help \"\""} + classes({7}) +
                  steps_t{"Type(4)", "Size(1)", "MaxEnumValue(4)", "value 0 from burst_message_trigger_mode_codes",
                          "value 1 from burst_message_trigger_mode_codes",
                          "value 2 from burst_message_trigger_mode_codes",
                          "value 3 from burst_message_trigger_mode_codes",
                          "value 4 from burst_message_trigger_mode_codes"}));
    json v = attributes("burst_message_trigger_mode");
    json table = attributes("burst_message_trigger_mode_codes");
    for (LONG value : run(0, 4)) {
        EXPECT_EQ(enum_value(v, value).at("Description"), enum_value(table, value).at("Description"));
        EXPECT_EQ(enum_value(v, value).at("Help"), "");
        // The table's values carry help, but the copies drop it.
        EXPECT_NE(enum_value(table, value).at("Help"), "");
    }
}

TEST_F(BurstVariables, BurstModeSelectCopiesOffAndNamesItsThreeEnabledModes) {
    // Only value 0 is copied from burst_mode_control_code; values 1 to 3 are written by the
    // variable itself.
    EXPECT_EQ(steps("burst_mode_select"), (steps_t{"label", "help"} + classes({7}) +
                                              steps_t{"Type(4)", "Size(1)", "MaxEnumValue(3)",
                                                      "value 0 from burst_mode_control_code", "value 1", "value 2",
                                                      "value 3"}));
    json v = attributes("burst_mode_select");
    json table = attributes("burst_mode_control_code");
    EXPECT_EQ(enum_value(v, 0).at("Description"), enum_value(table, 0).at("Description"));
    EXPECT_EQ(enum_value(v, 0).at("Help"), "");
    for (LONG value : {1, 2, 3}) {
        // The three enabled modes have descriptions of their own, without language markers, and
        // non-empty help.
        EXPECT_NE(enum_value(v, value).at("Description"), enum_value(table, value).at("Description"));
        EXPECT_EQ(languages(enum_value(v, value).at("Description")), "");
        EXPECT_NE(enum_value(v, value).at("Help"), "");
    }
    EXPECT_EQ(languages(v.at("Label")), "fr de kt");
    EXPECT_EQ(languages(v.at("Help")), "fr de kt");
    EXPECT_EQ(values_of(v), run(0, 3));
}

// ---- failing host calls --------------------------------------------------------------------------------------

// One variable of each shape; the others differ from these in their data alone.
TEST_F(BurstVariables, EveryFailingCallEndsTheRequestWithoutLeaks) {
    // Twelve variables, one of each shape, are run through the failing-call check.
    for (const char* name : {"update_period_int", "total_number_burst_messages", "burst_command_number",
                             "compat_burst_mode_2", "burst_message_number", "trigger_level", "compat_burst_trig_mode_1",
                             "compat_burst_trig_class_2", "burst_message_trigger_mode", "burst_mode_select",
                             "burst_variable_code_8", "compat_burst_vars_4_0"}) {
        SCOPED_TRACE(name);
        expect_request_fails_cleanly(name);
    }
    // 9 opens the handling block and 1 closes it, so both the open and the closed path of message
    // 1 and message 2 slots are run.
    for (SHORT command : {9, 1}) {
        // The command is captured by value and set on both command variables before each request.
        auto prepare = [command](host::session& s) {
            s.set_value("burst_command_number", comrt::variant(command));
            s.set_value("compat_burst_cmd_1", comrt::variant(command));
        };
        expect_request_fails_cleanly("compat_burst_vars_1_0", prepare);
        expect_request_fails_cleanly("compat_burst_vars_0_1", prepare);
    }
    // The custom unit is given a text value, so the failing-call check runs through the unit-read
    // path of message 2's trigger units.
    expect_request_fails_cleanly("compat_burst_trig_units_1", [](host::session& s) {
        s.set_value("scaled_units_string_long", text_value(u"gal/h"));
    });
}

}  // namespace
}  // namespace item_testing
