// The code tables: label-less LOCAL enumerations whose rows other variables copy labels from.
//
// Every number below (row counts, highest values, orders, counts of multilingual labels and helps, the unit
// groups and their language forms) is the one the description states, not one read from the library's data.
#include "fixture.h"
#include "language_markers.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>

namespace item_testing {
namespace {

using comrt::LONG;
using lines = std::vector<std::string>;

// Inclusive ranges, written as the description writes them ("1 to 124, 130 to 155").
std::vector<LONG> span(std::initializer_list<std::pair<LONG, LONG>> ranges) {
    // Walks each pair from its first value through its last, both ends included, so {{0, 5}, {230,
    // 233}} gives 0 to 5 and then 230 to 233, ten values in all. A pair whose first value is above
    // its last adds nothing.
    std::vector<LONG> out;
    for (auto [from, to] : ranges)
        for (LONG v = from; v <= to; ++v) out.push_back(v);
    return out;
}

// One code table's expected shape. size and highest are compared with TypeInfo Size and
// MaxEnumValue. An empty values list means the order is not listed here, and only the row count is
// checked. The three counts tally rows whose label or help carries any language marker, and rows
// whose help is non-empty.
struct table_case {
    std::string name;
    int size;
    LONG highest;
    std::vector<LONG> values;  // in the order added
    int multilingual_labels;
    int helps;  // non-empty
    int multilingual_helps;
};

// There is one entry per table, in no required order. units_code alone leaves values empty: its
// 174 rows are counted in the first test, and their grouped order is checked in
// UnitCodesComeGroupedByQuantityEachGroupAscending.
const std::vector<table_case> tables = {
    {"units_code", 1, 253, {}, 158, 169, 158},  // its order: UnitCodesComeGroupedByQuantity
    {"transfer_function_code", 1, 253, span({{0, 5}, {230, 233}, {250, 253}}), 13, 10, 8},
    {"material_code", 1, 253, span({{0, 28}, {30, 38}, {234, 237}, {239, 239}, {250, 253}}), 44, 43, 38},
    {"alarm_selection_code", 1, 253, {0, 1, 239, 250, 251, 252, 253}, 7, 3, 3},
    {"write_protect_code", 1, 253, {0, 1, 250, 251, 252, 253}, 6, 2, 2},
    {"physical_signaling_codes", 1, 6, {0, 1, 2, 3, 4, 6}, 5, 2, 1},
    {"flag_assignment", 1, 128, {1, 2, 4, 8, 64, 128}, 3, 1, 1},
    {"operating_mode_code", 1, 253, {0, 250, 251, 252, 253}, 5, 0, 0},
    {"analog_output_numbers_code", 1, 4, {0, 1, 2, 3, 4}, 0, 5, 0},
    {"write_device_variable_codes", 1, 1, {0, 1}, 0, 0, 0},
    {"device_variable_family_codes", 1, 250, span({{4, 14}, {250, 250}}), 1, 0, 0},
    {"device_variable_classification_codes", 1, 96, span({{0, 0}, {64, 96}}), 22, 0, 0},
    {"trim_point_codes", 1, 3, {0, 1, 2, 3}, 0, 0, 0},
    {"capture_mode_codes", 1, 2, {0, 1, 2}, 0, 0, 0},
    {"loop_current_mode_codes", 1, 1, {0, 1}, 0, 0, 0},
    {"lock_device_codes", 1, 3, {0, 1, 2, 3}, 0, 0, 0},
    {"physical_layer_type_codes", 1, 1, {0, 1}, 0, 0, 0},
    {"lock_device_status_codes", 1, 16, {1, 2, 4, 8, 16}, 0, 0, 0},
    {"extended_device_status_codes", 1, 4, {1, 2, 4}, 0, 0, 0},
    {"analog_channel_flags", 1, 1, {0, 1}, 0, 0, 0},
    {"analog_channel_saturated_codes", 1, 8, {1, 2, 4, 8}, 0, 0, 0},
    {"analog_channel_fixed_codes", 1, 8, {1, 2, 4, 8}, 0, 0, 0},
    {"standardized_status_0_codes", 1, 64, {1, 2, 4, 8, 16, 32, 64}, 0, 7, 0},
    {"standardized_status_1_codes", 1, 1, {1}, 1, 0, 0},
    {"standardized_status_2_codes", 1, 2, {1, 2}, 0, 0, 0},
    {"standardized_status_3_codes", 1, 8, {1, 4, 8}, 0, 1, 0},
    {"device_variable_code_codes", 1, 249, span({{243, 249}}), 0, 0, 0},
    {"process_data_status", 1, 3, {0, 1, 2, 3}, 0, 0, 0},
    {"limit_status", 1, 3, {0, 1, 2, 3}, 0, 0, 0},
    {"device_family_status", 1, 8, {8}, 0, 0, 0},
    {"time_set_codes", 1, 1, {0, 1}, 0, 0, 0},
    {"real_time_clock_flag_codes", 1, 2, {1, 2}, 0, 2, 0},
    {"si_control_codes", 1, 1, {0, 1}, 0, 2, 0},
    {"device_profile_codes", 1, 144, {1, 2, 3, 4, 129, 130, 131, 132, 140, 141, 142, 144}, 0, 0, 0},
    {"country_code_codes", 2, 21843, {21843, 19024, 17477, 18002, 17747, 21077, 17230}, 0, 7, 0},
    {"master_mode_code", 1, 1, {0, 1}, 0, 2, 0},
    {"burst_mode_control_code", 1, 253, {0, 1, 2, 3, 250, 251, 252, 253}, 5, 0, 0},
    {"burst_message_trigger_mode_codes", 1, 4, {0, 1, 2, 3, 4}, 0, 5, 0},
    {"event_nofication_control_codes", 1, 3, {0, 1, 2, 3}, 0, 0, 0},
};

// The English text (before the first marker) and the piece after a marker ("" when missing).
std::string english(const std::string& text) { return text.substr(0, text.find('|')); }
// Looks for "|language|" and returns the text up to the next '|', or to the end when none follows.
// With "A|fr|B|de|C", "fr" gives "B" and "de" gives "C". A missing marker gives "", so callers
// cannot tell a missing piece from an empty one.
std::string piece(const std::string& text, const std::string& language) {
    const std::string marker = "|" + language + "|";
    auto at = text.find(marker);
    if (at == std::string::npos) return "";
    at += marker.size();
    return text.substr(at, text.find('|', at) - at);
}

// Wraps the text in double quotes with no escaping, matching how the traced put_Description and
// put_Help calls are compared.
std::string quoted(const std::string& s) { return '"' + s + '"'; }

struct row {
    LONG value;
    std::string label, help;
};

// The rows as the host holds them, in the order first added.
std::vector<row> rows_of(const json& variable) {
    // Reads each entry of TypeInfo.EnumValues in stored order. A variable without TypeInfo or
    // EnumValues yields no rows, so the count checks fail instead of a lookup throwing.
    std::vector<row> out;
    if (!variable.contains("TypeInfo") || !variable["TypeInfo"].contains("EnumValues")) return out;
    for (const json& e : variable["TypeInfo"]["EnumValues"]) {
        // Each entry's key must equal the Value inside it. A mismatch is reported, but the row is
        // still kept under its key.
        EXPECT_EQ(e["value"]["Value"], e["key"]);
        out.push_back({e["key"], e["value"]["Description"], e["value"]["Help"]});
    }
    return out;
}

std::vector<LONG> values_of(const std::vector<row>& rows) {
    std::vector<LONG> out;
    for (const row& r : rows) out.push_back(r.value);
    return out;
}

// Returns the first row with that value. A missing value throws logic_error, which the test
// framework reports as a failure of the running test.
row row_of(const std::vector<row>& rows, LONG value) {
    for (const row& r : rows)
        if (r.value == value) return r;
    throw std::logic_error("no row " + std::to_string(value));
}

// Fixture over ItemTest. rows() reads the rows out of whatever attributes() returns for a variable
// name.
class CodeTableTest : public ItemTest {
protected:
    std::vector<row> rows(const std::string& name) { return rows_of(attributes(name)); }
};

// ---- every table ---------------------------------------------------------------------------------------------

TEST_F(CodeTableTest, EveryTableIsALabelLessLocalEnumerationOfItsStatedRows) {
    // Guards against a table being dropped from or added to the list without updating this count.
    EXPECT_EQ(tables.size(), 39u);  // every code table of the description
    for (const table_case& t : tables) {
        SCOPED_TRACE(t.name);
        json v = attributes(t.name);
        EXPECT_FALSE(v.contains("Label"));
        EXPECT_FALSE(v.contains("Help"));
        EXPECT_FALSE(v.contains("Handling"));
        std::set<std::string> set;
        // Collects the names of the flags that are set, so the check below proves LOCAL is the
        // only one true. The size check then proves all 13 flags are present, not just the set
        // ones.
        for (auto& [flag, on] : v["ClassFlags"].items())
            if (on.get<bool>()) set.insert(flag);
        EXPECT_EQ(set, std::set<std::string>{"LOCAL"});
        EXPECT_EQ(v["ClassFlags"].size(), 13u);
        EXPECT_EQ(v["TypeInfo"]["Type"], "ENUMERATED");
        EXPECT_EQ(v["TypeInfo"]["Size"], t.size);
        EXPECT_EQ(v["TypeInfo"]["MaxEnumValue"], t.highest);

        auto got = rows_of(v);
        // Only units_code has no listed values. There, the count of 174 is the whole check here.
        if (t.values.empty()) {
            EXPECT_EQ(got.size(), 174u);
        } else {
            EXPECT_EQ(values_of(got), t.values);
        }
        int multilingual_labels = 0, helps = 0, multilingual_helps = 0;
        // Every row needs a label, but a help may be empty. A non-empty result from languages()
        // counts the text as multilingual.
        for (const row& r : got) {
            EXPECT_FALSE(r.label.empty()) << r.value;
            multilingual_labels += !languages(r.label).empty();
            helps += !r.help.empty();
            multilingual_helps += !languages(r.help).empty();
        }
        EXPECT_EQ(multilingual_labels, t.multilingual_labels);
        EXPECT_EQ(helps, t.helps);
        EXPECT_EQ(multilingual_helps, t.multilingual_helps);
    }
}

// Class flags cleared then LOCAL; type, size and highest value on the type description fetched afresh each
// time; then per row a new value with its value, label and help (also ""), entered under its value.
lines code_table_calls(const table_case& t, const std::vector<row>& rows) {
    // Builds the exact call trace expected for one table. Thirteen flags are cleared by index 0 to
    // 12, then flag 12 alone is set true. The type description is fetched again before each put.
    // Each row adds six calls. A two-row table therefore expects 1 + 13 + 8 + 12 = 34 lines.
    lines out = {"IDDVariable.get_ClassFlags()"};
    for (int i = 0; i < 13; ++i) out.push_back("IDDClassFlags.put_Flag(" + std::to_string(i) + ", false)");
    out.insert(out.end(), {"IDDVariable.get_ClassFlags()", "IDDClassFlags.put_Flag(12, true)",
                           "IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_Type(4)", "IDDVariable.get_TypeInfo()",
                           "IDDTypeInfo.put_Size(" + std::to_string(t.size) + ")", "IDDVariable.get_TypeInfo()",
                           "IDDTypeInfo.put_MaxEnumValue(" + std::to_string(t.highest) + ")"});
    // Each row's value, label and help come from the held rows, so this checks the order and shape
    // of the calls, not the wording of the texts.
    for (const row& r : rows) {
        const std::string n = std::to_string(r.value);
        out.insert(out.end(), {"create DDEnumValue", "IDDEnumValue.put_Value(" + n + ")",
                               "IDDEnumValue.put_Description(" + quoted(r.label) + ")",
                               "IDDEnumValue.put_Help(" + quoted(r.help) + ")", "IDDVariable.get_TypeInfo()",
                               "IDDTypeInfo.putref_EnumValue(" + n + ", DDEnumValue)"});
    }
    return out;
}

TEST_F(CodeTableTest, EveryTableMakesExactlyTheCodeTableCallsAndTheSameOnesAgain) {
    for (const table_case& t : tables) {
        SCOPED_TRACE(t.name);
        lines first = trace(t.name);
        // The rows are read back after the first request and used to build the expected trace.
        auto held = rows_of(session().find(t.name)->to_json());
        EXPECT_EQ(first, code_table_calls(t, held));
        // A second request for the same table must repeat the first trace call for call.
        EXPECT_EQ(trace(t.name), first);
        // The second request entered its rows again under the same values: nothing added, nothing lost.
        EXPECT_EQ(values_of(rows_of(session().find(t.name)->to_json())), values_of(held));
    }
}

// ---- unit codes ------------------------------------------------------------------------------------------------

// Unit codes grouped by quantity: size and first code of each group, in the order added.
const std::vector<std::pair<std::size_t, LONG>> unit_groups = {
    {4, 32},  {18, 1}, {28, 15}, {6, 20},  {14, 40}, {5, 44}, {4, 50}, {7, 60}, {19, 70}, {16, 90}, {2, 54},
    {2, 36},  {1, 39}, {2, 37},  {7, 69},  {5, 127}, {3, 117}, {1, 38}, {1, 56}, {25, 57}, {4, 250}};

// The sorted values must be exactly the four listed ranges, 155 + 10 + 5 + 4 = 174 codes. The
// stored order is then walked group by group.
TEST_F(CodeTableTest, UnitCodesComeGroupedByQuantityEachGroupAscending) {
    auto got = values_of(rows("units_code"));
    std::vector<LONG> held = got;
    std::ranges::sort(held);
    EXPECT_EQ(held, span({{1, 155}, {160, 169}, {235, 239}, {250, 253}}));

    // at is the start of the current group. The 21 group sizes add up to 174, and the last check
    // below makes sure they cover every row with none left over.
    std::size_t at = 0;
    for (auto [size, first] : unit_groups) {
        SCOPED_TRACE(first);
        // Stops before indexing past the end when a group runs beyond the rows.
        ASSERT_LE(at + size, got.size());
        EXPECT_EQ(got[at], first);
        EXPECT_TRUE(std::is_sorted(got.begin() + at, got.begin() + at + size));
        at += size;
    }
    EXPECT_EQ(at, got.size());
    // Proves the grouping really reorders the codes; a plain ascending order would pass every
    // group check.
    EXPECT_FALSE(std::is_sorted(got.begin(), got.end()));
}

// The "|kt|" piece of a unit label: the English label between ".b." and ".e.", its cubic and square terms
// written with 3 and 2 and a blank after a leading Nml or Std; "% " stays before ".b.".
std::string kt_label(std::string e) {
    // A leading "% " is set aside and put back before ".b.". For example, "% Sqcm" becomes "%
    // .b.cm2.e.".
    std::string lead;
    if (e.rfind("% ", 0) == 0) lead = "% ", e = e.substr(2);
    for (auto [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"Cuft", "ft3"}, {"Cum", "m3"}, {"Cuyd", "yd3"}, {"Cuin", "in3"}, {"Cucm", "cm3"}, {"Sqcm", "cm2"}}) {
        // Both prefixes are three letters long, so e.substr(3) drops exactly the prefix, and it is
        // put back with a blank. For example, "NmlCum/h" becomes "Nml Cum/h", then "Nml m3/h",
        // giving ".b.Nml m3/h.e.". The blank is only added when the prefix is directly followed by
        // this replacement's source text.
        for (const char* prefix : {"Nml", "Std"})
            if (e.rfind(std::string(prefix) + from, 0) == 0) e = std::string(prefix) + " " + e.substr(3);
        // The search restarts from the beginning after each replacement. It ends because no
        // replacement text contains its own source text.
        for (auto at = e.find(from); at != std::string::npos; at = e.find(from)) e.replace(at, from.size(), to);
    }
    return lead + ".b." + e + ".e.";
}

// Each unit row is checked four ways: its label and help language pieces against per-code lists,
// the "kt" piece of its label, balanced ".b."/".e." pairs, and the shape of its English help. The
// totals are then compared per piece set.
TEST_F(CodeTableTest, UnitTextsHaveTheLanguagePiecesAndFormsOfTheirCodes) {
    auto got = rows("units_code");
    // Label pieces by code; every code not named has all three.
    const std::map<std::string, std::vector<LONG>> label_pieces = {
        {"de kt", span({{11, 11}, {13, 14}, {16, 16}, {20, 22}, {35, 35}, {37, 37}, {40, 40}, {44, 45}, {50, 50},
                        {52, 52}, {60, 60}, {63, 63}, {65, 65}, {71, 72}, {75, 75}, {80, 82}, {87, 87}, {120, 120},
                        {126, 129}, {136, 136}, {139, 142}, {162, 162}, {164, 165}})},
        {"fr kt", span({{1, 2}, {46, 46}, {100, 104}, {107, 110}, {151, 151}})},
        {"kt", span({{3, 8}, {36, 36}, {38, 39}, {48, 49}, {51, 51}, {54, 54}, {57, 57}, {59, 59}, {61, 61},
                     {66, 67}, {70, 70}, {73, 74}, {90, 90}, {132, 134}, {153, 153}, {163, 163}, {237, 237}})},
        {"fr de", span({{117, 119}})},
        {"", span({{68, 69}, {114, 116}, {143, 149}, {154, 155}, {161, 161}, {169, 169}})}};
    // Same scheme as the label lists. A code named in no list is expected to have all three
    // pieces.
    const std::map<std::string, std::vector<LONG>> help_pieces = {
        {"", span({{68, 68}, {144, 149}, {151, 151}, {154, 155}, {161, 161}, {169, 169}, {250, 253}})},
        {"fr de", span({{69, 69}, {114, 119}, {125, 125}, {143, 143}})},
        {"de kt", {163, 165}},
        {"fr kt", {38}}};
    // Both count maps add up to 174, one entry per unit row. The label map's "" entry of 16
    // matches the 16 codes listed under "" above.
    const std::map<std::string, std::size_t> label_counts = {{"fr de kt", 77}, {"de kt", 37}, {"fr kt", 13},
                                                             {"kt", 28}, {"fr de", 3}, {"", 16}};
    const std::map<std::string, std::size_t> help_counts = {{"fr de kt", 146}, {"", 16}, {"fr de", 9}, {"de kt", 2},
                                                            {"fr kt", 1}};
    // Returns the first list, in map key order, that names the code; otherwise "fr de kt". The
    // lists are meant to be disjoint, so the key order does not matter.
    auto expected_pieces = [](const std::map<std::string, std::vector<LONG>>& by, LONG code) {
        for (const auto& [pieces, codes] : by)
            if (std::ranges::find(codes, code) != codes.end()) return pieces;
        return std::string("fr de kt");
    };
    // For these codes, the label's "kt" piece is a fixed word and not kt_label of the English
    // label.
    const std::map<LONG, std::string> kt_words = {{57, "%"}, {250, "siyousinai"}, {251, "nasi"}, {252, "mikakuninn"},
                                                  {253, "supesyaru"}};
    // These lists sort each code's English help into one form. They are tested in the order empty,
    // sentence, dash, then all others, so that order decides any code named twice.
    const std::vector<LONG> sentences = span({{89, 89}, {121, 129}, {139, 142}, {162, 162}, {164, 168}});
    const std::vector<LONG> dashes = span({{68, 69}, {114, 119}, {143, 144}});
    const std::vector<LONG> empty = {151, 250, 251, 252, 253};

    std::map<std::string, std::size_t> label_seen, help_seen;
    std::set<std::string> labels, english_labels;
    for (const row& r : got) {
        SCOPED_TRACE(r.value);
        const std::string lp = languages(r.label), hp = languages(r.help);
        ++label_seen[lp];
        ++help_seen[hp];
        EXPECT_EQ(lp, expected_pieces(label_pieces, r.value));
        EXPECT_EQ(hp, expected_pieces(help_pieces, r.value));
        // Full labels must be unique, and so must their English parts alone.
        EXPECT_TRUE(labels.insert(r.label).second) << "label twice";
        EXPECT_TRUE(english_labels.insert(english(r.label)).second) << "English label twice";
        // Any label whose pieces include "kt" must have the fixed word or the form derived from
        // its English label.
        if (lp.find("kt") != std::string::npos) {
            auto word = kt_words.find(r.value);
            EXPECT_EQ(piece(r.label, "kt"), word != kt_words.end() ? word->second : kt_label(english(r.label)));
        }
        for (const std::string& text : {r.label, r.help}) {
            const std::string kt = piece(text, "kt");
            std::size_t open = 0, close = 0;
            // Counts the openers and closers in the "kt" piece. Text with no "kt" piece gives ""
            // and counts of 0 and 0.
            for (auto at = kt.find(".b."); at != std::string::npos; at = kt.find(".b.", at + 1)) ++open;
            for (auto at = kt.find(".e."); at != std::string::npos; at = kt.find(".e.", at + 1)) ++close;
            EXPECT_EQ(open, close) << text;
        }
        const std::string help = english(r.help);
        if (std::ranges::find(empty, r.value) != empty.end()) {
            EXPECT_EQ(r.help, "");
        } else if (std::ranges::find(sentences, r.value) != sentences.end()) {
            EXPECT_TRUE(help.ends_with('.')) << help;
        } else if (std::ranges::find(dashes, r.value) != dashes.end()) {
            // The English help must be one dash-free lead followed by "- Unit for" or "- Unit of"
            // and end in a period, as in "Flow - Unit of volume per time.".
            EXPECT_TRUE(std::regex_match(help, std::regex(R"([^-]+- Unit (for|of) .+\.)"))) << help;
        } else {
            // Every other code's help is non-empty and has no closing period.
            EXPECT_FALSE(help.empty() || help.ends_with('.')) << help;
        }
    }
    // The per-piece-set tallies must match the stated counts exactly, so no piece set may appear
    // that is not in the maps.
    EXPECT_EQ(label_seen, label_counts);
    EXPECT_EQ(help_seen, help_counts);
}

// ---- label forms the description states ------------------------------------------------------------------

TEST_F(CodeTableTest, TheCommonClosingRowsAreOneAndTheSameInEveryTableThatEndsInThem) {
    // Each of these tables ends in rows 250, 251, 252 and 253, in that order, all with the same
    // labels as units_code.
    const std::vector<std::string> closing = {"units_code", "transfer_function_code", "material_code",
                                              "alarm_selection_code", "write_protect_code"};
    auto first = rows(closing.front());
    for (const std::string& name : closing) {
        SCOPED_TRACE(name);
        auto got = rows(name);
        ASSERT_GE(got.size(), 4u);
        // Only the last four rows are checked. With 7 rows, i runs from 3 to 6 and expects 250 + i
        // - 3, that is 250 to 253.
        for (std::size_t i = got.size() - 4; i < got.size(); ++i) {
            EXPECT_EQ(got[i].value, LONG(250 + i - (got.size() - 4)));
            // first is units_code itself, so its own check is trivially equal; the other four
            // tables are compared with it.
            EXPECT_EQ(got[i].label, row_of(first, got[i].value).label);
            EXPECT_EQ(languages(got[i].label), "fr de kt");
            EXPECT_EQ(got[i].help, "");
        }
    }
    // Reserved codes: one label, French and German only, in three tables.
    std::set<std::string> reserved;
    // Every row of operating_mode_code is included, its row 0 too. Together with the four burst
    // rows and the single status row, a set of size one proves all these labels are one text.
    for (const row& r : rows("operating_mode_code")) reserved.insert(r.label);
    for (LONG v : {250, 251, 252, 253}) reserved.insert(row_of(rows("burst_mode_control_code"), v).label);
    reserved.insert(row_of(rows("standardized_status_1_codes"), 1).label);
    ASSERT_EQ(reserved.size(), 1u);
    EXPECT_EQ(languages(*reserved.begin()), "fr de");
}

// Checks the exact marker list per chosen row, compared in the order given, so "de fr kt" and "fr
// de kt" are different results.
TEST_F(CodeTableTest, LabelsCarryTheLanguagePiecesTheirRowsAreGiven) {
    struct form {
        std::string table;
        LONG value;
        std::string label, help;  // language markers, in order
    };
    const std::vector<form> forms = {
        {"transfer_function_code", 0, "fr de kt", "fr kt"},
        {"transfer_function_code", 2, "de kt", "fr de kt"},
        {"transfer_function_code", 5, "fr de", ""},
        {"transfer_function_code", 230, "", ""},
        {"transfer_function_code", 233, "de fr kt", "fr de kt"},
        {"material_code", 0, "fr de kt", "de kt"},
        {"material_code", 38, "", ""},
        {"alarm_selection_code", 0, "fr de", "fr de kt"},
        {"alarm_selection_code", 1, "fr de", "fr de kt"},
        {"physical_signaling_codes", 2, "fr kt", ""},
        {"physical_signaling_codes", 4, "", ""},
        {"flag_assignment", 8, "", ""},
        {"flag_assignment", 128, "", ""},
        {"device_variable_family_codes", 4, "", ""},
        {"device_variable_family_codes", 250, "fr de kt", ""},
        {"device_variable_classification_codes", 64, "fr de", ""},
        {"device_variable_classification_codes", 0, "de", ""},
        {"burst_mode_control_code", 0, "fr de kt", ""},
        {"event_nofication_control_codes", 0, "", ""},
    };
    for (const form& f : forms) {
        SCOPED_TRACE(f.table + " " + std::to_string(f.value));
        const row r = row_of(rows(f.table), f.value);
        EXPECT_EQ(languages(r.label), f.label);
        EXPECT_EQ(languages(r.help), f.help);
    }
    // The same English text stands under different values of the family and the classification tables.
    for (auto [family, classification] : std::vector<std::pair<LONG, LONG>>{{4, 64}, {5, 65}, {11, 92}, {12, 93},
                                                                           {13, 94}, {14, 95}})
        EXPECT_EQ(english(row_of(rows("device_variable_family_codes"), family).label),
                  english(row_of(rows("device_variable_classification_codes"), classification).label));
}

TEST_F(CodeTableTest, CountryCodesAreTheirTwoLettersAsOneNumber) {
    auto got = rows("country_code_codes");
    ASSERT_EQ(got.size(), 7u);
    for (const row& r : got) {
        ASSERT_EQ(r.label.size(), 2u);
        // The label's two characters are combined as 256 times the first plus the second. For
        // example, "AB" would give 256 * 65 + 66 = 16706.
        EXPECT_EQ(r.value, 256 * r.label[0] + r.label[1]) << r.label;
        EXPECT_FALSE(r.help.empty());
    }
    auto values = values_of(got);
    // The first row added has the largest value and the last row the smallest. Nothing is checked
    // about the rows in between.
    EXPECT_EQ(values.front(), *std::ranges::max_element(values));
    EXPECT_EQ(values.back(), *std::ranges::min_element(values));
}

// ---- copied labels -------------------------------------------------------------------------------------------

struct copier {
    std::string variable, table;
    std::vector<LONG> values;  // or bit masks
};

// Each entry names a variable whose labels are taken from a code table, and the values, or bit
// masks, it is expected to hold.
const std::vector<copier> copiers = {
    {"burst_trigger_units", "units_code", span({{1, 124}, {130, 155}, {160, 169}, {235, 239}, {250, 253}})},
    {"loop_alarm_code", "alarm_selection_code", {0, 1}},
    {"write_protect", "write_protect_code", {0, 1}},
    {"physical_signaling_code", "physical_signaling_codes", {0, 1, 2, 3, 4, 6}},
    {"device_flags", "flag_assignment", {1, 2, 4, 8, 64, 128}},
    {"operatingMode", "operating_mode_code", {0}},
    {"pressure_write_dev_var_code", "write_device_variable_codes", {0, 1}},
    {"temperature_write_dev_var_code", "write_device_variable_codes", {0, 1}},
    {"scaled_write_dev_var_code", "write_device_variable_codes", {0, 1}},
    {"pressure_family", "device_variable_family_codes", {250}},
    {"temperature_family", "device_variable_family_codes", {250}},
    {"scaled_family", "device_variable_family_codes", {250}},
    {"pressure_classification", "device_variable_classification_codes", {0}},
    {"temperature_classification", "device_variable_classification_codes", {0}},
    {"scaled_classification", "device_variable_classification_codes", {0}},
    {"burst_trigger_classification", "device_variable_classification_codes", span({{0, 0}, {64, 91}})},
    {"compat_burst_trig_class_1", "device_variable_classification_codes", span({{0, 0}, {64, 91}})},
    {"compat_burst_trig_class_2", "device_variable_classification_codes", span({{0, 0}, {64, 91}})},
    {"pressure_trim_support", "trim_point_codes", {1, 2, 3}},
    {"loop_current_mode", "loop_current_mode_codes", {0, 1}},
    {"lock_device_code", "lock_device_codes", {0, 1, 2, 3}},
    {"lock_device_status_code", "lock_device_status_codes", {1, 2, 4, 8, 16}},
    {"loop_flags", "analog_channel_flags", {1}},
    {"pressure_limit_status", "limit_status", {0, 1, 2, 3}},
    {"temperature_limit_status", "limit_status", {0, 1, 2, 3}},
    {"scaled_limit_status", "limit_status", {0, 1, 2, 3}},
    {"percent_range_limit_status", "limit_status", {0, 1, 2, 3}},
    {"ao_limit_status", "limit_status", {0, 1, 2, 3}},
    {"time_set", "time_set_codes", {0, 1}},
    {"real_time_clock_flag", "real_time_clock_flag_codes", {1, 2}},
    {"device_profile", "device_profile_codes", {1, 2, 3, 4, 129, 130, 131, 132, 140, 141, 142, 144}},
    {"burst_mode_select", "burst_mode_control_code", {0}},
    {"burst_message_trigger_mode", "burst_message_trigger_mode_codes", {0, 1, 2, 3, 4}},
};

// A copier's value or bit stored under v; null when it has none.
const json* copied(const json& variable, LONG v) {
    // Searches EnumValues and then BitEnumValues for the first entry keyed v. It returns a pointer
    // into variable, valid only while that json lives.
    for (const char* list : {"EnumValues", "BitEnumValues"})
        if (variable.contains("TypeInfo") && variable["TypeInfo"].contains(list))
            for (const json& e : variable["TypeInfo"][list])
                if (e["key"] == v) return &e["value"];
    return nullptr;
}

TEST_F(CodeTableTest, EveryCopyingVariableShowsTheTablesWholeLabelWithoutItsHelp) {
    std::size_t checked = 0;
    std::string not_yet;
    bool some_help = false;
    for (const copier& c : copiers) {
        SCOPED_TRACE(c.variable);
        auto table = rows(c.table);
        json v = attributes(c.variable);
        // Only the first value is probed. A copier that lacks it is skipped and listed, not
        // failed.
        if (!copied(v, c.values.front())) {  // its attribute function is not written yet
            not_yet += (not_yet.empty() ? "" : ", ") + c.variable;
            continue;
        }
        for (LONG value : c.values) {
            const json* mine = copied(v, value);
            ASSERT_TRUE(mine) << value;
            const row r = row_of(table, value);
            // The copied text must be the whole table label, language pieces included, and the
            // help must be left empty.
            EXPECT_EQ((*mine)["Description"], r.label) << value;
            EXPECT_EQ((*mine)["Help"], "") << value;
            // Without at least one table row that has a help, the empty-help check above could not
            // tell dropping a help from copying an empty one.
            some_help |= !r.help.empty();
            ++checked;
        }
    }
    // Records the skipped names as a test property so they show in the framework's report output.
    if (!not_yet.empty()) RecordProperty("copiers_not_yet_written", not_yet);
    // Fails when every copier was skipped, since then nothing was compared.
    EXPECT_GT(checked, 0u);
    EXPECT_TRUE(some_help) << "no copied row has a help, so leaving it out proves nothing";
}

// ---- failures --------------------------------------------------------------------------------------------------

TEST_F(CodeTableTest, EveryFailingCallEndsTheRequestWithItsCodeAndLeaksNothing) {
    expect_request_fails_cleanly("standardized_status_3_codes");
    expect_request_fails_cleanly("country_code_codes");
}

TEST_F(CodeTableTest, RowsEnteredBeforeAFailureStayAndNoneAfterItIsAdded) {
    struct case_ {
        std::string table;
        LONG failing;  // the row whose entry into the type description fails
        std::vector<LONG> kept;
        LONG highest;
    };
    const std::vector<case_> cases = {{"burst_mode_control_code", 250, {0, 1, 2, 3}, 253},
                                      {"country_code_codes", 17477, {21843, 19024}, 21843},
                                      {"device_profile_codes", 129, {1, 2, 3, 4}, 144}};
    for (const case_& c : cases) {
        SCOPED_TRACE(c.table);
        // The normal trace locates the putref_EnumValue call for the failing row. Its zero-based
        // position plus one is what fail_call receives below.
        lines calls = trace(c.table);
        auto at = std::ranges::find(calls, "IDDTypeInfo.putref_EnumValue(" + std::to_string(c.failing) + ", DDEnumValue)");
        ASSERT_NE(at, calls.end());

        // The failure is run on a fresh session, and host state is reset before arming the failure
        // and again after it. The later find and to_json therefore run without the injected
        // failure.
        auto fresh = registered_session();
        host::reset();
        host::fail_call(static_cast<std::uint64_t>(at - calls.begin()) + 1, testing_support::injected_failure);
        // The request must return exactly the injected failure code.
        EXPECT_EQ(fresh->compute(c.table), testing_support::injected_failure);
        host::reset();
        json v = fresh->find(c.table)->to_json();
        // Only the rows entered before the failing one remain. For burst_mode_control_code,
        // failing at 250 keeps 0, 1, 2 and 3. For country_code_codes, failing at 17477 keeps the
        // first two rows added.
        EXPECT_EQ(values_of(rows_of(v)), c.kept);
        // The flags and highest value are set before any row, so they survive a failure on a row.
        EXPECT_EQ(v["ClassFlags"]["LOCAL"], true);
        EXPECT_EQ(v["TypeInfo"]["MaxEnumValue"], c.highest);
    }
}

}  // namespace
}  // namespace item_testing
