// The identity and process value commands (0, 1, 2, 3, 9, 11, 21) and the two tag variables, through a host
// session: what each command writes, in which order, what its run-time references reach in a device world
// the test shapes, what they report when they do not resolve, and that every failing host call ends the
// request cleanly.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "case_names.h"
#include "command_reader.h"
#include "device_world.h"
#include "fixture.h"
#include "report_text.h"

namespace item_testing {
namespace {

using comrt::SHORT;

// ---- report texts -----------------------------------------------------------------------------------------

const std::string nothing = "reference evaluates to Nothing";
const std::string not_variable = "reference must evaluate to variable";

// Builds one expected report line from a source path, a line, a column and a message, so the cases
// can name a position without spelling out the whole text.
std::string at(const char* path, int line, int column, const std::string& message) {
    return report_text(path, line, column, message);
}
// A raw string, so each doubled backslash stays as two characters; the expected reports must hold
// them exactly as the library writes the path.
const char* const universal = R"(00\\02\\0702\\Univ7.ddl)";
// The device-specific source whose lines command 9's references report from; `missing_block` and
// the command 9 cases pair it with line and column numbers.
const char* const hart7 = "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_H7.dd";

// An unresolved element reference reports the same text twice, so the cases build those
// expectations in pairs; a missing or wrong-kind member reports only once.
std::vector<std::string> twice(const std::string& report) { return {report, report}; }
// `a` is taken by value, so chains like `status_open + pressure_block + ...` append to a fresh
// copy and leave the named constants unchanged.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- the seven commands as the text tabulates them --------------------------------------------------------

class CommandItems : public ItemTest {};

// Expected top-level attributes of one command; `shapes` holds one row per command, and
// `CommandFailingCalls` also uses the rows as test parameters.
struct command_shape {
    const char* name;
    int number;
    const char* operation;
    // `reply_sizes.size()` sets the transaction count asserted below, so `request_sizes` needs at
    // least as many entries; command 9 has two transactions of 4 request and 32 reply items each.
    std::vector<std::size_t> request_sizes;  // per transaction
    std::vector<std::size_t> reply_sizes;
    // Compared in order against the command's whole response code list, so both the order and the
    // count of codes matter.
    std::vector<std::pair<int, const char*>> codes;  // value, type, in order
};

// Shared by commands 1, 2 and 3.
const std::vector<std::pair<int, const char*>> process_codes = {
    {0, "SUCCESS"}, {6, "MISC_ERROR"}, {8, "MISC_WARNING"}, {16, "MODE_ERROR"}};

// Commands 11 and 21 send one request item (`tag` and `longTag`), command 0 sends none, and all
// three identity commands reply with 19 items.
const command_shape shapes[] = {
    {"read_unique_identifier", 0, "READ", {0}, {19}, {{0, "SUCCESS"}}},
    {"read_unique_identifier_with_tag", 11, "COMMAND", {1}, {19}, {{0, "SUCCESS"}}},
    {"read_unique_identifier_with_long_tag", 21, "COMMAND", {1}, {19}, {{0, "SUCCESS"}}},
    {"read_pv", 1, "READ", {0}, {4}, process_codes},
    {"read_pv_current_and_percent_range", 2, "READ", {0}, {4}, process_codes},
    {"read_dynamic_variables_and_pv_current", 3, "READ", {0}, {11}, process_codes},
    {"read_device_variables_and_status",
     9,
     "READ",
     {4, 4},
     {32, 32},
     {{0, "SUCCESS"},
      {2, "DATA_ENTRY_ERROR"},
      {5, "DATA_ENTRY_ERROR"},
      {6, "MISC_ERROR"},
      {8, "MISC_WARNING"},
      {14, "MISC_WARNING"},
      {16, "MODE_ERROR"},
      {30, "MISC_WARNING"}}},
};

TEST_F(CommandItems, EachCommandHasItsNumberOperationTransactionsAndCodes) {
    for (const command_shape& s : shapes) {
        SCOPED_TRACE(s.name);
        json c = attributes(s.name);
        EXPECT_EQ(c.at("Number"), s.number);
        EXPECT_EQ(c.at("Operation"), s.operation);
        const json& ts = c.at("Transactions");
        // Asserted rather than expected, so a wrong count stops this command before
        // `request_sizes[t]` is read past the transactions the command really has.
        ASSERT_EQ(ts.size(), s.reply_sizes.size());
        for (std::size_t t = 0; t < ts.size(); ++t) {
            // Transaction numbers run from 0 in list order.
            EXPECT_EQ(ts[t].at("Number"), t);
            EXPECT_EQ(ts[t].at("Request").size(), s.request_sizes[t]);
            EXPECT_EQ(ts[t].at("Reply").size(), s.reply_sizes[t]);
            // Every reply of the description opens with these two.
            EXPECT_EQ(words(ts[t].at("Reply")).at(0), "response_code");
            EXPECT_EQ(words(ts[t].at("Reply")).at(1), "device_status");
        }
        // Each response code carries an empty help text.
        for (const json& code : c.at("ResponseCodes")) EXPECT_EQ(code.at("Help"), "");
        // The `const char*` pairs are converted to `std::string` pairs so they compare with what
        // `response_codes` returns.
        EXPECT_EQ(response_codes(c), (std::vector<std::pair<int, std::string>>(s.codes.begin(), s.codes.end())));
    }
}

// One text per English text wherever it recurs; only codes 14 and 30 of command 9 stand in English alone.
TEST_F(CommandItems, ResponseCodeTextsAreOneStringPerEnglishText) {
    // Maps the English part of each description to the full description first seen with it.
    std::map<std::string, std::string> by_english;
    for (const command_shape& s : shapes) {
        json command = attributes(s.name);
        for (const json& code : command.at("ResponseCodes")) {
            std::string d = code.at("Description");
            // For codes 14 and 30 there is no '|', so `find` gives npos and `substr` takes the
            // whole description.
            std::string english = d.substr(0, d.find('|'));
            // `emplace` keeps the first entry for a repeated English text, and the check then
            // requires every later use to match it exactly: code 0 is listed by all seven
            // commands, so it is inserted once and compared six more times.
            auto [it, fresh] = by_english.emplace(english, d);
            EXPECT_EQ(it->second, d) << s.name;
            int value = code.at("Value");
            // Decided by the value alone, across all commands; only command 9 lists 14 and 30.
            bool english_only = value == 14 || value == 30;
            EXPECT_EQ(d.find('|') == std::string::npos, english_only) << s.name << " code " << value;
            if (!english_only) {
                // npos is the largest value, so `fr < de < kt` with `kt` found forces `de` and
                // `fr` to be found too, in the order fr, de, kt.
                auto fr = d.find("|fr|"), de = d.find("|de|"), kt = d.find("|kt|");
                EXPECT_TRUE(fr < de && de < kt && kt != std::string::npos) << d;
            }
        }
    }
    // The values across `shapes` are 0, 2, 5, 6, 8, 14, 16 and 30, so eight texts means each value
    // has one English text in every command that lists it.
    EXPECT_EQ(by_english.size(), 8u);  // the eight texts of this subsystem's commands
}

// ---- wire order -------------------------------------------------------------------------------------------

const std::vector<std::string> identity_reply = {
    "response_code",      "device_status",       "=254",
    "device_type",        "request_preambles",   "universal_revision",
    "transmitter_revision", "software_revision", "hardware_revision&0xF8",
    "physical_signaling_code&0x07", "device_flags", "device_id",
    "response_preambles", "max_num_device_variables", "config_change_counter",
    "extended_fld_device_status", "manufacturer_id", "private_label_distributor",
    "device_profile"};

TEST_F(CommandItems, IdentityCommandsShareOneReplyInWireOrder) {
    json c0 = attributes("read_unique_identifier");
    json c11 = attributes("read_unique_identifier_with_tag");
    json c21 = attributes("read_unique_identifier_with_long_tag");
    // The names include the constant `=254` and the masked items, such as
    // `hardware_revision&0xF8`.
    EXPECT_EQ(reply(c0), identity_reply);
    // Whole transaction JSON is compared, so masks and constants must match as well as names.
    EXPECT_EQ(transaction(c11, 0).at("Reply"), transaction(c0, 0).at("Reply"));
    EXPECT_EQ(transaction(c21, 0).at("Reply"), transaction(c0, 0).at("Reply"));
    EXPECT_EQ(request(c0), std::vector<std::string>{});
    EXPECT_EQ(request(c11), std::vector<std::string>{"tag"});
    EXPECT_EQ(request(c21), std::vector<std::string>{"longTag"});
}

// The list ends in wire order because the items go in at the front, last first.
TEST_F(CommandItems, ItemsAreInsertedAtTheFrontLastFirst) {
    // Collects, in trace order, each reference item's name or `=` plus its constant value.
    std::vector<std::string> names;
    for (const auto& item : item_calls(trace("read_unique_identifier"))) {
        // Each item's calls end with the same Add call, with the same arguments each time.
        EXPECT_EQ(item.back(), "IDDDataItemList.Add(DDDataItem, 1, 0)");
        for (const std::string& call : item)
            if (call.starts_with("IDDItemRef.Init(\"")) names.push_back(call.substr(17, call.find('"', 17) - 17));
            else if (call.starts_with("IDDDataItem.put_Value(I2 ")) names.push_back("=" + call.substr(25, 3));
    }
    std::vector<std::string> expected;
    // The reply in reverse, with masks cut at '&': `hardware_revision&0xF8` becomes
    // `hardware_revision`, and names without '&' stay whole because `find` returns npos.
    for (auto it = identity_reply.rbegin(); it != identity_reply.rend(); ++it)
        expected.push_back(it->substr(0, it->find('&')));
    EXPECT_EQ(names, expected);
}

// ---- exact host calls -------------------------------------------------------------------------------------

TEST_F(CommandItems, CommandTwoMakesExactlyTheseCalls) {
    // The eight calls that make one reference item in the reply: kind 1, a new item reference,
    // mask 0, then appending it to the reply list.
    auto item = [](const char* name) {
        return std::vector<std::string>{"create DDDataItem",
                                        "IDDDataItem.put_Kind(1)",
                                        "create DDItemRef",
                                        std::string("IDDItemRef.Init(\"") + name + "\", 0)",
                                        std::string("IDDDataItem.putref_Reference(") + name + "/VARIABLE)",
                                        "IDDDataItem.put_Mask(0)",
                                        "IDDTransaction.get_Reply()",
                                        "IDDDataItemList.Add(DDDataItem, 1, 0)"};
    };
    // The seven calls for one response code: value, type number, description and empty help, then
    // appending it to the command's list.
    auto code = [](int value, int type, const std::string& text) {
        return std::vector<std::string>{"create DDResponseCode",
                                        "IDDResponseCode.put_Value(" + std::to_string(value) + ")",
                                        "IDDResponseCode.put_Type(" + std::to_string(type) + ")",
                                        "IDDResponseCode.put_Description(\"" + text + "\")",
                                        "IDDResponseCode.put_Help(\"\")",
                                        "IDDCommand.get_ResponseCodes()",
                                        "IDDResponseCodeList.Add(DDResponseCode)"};
    };
    // Command 2's reply in wire order is response_code, device_status, loopCurrent, percentRange,
    // and the trace builds it last first. The trace maps SUCCESS, MISC_ERROR, MISC_WARNING and
    // MODE_ERROR to types 0, 6, 2 and 4.
    std::vector<std::string> expected =
        std::vector<std::string>{"IDDCommand.put_Number(2)",
                                 "IDDCommand.put_Operation(0)",
                                 "create DDTransaction",
                                 "IDDTransaction.put_Number(0)",
                                 "create DDDataItemList",
                                 "IDDTransaction.putref_Request(DDDataItemList)",
                                 "create DDDataItemList",
                                 "IDDTransaction.putref_Reply(DDDataItemList)"} +
        item("percentRange") + item("loopCurrent") + item("device_status") + item("response_code") +
        std::vector<std::string>{"IDDCommand.get_Transactions()", "IDDTransactionList.Add(DDTransaction)",
                                 "create DDResponseCodeList", "IDDCommand.putref_ResponseCodes(DDResponseCodeList)"} +
        code(0, 0, "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn") +
        code(6, 6,
             "Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler|kt|fwi-rudodebaisu "
             "era-") +
        code(8, 2, "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita") +
        code(16, 4, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu");
    // Whole-trace equality, so any extra, missing or reordered host call fails the test.
    EXPECT_EQ(trace("read_pv_current_and_percent_range"), expected);
}

// A constant gets its kind and value and nothing else; every reference item gets a mask, none a qualifier.
TEST_F(CommandItems, ConstantsTakeNoMaskAndNoQualifier) {
    // Command 0 covers the single identity constant, and command 9 covers the many code constants
    // of its status blocks.
    for (const char* name : {"read_unique_identifier", "read_device_variables_and_status"}) {
        SCOPED_TRACE(name);
        set("primary_variable_code", SHORT(0));
        int constants = 0;
        for (const auto& item : item_calls(trace(name))) {
            ASSERT_GE(item.size(), 2u);
            // `item[0]` is the create call, so `item[1]` is always the kind call that sorts
            // constants from references.
            if (item[1] == "IDDDataItem.put_Kind(0)") {
                ++constants;
                // A constant is made in exactly five calls, one of them setting its value as a
                // 16-bit integer variant.
                ASSERT_EQ(item.size(), 5u);
                EXPECT_TRUE(item[2].starts_with("IDDDataItem.put_Value(I2 ")) << item[2];
            } else {
                EXPECT_EQ(item[1], "IDDDataItem.put_Kind(1)");
                // Each reference item sets its mask exactly once.
                EXPECT_EQ(std::count_if(item.begin(), item.end(),
                                        [](const std::string& l) { return l.starts_with("IDDDataItem.put_Mask("); }),
                          1);
            }
            // No item of either command sets Info or Index.
            for (const std::string& l : item)
                EXPECT_FALSE(l.starts_with("IDDDataItem.put_Info") || l.starts_with("IDDDataItem.put_Index")) << l;
        }
        // Command 0 has the one `=254` constant. Command 9 has sixteen over its two transactions,
        // eight of them the `=code` openers of its reply blocks.
        EXPECT_EQ(constants, std::string(name) == "read_unique_identifier" ? 1 : 16);
    }
}

// The session empties the list; the library itself only appends, and replaces the response codes.
TEST_F(CommandItems, ARepeatedRequestAppendsTransactionsAndReplacesCodes) {
    // Both requests go through the described world, so every reference of command 9 resolves.
    auto k = comrt::make_object<world_kernel>(session(), device_world::described());
    ASSERT_EQ(compute_with(session(), k.get(), "read_device_variables_and_status"), comrt::S_OK);
    // The second request passes false and skips emptying the list, so only the library's own
    // handling of the list shows.
    ASSERT_EQ(compute_with(session(), k.get(), "read_device_variables_and_status", false), comrt::S_OK);
    json c = session().find("read_device_variables_and_status")->to_json();
    // Two transactions per request times two requests.
    ASSERT_EQ(c.at("Transactions").size(), 4u);
    // The appended pair repeats the first pair item for item.
    EXPECT_EQ(c.at("Transactions")[2], c.at("Transactions")[0]);
    EXPECT_EQ(c.at("Transactions")[3], c.at("Transactions")[1]);
    // Still eight: the second request replaced the code list instead of adding to it.
    EXPECT_EQ(c.at("ResponseCodes").size(), 8u);
}

// ---- run-time references in a world the test shapes ---------------------------------------------------------

struct reference_case {
    // Names the case in failure output through `PrintTo`.
    const char* title;
    const char* command;
    // Set on the session before the request; command 9 cases leave this empty because its indexes
    // are constants.
    std::vector<std::pair<const char*, SHORT>> codes;  // current values of code variables
    // Applied to a fresh described world before the kernel takes its copy.
    std::function<void(device_world&)> change;         // from the described world
    // Index of the transaction whose reply is compared.
    std::size_t transaction;
    std::vector<std::string> reply;                    // of that transaction
    // Every report of the request, over all transactions.
    std::vector<std::string> reports;                  // all of the request, in order
};

// Each code names an element of the described world.
const std::vector<std::pair<const char*, SHORT>> codes_0_1_244_245 = {{"primary_variable_code", 0},
                                                                     {"secondary_variable_code", 1},
                                                                     {"tertiary_variable_code", 244},
                                                                     {"quaternary_variable_code", 245}};
// Command 3's reply when all four codes resolve: loopCurrent, then a units and value pair for
// elements 0, 1, 244 and 245 in that order.
const std::vector<std::string> dynamic_reply = {"response_code",       "device_status",     "loopCurrent",
                                                "pressure_units",      "pressure_value",    "temperature_units",
                                                "temperature_value",   "percent_range_units", "percentRange",
                                                "ao_units",            "ao_value"};

// Used by the cases that keep the described world unchanged.
void no_change(device_world&) {}

// One device variable's slot in command 9's reply: its code as a constant, then the six members in
// the order the description lists them, the last three masked. With "0" and "pressure" it gives
// `=0`, `pressure_classification`, and so on up to `pressure_family_status&0x0F`.
std::vector<std::string> status_block(const std::string& code, const std::string& classification,
                                      const std::string& units, const std::string& value, const std::string& prefix) {
    return {"=" + code,
            classification,
            units,
            value,
            prefix + "_data_quality&0xC0",
            prefix + "_limit_status&0x30",
            prefix + "_family_status&0x0F"};
}
const std::vector<std::string> pressure_block =
    status_block("0", "pressure_classification", "pressure_units", "pressure_value", "pressure");
const std::vector<std::string> temperature_block =
    status_block("1", "temperature_classification", "temperature_units", "temperature_value", "temperature");
const std::vector<std::string> scaled_block =
    status_block("2", "scaled_classification", "scaled_variable_units", "scaled_value", "scaled");
const std::vector<std::string> percent_block =
    status_block("244", "dummy_variable", "percent_range_units", "percentRange", "percent_range");
const std::vector<std::string> ao_block = status_block("245", "dummy_variable", "ao_units", "ao_value", "ao");
// Where the element is missing, each reference shows as "-", but the three masks are still set.
const std::vector<std::string> unresolved_ao_block = {"=245", "-", "-", "-", "-&0xC0", "-&0x30", "-&0x0F"};
// Each command 9 transaction opens with these three and closes with `time_stamp_int`, with four
// status blocks between them.
const std::vector<std::string> status_open = {"response_code", "device_status", "extended_fld_device_status"};
const std::vector<std::string> status_close = {"time_stamp_int"};

// Two reports "Nothing" for each line of a block of six, from its last line to its first.
std::vector<std::string> missing_block(int first_line, int column) {
    std::vector<std::string> r;
    for (int line = first_line + 5; line >= first_line; --line) r = r + twice(at(hart7, line, column, nothing));
    return r;
}

const reference_case reference_cases[] = {
    {"primary 0", "read_pv", {{"primary_variable_code", 0}}, no_change, 0,
     {"response_code", "device_status", "pressure_units", "pressure_value"}, {}},
    {"primary 2", "read_pv", {{"primary_variable_code", 2}}, no_change, 0,
     {"response_code", "device_status", "scaled_variable_units", "scaled_value"}, {}},
    {"primary 1, not offered as PV but an element", "read_pv", {{"primary_variable_code", 1}}, no_change, 0,
     {"response_code", "device_status", "temperature_units", "temperature_value"}, {}},
    {"primary 250, no element: two reports per reference, value first", "read_pv",
     {{"primary_variable_code", 250}}, no_change, 0, {"response_code", "device_status", "-", "-"},
     twice(R"(00\\02\\0702\\Univ7.ddl: 402,106: reference evaluates to Nothing)") +
         twice(R"(00\\02\\0702\\Univ7.ddl: 402, 52: reference evaluates to Nothing)")},
    {"missing member: one report", "read_pv", {{"primary_variable_code", 0}},
     [](device_world& w) { w.collections.at(u"devPressure").erase(u"DIGITAL_VALUE"); }, 0,
     {"response_code", "device_status", "pressure_units", "-"},
     {R"(00\\02\\0702\\Univ7.ddl: 402,106: reference evaluates to Nothing)"}},
    {"member is a collection: one kind report", "read_pv", {{"primary_variable_code", 0}},
     [](device_world& w) { w.collections.at(u"devPressure").at(u"DIGITAL_UNITS") = u"devTemperature"; }, 0,
     {"response_code", "device_status", "-", "pressure_value"},
     {R"(00\\02\\0702\\Univ7.ddl: 402, 52: reference must evaluate to variable)"}},
    {"four valid codes", "read_dynamic_variables_and_pv_current", codes_0_1_244_245, no_change, 0, dynamic_reply,
     {}},
    {"quaternary 250", "read_dynamic_variables_and_pv_current",
     {{"primary_variable_code", 0}, {"secondary_variable_code", 1}, {"tertiary_variable_code", 244},
      {"quaternary_variable_code", 250}},
     no_change, 0,
     {"response_code", "device_status", "loopCurrent", "pressure_units", "pressure_value", "temperature_units",
      "temperature_value", "percent_range_units", "percentRange", "-", "-"},
     twice(R"(00\\02\\0702\\Univ7.ddl: 451,112: reference evaluates to Nothing)") +
         twice(R"(00\\02\\0702\\Univ7.ddl: 451, 55: reference evaluates to Nothing)")},
    {"every code invalid: quaternary first, value before units", "read_dynamic_variables_and_pv_current",
     {{"primary_variable_code", 3}, {"secondary_variable_code", 4}, {"tertiary_variable_code", 5},
      {"quaternary_variable_code", 6}},
     no_change, 0, {"response_code", "device_status", "loopCurrent", "-", "-", "-", "-", "-", "-", "-", "-"},
     twice(at(universal, 451, 112, nothing)) + twice(at(universal, 451, 55, nothing)) +
         twice(at(universal, 450, 108, nothing)) + twice(at(universal, 450, 53, nothing)) +
         twice(at(universal, 449, 110, nothing)) + twice(at(universal, 449, 54, nothing)) +
         twice(at(universal, 448, 106, nothing)) + twice(at(universal, 448, 52, nothing))},
    {"command 9, first transaction", "read_device_variables_and_status", {}, no_change, 0,
     status_open + pressure_block + temperature_block + scaled_block + percent_block + status_close, {}},
    {"command 9, second transaction", "read_device_variables_and_status", {}, no_change, 1,
     status_open + percent_block + ao_block + pressure_block + temperature_block + status_close, {}},
    {"command 9 without element 245", "read_device_variables_and_status", {},
     [](device_world& w) { w.device_variables().erase(245); }, 1,
     status_open + percent_block + unresolved_ao_block + pressure_block + temperature_block + status_close,
     missing_block(490, 43)},
    {"command 9, a collection without DATA_QUALITY", "read_device_variables_and_status", {},
     [](device_world& w) { w.collections.at(u"devPressure").erase(u"DATA_QUALITY"); }, 0,
     status_open +
         std::vector<std::string>{"=0", "pressure_classification", "pressure_units", "pressure_value", "-&0xC0",
                                  "pressure_limit_status&0x30", "pressure_family_status&0x0F"} +
         temperature_block + scaled_block + percent_block + status_close,
     {"../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_H7.dd: 433, 41: reference "
      "evaluates to Nothing",
      at(hart7, 501, 41, nothing)}},
    {"command 9, a member that is a collection", "read_device_variables_and_status", {},
     [](device_world& w) { w.collections.at(u"devAO").at(u"LIMIT_STATUS") = u"devPressure"; }, 1,
     status_open + percent_block +
         std::vector<std::string>{"=245", "dummy_variable", "ao_units", "ao_value", "ao_data_quality&0xC0", "-&0x30",
                                  "ao_family_status&0x0F"} +
         pressure_block + temperature_block + status_close,
     {"../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_H7.dd: 494, 43: reference "
      "must evaluate to variable"}},
    {"command 9 with no elements at all", "read_device_variables_and_status", {},
     [](device_world& w) { w.device_variables().clear(); }, 0,
     status_open + std::vector<std::string>{"=0", "-", "-", "-", "-&0xC0", "-&0x30", "-&0x0F"} +
         std::vector<std::string>{"=1", "-", "-", "-", "-&0xC0", "-&0x30", "-&0x0F"} +
         std::vector<std::string>{"=2", "-", "-", "-", "-&0xC0", "-&0x30", "-&0x0F"} +
         std::vector<std::string>{"=244", "-", "-", "-", "-&0xC0", "-&0x30", "-&0x0F"} + status_close,
     missing_block(454, 43) + missing_block(446, 41) + missing_block(438, 41) + missing_block(430, 41) +
         missing_block(506, 41) + missing_block(498, 41) + missing_block(490, 43) + missing_block(482, 43)},
};

// Gives failure messages the case title instead of a byte dump of the struct.
void PrintTo(const reference_case& c, std::ostream* os) { *os << c.title; }
void PrintTo(const command_shape& c, std::ostream* os) { *os << c.name; }

// Parameterised over `reference_cases`, one instance per case.
class CommandReferences : public ItemTest, public ::testing::WithParamInterface<reference_case> {};

TEST_P(CommandReferences, ReachTheWorldsVariablesOrReport) {
    const reference_case& c = GetParam();
    // The constructor takes the world by value, so changes must be applied before the kernel is
    // made; later edits to `world` would not reach it.
    device_world world = device_world::described();
    c.change(world);
    for (const auto& [variable, value] : c.codes) set(variable, value);
    auto k = comrt::make_object<world_kernel>(session(), world);
    // The request still succeeds when references fail to resolve; failures show only as "-"
    // entries and reports.
    ASSERT_EQ(compute_with(session(), k.get(), c.command), comrt::S_OK);
    json command = session().find(c.command)->to_json();
    EXPECT_EQ(reply(command, c.transaction), c.reply);
    // Taking the reports also clears them, so the next case starts with none.
    EXPECT_EQ(take_reports(), c.reports);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandReferences, ::testing::ValuesIn(reference_cases),
                         testing_support::printed_name());

// Nothing resolved is shared: every reference reads its index variable and resolves the array anew.
TEST_F(CommandItems, EveryReferenceResolvesAfresh) {
    set("primary_variable_code", SHORT(0));
    set("secondary_variable_code", SHORT(1));
    set("tertiary_variable_code", SHORT(2));
    set("quaternary_variable_code", SHORT(244));
    // Counts the recorded lines that begin with `prefix`.
    auto count = [](const std::vector<std::string>& lines, const std::string& prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    };
    // Built before recording starts, so the counted lines hold only the requests' calls.
    auto k = comrt::make_object<world_kernel>(session(), device_world::described());
    host::reset();
    host::record_nested(false);
    host::start_recording();
    ASSERT_EQ(compute_with(session(), k.get(), "read_dynamic_variables_and_pv_current"), comrt::S_OK);
    auto lines = host::take_lines();
    // Command 3 has four device variables with a units and a value reference each, so 8 array
    // resolutions; each code variable is therefore read twice, once per reference.
    EXPECT_EQ(count(lines, "IDDKernel.ResolveReferenceArray(deviceVariables/REFERENCE_ARRAY)"), 8);
    for (const char* code : {"primary", "secondary", "tertiary", "quaternary"})
        EXPECT_EQ(count(lines, std::string("IDDKernel.ResolveVariable(") + code + "_variable_code/VARIABLE)"), 2)
            << code;
    host::start_recording();
    ASSERT_EQ(compute_with(session(), k.get(), "read_device_variables_and_status"), comrt::S_OK);
    lines = host::take_lines();
    // Two transactions times four blocks times six member references gives 48, each with its own
    // array resolution and element lookup.
    EXPECT_EQ(count(lines, "IDDKernel.ResolveReferenceArray("), 48);
    EXPECT_EQ(count(lines, "IDDKernel.GetElement("), 48);
    EXPECT_EQ(count(lines, "IDDKernel.ResolveVariable("), 0);  // its indexes are constants
    // Resets the host again so later tests start from the same state.
    host::reset();
}

// ---- failing host calls -----------------------------------------------------------------------------------

void set_codes(host::session& s, SHORT pv, SHORT sv, SHORT tv, SHORT qv) {
    // Each code is stored as a 16-bit integer variant, as the codes set in the other tests are.
    s.set_value("primary_variable_code", comrt::variant(pv));
    s.set_value("secondary_variable_code", comrt::variant(sv));
    s.set_value("tertiary_variable_code", comrt::variant(tv));
    s.set_value("quaternary_variable_code", comrt::variant(qv));
}

class CommandFailingCalls : public ItemTest, public ::testing::WithParamInterface<command_shape> {};

TEST_P(CommandFailingCalls, EndTheRequestWithTheirCode) {
    // Quaternary code 250 has no element, so command 3 also runs its unresolved-reference path
    // under injection.
    expect_request_fails_cleanly(GetParam().name, [](host::session& h) { set_codes(h, 0, 1, 244, 250); });
}

// Names each instance after the command's item name.
INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandFailingCalls, ::testing::ValuesIn(shapes),
                         [](const ::testing::TestParamInfo<command_shape>& i) { return std::string(i.param.name); });

// The same in the described world and in worlds where references report, so that resolution, kind tests
// and reports are all under injection whatever the library's own arrays hold.
struct shaped_run {
    const char* title;
    const char* command;
    // Used as the quaternary code; 250 has no element in the described world.
    SHORT quaternary;
    // Applied to a fresh described world inside each session run.
    std::function<void(device_world&)> change;
};

// Covers a resolving reference, a member naming a collection (kind report), an empty element map
// (Nothing reports), and a missing element for command 3.
const shaped_run shaped_runs[] = {
    {"pv_resolves", "read_pv", 0, no_change},
    {"pv_is_no_variable", "read_pv", 0,
     [](device_world& w) { w.collections.at(u"devPressure").at(u"DIGITAL_UNITS") = u"devAO"; }},
    {"pv_has_no_element", "read_pv", 0, [](device_world& w) { w.device_variables().clear(); }},
    {"dynamic_variables_with_a_missing_one", "read_dynamic_variables_and_pv_current", 250, no_change},
};

void PrintTo(const shaped_run& r, std::ostream* os) { *os << r.title; }

class CommandFailingCallsInShapedWorlds : public ItemTest, public ::testing::WithParamInterface<shaped_run> {};

TEST_P(CommandFailingCallsInShapedWorlds, EndTheRequestWithTheirCode) {
    const shaped_run& r = GetParam();
    // The setup runs inside each session the helper makes, so every run gets its own codes, world
    // and kernel.
    expect_fails_cleanly_in_session([&r](host::session& s) {
        set_codes(s, 0, 1, 244, r.quaternary);
        device_world w = device_world::described();
        r.change(w);
        auto k = comrt::make_object<world_kernel>(s, w);
        // The kernel pointer and the command name are captured by value, which keeps both alive in
        // the returned callable; `s` is captured by reference, so the callable must run while that
        // session exists.
        return [&s, k, name = std::string(r.command)] { return compute_with(s, k.get(), name); };
    });
}

INSTANTIATE_TEST_SUITE_P(Worlds, CommandFailingCallsInShapedWorlds, ::testing::ValuesIn(shaped_runs),
                         [](const ::testing::TestParamInfo<shaped_run>& i) { return std::string(i.param.title); });

// ---- tag and long tag -------------------------------------------------------------------------------------

class TagVariables : public ItemTest {};

TEST_F(TagVariables, DeviceClassAloneNoHandlingAndTheTypeTheyHold) {
    // All thirteen class flags, 0 to 12, are cleared, then flag 8 is set; `longTag` then gets type
    // 7 and size 32.
    EXPECT_EQ(trace("longTag"),
              (std::vector<std::string>{
                  "IDDVariable.put_Label(\"Long tag\")",
                  "IDDVariable.put_Help(\"Long Tag- Functions exactly like Tag except the size is larger (max of 32 "
                  "ISO Latin 1 characters).\")",
                  "IDDVariable.get_ClassFlags()", "IDDClassFlags.put_Flag(0, false)", "IDDClassFlags.put_Flag(1, false)",
                  "IDDClassFlags.put_Flag(2, false)", "IDDClassFlags.put_Flag(3, false)",
                  "IDDClassFlags.put_Flag(4, false)", "IDDClassFlags.put_Flag(5, false)",
                  "IDDClassFlags.put_Flag(6, false)", "IDDClassFlags.put_Flag(7, false)",
                  "IDDClassFlags.put_Flag(8, false)", "IDDClassFlags.put_Flag(9, false)",
                  "IDDClassFlags.put_Flag(10, false)", "IDDClassFlags.put_Flag(11, false)",
                  "IDDClassFlags.put_Flag(12, false)", "IDDVariable.get_ClassFlags()", "IDDClassFlags.put_Flag(8, true)",
                  "IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_Type(7)", "IDDVariable.get_TypeInfo()",
                  "IDDTypeInfo.put_Size(32)"}));
    // Same 22-call shape as `longTag`: label, help, two flag rounds (16 calls), then type at index
    // 19 and size at index 21.
    std::vector<std::string> tag = trace("tag");
    ASSERT_EQ(tag.size(), 22u);
    EXPECT_EQ(tag[19], "IDDTypeInfo.put_Type(8)");
    EXPECT_EQ(tag[21], "IDDTypeInfo.put_Size(8)");
}

// The help of `tag` is eight pieces joined with nothing between them.
TEST_F(TagVariables, TagHelpJoinsItsPiecesAsTheyStand) {
    std::string help = attributes("tag").at("Help");
    // The substring checks land inside the joined text, where an added separator between pieces
    // would break the match.
    EXPECT_TRUE(help.starts_with("Tag- Text that is associated"));
    EXPECT_NE(help.find("Control System. This variable is also used"), std::string::npos);
    EXPECT_NE(help.find("utilisée comme pointeur de type"), std::string::npos);
    EXPECT_NE(help.find("Prozeßleitsystem Diese Variable"), std::string::npos);
    EXPECT_NE(help.find("konntoro-rusisutemuni siyousareteiruraberu."), std::string::npos);
    EXPECT_TRUE(help.ends_with("adoresukannrinimo siyousiteimasu."));
    auto fr = help.find("|fr|"), de = help.find("|de|"), kt = help.find("|kt|");
    // As with the response codes, `kt` being found together with `fr < de < kt` proves all three
    // markers are present and in that order.
    EXPECT_TRUE(fr < de && de < kt && kt != std::string::npos);
}

// Both tag variables go through the shared failing-call check, with no codes or world to set up.
TEST_F(TagVariables, FailingCallsEndTheRequest) {
    expect_request_fails_cleanly("tag");
    expect_request_fails_cleanly("longTag");
}

}  // namespace
}  // namespace item_testing
