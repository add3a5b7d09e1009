// The burst message collections and arrays, the trigger unit relations and the burst commands 103 to 109,
// through a host session: what each message index reaches, what an index or a shape without element, member
// or array reports, and every failing host call.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "device_world.h"
#include "fixture.h"

namespace item_testing {
namespace {

using comrt::SHORT;
using strings = std::vector<std::string>;

// Joins two name lists; the left list is taken by value, so expressions such as opening +
// strings{...} build a new list and leave both operands as they were.
strings operator+(strings a, const strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- what the three messages hold, as the text tabulates them ------------------------------------------------

const char* const members[] = {"COMMAND_NUMBER",     "UPDATE_PERIOD",        "MAX_UPDATE_PERIOD", "BURST_MODE_SELECT",
                               "BURST_TRIGGER_MODE", "BURST_CLASSIFICATION", "BURST_UNIT",        "TRIGGER_LEVEL"};

// For each member of the message collections, the variable it names in messages 0, 1 and 2, in
// that order; setting() reads it with at(), so an unknown member or a message past 2 throws
// instead of yielding an empty name.
const std::map<std::string, strings> settings = {
    {"COMMAND_NUMBER", {"burst_command_number", "compat_burst_cmd_1", "compat_burst_cmd_2"}},
    {"UPDATE_PERIOD", {"update_period_int", "compat_update_per_int_1", "compat_update_per_int_2"}},
    {"MAX_UPDATE_PERIOD", {"max_update_period_int", "compat_max_update_per_int_1", "compat_max_update_per_int_2"}},
    {"BURST_MODE_SELECT", {"compat_burst_mode_0", "compat_burst_mode_1", "compat_burst_mode_2"}},
    {"BURST_TRIGGER_MODE", {"burst_message_trigger_mode", "compat_burst_trig_mode_1", "compat_burst_trig_mode_2"}},
    {"BURST_CLASSIFICATION",
     {"burst_trigger_classification", "compat_burst_trig_class_1", "compat_burst_trig_class_2"}},
    {"BURST_UNIT", {"burst_trigger_units", "compat_burst_trig_units_1", "compat_burst_trig_units_2"}},
    {"TRIGGER_LEVEL", {"trigger_level", "compat_burst_trig_level_1", "compat_burst_trig_level_2"}},
};

// Message 0's slots are numbered from 1 (slot 0 is burst_variable_code_1); the other messages put
// slot then message, so slot 3 of message 2 is compat_burst_vars_3_2.
std::string slot_variable(int message, int k) {
    if (message == 0) return "burst_variable_code_" + std::to_string(k + 1);
    return "compat_burst_vars_" + std::to_string(k) + "_" + std::to_string(message);
}
// All eight slots of a message, slot 0 first, the order in which commands 105 and 107 list them.
strings slots_of(int message) {
    strings r;
    for (int k = 0; k < 8; ++k) r.push_back(slot_variable(message, k));
    return r;
}
std::string setting(const char* member, int message) { return settings.at(member).at(message); }

// ---- reading back ----------------------------------------------------------------------------------------------

std::string word(const json& item) {
    // Turns one data item of the session's JSON into a short word, so that whole request and reply
    // lists compare as string vectors: a constant becomes "=" and its I2 value, such as "=31", and
    // a reference becomes its name, or "-" when it is null.
    if (item.at("Kind") == "DATA_ITEM_CONSTANT") return "=" + std::to_string(item.at("Value").at("I2").get<int>());
    const json& r = item.at("Reference");
    std::string w = r.is_null() ? "-" : r.at("name").get<std::string>();
    // Only a nonzero mask is marked, and Info and Index only when present; the selector item
    // therefore reads "burst_message_number+info+index".
    if (item.at("Mask").get<int>() != 0) w += "&mask";
    if (item.contains("Info")) w += "+info";
    if (item.contains("Index")) w += "+index";
    return w;
}
strings words(const json& list) {
    strings r;
    for (const json& i : list) r.push_back(word(i));
    return r;
}

// The report texts expected when a reference finds nothing, or finds an item that is not the one
// variable or the variables it must give.
const std::string nothing = "reference evaluates to Nothing";
const std::string not_variable = "reference must evaluate to variable";
const std::string not_variables = "reference must evaluate to variables";

// Builds a report as the description positions it: the file path, then the line padded to four
// places and the column to three. For example, at(1184, 65, nothing) ends in ":1184, 65: reference
// evaluates to Nothing". The buffer holds two ints of any size in this form.
std::string at(int line, int column, const std::string& message) {
    char position[32];
    std::snprintf(position, sizeof position, ":%4d,%3d: ", line, column);
    return "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_H7.dd" +
           std::string(position) + message;
}
// A reference that cannot be resolved while a command's message is missing is reported twice, so
// the expected reports pair each text with itself.
strings twice(const std::string& r) { return {r, r}; }

class BurstMessages : public ItemTest {
protected:
    // The message world as the description builds it, for a kernel the test may reshape.
    static device_world described() {
        // Two reference arrays, each with elements 0 to 2, one per message. Each message
        // collection has its eight members, named from settings, and each message's slot array has
        // eight elements. Tests copy this world, then erase or repoint one entry to make a shape
        // in which a step finds nothing or finds the wrong kind.
        device_world w;
        w.arrays[u"compat_burst_messages"] = {{0, u"compat_burst_msg_0"}, {1, u"compat_burst_msg_1"},
                                              {2, u"compat_burst_msg_2"}};
        w.arrays[u"compat_burst_vars"] = {{0, u"compat_burst_vars_0"}, {1, u"compat_burst_vars_1"},
                                          {2, u"compat_burst_vars_2"}};
        for (int m = 0; m < 3; ++m) {
            // The message digit is made as one char16_t, which holds only while m stays below 10.
            std::u16string n = u"compat_burst_msg_" + std::u16string(1, char16_t(u'0' + m));
            for (const char* member : members)
                w.collections[n][comrt::to_utf16(member)] = comrt::to_utf16(setting(member, m));
            auto& slots = w.arrays[u"compat_burst_vars_" + std::u16string(1, char16_t(u'0' + m))];
            for (int k = 0; k < 8; ++k) slots[k] = comrt::to_utf16(slot_variable(m, k));
        }
        return w;
    }
};

// ---- collections and arrays --------------------------------------------------------------------------------

TEST_F(BurstMessages, EachMessageCollectionNamesItsEightSettings) {
    for (int m = 0; m < 3; ++m) {
        std::string name = "compat_burst_msg_" + std::to_string(m);
        SCOPED_TRACE(name);
        // The first request builds the lists once, and the second result is the one checked. A
        // repeated request that appended instead of replacing would give 16 members and fail the
        // size check.
        attributes(name);
        json c = attributes(name);  // twice: the second list replaces the first
        EXPECT_FALSE(c.contains("Label"));
        EXPECT_FALSE(c.contains("Help"));
        // Asserted, so the loop below never indexes past the member list.
        ASSERT_EQ(c.at("Members").size(), 8u);
        for (std::size_t i = 0; i < 8; ++i) {
            const json& member = c.at("Members")[i];
            // Members come back in the order of the members array, each referring to the variable
            // settings gives for this message.
            EXPECT_EQ(member.at("Name"), members[i]);
            EXPECT_EQ(member.at("Reference"), (json{{"name", setting(members[i], m)}, {"kind", "VARIABLE"}}));
            EXPECT_EQ(member.at("Description"), "");
            EXPECT_EQ(member.at("Help"), "");
        }
    }
}

TEST_F(BurstMessages, ArraysReachAMessagesCollectionAndItsSlots) {
    // Both top-level arrays have one element per message; the messages array reaches collections
    // and the vars array reaches each message's slot array.
    const std::pair<const char*, const char*> arrays[] = {{"compat_burst_messages", "COLLECTION"},
                                                          {"compat_burst_vars", "REFERENCE_ARRAY"}};
    for (auto [name, kind] : arrays) {
        json a = attributes(name);
        EXPECT_FALSE(a.contains("Label"));
        ASSERT_EQ(a.at("Elements").size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a.at("Elements")[i].at("Index"), i);
            EXPECT_EQ(a.at("Elements")[i].at("Reference").at("kind"), kind);
        }
    }
    // Each message's own slot array, requested twice like the collections, holds its eight slot
    // variables in slot order.
    for (int m = 0; m < 3; ++m) {
        std::string name = "compat_burst_vars_" + std::to_string(m);
        attributes(name);
        json a = attributes(name);
        ASSERT_EQ(a.at("Elements").size(), 8u) << name;
        for (int k = 0; k < 8; ++k) {
            const json& e = a.at("Elements")[k];
            EXPECT_EQ(e.at("Index"), k);
            EXPECT_EQ(e.at("Reference"), (json{{"name", slot_variable(m, k)}, {"kind", "VARIABLE"}}));
            EXPECT_EQ(e.at("Description"), "");
            EXPECT_EQ(e.at("Help"), "");
        }
    }
}

// ---- trigger unit relations ----------------------------------------------------------------------------------

struct relation_case {
    // In each case, change reshapes the described world before the kernel is built. A null unit
    // means the computation set no unit variable, and reports lists the expected texts in order.
    const char* title;
    int message;
    std::function<void(device_world&)> change;
    json unit;  // null: none set
    json dependents;
    strings reports;
};

// A resolved variable reference in the form to_json writes it.
json variable(const std::string& name) { return {{"name", name}, {"kind", "VARIABLE"}}; }

TEST_F(BurstMessages, TriggerRelationsTieEachMessagesUnitToItsLevelOrReport) {
    const relation_case cases[] = {
        {"message 1", 0, [](device_world&) {}, variable("burst_trigger_units"), json::array({variable("trigger_level")}),
         {}},
        {"message 2", 1, [](device_world&) {}, variable("compat_burst_trig_units_1"),
         json::array({variable("compat_burst_trig_level_1")}), {}},
        {"message 3", 2, [](device_world&) {}, variable("compat_burst_trig_units_2"),
         json::array({variable("compat_burst_trig_level_2")}), {}},
        {"no element 2", 2, [](device_world& w) { w.arrays.at(u"compat_burst_messages").erase(2); }, nullptr,
         json::array(), twice(at(2440, 30, nothing)) + twice(at(2441, 34, nothing))},
        {"no unit member", 1, [](device_world& w) { w.collections.at(u"compat_burst_msg_1").erase(u"BURST_UNIT"); },
         nullptr, json::array({variable("compat_burst_trig_level_1")}), {at(2435, 30, nothing)}},
        {"unit member is a collection", 0,
         [](device_world& w) { w.collections.at(u"compat_burst_msg_0").at(u"BURST_UNIT") = u"compat_burst_msg_1"; },
         nullptr, json::array({variable("trigger_level")}), {at(2430, 30, not_variables)}},
    };
    for (const relation_case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts from a fresh copy of the world, so one case's erase or repoint never
        // reaches the next.
        device_world w = described();
        c.change(w);
        auto k = comrt::make_object<world_kernel>(session(), w);
        // Relations number messages from 0, so case "message 2" (index 1) computes
        // burst_trigger1_units_relation.
        std::string name = "burst_trigger" + std::to_string(c.message) + "_units_relation";
        // Recording starts from an empty log with nested calls off, and the log is reset again
        // after the compute so later cases and tests start clean.
        host::reset();
        host::record_nested(false);
        host::start_recording();
        ASSERT_EQ(compute_with(session(), k.get(), name), comrt::S_OK);
        auto lines = host::take_lines();
        host::reset();
        // A side that does not resolve sets no unit variable in this computation.
        bool unit_set = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("IDDUnitRelation.putref_UnitVariable(");
        });
        json r = session().find(name)->to_json();
        // When no putref_UnitVariable call was recorded, the stored UnitVariable is not read at
        // all and the result counts as null.
        EXPECT_EQ(unit_set ? r.at("UnitVariable") : json(nullptr), c.unit);
        EXPECT_EQ(r.at("Dependents"), c.dependents);
        EXPECT_EQ(take_reports(), c.reports);
    }
}

// ---- commands ------------------------------------------------------------------------------------------------

struct command_shape {
    // Expected request and reply words for a message index that resolves are given by request and
    // reply; codes holds the response codes as value and type pairs in declared order;
    // unresolved_reports holds the reports for message index 3.
    const char* name;
    int number;
    const char* operation;
    std::function<strings(int)> request;  // for a message index that resolves
    std::function<strings(int)> reply;
    std::vector<std::pair<int, const char*>> codes;
    strings unresolved_reports;  // for a message index without element, in order
};

// Every command carries the selector. Every reply opens with response_code and device_status,
// which depend on no message.
const std::string selector = "burst_message_number+info+index";
const strings opening = {"response_code", "device_status"};

// Reports each position twice, in the order given, at one column; lines_twice({1241, 1248}, 65)
// gives four reports.
strings lines_twice(std::initializer_list<int> lines, int column) {
    strings r;
    for (int l : lines) r = r + twice(at(l, column, nothing));
    return r;
}
// The eight slot positions from the last down to the first, each twice: a first position of 1169
// gives 1176, 1176, 1175, 1175 and on down to 1169, sixteen reports in all.
strings slot_lines_twice(int first, int column) {
    strings r;
    for (int l = first + 7; l >= first; --l) r = r + twice(at(l, column, nothing));
    return r;
}

// Codes 32 to 36, all MODE_ERROR, appended after the codes of commands 103, 104 and 109.
const std::vector<std::pair<int, const char*>> delayed = {
    {32, "MODE_ERROR"}, {33, "MODE_ERROR"}, {34, "MODE_ERROR"}, {35, "MODE_ERROR"}, {36, "MODE_ERROR"}};
// Joins vectors of any element type, here the code pairs; for strings, the non-template overload
// above is preferred as an equal match.
template <class T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Commands 103, 104, 105, 107, 108 and 109 in this order; later tests pick 105 as commands[2] and
// 107 as commands[3].
const command_shape commands[] = {
    {"write_burst_period", 103, "WRITE",
     [](int m) { return strings{selector, setting("UPDATE_PERIOD", m), setting("MAX_UPDATE_PERIOD", m)}; },
     [](int m) {
         return opening + strings{selector, setting("UPDATE_PERIOD", m), setting("MAX_UPDATE_PERIOD", m)};
     },
     std::vector<std::pair<int, const char*>>{{0, "SUCCESS"},
                                              {5, "DATA_ENTRY_ERROR"},
                                              {6, "MISC_ERROR"},
                                              {7, "MODE_ERROR"},
                                              {8, "MISC_WARNING"},
                                              {9, "MISC_ERROR"},
                                              {16, "MODE_ERROR"}} +
         delayed,
     lines_twice({1107, 1106, 1114, 1113}, 65)},
    {"write_burst_trigger", 104, "WRITE",
     [](int m) {
         return strings{selector, setting("BURST_TRIGGER_MODE", m), setting("BURST_CLASSIFICATION", m),
                        setting("BURST_UNIT", m), setting("TRIGGER_LEVEL", m)};
     },
     [](int m) {
         return opening + strings{selector, setting("BURST_TRIGGER_MODE", m), setting("BURST_CLASSIFICATION", m),
                                  setting("BURST_UNIT", m), setting("TRIGGER_LEVEL", m)};
     },
     std::vector<std::pair<int, const char*>>{{4, "DATA_ENTRY_ERROR"},
                                              {3, "DATA_ENTRY_ERROR"},
                                              {0, "SUCCESS"},
                                              {2, "DATA_ENTRY_ERROR"},
                                              {5, "DATA_ENTRY_ERROR"},
                                              {6, "MISC_ERROR"},
                                              {7, "MODE_ERROR"},
                                              {9, "MISC_ERROR"},
                                              {11, "DATA_ENTRY_ERROR"},
                                              {12, "DATA_ENTRY_ERROR"},
                                              {13, "DATA_ENTRY_ERROR"},
                                              {16, "MODE_ERROR"}} +
         delayed,
     lines_twice({1130, 1129, 1128, 1127, 1139, 1138, 1137, 1136}, 65)},
    {"read_burst_mode_configuration", 105, "READ", [](int) { return strings{selector}; },
     [](int m) {
         // Command 105's reply has the two opening items, the mode select, the constant 31 and the
         // eight slots. Then come the selector, total_number_burst_messages and the seven other
         // settings of the message.
         return opening + strings{setting("BURST_MODE_SELECT", m), "=31"} + slots_of(m) +
                strings{selector, "total_number_burst_messages", setting("COMMAND_NUMBER", m),
                        setting("UPDATE_PERIOD", m), setting("MAX_UPDATE_PERIOD", m), setting("BURST_TRIGGER_MODE", m),
                        setting("BURST_CLASSIFICATION", m), setting("BURST_UNIT", m), setting("TRIGGER_LEVEL", m)};
     },
     {{0, "SUCCESS"}, {6, "MISC_ERROR"}, {9, "MISC_ERROR"}, {32, "MODE_ERROR"}},
     lines_twice({1185, 1184, 1183, 1182, 1181, 1180, 1179}, 65) + slot_lines_twice(1169, 60) +
         lines_twice({1167}, 65)},
    {"write_burst_device_variables", 107, "WRITE", [](int m) { return slots_of(m) + strings{selector}; },
     [](int m) { return opening + slots_of(m) + strings{selector}; },
     {{16, "MODE_ERROR"}, {0, "SUCCESS"}, {2, "DATA_ENTRY_ERROR"}, {5, "DATA_ENTRY_ERROR"}, {6, "MISC_ERROR"},
      {7, "MODE_ERROR"}, {8, "MISC_WARNING"}, {9, "DATA_ENTRY_ERROR"}},
     slot_lines_twice(1203, 63) + slot_lines_twice(1217, 63)},
    {"write_burst_command_number", 108, "WRITE",
     [](int m) { return strings{setting("COMMAND_NUMBER", m), selector}; },
     [](int m) { return opening + strings{setting("COMMAND_NUMBER", m), selector}; },
     {{16, "MODE_ERROR"}, {0, "SUCCESS"}, {2, "DATA_ENTRY_ERROR"}, {5, "DATA_ENTRY_ERROR"}, {6, "MISC_ERROR"},
      {7, "MODE_ERROR"}, {8, "MISC_WARNING"}, {9, "DATA_ENTRY_ERROR"}},
     lines_twice({1241, 1248}, 65)},
    {"burst_mode_control", 109, "WRITE", [](int m) { return strings{setting("BURST_MODE_SELECT", m), selector}; },
     [](int m) { return opening + strings{setting("BURST_MODE_SELECT", m), selector}; },
     std::vector<std::pair<int, const char*>>{{0, "SUCCESS"},
                                              {2, "DATA_ENTRY_ERROR"},
                                              {5, "DATA_ENTRY_ERROR"},
                                              {6, "MISC_ERROR"},
                                              {7, "MODE_ERROR"},
                                              {8, "MISC_WARNING"},
                                              {9, "MODE_ERROR"},
                                              {16, "MODE_ERROR"}} +
         delayed,
     lines_twice({1265, 1271}, 65)},
};

// Without a reference, each run-time item keeps its place.
strings unresolved(strings items) {
    // Every word that depends on the selected message becomes "-". The selector, the opening pair,
    // the total count and the constant keep their words, so the list keeps its length and order.
    for (std::string& w : items)
        if (w != selector && w != "response_code" && w != "device_status" && w != "total_number_burst_messages" &&
            w != "=31")
            w = "-";
    return items;
}

TEST_F(BurstMessages, EachCommandReachesTheSelectedMessagesVariables) {
    for (const command_shape& c : commands) {
        for (int m : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " message " + std::to_string(m));
            set("burst_message_number", SHORT(m));
            json k = attributes(c.name);
            EXPECT_EQ(k.at("Number"), c.number);
            EXPECT_EQ(k.at("Operation"), c.operation);
            ASSERT_EQ(k.at("Transactions").size(), 1u);
            const json& t = k.at("Transactions")[0];
            EXPECT_EQ(t.at("Number"), 0);
            EXPECT_EQ(words(t.at("Request")), c.request(m));
            EXPECT_EQ(words(t.at("Reply")), c.reply(m));
            std::vector<std::pair<int, std::string>> codes;
            for (const json& code : k.at("ResponseCodes")) {
                codes.emplace_back(code.at("Value").get<int>(), code.at("Type").get<std::string>());
                EXPECT_EQ(code.at("Help"), "");
            }
            // Codes are compared in declared order, so 104's list starting at 4 and 107's starting
            // at 16 also check that order is kept.
            EXPECT_EQ(codes, (std::vector<std::pair<int, std::string>>(c.codes.begin(), c.codes.end())));
            // A message that resolves leaves no report.
            EXPECT_EQ(take_reports(), strings{});
        }
    }
}

TEST_F(BurstMessages, AMessageIndexWithoutElementReportsEveryReferenceTwiceInBuildingOrder) {
    for (const command_shape& c : commands) {
        SCOPED_TRACE(c.name);
        set("burst_message_number", SHORT(3));
        json k = attributes(c.name);
        const json& t = k.at("Transactions")[0];
        EXPECT_EQ(words(t.at("Request")), unresolved(c.request(0)));
        EXPECT_EQ(words(t.at("Reply")), unresolved(c.reply(0)));
        // The reports follow the order in which items are built, not the order of the words.
        EXPECT_EQ(take_reports(), c.unresolved_reports);
    }
}

// Shapes of the world in which one step of command 105 finds nothing, or finds no variable.
TEST_F(BurstMessages, AMissingOrWrongStepReportsOnceForItsItemAlone) {
    struct shape {
        const char* title;
        std::function<void(device_world&)> change;
        // Counted in command 105's reply for message 1. Positions 1 and 2 hold the opening pair, 3
        // the mode select, 4 the constant and 5 to 12 the slots, so slot 0 is 5 and slot 7 is 12.
        // After them, 13 is the selector, 14 the total and 15 to 21 the settings, BURST_UNIT 20
        // and TRIGGER_LEVEL 21.
        std::size_t position;  // reply position, from 1
        strings reports;
    };
    const shape shapes[] = {
        {"no BURST_UNIT", [](device_world& w) { w.collections.at(u"compat_burst_msg_1").erase(u"BURST_UNIT"); }, 20,
         {at(1184, 65, nothing)}},
        {"no slot 7", [](device_world& w) { w.arrays.at(u"compat_burst_vars_1").erase(7); }, 12,
         {at(1176, 60, nothing)}},
        {"slot 0 is a collection",
         [](device_world& w) { w.arrays.at(u"compat_burst_vars_1").at(0) = u"compat_burst_msg_0"; }, 5,
         {at(1169, 60, not_variable)}},
        {"trigger level is a collection",
         [](device_world& w) { w.collections.at(u"compat_burst_msg_1").at(u"TRIGGER_LEVEL") = u"compat_burst_msg_2"; },
         21, {at(1185, 65, not_variable)}},
    };
    for (const shape& s : shapes) {
        SCOPED_TRACE(s.title);
        set("burst_message_number", SHORT(1));
        device_world w = described();
        s.change(w);
        auto k = comrt::make_object<world_kernel>(session(), w);
        ASSERT_EQ(compute_with(session(), k.get(), "read_burst_mode_configuration"), comrt::S_OK);
        // The resolved reply with only the failing position blanked; unlike a missing message,
        // this item is reported once.
        strings expected = commands[2].reply(1);
        expected.at(s.position - 1) = "-";
        EXPECT_EQ(words(session().find("read_burst_mode_configuration")->to_json().at("Transactions")[0].at("Reply")),
                  expected);
        EXPECT_EQ(take_reports(), s.reports);
    }
}

// A message element that is no array has no slot: the kernel is never asked for an element of nothing, and
// each slot item is reported once and kept without reference.
TEST_F(BurstMessages, ASlotStepOnAnElementThatIsNoArrayReachesNothing) {
    set("burst_message_number", SHORT(1));
    device_world w = described();
    // Element 1 now reaches a collection where a slot array is expected.
    w.arrays.at(u"compat_burst_vars").at(1) = u"compat_burst_msg_1";
    auto k = comrt::make_object<world_kernel>(session(), w);
    host::reset();
    host::record_nested(false);
    host::start_recording();
    ASSERT_EQ(compute_with(session(), k.get(), "write_burst_device_variables"), comrt::S_OK);
    auto lines = host::take_lines();
    host::reset();
    // No element is asked for with a null array.
    for (const std::string& l : lines) EXPECT_FALSE(l.starts_with("IDDKernel.GetElement(null")) << l;
    // The count of slot array lookups is fixed at 32, so an added or dropped lookup shows.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "IDDItem.get_ReferenceArray()"), 32);
    json t = session().find("write_burst_device_variables")->to_json().at("Transactions")[0];
    EXPECT_EQ(words(t.at("Request")), unresolved(commands[3].request(1)));
    EXPECT_EQ(words(t.at("Reply")), unresolved(commands[3].reply(1)));
    strings expected;
    // Each slot item is reported once, the request's slots from 1210 down to 1203, then the
    // reply's from 1224 down to 1217.
    for (int l = 1210; l >= 1203; --l) expected.push_back(at(l, 63, nothing));
    for (int l = 1224; l >= 1217; --l) expected.push_back(at(l, 63, nothing));
    EXPECT_EQ(take_reports(), expected);
}

// The whole of command 109 for message 2: each run-time item resolved from scratch, in building order.
TEST_F(BurstMessages, BurstModeControlMakesExactlyTheseCalls) {
    set("burst_message_number", SHORT(1));
    // These are the calls that build one data item: create it, give kind 1, make the reference
    // calls and set mask 0. Only the selector then sets Info and Index. Last, the item is added to
    // the transaction's Request or Reply list.
    auto item = [](const strings& reference, const std::string& list, bool qualified) {
        strings s = strings{"create DDDataItem", "IDDDataItem.put_Kind(1)"} + reference +
                    strings{"IDDDataItem.put_Mask(0)"};
        if (qualified) s = s + strings{"IDDDataItem.put_Info(true)", "IDDDataItem.put_Index(true)"};
        return s + strings{"IDDTransaction.get_" + list + "()", "IDDDataItemList.Add(DDDataItem, 1, 0)"};
    };
    // A reference made straight from its name, with no kernel call.
    auto by_name = [](const std::string& name) {
        return strings{"create DDItemRef", "IDDItemRef.Init(\"" + name + "\", 0)",
                       "IDDDataItem.putref_Reference(" + name + "/VARIABLE)"};
    };
    // Resolves BURST_MODE_SELECT of the selected message from scratch. The steps are the message
    // array, the value of burst_message_number, element 1 of the array, the member of that
    // collection, then the kind of the member's reference.
    const strings mode = {"create DDItemRef",
                          "IDDItemRef.Init(\"compat_burst_messages\", 8)",
                          "IDDKernel.ResolveReferenceArray(compat_burst_messages/REFERENCE_ARRAY)",
                          "IDDReferenceArray.get_GenericItem()",
                          "create DDItemRef",
                          "IDDItemRef.Init(\"burst_message_number\", 0)",
                          "IDDKernel.ResolveVariable(burst_message_number/VARIABLE)",
                          "IDDVariable.get_Value()",
                          "IDDItem.get_ReferenceArray()",
                          "IDDKernel.GetElement(compat_burst_messages/REFERENCE_ARRAY, I2 1)",
                          "IDDItem.get_Collection()",
                          "IDDKernel.GetMember(compat_burst_msg_1/COLLECTION, BSTR \"BURST_MODE_SELECT\")",
                          "IDDItem.get_ItemRef()",
                          "IDDItemRef.get_Kind()",
                          "IDDDataItem.putref_Reference(compat_burst_mode_1/VARIABLE)"};
    // The trace builds the reply's items as selector, mode, device_status and response_code, the
    // reverse of the reply words command 109 lists.
    strings expected = strings{"IDDCommand.put_Number(109)",
                               "IDDCommand.put_Operation(1)",
                               "create DDTransaction",
                               "IDDTransaction.put_Number(0)",
                               "create DDDataItemList",
                               "IDDTransaction.putref_Request(DDDataItemList)"} +
                       item(by_name("burst_message_number"), "Request", true) + item(mode, "Request", false) +
                       strings{"create DDDataItemList", "IDDTransaction.putref_Reply(DDDataItemList)"} +
                       item(by_name("burst_message_number"), "Reply", true) + item(mode, "Reply", false) +
                       item(by_name("device_status"), "Reply", false) + item(by_name("response_code"), "Reply", false) +
                       strings{"IDDCommand.get_Transactions()", "IDDTransactionList.Add(DDTransaction)",
                               "create DDResponseCodeList", "IDDCommand.putref_ResponseCodes(DDResponseCodeList)"};
    strings got = trace("burst_mode_control");
    // Asserted first, so the slice below never runs past the recorded calls.
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(strings(got.begin(), got.begin() + expected.size()), expected);
    // Thirteen codes of seven calls each follow.
    EXPECT_EQ(got.size(), expected.size() + 13 * 7);
}

// ---- failing host calls --------------------------------------------------------------------------------------

TEST_F(BurstMessages, EveryFailingCallEndsTheRequestWithoutLeaks) {
    // Each item is requested under the fixture's failing-call check: the collection, both arrays,
    // one slot array and one relation.
    for (const char* name : {"compat_burst_msg_0", "compat_burst_messages", "compat_burst_vars", "compat_burst_vars_1",
                             "burst_trigger1_units_relation"}) {
        SCOPED_TRACE(name);
        expect_request_fails_cleanly(name);
    }
    // Every command while its references resolve; the two forms of reference (member, slot) while they report.
    auto message = [](SHORT m) {
        return [m](host::session& s) { s.set_value("burst_message_number", comrt::variant(m)); };
    };
    for (const command_shape& c : commands) {
        SCOPED_TRACE(c.name);
        expect_request_fails_cleanly(c.name, message(1));
    }
    // Message 3 makes references report: command 107 covers slot references and command 109 member
    // references.
    expect_request_fails_cleanly("write_burst_device_variables", message(3));
    expect_request_fails_cleanly("burst_mode_control", message(3));
    // A relation whose sides report.
    expect_fails_cleanly_in_session([](host::session& s) {
        device_world w = described();
        // Erasing element 2 makes both sides of message 2's relation report.
        w.arrays.at(u"compat_burst_messages").erase(2);
        auto k = comrt::make_object<world_kernel>(s, w);
        // The kernel is captured by value, so it lives as long as the returned computation.
        return [&s, k] { return compute_with(s, k.get(), "burst_trigger2_units_relation"); };
    });
}

}  // namespace
}  // namespace item_testing
