// Checks over the whole description as a host sees it, so that they grow with every item written: each fixed
// reference names a registered item of the kind its place wants, each name a method body hands to a builtin
// names a registered item, and each multilingual text has its language pieces in the description's order.
// Each check is a function from what it looks at to the problems it finds, shown failing on a hand-built
// slip next to the run over the real description.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "language_markers.h"

namespace {

using item_testing::json;
using problems = std::vector<std::string>;

// The registered items, by name and kind, as the dump lists them.
using registry = std::set<std::pair<std::string, std::string>>;

registry registered(const json& dump) {
    registry r;
    for (const json& it : dump["items"]) r.emplace(it["name"], it["kind"]);
    return r;
}

// The whole description as a host sees it after asking for every item once. Built once for this file.
const json& description() {
    static const json dump = [] {
        auto s = item_testing::registered_session();
        comrt::HRESULT hr = s->compute_all();
        EXPECT_EQ(hr, comrt::S_OK) << "an item's request failed; its attributes are missing from the checks";
        return json(s->dump());
    }();
    return dump;
}

// ---- references ---------------------------------------------------------------------------------------------

bool is_reference(const json& j) { return j.is_object() && j.size() == 2 && j.contains("name") && j.contains("kind"); }

// The kinds a reference may name in a place of an item (its kind and the property path, indices left out);
// empty: any kind, as long as the item is registered under the kind the reference gives.
std::set<std::string> kinds_wanted(const std::string& owner, const std::string& place) {
    if (owner == "MENU" && place == "Items/Reference") return {"VARIABLE", "MENU", "EDIT_DISPLAY", "METHOD"};
    if (owner == "COMMAND") return {"VARIABLE"};
    if (owner == "UNIT" || owner == "REFRESH") return {"VARIABLE"};
    if (place == "TypeInfo/IndexedArray") return {"REFERENCE_ARRAY"};
    return {};
}

void check_references(const json& node, const std::string& item, const std::string& owner, const std::string& place,
                      const registry& known, problems& out, std::size_t& seen) {
    if (is_reference(node)) {
        ++seen;
        const std::string name = node["name"], kind = node["kind"];
        const auto wanted = kinds_wanted(owner, place);
        if (!known.count({name, kind}))
            out.push_back(item + " " + place + ": " + name + " is no registered " + kind);
        else if (!wanted.empty() && !wanted.count(kind))
            out.push_back(item + " " + place + ": " + name + " is a " + kind + ", not what the place takes");
        return;
    }
    if (node.is_object()) {
        for (const auto& [key, value] : node.items())
            check_references(value, item, owner, place.empty() ? key : place + "/" + key, known, out, seen);
    } else if (node.is_array()) {
        for (const json& value : node) check_references(value, item, owner, place, known, out, seen);
    }
    // null: a run-time reference that resolved to nothing, reported by the library, not a fixed name.
}

problems reference_problems(const json& dump, const registry& known, std::size_t& seen) {
    problems out;
    for (const json& it : dump["items"])
        for (const auto& [key, value] : it.items())
            if (key != "name" && key != "kind") check_references(value, it["name"], it["kind"], key, known, out, seen);
    return out;
}

TEST(DescriptionIntegrity, EveryReferenceNamesARegisteredItemOfTheKindItsPlaceTakes) {
    const json& dump = description();
    std::size_t seen = 0;
    EXPECT_EQ(reference_problems(dump, registered(dump), seen), problems{});
    EXPECT_GT(seen, 0u);
}

TEST(DescriptionIntegrity, ReferenceCheckFindsEachSlipInAHandBuiltDescription) {
    const registry known = {{"pressure_value", "VARIABLE"},
                            {"root_menu", "MENU"},
                            {"zero_trim", "METHOD"},
                            {"deviceVariables", "REFERENCE_ARRAY"},
                            {"devPressure", "COLLECTION"}};
    auto ref = [](const char* name, const char* kind) { return json{{"name", name}, {"kind", kind}}; };
    struct row {
        const char* what;
        json item;
        std::string expected;  // the one problem found; "" for none
    };
    const row rows[] = {
        {"menu entry, misspelled",
         {{"name", "m"}, {"kind", "MENU"}, {"Items", {{{"Reference", ref("zero_trimm", "METHOD")}}}}},
         "m Items/Reference: zero_trimm is no registered METHOD"},
        {"menu entry, a collection",
         {{"name", "m"}, {"kind", "MENU"}, {"Items", {{{"Reference", ref("devPressure", "COLLECTION")}}}}},
         "m Items/Reference: devPressure is a COLLECTION, not what the place takes"},
        {"menu entry, a method",
         {{"name", "m"}, {"kind", "MENU"}, {"Items", {{{"Reference", ref("zero_trim", "METHOD")}}}}},
         ""},
        {"data item, misspelled",
         {{"name", "c"},
          {"kind", "COMMAND"},
          {"Transactions", {{{"Reply", {{{"Reference", ref("pressure_Value", "VARIABLE")}}}}}}}},
         "c Transactions/Reply/Reference: pressure_Value is no registered VARIABLE"},
        {"data item, a menu",
         {{"name", "c"},
          {"kind", "COMMAND"},
          {"Transactions", {{{"Request", {{{"Reference", ref("root_menu", "MENU")}}}}}}}},
         "c Transactions/Request/Reference: root_menu is a MENU, not what the place takes"},
        {"data item resolved to nothing at run time",
         {{"name", "c"}, {"kind", "COMMAND"}, {"Transactions", {{{"Reply", {{{"Reference", nullptr}}}}}}}},
         ""},
        {"collection member, registered under another kind",
         {{"name", "k"}, {"kind", "COLLECTION"}, {"Members", {{{"Reference", ref("pressure_value", "MENU")}}}}},
         "k Members/Reference: pressure_value is no registered MENU"},
        {"array element",
         {{"name", "a"}, {"kind", "REFERENCE_ARRAY"}, {"Elements", {{{"Reference", ref("devPresure", "COLLECTION")}}}}},
         "a Elements/Reference: devPresure is no registered COLLECTION"},
        {"relation side",
         {{"name", "u"}, {"kind", "UNIT"}, {"Dependents", {ref("deviceVariables", "REFERENCE_ARRAY")}}},
         "u Dependents: deviceVariables is a REFERENCE_ARRAY, not what the place takes"},
        {"indexed array",
         {{"name", "v"}, {"kind", "VARIABLE"}, {"TypeInfo", {{"IndexedArray", ref("devPressure", "COLLECTION")}}}},
         "v TypeInfo/IndexedArray: devPressure is a COLLECTION, not what the place takes"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::size_t seen = 0;
        problems found = reference_problems(json{{"items", {r.item}}}, known, seen);
        EXPECT_EQ(found, r.expected.empty() ? problems{} : problems{r.expected});
    }
}

// ---- names that method bodies hand to builtins --------------------------------------------------------------

// A builtin whose string argument names an item, and the kind it names. The names stand in the bodies as
// literals; the check reads them from the library's sources.
struct named_argument {
    const char* builtin;
    const char* kind;
};
constexpr named_argument named_arguments[] = {
    {"add_abort_method", "METHOD"}, {"remove_abort_method", "METHOD"}, {"GetVariableId", "VARIABLE"},
    {"ivar_value", "VARIABLE"},     {"iassign", "VARIABLE"},           {"fvar_value", "VARIABLE"},
    {"fvar_single", "VARIABLE"},    {"fassign", "VARIABLE"},           {"AssignFloat", "VARIABLE"},
};

problems builtin_name_problems(const std::string& file, const std::string& source, const registry& known,
                               std::size_t& seen) {
    problems out;
    for (const named_argument& a : named_arguments) {
        const std::regex call(std::string(R"(\b)") + a.builtin + R"(\(u"([^"]*)\")");
        for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator(); ++it) {
            ++seen;
            const std::string name = (*it)[1];
            if (!known.count({name, a.kind}))
                out.push_back(file + ": " + a.builtin + "(\"" + name + "\") names no registered " + a.kind);
        }
    }
    return out;
}

TEST(DescriptionIntegrity, EveryNameAMethodBodyHandsToABuiltinNamesARegisteredItem) {
    const registry known = registered(description());
    problems found;
    std::size_t seen = 0;
    for (const char* dir : {"methods", "frame"})
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(DD_LIBRARY_SOURCE_DIR) / dir)) {
            if (entry.path().extension() != ".cpp") continue;
            std::ifstream in(entry.path());
            const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            auto p = builtin_name_problems(entry.path().filename().string(), source, known, seen);
            found.insert(found.end(), p.begin(), p.end());
        }
    EXPECT_EQ(found, problems{});
    EXPECT_GT(seen, 0u) << "no builtin call with a literal name found: the sources moved?";
}

TEST(DescriptionIntegrity, BuiltinNameCheckFindsEachSlipInAHandWrittenBody) {
    const registry known = {{"return_to_auto", "METHOD"}, {"loopCurrent", "VARIABLE"}};
    const std::string body = R"(
        m.add_abort_method(u"return_to_auto");
        m.add_abort_method(u"return_to_autoo");
        m.remove_abort_method(u"loopCurrent");
        var_id.set(0, m.GetVariableId(u"loopCurrent"));
        var_id.set(1, m.GetVariableId(u"loop_current"));
        m.fassign(u"loopCurrent", to_single(m.fvar_value(u"return_to_auto")));
    )";
    std::size_t seen = 0;
    EXPECT_EQ(builtin_name_problems("body.cpp", body, known, seen),
              (problems{"body.cpp: add_abort_method(\"return_to_autoo\") names no registered METHOD",
                        "body.cpp: remove_abort_method(\"loopCurrent\") names no registered METHOD",
                        "body.cpp: GetVariableId(\"loop_current\") names no registered VARIABLE",
                        "body.cpp: fvar_value(\"return_to_auto\") names no registered VARIABLE"}));
    EXPECT_EQ(seen, 7u);
}

// ---- language pieces ----------------------------------------------------------------------------------------

// The texts whose German piece comes before the French one, as the description writes them: where they stand.
// A copy of one of them elsewhere (an enumeration label copied at run time) keeps that order too.
struct swapped_text {
    const char* item;
    int enum_value;  // -1: the item's own label
};
constexpr swapped_text swapped_texts[] = {
    {"operatingMode", -1},
    {"transfer_function_code", 233},
    {"device_specific_status_0", -1},
    {"device_specific_status_1", -1},
    {"device_specific_status_2", -1},
    {"device_specific_status_3", -1},
    {"device_specific_status_4", -1},
    {"device_specific_status_5", -1},
};
// The description counts eight texts with the order German, French, Japanese.
static_assert(std::size(swapped_texts) == 8);

// The text at a place of the dump, or null where the item is not written yet.
const json* text_at(const json& dump, const swapped_text& place) {
    for (const json& it : dump["items"]) {
        if (it["name"] != place.item) continue;
        if (place.enum_value < 0) return it.contains("Label") ? &it["Label"] : nullptr;
        if (!it.contains("TypeInfo") || !it["TypeInfo"].contains("EnumValues")) return nullptr;
        for (const json& v : it["TypeInfo"]["EnumValues"])
            if (v["key"] == place.enum_value) return &v["value"]["Description"];
        return nullptr;
    }
    return nullptr;
}

// What is wrong with one text's pieces: markers other than the three, a marker twice, an empty piece, a text
// that starts or ends with a marker, or pieces out of the order fr, de, kt (de, fr, kt for the swapped texts).
std::string piece_problem(const std::string& text, bool swapped) {
    static const std::regex marker(R"(\|([a-z]{2})\|)");
    const std::vector<std::string> order =
        swapped ? std::vector<std::string>{"de", "fr", "kt"} : std::vector<std::string>{"fr", "de", "kt"};
    std::size_t next = 0;
    std::ptrdiff_t piece_start = -1;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), marker); it != std::sregex_iterator(); ++it) {
        const std::string lang = (*it)[1];
        if (it->position() == 0) return "starts with a marker";
        if (it->position() == piece_start) return "empty piece before |" + lang + "|";
        std::size_t at = next;
        while (at < order.size() && order[at] != lang) ++at;
        if (at == order.size()) {
            bool known = lang == "fr" || lang == "de" || lang == "kt";
            return known ? "|" + lang + "| out of order or twice" : "unknown marker |" + lang + "|";
        }
        next = at + 1;
        piece_start = it->position() + it->length();
    }
    if (piece_start == static_cast<std::ptrdiff_t>(text.size())) return "ends with a marker";
    return "";
}

void check_pieces(const json& node, const std::string& where, const std::set<std::string>& swapped, problems& out,
                  std::size_t& seen) {
    if (node.is_string()) {
        const std::string text = node;
        if (item_testing::languages(text).empty() && text.find('|') == std::string::npos) return;
        ++seen;
        std::string p = piece_problem(text, swapped.count(text) > 0);
        if (!p.empty()) out.push_back(where + ": " + p);
    } else if (node.is_object()) {
        for (const auto& [key, value] : node.items()) check_pieces(value, where + "/" + key, swapped, out, seen);
    } else if (node.is_array()) {
        std::size_t i = 0;
        for (const json& value : node) check_pieces(value, where + "/" + std::to_string(i++), swapped, out, seen);
    }
}

problems piece_problems(const json& dump, std::size_t& seen) {
    std::set<std::string> swapped;
    for (const swapped_text& s : swapped_texts)
        if (const json* t = text_at(dump, s)) swapped.insert(t->get<std::string>());
    problems out;
    for (const json& it : dump["items"]) check_pieces(it, it["name"].get<std::string>(), swapped, out, seen);
    return out;
}

TEST(DescriptionIntegrity, EveryMultilingualTextHasItsPiecesInTheDescriptionsOrder) {
    const json& dump = description();
    std::size_t seen = 0;
    EXPECT_EQ(piece_problems(dump, seen), problems{});
    EXPECT_GT(seen, 0u);
    // The swapped texts that are written carry a German and a French piece, German first.
    for (const swapped_text& s : swapped_texts) {
        const json* t = text_at(dump, s);
        if (!t) continue;
        EXPECT_EQ(item_testing::languages(*t).substr(0, 5), "de fr") << s.item << " " << s.enum_value;
    }
}

TEST(DescriptionIntegrity, PieceOrderCheckFindsEachSlipInAHandBuiltDescription) {
    struct row {
        const char* what;
        json item;
        problems expected;
    };
    auto labelled = [](const char* name, const char* label) { return json{{"name", name}, {"Label", label}}; };
    auto coded = [](const char* name, int value, const char* description) {
        return json{{"name", name},
                    {"TypeInfo", {{"EnumValues", {{{"key", value}, {"value", {{"Description", description}}}}}}}}};
    };
    const row rows[] = {
        {"usual order, a piece missing", labelled("a", "A|fr|B|kt|C"), {}},
        {"two pieces swapped in a code-table row",
         coded("t", 7, "A|de|B|fr|C|kt|D"),
         {"t/TypeInfo/EnumValues/0/value/Description: |fr| out of order or twice"}},
        {"Japanese before German", labelled("a", "A|fr|B|kt|C|de|D"), {"a/Label: |de| out of order or twice"}},
        {"a marker twice", labelled("a", "A|fr|B|fr|C"), {"a/Label: |fr| out of order or twice"}},
        {"an unknown marker", labelled("a", "A|en|B"), {"a/Label: unknown marker |en|"}},
        {"an empty piece", labelled("a", "A|fr||de|B"), {"a/Label: empty piece before |de|"}},
        {"no English text", labelled("a", "|fr|B"), {"a/Label: starts with a marker"}},
        {"a marker at the end", labelled("a", "A|fr|B|de|"), {"a/Label: ends with a marker"}},
        {"the swapped label of operatingMode", labelled("operatingMode", "A|de|B|fr|C|kt|D"), {}},
        {"the swapped row of transfer_function_code", coded("transfer_function_code", 233, "A|de|B|fr|C"), {}},
        {"another row of transfer_function_code",
         coded("transfer_function_code", 232, "A|de|B|fr|C"),
         {"transfer_function_code/TypeInfo/EnumValues/0/value/Description: |fr| out of order or twice"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::size_t seen = 0;
        EXPECT_EQ(piece_problems(json{{"items", {r.item}}}, seen), r.expected);
        EXPECT_EQ(seen, 1u);
    }
}

}  // namespace
