// The whole description, asked for once with the current values a fresh host holds, against the counts the
// description states about itself: items by kind, labels and helps, types, sizes, class flags, handling,
// constant units, members, elements, relation sides, data items, response codes, menu entries, methods and
// the orders of the language pieces. Each count is measured from what the host received; the stated ones
// sit in one table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using item_testing::json;
using counts = std::map<std::string, long>;

// The description as a host sees it after asking for every item once, with the reports it made. Built once.
const json& description() {
    static const json dump = [] {
        auto s = item_testing::registered_session();
        EXPECT_EQ(s->compute_all(), comrt::S_OK) << "an item's request failed; its attributes are missing";
        return json(s->dump());
    }();
    return dump;
}

// The flags a variable sets, joined by "+" in index order ("DEVICE+DYNAMIC").
std::string flag_combination(const json& flags) {
    std::string out;
    for (const auto& [name, set] : flags.items())
        if (set.get<bool>()) out += (out.empty() ? "" : "+") + name;
    return out;
}

// The language markers of a text in their order ("fr,de,kt"); empty for English alone.
std::string piece_order(const std::string& text) {
    std::string out;
    for (std::size_t at = text.find('|'); at != std::string::npos && at + 3 < text.size();
         at = text.find('|', at + 4)) {
        if (text[at + 3] != '|') continue;
        out += (out.empty() ? "" : ",") + text.substr(at + 1, 2);
    }
    return out;
}

// Every text a host received (labels, helps, descriptions, units), once each.
void collect_texts(const json& node, const std::string& key, std::set<std::string>& out) {
    static const std::set<std::string> texts = {"Label", "Help", "Description", "ConstantUnit"};
    if (node.is_object()) {
        for (const auto& [k, v] : node.items()) collect_texts(v, k, out);
    } else if (node.is_array()) {
        for (const json& v : node) collect_texts(v, key, out);
    } else if (node.is_string() && texts.count(key)) {
        out.insert(node.get<std::string>());
    }
}

// The kind of item a member, element or menu entry reaches; "nothing" without a reference.
std::string reached(const json& entry) {
    const json* r = entry.contains("Reference") ? &entry["Reference"] : nullptr;
    return r && r->is_object() ? (*r)["kind"].get<std::string>() : "nothing";
}

void count_variable(const json& v, counts& c) {
    if (v.contains("Label")) ++c[v["Label"] == "" ? "variable labels empty" : "variable labels"];
    else ++c["variables without label"];
    if (v.contains("Help")) ++c[v["Help"] == "" ? "variable helps empty" : "variable helps"];
    else ++c["variables without help"];

    const std::string flags = flag_combination(v["ClassFlags"]);
    ++c["flags " + flags];
    ++c["variables setting " + std::to_string(std::count(flags.begin(), flags.end(), '+') + 1) + " flags"];
    for (const auto& [name, set] : v["ClassFlags"].items()) c["flag " + name] += set.get<bool>();

    if (!v.contains("Handling")) {
        ++c["variables without handling"];
    } else {
        const json& h = v["Handling"];
        ++c[h["READ"].get<bool>() ? "handling READ, WRITE always or while a condition holds" : "handling WRITE only"];
    }

    const json& t = v["TypeInfo"];
    const std::string type = t["Type"];
    ++c["type " + type];
    if (t.contains("Size")) ++c["type " + type + " size " + std::to_string(t["Size"].get<long>())];
    if (t.contains("ScalingFactor")) ++c["variables with a scaling factor"];
    if (t.contains("EnumValues")) c["enumeration values"] += static_cast<long>(t["EnumValues"].size());

    if (v.contains("ConstantUnit")) ++c["constant units"];
}

void count_command(const json& cmd, counts& c) {
    bool lists_success = false;
    for (const json& rc : cmd["ResponseCodes"]) {
        ++c["response codes"];
        lists_success |= rc["Value"] == 0;
    }
    if (!lists_success) ++c["commands without response code 0"];
    for (const json& t : cmd["Transactions"])
        for (const char* list : {"Request", "Reply"})
            for (const json& d : t[list]) {
                ++c["data items"];
                ++c[d["Kind"] == "DATA_ITEM_CONSTANT" ? "data items constant" : "data items reference"];
                if (d.value("Mask", 0) != 0) ++c["data items masked"];
                if (d.value("Info", false)) ++c[d.value("Index", false) ? "data items INFO and INDEX" : "data items INFO alone"];
            }
}

void count_menu(const json& menu, counts& c) {
    for (const json& e : menu["Items"]) {
        ++c["menu entries"];
        const std::string kind = reached(e);
        ++c["menu entries " + kind];
        if (kind != "VARIABLE") continue;
        const json q = e.value("Qualifier", json::object());
        ++c[q.value("READ_ONLY", false) ? "variable entries DISPLAY_VALUE and READ_ONLY"
            : q.value("DISPLAY_VALUE", false) ? "variable entries DISPLAY_VALUE alone"
                                               : "variable entries without qualifier"];
    }
}

counts measure(const json& dump) {
    counts c;
    std::set<std::string> names;
    for (const json& it : dump["items"]) {
        const std::string kind = it["kind"];
        ++c["items"];
        ++c["items " + kind];
        names.insert(it["name"].get<std::string>());
        if (kind == "VARIABLE") count_variable(it, c);
        if (kind == "COMMAND") count_command(it, c);
        if (kind == "MENU") count_menu(it, c);
        if (kind == "METHOD") {
            c["method labels"] += it.contains("Label");
            if (it.contains("Help")) ++c[it["Help"] == "" ? "method helps empty" : "method helps"];
        }
        if (kind == "COLLECTION") {
            c["collection labels"] += it.contains("Label");
            c["collection helps"] += it.contains("Help");
            for (const json& m : it["Members"]) ++c["members reaching a " + reached(m)];
        }
        if (kind == "REFERENCE_ARRAY") {
            c["array labels"] += it.contains("Label");
            for (const json& e : it["Elements"]) ++c["elements reaching a " + reached(e)];
        }
        if (kind == "UNIT") {
            c["unit variables"] += it.contains("UnitVariable");
            c["dependents"] += static_cast<long>(it["Dependents"].size());
        }
        if (kind == "REFRESH")
            c["refresh entries"] += static_cast<long>(it["UpdateList"].size() + it["WatchList"].size());
    }
    c["different item names"] = static_cast<long>(names.size());

    std::set<std::string> units;
    for (const json& it : dump["items"])
        if (it.contains("ConstantUnit")) units.insert(it["ConstantUnit"].get<std::string>());
    c["different constant units"] = static_cast<long>(units.size());

    std::set<std::string> texts, orders;
    for (const json& it : dump["items"]) collect_texts(it, "", texts);
    for (const std::string& t : texts)
        if (auto o = piece_order(t); !o.empty()) orders.insert(o);
    for (const std::string& o : orders) ++c["piece order " + o];
    c["piece orders"] = static_cast<long>(orders.size());

    c["reports"] = static_cast<long>(dump["reports"].size());
    return c;
}

struct stated_count {
    const char* count;
    long stated;
};

// The counts as the description states them. Where a count holds entries that current values choose, the
// row says which a fresh host sees.
const stated_count stated[] = {
    // 294 variables, 87 commands, 75 menus, 34 methods, 17 collections, 15 reference arrays, 8 unit relations
    // and 6 refresh relations, no edit displays and no write-as-one relations: 536 names, all different.
    {"items", 536},
    {"different item names", 536},
    {"items VARIABLE", 294},
    {"items COMMAND", 87},
    {"items MENU", 75},
    {"items METHOD", 34},
    {"items COLLECTION", 17},
    {"items REFERENCE_ARRAY", 15},
    {"items UNIT", 8},
    {"items REFRESH", 6},
    {"items EDIT_DISPLAY", 0},
    {"items WRITE_AS_ONE", 0},

    // Labels 240 (4 of them empty), 54 without; helps 227 (30 of them empty), 67 without.
    {"variable labels", 236},
    {"variable labels empty", 4},
    {"variables without label", 54},
    {"variable helps", 197},
    {"variable helps empty", 30},
    {"variables without help", 67},

    // The variable types and their sizes.
    {"type FLOAT", 47},
    {"type INTEGER", 2},
    {"type INTEGER size 1", 2},
    {"type UNSIGNED_INTEGER", 31},
    {"type UNSIGNED_INTEGER size 1", 10},
    {"type UNSIGNED_INTEGER size 2", 4},
    {"type UNSIGNED_INTEGER size 3", 6},
    {"type UNSIGNED_INTEGER size 4", 11},
    {"type ENUMERATED", 136},
    {"type ENUMERATED size 1", 128},
    {"type ENUMERATED size 2", 8},
    {"type BIT_ENUMERATED", 15},
    {"type BIT_ENUMERATED size 1", 15},
    {"type INDEX", 52},
    {"type INDEX size 1", 52},
    {"type ASCII", 4},
    {"type ASCII size 1", 1},
    {"type ASCII size 5", 1},
    {"type ASCII size 6", 1},
    {"type ASCII size 32", 1},
    {"type PACKED_ASCII", 6},
    {"type PACKED_ASCII size 8", 1},
    {"type PACKED_ASCII size 16", 1},
    {"type PACKED_ASCII size 32", 4},
    {"type DATE", 1},
    {"type DATE size 3", 1},
    // All 80 FLOAT, INTEGER and UNSIGNED_INTEGER variables receive a scaling factor.
    {"variables with a scaling factor", 80},
    // 1450 enumeration values.
    {"enumeration values", 1450},

    // Class flags: the variables that set each, how many each variable sets, and the combinations.
    {"flag class_flag_0", 28},
    {"flag class_flag_1", 2},
    {"flag class_flag_2", 5},
    {"flag class_flag_3", 0},
    {"flag ANALOG_OUTPUT", 8},
    {"flag class_flag_5", 0},
    {"flag class_flag_6", 0},
    {"flag HART", 30},
    {"flag DEVICE", 148},
    {"flag DYNAMIC", 27},
    {"flag DIAGNOSTIC", 12},
    {"flag class_flag_11", 4},
    {"flag LOCAL", 72},
    {"variables setting 1 flags", 262},
    {"variables setting 2 flags", 22},
    {"variables setting 3 flags", 10},
    {"flags DEVICE", 131},
    {"flags LOCAL", 72},
    {"flags class_flag_0", 23},
    {"flags HART", 22},
    {"flags ANALOG_OUTPUT", 7},
    {"flags DEVICE+DYNAMIC", 6},
    {"flags DEVICE+DYNAMIC+DIAGNOSTIC", 6},
    {"flags class_flag_0+DYNAMIC", 5},
    {"flags class_flag_2", 4},
    {"flags DEVICE+class_flag_11", 4},
    {"flags HART+DYNAMIC+DIAGNOSTIC", 4},
    {"flags HART+DYNAMIC", 3},
    {"flags class_flag_1", 2},
    {"flags ANALOG_OUTPUT+DYNAMIC", 1},
    {"flags class_flag_2+DYNAMIC", 1},
    {"flags DEVICE+DIAGNOSTIC", 1},
    {"flags HART+DIAGNOSTIC", 1},
    {"flags DYNAMIC", 1},

    // Handling: 96 READ only, 51 READ and WRITE, 12 READ always and WRITE while a condition holds, 8 WRITE
    // only, 127 without a handling block.
    {"handling READ, WRITE always or while a condition holds", 96 + 51 + 12},
    {"handling WRITE only", 8},
    {"variables without handling", 127},

    // Constant units: 15 variables, five texts.
    {"constant units", 15},
    {"different constant units", 5},

    // 17 collections, 144 members (static: 137 variables and 2 collections; 5 run-time members, which with
    // a fresh host's values reach 1 variable and 4 collections); 10 collections have a label, 2 a help.
    {"collection labels", 10},
    {"collection helps", 2},
    {"members reaching a VARIABLE", 137 + 1},
    {"members reaching a COLLECTION", 2 + 4},
    // 15 arrays, 100 elements (static: 63 variables, 30 collections, 3 reference arrays; the 4 run-time
    // elements reach collections); only one array has a label.
    {"array labels", 1},
    {"elements reaching a VARIABLE", 63},
    {"elements reaching a COLLECTION", 30 + 4},
    {"elements reaching a REFERENCE_ARRAY", 3},
    // 8 unit relations: 8 unit variables, 33 dependents; 6 refresh relations, 34 entries.
    {"unit variables", 8},
    {"dependents", 33},
    {"refresh entries", 34},

    // 697 data items: 671 references and 26 constants; 36 masked; INFO alone 35, INFO and INDEX 46.
    {"data items", 697},
    {"data items reference", 671},
    {"data items constant", 26},
    {"data items masked", 36},
    {"data items INFO alone", 35},
    {"data items INFO and INDEX", 46},
    // 563 response codes in the 87 commands; every command lists code 0.
    {"response codes", 563},
    {"commands without response code 0", 0},

    // 305 menu entries over the 75 menus: 181 variable entries (14 without qualifier, 38 DISPLAY_VALUE alone,
    // 129 both), 12 run-time entries (both qualifiers; with a fresh host's values they reach variables), 86
    // menu entries of which one of the conditional pair is added, and 26 method entries.
    {"menu entries", 305 - 1},
    {"menu entries VARIABLE", 181 + 12},
    {"variable entries without qualifier", 14},
    {"variable entries DISPLAY_VALUE alone", 38},
    {"variable entries DISPLAY_VALUE and READ_ONLY", 129 + 12},
    {"menu entries MENU", 86 - 1},
    {"menu entries METHOD", 26},

    // Every method writes its label; 25 of the 34 their help, three of them an empty one.
    {"method labels", 34},
    {"method helps", 22},
    {"method helps empty", 3},

    // The orders of the language pieces among the texts the items write: seven.
    {"piece orders", 7},
    {"piece order fr,de,kt", 1},
    {"piece order kt", 1},
    {"piece order de,kt", 1},
    {"piece order fr,de", 1},
    {"piece order fr,kt", 1},
    {"piece order de", 1},
    {"piece order de,fr,kt", 1},

    // With a fresh host's values nothing is reported.
    {"reports", 0},
};

TEST(StatedCounts, TheWholeDescriptionHasTheCountsItStates) {
    counts measured = measure(description());
    for (const stated_count& s : stated) {
        EXPECT_EQ(measured[s.count], s.stated) << s.count;
        measured.erase(s.count);
    }
    // A count the table does not name is a class flag combination, type, size, kind or piece order that the
    // description does not state.
    for (const auto& [what, n] : measured) {
        const bool unstated_kind = what.rfind("flags ", 0) == 0 || what.rfind("type ", 0) == 0 ||
                                   what.rfind("piece order ", 0) == 0 || what.rfind("items ", 0) == 0 ||
                                   what.rfind("menu entries ", 0) == 0 || what.rfind("members ", 0) == 0 ||
                                   what.rfind("elements ", 0) == 0;
        EXPECT_FALSE(unstated_kind) << what << ": " << n << ", which the description does not state";
    }
}

}  // namespace
