// The universal configuration commands (6, 7, 8, 12 to 20, 22, 38, 48) and the first common-practice commands
// (33 to 37, 40 to 43) with the variables they carry: the polling address, the device texts, the
// device-specific status bytes, the time stamp and the device-variable code slots. What each command writes
// in wire order, its response codes, what its run-time references reach or report in a device world the
// test shapes, the variables' host calls, and that every failing host call ends a request cleanly.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "case_names.h"
#include "device_world.h"
#include "fixture.h"
#include "language_markers.h"
#include "step_reader.h"

namespace item_testing {
namespace {

using comrt::SHORT;
using words_t = std::vector<std::string>;

// ---- reading a command back -------------------------------------------------------------------------------

// One data item as a word: the referenced name, "-" for a reference item without a reference, "=250" for a
// constant; "+info" and "+index" for its qualifiers.
std::string word(const json& item) {
    std::string w;
    // A constant's value is read as I2 and written after "=", so a constant item holding 250 reads
    // "=250"; the check below requires that no constant carries a Mask.
    if (item.at("Kind") == "DATA_ITEM_CONSTANT") {
        w = "=" + std::to_string(item.at("Value").at("I2").get<int>());
        EXPECT_FALSE(item.contains("Mask")) << "a constant has no mask";
    } else {
        // A reference item with a null Reference reads "-". Any other item reads as the referenced
        // name, and its Mask must be 0.
        const json& r = item.at("Reference");
        w = r.is_null() ? "-" : r.at("name").get<std::string>();
        EXPECT_EQ(item.at("Mask"), 0) << w;  // every item here is the whole value
    }
    // Qualifiers are added in a fixed order, Info before Index, so a code slot reads
    // "device_variable_code_1+info+index" and never "+index+info".
    if (item.contains("Info")) w += "+info";
    if (item.contains("Index")) w += "+index";
    return w;
}

// Keeps the list order, so comparing two word vectors also checks the wire order of the items.
words_t words(const json& list) {
    words_t out;
    for (const json& item : list) out.push_back(word(item));
    return out;
}

// Gives the words of transaction t's Reply list, the first transaction by default; at() throws if
// the command has fewer transactions than t + 1.
words_t reply(const json& command, std::size_t t = 0) { return words(command.at("Transactions").at(t).at("Reply")); }

// Takes the left vector by value and appends the right one, so it can chain expectation lists. For
// example, status + loop_configuration gives the four words response_code, device_status,
// polling_address and loop_current_mode.
template <class T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every reply in the tables below begins with these two items in this order.
const words_t status = {"response_code", "device_status"};

// ---- the commands as the text tabulates them, in wire order ---------------------------------------------------

struct transaction_case {
    // The expected words of one transaction's Request and Reply lists, written as word() writes
    // them.
    words_t request;
    words_t reply;
};

// A response code: value, type, and whether its text is English alone.
struct code_case {
    int value;
    // Compared with the "Type" text the command's JSON holds for the code.
    const char* type;
    // When true, the code's Description must carry no language pieces, so languages() must give ""
    // rather than "fr de kt".
    bool english_only = false;
};

struct command_case {
    // The name under which the command is looked up. It is also the test-instance name, so it has
    // to be a valid identifier.
    const char* name;
    int number;
    // The Operation text the JSON must hold: "READ", "WRITE" or "COMMAND".
    const char* operation;
    // One entry per transaction, in transaction-number order. Only commands 38 and 48 have two.
    std::vector<transaction_case> transactions;
    std::vector<code_case> codes;
};

// gtest calls this to print a parameter in failure output, so a failing case shows only the
// command name.
void PrintTo(const command_case& c, std::ostream* os) { *os << c.name; }

// Codes that several commands share, defined once with the same value and type. busy is the only
// one whose text is English alone.
const code_case success{0, "SUCCESS"}, too_few{5, "DATA_ENTRY_ERROR"}, device_error{6, "MISC_ERROR"},
    write_protected{7, "MODE_ERROR"}, restricted{16, "MODE_ERROR"}, busy{32, "MODE_ERROR", true};

// Code lists that many commands reuse unchanged. Commands with their own codes spell them out in
// full in the table below.
const std::vector<code_case> read_codes = {success, restricted, busy};
const std::vector<code_case> write_codes = {success, too_few, device_error, write_protected, restricted, busy};
const std::vector<code_case> self_test_codes = {success, device_error, restricted, busy};

// Command 6 uses this list twice: as its whole request and as the tail of its reply.
const words_t loop_configuration = {"polling_address", "loop_current_mode"};
// The reference of each name resolved with the default values (PV code 0, every slot 0).
const words_t classifications(4, "pressure_classification");
const words_t pv_sensor = {"pressure_serialNum", "pressure_units", "pressure_usl", "pressure_lsl",
                           "pressure_minSpan"};
// The one constant item is eighth, after write_protect. It reads "=250" in every world, because a
// constant resolves nothing.
const words_t pv_output = {"loop_alarm_code", "transfer_function", "pressure_units", "upperRange_value",
                           "lowerRange_value", "pressure_damping", "write_protect", "=250",
                           "analog_channel_flags"};
const words_t tag_descriptor_date = {"tag", "descriptor", "date"};
const words_t status_bytes = {"device_specific_status_0", "device_specific_status_1", "device_specific_status_2",
                              "device_specific_status_3", "device_specific_status_4", "device_specific_status_5",
                              "extended_fld_device_status", "=0", "standardized_status_0"};

// Adds "+info" to each reference word and leaves constants such as "=0" unchanged. Command 48's
// second transaction uses it on both its request and its reply.
words_t informed(words_t w) {
    for (std::string& s : w)
        if (!s.starts_with("=")) s += "+info";
    return w;
}

// The three reply words of one command-33 slot: the code with both qualifiers, then units and
// value as the default values resolve them (slot codes 0).
words_t slot(int n) {
    std::string code = "device_variable_code_" + std::to_string(n) + "+info+index";
    return {code, "pressure_units", "pressure_value"};
}
// The code word of slots 1 to 4. This is command 33's whole request.
words_t slot_codes() {
    words_t w;
    for (int n = 1; n <= 4; ++n) w.push_back(slot(n)[0]);
    return w;
}

// Listed in table order, not by command number. The count test below requires exactly 24 entries,
// and every parameterized suite that uses this table runs once per entry.
const command_case commands[] = {
    {"write_polling_address", 6, "WRITE", {{loop_configuration, status + loop_configuration}},
     {success, {2, "DATA_ENTRY_ERROR", true}, too_few, device_error, write_protected, {12, "MODE_ERROR", true},
      restricted, busy}},
    {"read_loop_configuration", 7, "READ", {{{}, status + loop_configuration}}, {success, restricted}},
    {"read_dynamic_variable_classification", 8, "READ", {{{}, status + classifications}}, {success, restricted}},
    {"read_pv_sensor_info", 14, "READ", {{{}, status + pv_sensor}}, read_codes},
    {"read_pv_output_info", 15, "READ", {{{}, status + pv_output}}, read_codes},
    {"read_message", 12, "READ", {{{}, status + words_t{"message"}}}, read_codes},
    {"write_message", 17, "WRITE", {{{"message"}, status + words_t{"message"}}}, write_codes},
    {"read_tag_descriptor_date", 13, "READ", {{{}, status + tag_descriptor_date}}, read_codes},
    {"write_tag_descriptor_date", 18, "WRITE", {{tag_descriptor_date, status + tag_descriptor_date}},
     {success, too_few, device_error, write_protected, {9, "DATA_ENTRY_ERROR", true}, restricted, busy}},
    {"read_final_assembly_number", 16, "READ", {{{}, status + words_t{"final_assembly_number"}}}, read_codes},
    {"write_final_assembly_number", 19, "WRITE",
     {{{"final_assembly_number"}, status + words_t{"final_assembly_number"}}}, write_codes},
    {"read_long_tag", 20, "READ", {{{}, status + words_t{"longTag"}}}, read_codes},
    {"write_long_tag", 22, "WRITE", {{{"longTag"}, status + words_t{"longTag"}}},
     write_codes + std::vector<code_case>{{33, "MODE_ERROR", true}, {34, "MODE_ERROR", true},
                                          {35, "MODE_ERROR", true}, {36, "MODE_ERROR", true}}},
    {"reset_configuration_change_flag", 38, "COMMAND",
     {{{}, status + words_t{"config_change_counter"}},
      {{"config_change_counter+info"}, status + words_t{"config_change_counter+info"}}},
     {success, too_few, device_error, write_protected, {9, "MISC_ERROR", true}, restricted}},
    {"read_additional_device_status", 48, "READ",
     {{{}, status + status_bytes}, {informed(status_bytes), status + informed(status_bytes)}},
     {success, too_few, device_error, {8, "MISC_WARNING"}, {14, "MISC_WARNING", true}, restricted}},
    {"read_device_variables", 33, "READ", {{slot_codes(), status + slot(1) + slot(2) + slot(3) + slot(4)}},
     {success, {2, "DATA_ENTRY_ERROR"}, too_few, device_error, {8, "MISC_WARNING"}, restricted}},
    {"write_pv_damping_value", 34, "WRITE", {{{"pressure_damping"}, status + words_t{"pressure_damping"}}},
     {success, {3, "DATA_ENTRY_ERROR"}, {4, "DATA_ENTRY_ERROR"}, too_few, device_error, write_protected,
      {8, "DATA_ENTRY_WARNING"}, restricted, busy}},
    {"write_pv_range_values", 35, "WRITE",
     {{{"pressure_units+info", "upperRange_value", "lowerRange_value"},
       status + words_t{"pressure_units+info", "upperRange_value", "lowerRange_value"}}},
     {success, {2, "DATA_ENTRY_ERROR"}, too_few, device_error, write_protected, {8, "DATA_ENTRY_WARNING"},
      {9, "DATA_ENTRY_ERROR"}, {10, "DATA_ENTRY_ERROR"}, {11, "DATA_ENTRY_ERROR"}, {12, "DATA_ENTRY_ERROR"},
      {13, "DATA_ENTRY_ERROR"}, {14, "DATA_ENTRY_WARNING"}, restricted, {18, "DATA_ENTRY_ERROR"},
      {29, "DATA_ENTRY_ERROR", true}, busy}},
    {"set_pv_upper_range_value", 36, "COMMAND", {{{}, status}},
     {success, device_error, write_protected, {8, "DATA_ENTRY_WARNING"}, {9, "PROCESS_ERROR"},
      {10, "PROCESS_ERROR"}, {14, "DATA_ENTRY_WARNING"}, restricted, {29, "DATA_ENTRY_ERROR", true}, busy}},
    {"set_pv_lower_range_value", 37, "COMMAND", {{{}, status}},
     {success, device_error, write_protected, {9, "PROCESS_ERROR"}, {10, "PROCESS_ERROR"},
      {14, "DATA_ENTRY_WARNING"}, restricted, {29, "DATA_ENTRY_ERROR", true}, busy}},
    {"enter_exit_fixed_pv_current_mode", 40, "COMMAND", {{{"loopCurrent"}, status + words_t{"loopCurrent"}}},
     {success, {3, "DATA_ENTRY_ERROR"}, {4, "DATA_ENTRY_ERROR"}, too_few, device_error, write_protected,
      {11, "MODE_ERROR"}, restricted, busy}},
    {"perform_self_test", 41, "COMMAND", {{{}, status}}, self_test_codes},
    {"perform_device_reset", 42, "COMMAND", {{{}, status}}, self_test_codes},
    {"set_pv_zero", 43, "COMMAND", {{{}, status}},
     {success, device_error, write_protected, {9, "PROCESS_ERROR"}, {10, "PROCESS_ERROR"}, restricted, busy}},
};

// Item counts and code counts as the text states them, against the table above.
TEST(ConfigurationCommandTable, AgreesWithTheStatedCounts) {
    // Name → (reply item count including the two status items, response code count). For example,
    // read_pv_output_info gives 2 + 9 = 11 items and 3 codes.
    const std::map<std::string, std::pair<std::size_t, std::size_t>> reply_items_and_codes = {
        {"write_polling_address", {4, 8}}, {"read_loop_configuration", {4, 2}},
        {"read_dynamic_variable_classification", {6, 2}}, {"read_pv_sensor_info", {7, 3}},
        {"read_pv_output_info", {11, 3}}, {"read_device_variables", {14, 6}}, {"write_pv_damping_value", {3, 9}},
        {"write_pv_range_values", {5, 16}}, {"set_pv_upper_range_value", {2, 10}},
        {"set_pv_lower_range_value", {2, 9}}, {"enter_exit_fixed_pv_current_mode", {3, 9}},
        {"set_pv_zero", {2, 7}}, {"read_additional_device_status", {11, 6}}};
    for (const command_case& c : commands) {
        auto it = reply_items_and_codes.find(c.name);
        // Commands that this map does not list are skipped. The map checks 13 of the 24.
        if (it == reply_items_and_codes.end()) continue;
        // Only the first transaction's reply is counted. For command 48 both transactions have 11
        // items anyway.
        EXPECT_EQ(c.transactions[0].reply.size(), it->second.first) << c.name;
        EXPECT_EQ(c.codes.size(), it->second.second) << c.name;
    }
    EXPECT_EQ(std::size(commands), 24u);
}

// A parameterized fixture that gets one command_case per instance from the table through ValuesIn.
class ConfigurationCommands : public ItemTest, public ::testing::WithParamInterface<command_case> {};

// With the default values every reference resolves: the data items in wire order and no report.
TEST_P(ConfigurationCommands, WriteTheirItemsInWireOrderAndTheirCodes) {
    const command_case& c = GetParam();
    // attributes returns the command as JSON. The test reads its Number, Operation, Transactions
    // and ResponseCodes from it.
    json command = attributes(c.name);
    // With the default values no reference may report anything, so the report list must be empty.
    EXPECT_EQ(take_reports(), words_t{});
    EXPECT_EQ(command.at("Number"), c.number);
    EXPECT_EQ(command.at("Operation"), c.operation);
    const json& ts = command.at("Transactions");
    // ASSERT stops the test before the loop below could index past the expected transactions.
    ASSERT_EQ(ts.size(), c.transactions.size());
    for (std::size_t t = 0; t < ts.size(); ++t) {
        // Transactions are numbered from 0 in list order.
        EXPECT_EQ(ts[t].at("Number"), t);
        EXPECT_EQ(words(ts[t].at("Request")), c.transactions[t].request) << "transaction " << t;
        EXPECT_EQ(words(ts[t].at("Reply")), c.transactions[t].reply) << "transaction " << t;
    }
    const json& codes = command.at("ResponseCodes");
    // ASSERT here keeps the loop from reading c.codes past its end when the JSON has more codes
    // than the table.
    ASSERT_EQ(codes.size(), c.codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // Adds the code value to any failure message from this iteration.
        SCOPED_TRACE(c.codes[i].value);
        EXPECT_EQ(codes[i].at("Value"), c.codes[i].value);
        EXPECT_EQ(codes[i].at("Type"), c.codes[i].type);
        // Every response code has an empty Help.
        EXPECT_EQ(codes[i].at("Help"), "");
        // Full texts carry the three non-English pieces, in the order fr, de, kt.
        EXPECT_EQ(languages(codes[i].at("Description")), c.codes[i].english_only ? "" : "fr de kt");
    }
}

// Each instance is named after its command. The same naming is used for the failing-call suite
// further down.
INSTANTIATE_TEST_SUITE_P(Each, ConfigurationCommands, ::testing::ValuesIn(commands),
                         [](const ::testing::TestParamInfo<command_case>& i) { return std::string(i.param.name); });

class ConfigurationCommandItems : public ItemTest {};

// One English text stands for one whole text in every command that lists it, whatever value and type the
// command gives it; values that recur with another meaning carry another text.
TEST_F(ConfigurationCommandItems, ResponseCodeTextsAreOneStringPerEnglishText) {
    // English part → the first full text seen with it.
    std::map<std::string, std::string> by_english;
    // (command name, code value) → the English part of that code's text. The checks at the end use
    // it to compare codes that share a value across commands.
    std::map<std::pair<std::string, int>, std::string> english_of;
    for (const command_case& c : commands) {
        const json command = attributes(c.name);
        for (const json& code : command.at("ResponseCodes")) {
            std::string d = code.at("Description");
            // The English part is everything before the first '|'. If a text has no '|', find
            // returns npos and the whole text is used.
            std::string english = d.substr(0, d.find('|'));
            // emplace keeps the first text stored for an English part. The check that follows then
            // requires every later text with the same English part to be identical, language
            // pieces included.
            auto [it, fresh] = by_english.emplace(english, d);
            EXPECT_EQ(it->second, d) << c.name;
            english_of[{c.name, code.at("Value").get<int>()}] = english;
        }
    }
    // 33 distinct English texts across all 24 commands.
    EXPECT_EQ(by_english.size(), 33u);  // the response-code texts these commands use, as listed for them
    // The value 9 carries one text in commands 36 and 37 and another in command 35. The same kind
    // of check for value 14 separates command 37 from 35 and 36.
    EXPECT_NE(english_of.at({"write_pv_range_values", 9}), english_of.at({"set_pv_upper_range_value", 9}));
    EXPECT_EQ(english_of.at({"set_pv_upper_range_value", 9}), english_of.at({"set_pv_lower_range_value", 9}));
    EXPECT_EQ(english_of.at({"write_pv_range_values", 14}), english_of.at({"set_pv_upper_range_value", 14}));
    EXPECT_NE(english_of.at({"set_pv_upper_range_value", 14}), english_of.at({"set_pv_lower_range_value", 14}));
    EXPECT_NE(english_of.at({"write_tag_descriptor_date", 9}), english_of.at({"reset_configuration_change_flag", 9}));
    EXPECT_NE(english_of.at({"read_additional_device_status", 8}), english_of.at({"read_device_variables", 8}));
}

// ---- exact host calls -------------------------------------------------------------------------------------

std::vector<std::string> plain_item(const std::string& name, const char* list, bool info = false) {
    // A plain item has Kind 1, its name initialised with 0 and resolved as a VARIABLE, and mask 0.
    // These steps come before the optional Info flag and before the item is added to the chosen
    // list.
    std::vector<std::string> calls = {"create DDDataItem",
                                      "IDDDataItem.put_Kind(1)",
                                      "create DDItemRef",
                                      "IDDItemRef.Init(\"" + name + "\", 0)",
                                      "IDDDataItem.putref_Reference(" + name + "/VARIABLE)",
                                      "IDDDataItem.put_Mask(0)"};
    if (info) calls.push_back("IDDDataItem.put_Info(true)");
    // list is "Request" or "Reply". For example, plain_item("tag", "Reply") makes eight calls,
    // ending with IDDTransaction.get_Reply() and the Add.
    calls.push_back(std::string("IDDTransaction.get_") + list + "()");
    calls.push_back("IDDDataItemList.Add(DDDataItem, 1, 0)");
    return calls;
}

// The calls of one response code, its text read back from what the library wrote.
std::vector<std::string> code_calls(const json& code) {
    // Maps each type name to the number put_Type must receive. The JSON "Type" text must be one of
    // these seven, or at() throws.
    const std::map<std::string, int> types = {{"SUCCESS", 0},    {"DATA_ENTRY_WARNING", 1}, {"MISC_WARNING", 2},
                                              {"DATA_ENTRY_ERROR", 3}, {"MODE_ERROR", 4}, {"PROCESS_ERROR", 5},
                                              {"MISC_ERROR", 6}};
    return {"create DDResponseCode",
            "IDDResponseCode.put_Value(" + std::to_string(code.at("Value").get<int>()) + ")",
            "IDDResponseCode.put_Type(" + std::to_string(types.at(code.at("Type"))) + ")",
            "IDDResponseCode.put_Description(\"" + code.at("Description").get<std::string>() + "\")",
            "IDDResponseCode.put_Help(\"\")",
            "IDDCommand.get_ResponseCodes()",
            "IDDResponseCodeList.Add(DDResponseCode)"};
}

std::vector<std::string> new_transaction(int number) {
    // The Request list is created and set on every transaction, including those whose request
    // stays empty.
    return {"create DDTransaction", "IDDTransaction.put_Number(" + std::to_string(number) + ")",
            "create DDDataItemList", "IDDTransaction.putref_Request(DDDataItemList)"};
}
// The Reply list is created after the request items are added.
const std::vector<std::string> new_reply = {"create DDDataItemList", "IDDTransaction.putref_Reply(DDDataItemList)"};
// A transaction is added to the command only once its reply items are done.
const std::vector<std::string> add_transaction = {"IDDCommand.get_Transactions()",
                                                  "IDDTransactionList.Add(DDTransaction)"};

// Two transactions, INFO only on the counter of the second; the codes follow the transactions.
TEST_F(ConfigurationCommandItems, CommandThirtyEightMakesExactlyTheseCalls) {
    // trace records the host calls made while the named item is computed.
    auto lines = trace("reset_configuration_change_flag");
    // The codes are read from the JSON so that their descriptions need not be restated here.
    json c = session().find("reset_configuration_change_flag")->to_json();
    // Operation 2 is what the table calls "COMMAND" for command 38.
    std::vector<std::string> expected = {"IDDCommand.put_Number(38)", "IDDCommand.put_Operation(2)"};
    // The reply items are added counter first, then device_status, then response_code, which is
    // the reverse of the wire order the JSON lists. Only the second transaction sets Info, on both
    // its request and its reply counter.
    expected = expected + new_transaction(0) + new_reply + plain_item("config_change_counter", "Reply") +
               plain_item("device_status", "Reply") + plain_item("response_code", "Reply") + add_transaction +
               new_transaction(1) + plain_item("config_change_counter", "Request", true) + new_reply +
               plain_item("config_change_counter", "Reply", true) + plain_item("device_status", "Reply") +
               plain_item("response_code", "Reply") + add_transaction +
               words_t{"create DDResponseCodeList", "IDDCommand.putref_ResponseCodes(DDResponseCodeList)"};
    // The response-code calls come after both transactions, in the JSON's code order.
    for (const json& code : c.at("ResponseCodes")) expected = expected + code_calls(code);
    EXPECT_EQ(lines, expected);
}

// Commands 41 and 42 differ in their number alone; their request list is set although it stays empty.
TEST_F(ConfigurationCommandItems, SelfTestAndResetDifferInTheNumberAlone) {
    auto self_test = trace("perform_self_test");
    auto reset = trace("perform_device_reset");
    // With equal sizes, the std::equal below compares every call after the first.
    ASSERT_EQ(self_test.size(), reset.size());
    EXPECT_EQ(self_test[0], "IDDCommand.put_Number(41)");
    EXPECT_EQ(reset[0], "IDDCommand.put_Number(42)");
    // Everything from put_Operation on is the same for both commands, so the codes are identical
    // too.
    EXPECT_TRUE(std::equal(self_test.begin() + 1, self_test.end(), reset.begin() + 1));
    // Positions 2 to 7 are the four transaction-opening calls and the two reply-list calls. The
    // request list is created and set even though no request item follows.
    EXPECT_EQ(std::vector<std::string>(self_test.begin() + 2, self_test.begin() + 8), new_transaction(0) + new_reply);
}

// The host empties the transaction list before each request; the library only appends, and replaces the codes.
TEST_F(ConfigurationCommandItems, ARepeatedRequestAppendsTransactionsAndReplacesCodes) {
    // One command with two transactions and one with a single transaction, so the doubling shows
    // for both shapes.
    for (const char* name : {"reset_configuration_change_flag", "set_pv_zero"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(compute_with(session(), session().kernel(), name), comrt::S_OK);
        json first = session().find(name)->to_json();
        // The second compute runs on the same session. Its last argument differs from the first
        // call's.
        ASSERT_EQ(compute_with(session(), session().kernel(), name, false), comrt::S_OK);
        json second = session().find(name)->to_json();
        const json& ts = second.at("Transactions");
        const std::size_t n = first.at("Transactions").size();
        // Command 38 goes from 2 to 4 transactions, and set_pv_zero from 1 to 2.
        ASSERT_EQ(ts.size(), 2 * n);
        // The appended transactions repeat the first ones entry for entry, numbers included.
        for (std::size_t t = 0; t < n; ++t) EXPECT_EQ(ts[n + t], ts[t]);
        // The code list is equal, not doubled, because each request sets a new response-code list.
        EXPECT_EQ(second.at("ResponseCodes"), first.at("ResponseCodes"));
    }
}

// ---- run-time references in a world the test shapes ---------------------------------------------------------

// The described world with the dynamic-variable mapping and the members commands 14, 15 and 34 reach.
device_world mapped_world() {
    // Entries 0 to 3 of dynamic_variables lead through collections to the four device-variable
    // collections, each by its DEVICE_VARIABLE member.
    device_world w = device_world::described();
    w.arrays[u"dynamic_variables"] = {
        {0, u"primary_variable"}, {1, u"secondary_variable"}, {2, u"tertiary_variable"}, {3, u"quaternary_variable"}};
    w.collections[u"primary_variable"] = {{u"DEVICE_VARIABLE", u"devPressure"}};
    w.collections[u"secondary_variable"] = {{u"DEVICE_VARIABLE", u"devTemperature"}};
    w.collections[u"tertiary_variable"] = {{u"DEVICE_VARIABLE", u"devScaled"}};
    w.collections[u"quaternary_variable"] = {{u"DEVICE_VARIABLE", u"devPercentRange"}};
    // at() requires devPressure and devScaled to exist already in the described world, and throws
    // if they do not. Only the members named here are added or overwritten.
    auto& pressure = w.collections.at(u"devPressure");
    pressure[u"SENSOR_SERIAL_NUMBER"] = u"pressure_serialNum";
    pressure[u"UPPER_SENSOR_LIMIT"] = u"pressure_usl";
    pressure[u"LOWER_SENSOR_LIMIT"] = u"pressure_lsl";
    pressure[u"MINIMUM_SPAN"] = u"pressure_minSpan";
    pressure[u"DAMPING_VALUE"] = u"pressure_damping";
    auto& scaled = w.collections.at(u"devScaled");
    scaled[u"SENSOR_SERIAL_NUMBER"] = u"scaled_serialNum";
    scaled[u"UPPER_SENSOR_LIMIT"] = u"scaled_usl";
    scaled[u"LOWER_SENSOR_LIMIT"] = u"scaled_lsl";
    scaled[u"MINIMUM_SPAN"] = u"scaled_minSpan";
    // devScaled's damping names the pressure damping variable. The case where
    // primary_variable_code is 2 therefore reaches pressure_damping.
    scaled[u"DAMPING_VALUE"] = u"pressure_damping";
    return w;
}

// The change for cases that use the mapped world as it is.
void no_change(device_world&) {}

// The two report texts checked below: an element or member that does not exist, and a member that
// names a non-variable item.
const std::string nothing = "reference evaluates to Nothing";
const std::string not_variable = "reference must evaluate to variable";
// Raw strings, so each backslash pair is kept literally in the expected report text.
const char* const universal = R"(00\\02\\0702\\Univ7.ddl)";
const char* const common_practice = R"(00\\03\\0902\\Common9.ddl)";

// Builds a report as path, position and message. at(universal, 702, 36, nothing) gives the path
// followed by ": 702, 36: reference evaluates to Nothing", because %4d and %3d pad to four and
// three characters.
std::string at(const char* path, int line, int column, const std::string& message) {
    char position[32];
    std::snprintf(position, sizeof position, ":%4d,%3d: ", line, column);
    return path + std::string(position) + message;
}
// n copies of one report. A reference whose member checks run twice reports twice at the same
// position.
words_t times(int n, const std::string& report) { return words_t(n, report); }

struct reference_case {
    // Printed by PrintTo and used as the test-instance name.
    const char* title;
    const char* command;
    std::vector<std::pair<const char*, SHORT>> codes;  // current values of index variables
    // Applied to a fresh copy of mapped_world() before the kernel is made.
    std::function<void(device_world&)> change;         // from the mapped world
    // Which transaction's request and reply are compared. Every case here uses 0.
    std::size_t transaction;
    words_t request;  // of that transaction
    // The expected reply words of that transaction, status items included.
    words_t reply;
    words_t reports;  // all of the request, in order
};

void PrintTo(const reference_case& c, std::ostream* os) { *os << c.title; }

// The five sensor items of command 14 when every reference fails.
const words_t pv_250 = {"-", "-", "-", "-", "-"};

// The failing-call suite below picks entries 1, 4, 8 and 12 by position, so inserting or
// reordering cases changes what that suite covers. Reports come from the last item to the first.
// For example, removing element 3 gives one report at column 36 and then two at column 52, all
// before any other item resolves.
const reference_case reference_cases[] = {
    {"classification of the four mapped variables", "read_dynamic_variable_classification", {}, no_change, 0, {},
     status + words_t{"pressure_classification", "temperature_classification", "scaled_classification",
                      "dummy_variable"},
     {}},
    {"no element 3: three reports, before the others", "read_dynamic_variable_classification", {},
     [](device_world& w) { w.arrays.at(u"dynamic_variables").erase(3); }, 0, {},
     status + words_t{"pressure_classification", "temperature_classification", "scaled_classification", "-"},
     words_t{at(universal, 702, 36, nothing)} + times(2, at(universal, 702, 52, nothing))},
    {"no DEVICE_VARIABLE member: two reports", "read_dynamic_variable_classification", {},
     [](device_world& w) { w.collections.at(u"secondary_variable").clear(); }, 0, {},
     status + words_t{"pressure_classification", "-", "scaled_classification", "dummy_variable"},
     times(2, at(universal, 700, 52, nothing))},
    {"no CLASSIFICATION member: one report", "read_dynamic_variable_classification", {},
     [](device_world& w) { w.collections.at(u"devPressure").erase(u"CLASSIFICATION"); }, 0, {},
     status + words_t{"-", "temperature_classification", "scaled_classification", "dummy_variable"},
     {at(universal, 699, 52, nothing)}},
    {"CLASSIFICATION is a collection: one kind report", "read_dynamic_variable_classification", {},
     [](device_world& w) { w.collections.at(u"devScaled").at(u"CLASSIFICATION") = u"devAO"; }, 0, {},
     status + words_t{"pressure_classification", "temperature_classification", "-", "dummy_variable"},
     {at(universal, 701, 52, not_variable)}},
    {"PV sensor of the scaled variable", "read_pv_sensor_info", {{"primary_variable_code", 2}}, no_change, 0, {},
     status + words_t{"scaled_serialNum", "scaled_variable_units", "scaled_usl", "scaled_lsl", "scaled_minSpan"},
     {}},
    {"PV sensor with no element: ten reports from the last line", "read_pv_sensor_info",
     {{"primary_variable_code", 250}}, no_change, 0, {}, status + pv_250,
     times(2, at(universal, 726, 52, nothing)) + times(2, at(universal, 725, 52, nothing)) +
         times(2, at(universal, 724, 52, nothing)) + times(2, at(universal, 723, 52, nothing)) +
         times(2, at(universal, 722, 52, nothing))},
    {"PV output with no element: four reports", "read_pv_output_info", {{"primary_variable_code", 250}}, no_change,
     0, {},
     status + words_t{"loop_alarm_code", "transfer_function", "-", "upperRange_value", "lowerRange_value", "-",
                      "write_protect", "=250", "analog_channel_flags"},
     times(2, at(universal, 761, 52, nothing)) + times(2, at(universal, 758, 52, nothing))},
    {"PV output whose damping is a collection", "read_pv_output_info", {{"primary_variable_code", 0}},
     [](device_world& w) { w.collections.at(u"devPressure").at(u"DAMPING_VALUE") = u"devScaled"; }, 0, {},
     status + words_t{"loop_alarm_code", "transfer_function", "pressure_units", "upperRange_value",
                      "lowerRange_value", "-", "write_protect", "=250", "analog_channel_flags"},
     {at(universal, 761, 52, not_variable)}},
    {"four slots, four device variables", "read_device_variables",
     {{"device_variable_code_1", 245}, {"device_variable_code_2", 244}, {"device_variable_code_3", 2},
      {"device_variable_code_4", 1}},
     no_change, 0, slot_codes(),
     status + words_t{slot(1)[0], "ao_units", "ao_value", slot(2)[0], "percent_range_units", "percentRange",
                      slot(3)[0], "scaled_variable_units", "scaled_value", slot(4)[0], "temperature_units",
                      "temperature_value"},
     {}},
    {"slot 3 holds 250: four reports, value first", "read_device_variables",
     {{"device_variable_code_1", 0}, {"device_variable_code_2", 0}, {"device_variable_code_3", 250},
      {"device_variable_code_4", 0}},
     no_change, 0, slot_codes(),
     status + slot(1) + slot(2) + words_t{slot(3)[0], "-", "-"} + slot(4),
     times(2, at(common_practice, 2616, 53, nothing)) + times(2, at(common_practice, 2615, 53, nothing))},
    {"every slot without element: slot 4 first", "read_device_variables",
     {{"device_variable_code_1", 3}, {"device_variable_code_2", 4}, {"device_variable_code_3", 5},
      {"device_variable_code_4", 6}},
     no_change, 0, slot_codes(),
     status + words_t{slot(1)[0], "-", "-", slot(2)[0], "-", "-", slot(3)[0], "-", "-", slot(4)[0], "-", "-"},
     times(2, at(common_practice, 2619, 53, nothing)) + times(2, at(common_practice, 2618, 53, nothing)) +
         times(2, at(common_practice, 2616, 53, nothing)) + times(2, at(common_practice, 2615, 53, nothing)) +
         times(2, at(common_practice, 2613, 53, nothing)) + times(2, at(common_practice, 2612, 53, nothing)) +
         times(2, at(common_practice, 2610, 53, nothing)) + times(2, at(common_practice, 2609, 53, nothing))},
    {"slot value member missing and units a collection", "read_device_variables",
     {{"device_variable_code_1", 0}, {"device_variable_code_2", 0}, {"device_variable_code_3", 0},
      {"device_variable_code_4", 1}},
     [](device_world& w) {
         // devTemperature is what slot code 1 reaches, so only slot 4 changes. Its value member
         // now reports Nothing and its units member reports not_variable, and both items go on
         // without a reference.
         w.collections.at(u"devTemperature").erase(u"DIGITAL_VALUE");
         w.collections.at(u"devTemperature").at(u"DIGITAL_UNITS") = u"devPressure";
     },
     0, slot_codes(), status + slot(1) + slot(2) + slot(3) + words_t{slot(4)[0], "-", "-"},
     {at(common_practice, 2619, 53, nothing), at(common_practice, 2618, 53, not_variable)}},
    {"damping of the scaled PV is the pressure's", "write_pv_damping_value", {{"primary_variable_code", 2}},
     no_change, 0, {"pressure_damping"}, status + words_t{"pressure_damping"}, {}},
    {"damping with no element: request reported before reply", "write_pv_damping_value",
     {{"primary_variable_code", 7}}, no_change, 0, {"-"}, status + words_t{"-"},
     times(2, at(common_practice, 2455, 52, nothing)) + times(2, at(common_practice, 2459, 82, nothing))},
    {"range units of the scaled PV", "write_pv_range_values", {{"primary_variable_code", 2}}, no_change, 0,
     {"scaled_variable_units+info", "upperRange_value", "lowerRange_value"},
     status + words_t{"scaled_variable_units+info", "upperRange_value", "lowerRange_value"}, {}},
    {"range units with no element keep INFO", "write_pv_range_values", {{"primary_variable_code", 250}}, no_change,
     0, {"-+info", "upperRange_value", "lowerRange_value"},
     status + words_t{"-+info", "upperRange_value", "lowerRange_value"},
     times(2, at(common_practice, 241, 52, nothing)) + times(2, at(common_practice, 246, 52, nothing))},
    {"range units member missing: one report each", "write_pv_range_values", {{"primary_variable_code", 0}},
     [](device_world& w) { w.collections.at(u"devPressure").erase(u"DIGITAL_UNITS"); }, 0,
     {"-+info", "upperRange_value", "lowerRange_value"},
     status + words_t{"-+info", "upperRange_value", "lowerRange_value"},
     {at(common_practice, 241, 52, nothing), at(common_practice, 246, 52, nothing)}},
};

class ConfigurationCommandReferences : public ItemTest, public ::testing::WithParamInterface<reference_case> {};

TEST_P(ConfigurationCommandReferences, ReachTheWorldsVariablesOrReport) {
    const reference_case& c = GetParam();
    // Each case starts from a fresh world, so one case's change never reaches another.
    device_world world = mapped_world();
    c.change(world);
    // The index variables are set before the kernel is made and the command computed, so every
    // reference reads them.
    for (const auto& [variable, value] : c.codes) set(variable, value);
    // A world_kernel over this session answers the command's resolutions from the shaped world
    // instead of the session's own kernel.
    auto k = comrt::make_object<world_kernel>(session(), world);
    ASSERT_EQ(compute_with(session(), k.get(), c.command), comrt::S_OK);
    json command = session().find(c.command)->to_json();
    // The request is compared as well, because command 33 and the write commands carry references
    // there too.
    EXPECT_EQ(words(command.at("Transactions").at(c.transaction).at("Request")), c.request);
    EXPECT_EQ(reply(command, c.transaction), c.reply);
    // take_reports drains the reports, so they must match in full and in order.
    EXPECT_EQ(take_reports(), c.reports);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigurationCommandReferences, ::testing::ValuesIn(reference_cases),
                         testing_support::printed_name());

// Nothing resolved is shared: each reference resolves its array and reads its index variable anew.
TEST_F(ConfigurationCommandItems, EveryReferenceResolvesAfresh) {
    // Counts the trace lines that start with prefix.
    auto count = [](const std::vector<std::string>& lines, const std::string& prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    };
    const struct {
        const char* command;
        const char* array;
        // How often the array is resolved and an element taken: once per reference item, with
        // nothing kept between items.
        int references;
        // Each index variable and how often it is read. For example, read_device_variables has 8
        // references, two per slot, so each slot code is read twice.
        std::vector<std::pair<const char*, int>> reads;
    } cases[] = {
        {"read_dynamic_variable_classification", "dynamic_variables", 4, {}},
        {"read_pv_sensor_info", "deviceVariables", 5, {{"primary_variable_code", 5}}},
        {"read_pv_output_info", "deviceVariables", 2, {{"primary_variable_code", 2}}},
        {"read_device_variables", "deviceVariables", 8,
         {{"device_variable_code_1", 2}, {"device_variable_code_2", 2}, {"device_variable_code_3", 2},
          {"device_variable_code_4", 2}}},
        {"write_pv_damping_value", "deviceVariables", 2, {{"primary_variable_code", 2}}},
        {"write_pv_range_values", "deviceVariables", 2, {{"primary_variable_code", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        auto lines = trace(c.command);
        // The array is resolved once for every reference, never once per command.
        EXPECT_EQ(count(lines, std::string("IDDKernel.ResolveReferenceArray(") + c.array + "/REFERENCE_ARRAY)"),
                  c.references);
        // One element lookup per reference, so no lookup is shared between the two items of a
        // slot.
        EXPECT_EQ(count(lines, "IDDKernel.GetElement("), c.references);
        int reads = 0;
        for (const auto& [variable, n] : c.reads) {
            EXPECT_EQ(count(lines, std::string("IDDKernel.ResolveVariable(") + variable + "/VARIABLE)"), n);
            reads += n;
        }
        // No variable other than the listed index variables is resolved while the references are
        // computed.
        EXPECT_EQ(count(lines, "IDDKernel.ResolveVariable("), reads);
    }
}

// Command 8 whole: the items from the last to the first, each resolving its array afresh; a missing element
// is reported at its own column once and at the member column for both member checks, and the item goes on
// without a reference.
TEST_F(ConfigurationCommandItems, CommandEightMakesExactlyTheseCalls) {
    device_world w = device_world::described();
    // Only element 0 exists, so elements 3, 2 and 1 are missing and report.
    w.arrays[u"dynamic_variables"] = {{0, u"primary_variable"}};
    // Element 0 leads to devAO, whose CLASSIFICATION member in the described world resolves to
    // dummy_variable.
    w.collections[u"primary_variable"] = {{u"DEVICE_VARIABLE", u"devAO"}};
    auto k = comrt::make_object<world_kernel>(session(), w);
    host::reset();
    host::record_nested(false);
    // The recording covers only this compute, between the two resets, and uses the shaped kernel
    // instead of the session's.
    host::start_recording();
    ASSERT_EQ(compute_with(session(), k.get(), "read_dynamic_variable_classification"), comrt::S_OK);
    auto lines = host::take_lines();
    host::reset();
    json c = session().find("read_dynamic_variable_classification")->to_json();

    // The calls that open reference item k: Kind 1, the array name initialised with 8, the array
    // resolved and its element k fetched with an I2 index.
    auto element = [](int k) {
        return std::vector<std::string>{
            "create DDDataItem",
            "IDDDataItem.put_Kind(1)",
            "create DDItemRef",
            "IDDItemRef.Init(\"dynamic_variables\", 8)",
            "IDDKernel.ResolveReferenceArray(dynamic_variables/REFERENCE_ARRAY)",
            "IDDReferenceArray.get_GenericItem()",
            "IDDItem.get_ReferenceArray()",
            "IDDKernel.GetElement(dynamic_variables/REFERENCE_ARRAY, I2 " + std::to_string(k) + ")"};
    };
    // The trace writes a text's backslashes escaped.
    auto report = [](int line, int column) {
        // Each backslash is doubled, so the expected line matches the trace's escaped text.
        std::string escaped;
        for (char ch : at(universal, line, column, nothing))
            escaped += ch == '\\' ? std::string(2, ch) : std::string(1, ch);
        return std::vector<std::string>{"IDDComponentModel.get_ErrorReporter()",
                                        "IDDErrorReporter.ReportError(\"" + escaped + "\")"};
    };
    // How every reference item ends, whether or not its reference resolved.
    const std::vector<std::string> item_end = {"IDDDataItem.put_Mask(0)", "IDDTransaction.get_Reply()",
                                               "IDDDataItemList.Add(DDDataItem, 1, 0)"};
    auto missing = [&](int k) {
        // Item k reports at position 699 + k. missing(3) reports once at column 36 for the element
        // and twice at column 52 for the two member checks, then sets a null reference.
        int line = 699 + k;
        return element(k) + report(line, 36) + report(line, 52) + report(line, 52) +
               std::vector<std::string>{"IDDDataItem.putref_Reference(null)"} + item_end;
    };
    std::vector<std::string> expected = {"IDDCommand.put_Number(8)", "IDDCommand.put_Operation(0)"};
    // Items are built from element 3 down to element 0, the reverse of wire order, and the status
    // items follow the last of them.
    expected =
        expected + new_transaction(0) + new_reply + missing(3) + missing(2) + missing(1) + element(0) +
        std::vector<std::string>{"IDDItem.get_Collection()",
                                 "IDDKernel.GetMember(primary_variable/COLLECTION, BSTR \"DEVICE_VARIABLE\")",
                                 "IDDItem.get_Collection()",
                                 "IDDKernel.GetMember(devAO/COLLECTION, BSTR \"CLASSIFICATION\")",
                                 "IDDItem.get_ItemRef()",
                                 "IDDItemRef.get_Kind()",
                                 "IDDDataItem.putref_Reference(dummy_variable/VARIABLE)"} +
        item_end + plain_item("device_status", "Reply") + plain_item("response_code", "Reply") + add_transaction +
        std::vector<std::string>{"create DDResponseCodeList", "IDDCommand.putref_ResponseCodes(DDResponseCodeList)"};
    for (const json& code : c.at("ResponseCodes")) expected = expected + code_calls(code);
    EXPECT_EQ(lines, expected);
}

// An index value of any kind goes to the host as it is; what it selects is the host's choice (its VARIANT
// comparison takes an empty value for 0).
TEST_F(ConfigurationCommandItems, IndexValuesOfAnyKindGoToTheHostUnconverted) {
    struct value_case {
        comrt::variant value;
        const char* shown;
        const char* reached;
    };
    // A VT_NULL variant is built by setting vt by hand on a default variant.
    comrt::variant null;
    null.vt = comrt::VT_NULL;
    // Only the EMPTY value reaches element 0 and thus pressure_damping. String, real and null
    // values select no element.
    const value_case values[] = {{comrt::variant(std::u16string_view(u"zero")), "BSTR", "-"},
                                 {comrt::variant(2.5), "R8", "-"},
                                 {comrt::variant(), "EMPTY", "pressure_damping"},
                                 {null, "NULL", "-"}};
    for (const value_case& v : values) {
        SCOPED_TRACE(v.shown);
        set("primary_variable_code", v.value);
        auto lines = trace("write_pv_damping_value");
        // The first GetElement call shows the index value it was given, so the type tag checked
        // below proves the value was not converted.
        auto element = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.starts_with("IDDKernel.GetElement("); });
        ASSERT_NE(element, lines.end());
        EXPECT_NE(element->find(v.shown), std::string::npos) << *element;
        EXPECT_EQ(reply(session().find("write_pv_damping_value")->to_json()), status + words_t{v.reached});
        // An unreached damping item reports four times, twice each at two positions, as in the
        // "damping with no element" reference case.
        EXPECT_EQ(take_reports().size(), std::string(v.reached) == "-" ? 4u : 0u);
    }
}

// ---- failing host calls -----------------------------------------------------------------------------------

class ConfigurationCommandFailingCalls : public ItemTest, public ::testing::WithParamInterface<command_case> {};

// Runs the shared failing-call check once for every command in the table.
TEST_P(ConfigurationCommandFailingCalls, EndTheRequestWithTheirCode) { expect_request_fails_cleanly(GetParam().name); }

INSTANTIATE_TEST_SUITE_P(EveryCommand, ConfigurationCommandFailingCalls, ::testing::ValuesIn(commands),
                         [](const ::testing::TestParamInfo<command_case>& i) { return std::string(i.param.name); });

// The same where references report, so that the kind tests and the reports are under injection too.
class ConfigurationCommandFailingCallsInShapedWorlds : public ItemTest,
                                                        public ::testing::WithParamInterface<reference_case> {};

TEST_P(ConfigurationCommandFailingCallsInShapedWorlds, EndTheRequestWithTheirCode) {
    const reference_case& c = GetParam();
    // The setup runs inside the session the helper provides, so values, world and kernel are made
    // afresh for that session.
    expect_fails_cleanly_in_session([&c](host::session& s) {
        for (const auto& [variable, value] : c.codes) s.set_value(variable, comrt::variant(value));
        device_world w = mapped_world();
        c.change(w);
        auto k = comrt::make_object<world_kernel>(s, w);
        // The kernel is captured by value so it outlives this setup lambda, and the command name
        // is copied. The returned callable computes the command each time the helper invokes it.
        return [&s, k, name = std::string(c.command)] { return compute_with(s, k.get(), name); };
    });
}

// One reporting case per form of reference: two member steps, an index variable, the four slots.
INSTANTIATE_TEST_SUITE_P(Worlds, ConfigurationCommandFailingCallsInShapedWorlds,
                         ::testing::Values(reference_cases[1], reference_cases[4], reference_cases[8],
                                           reference_cases[12]),
                         testing_support::printed_name());

// ---- the variables -------------------------------------------------------------------------------------------

class ConfigurationVariables : public ItemTest {};

// The class step list that message, descriptor, date and final_assembly_number share.
const steps_t device_class = classes({8});

TEST_F(ConfigurationVariables, WriteTheirBlocksInOrder) {
    // Expected step lists per variable. Only time_stamp_int lacks help, and it is the only one
    // here that is read-only.
    const std::pair<const char*, steps_t> cases[] = {
        {"polling_address", steps_t{"label", "help"} + classes({7}) + steps_t{"Type(3)", "Size(1)"} +
                                numeric_defaults + steps_t{"MaxValue(0, I2 63)"}},
        {"message", steps_t{"label", "help"} + device_class + steps_t{"Type(8)", "Size(32)"}},
        {"descriptor", steps_t{"label", "help"} + device_class + steps_t{"Type(8)", "Size(16)"}},
        {"date", steps_t{"label", "help"} + device_class + steps_t{"Type(11)", "Size(3)"}},
        {"final_assembly_number", steps_t{"label", "help"} + device_class + steps_t{"Type(3)", "Size(3)"} +
                                      numeric_defaults + steps_t{"MaxValue(0, I4 16777215)", R"(EditFormat("8u"))"}},
        {"time_stamp_int",
         steps_t{"label"} + classes({9}) + read_only + steps_t{"Type(3)", "Size(4)"} + numeric_defaults},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        // steps_of reduces the trace to the step words compared here.
        EXPECT_EQ(steps_of(trace(name)), steps);
    }
}

TEST_F(ConfigurationVariables, TextsCarryTheirLanguagePieces) {
    // Each of these five has both label and help in the three languages.
    for (const char* name : {"polling_address", "message", "descriptor", "date", "final_assembly_number"}) {
        json v = attributes(name);
        EXPECT_EQ(languages(v.at("Label")), "fr de kt") << name;
        EXPECT_EQ(languages(v.at("Help")), "fr de kt") << name;
    }
    // The time stamp's label carries no language pieces, and it has no Help at all.
    json stamp = attributes("time_stamp_int");
    EXPECT_EQ(languages(stamp.at("Label")), "");
    EXPECT_FALSE(stamp.contains("Help"));
    // The two free texts differ in their English ending and, elsewhere, in the name at the start alone.
    std::string message = attributes("message").at("Help"), descriptor = attributes("descriptor").at("Help");
    // Only the English part before the first '|' is checked. The two helps end with different
    // recommendations.
    EXPECT_TRUE(message.substr(0, message.find('|')).ends_with("There is no recommended use."));
    EXPECT_TRUE(descriptor.substr(0, descriptor.find('|')).ends_with("There is no specific recommended use."));
}

// ---- the device-specific status bytes --------------------------------------------------------------------------

std::string bit_key(int byte, int mask) { return std::to_string(byte) + "/" + std::to_string(mask); }

TEST_F(ConfigurationVariables, StatusBytesHaveEightBitsEachFromTheHighest) {
    // Bytes 0 to 5 share one block layout and differ only in their bit texts.
    for (int byte = 0; byte < 6; ++byte) {
        std::string name = "device_specific_status_" + std::to_string(byte);
        SCOPED_TRACE(name);
        // The common prefix. The eight bit steps are appended to it below.
        steps_t expected = steps_t{"label", "help"} + classes({8, 10, 9}) + read_only +
                           steps_t{"Type(5)", "Size(1)", "MaxBitEnumValue(128)"};
        json v = attributes(name);
        // Starts at 0x80 and halves each time, so there are eight passes (128, 64 down to 1), and
        // the loop ends when the shift reaches 0.
        for (int mask = 0x80; mask; mask >>= 1) {
            std::string help;
            // Help and label are looked up by key. A mask absent from the table leaves both empty,
            // which gives a plain "bit N status 0" step.
            for (const json& e : v.at("TypeInfo").at("BitEnumValues"))
                if (e.at("key") == mask) help = e.at("value").at("Help");
            std::string label;
            for (const json& e : v.at("TypeInfo").at("BitEnumValues"))
                if (e.at("key") == mask) label = e.at("value").at("Description");
            // A bit labelled Unused or Reserved expects the spare status step. Every other bit
            // expects status 0.
            bool spare = label == "Unused" || label == "Reserved";
            // For example, a named bit without help gives "bit 128 status 0", and an Unused bit
            // gives "bit 64 with help status 5 15".
            expected.push_back("bit " + std::to_string(mask) + (help.empty() ? "" : " with help") +
                               (spare ? " status 5 15" : " status 0"));
        }
        EXPECT_EQ(steps_of(trace(name)), expected);
    }
}

// The bit table through its counts and its rules on "Unused" and "Reserved".
TEST_F(ConfigurationVariables, StatusBitsFollowTheUnusedAndReservedRules) {
    // named + unused + reserved must total 6 × 8 = 48, given the size check of eight bits per
    // byte.
    int named = 0, unused = 0, reserved = 0;
    std::set<std::string> reserved_with_unused_help;
    for (int byte = 0; byte < 6; ++byte) {
        json bits = attributes("device_specific_status_" + std::to_string(byte)).at("TypeInfo").at("BitEnumValues");
        ASSERT_EQ(bits.size(), 8u);
        for (const json& e : bits) {
            std::string label = e.at("value").at("Description"), help = e.at("value").at("Help");
            EXPECT_EQ(languages(label), "");
            if (label == "Unused") {
                ++unused;
                // Every Unused bit has "Unused" as its help as well.
                EXPECT_EQ(help, "Unused");
            } else if (label == "Reserved") {
                ++reserved;
                // Reserved bits differ: most have empty help, but the ten collected here, keyed as
                // "byte/mask" such as "1/128", have "Unused" as help.
                if (help == "Unused") reserved_with_unused_help.insert(bit_key(byte, e.at("key")));
                else EXPECT_EQ(help, "");
            } else {
                ++named;
                EXPECT_EQ(help, "");
            }
        }
    }
    // 9 named bits, which leaves 39 of the 48 as Unused or Reserved.
    EXPECT_EQ(named, 9);
    EXPECT_EQ(unused + reserved, 39);
    EXPECT_EQ(reserved_with_unused_help,
              (std::set<std::string>{bit_key(1, 0x80), bit_key(1, 0x40), bit_key(1, 0x20), bit_key(1, 0x10),
                                     bit_key(1, 0x08), bit_key(1, 0x04), bit_key(1, 0x02), bit_key(2, 0x80),
                                     bit_key(2, 0x20), bit_key(2, 0x10)}));
    // In byte 5 every bit is Unused.
    const json last = attributes("device_specific_status_5");
    for (const json& e : last.at("TypeInfo").at("BitEnumValues")) EXPECT_EQ(e.at("value").at("Description"), "Unused");
}

// Each byte's texts are the first byte's with its number: the label counts from 0, the help from 1.
TEST_F(ConfigurationVariables, StatusByteTextsCarryTheirNumber) {
    json first = attributes("device_specific_status_0");
    const std::string label0 = first.at("Label"), help0 = first.at("Help");
    EXPECT_EQ(languages(label0), "de fr kt");
    EXPECT_EQ(languages(help0), "fr de kt");
    // help0 holds exactly four '1's, so the replacement below changes those four places and no
    // others.
    EXPECT_EQ(std::count(help0.begin(), help0.end(), '1'), 4);
    EXPECT_NE(help0.find("Byte 1- "), std::string::npos);
    EXPECT_NE(help0.find("baito 1 - "), std::string::npos);
    for (int byte = 1; byte < 6; ++byte) {
        json v = attributes("device_specific_status_" + std::to_string(byte));
        std::string label = label0, help = help0;
        // Byte n's label is byte 0's label with every '0' replaced by n, and its help is byte 0's
        // help with every '1' replaced by n + 1. For byte 3 these are '3' and '4'.
        std::replace(label.begin(), label.end(), '0', char('0' + byte));
        std::replace(help.begin(), help.end(), '1', char('1' + byte));
        EXPECT_EQ(v.at("Label"), label) << byte;
        EXPECT_EQ(v.at("Help"), help) << byte;
    }
    // Byte 3 shows the offset between the two: label digit 3, help "Byte 4- ".
    json third = attributes("device_specific_status_3");
    EXPECT_TRUE(third.at("Label").get<std::string>().ends_with("guru-pu3"));
    EXPECT_NE(third.at("Help").get<std::string>().find("Byte 4- "), std::string::npos);
}

// ---- the device-variable code slots ---------------------------------------------------------------------------

std::vector<int> index_values(const json& v) {
    std::vector<int> out;
    // Each index value is read as I2.
    for (const json& x : v.at("TypeInfo").at("IndexValues")) out.push_back(x.at("I2").get<int>());
    return out;
}

TEST_F(ConfigurationVariables, CodeSlotsAreIndexesOverTheDeviceVariables) {
    steps_t first;
    // All eight code slots are checked, although command 33 uses only the first four.
    for (int n = 1; n <= 8; ++n) {
        std::string name = "device_variable_code_" + std::to_string(n);
        SCOPED_TRACE(name);
        steps_t steps = steps_of(trace(name));
        // Slot 1's steps become the reference that the other seven must equal.
        if (n == 1) first = steps;
        EXPECT_EQ(steps, first);  // the eight are alike
        json v = attributes(name);
        // The same five device-variable codes for every slot, whatever value the slot holds.
        EXPECT_EQ(index_values(v), (std::vector<int>{0, 1, 2, 244, 245}));
        EXPECT_EQ(v.at("TypeInfo").at("IndexedArray").at("name"), "deviceVariables");
        // A code slot has no label, no help and no handling.
        EXPECT_FALSE(v.contains("Label") || v.contains("Help") || v.contains("Handling"));
    }
    // The slice below needs at least four steps. Requiring five also ensures something follows the
    // type and size steps.
    ASSERT_GE(first.size(), 5u);
    EXPECT_EQ(steps_t(first.begin(), first.begin() + 4), (classes({12}) + steps_t{"Type(6)", "Size(1)"}));
    // The value a slot holds changes nothing; a second request replaces the list.
    set("device_variable_code_1", SHORT(250));
    ASSERT_EQ(compute_with(session(), session().kernel(), "device_variable_code_1", false), comrt::S_OK);
    // The list is replaced, not doubled or filtered, when the slot is computed again on the same
    // session.
    EXPECT_EQ(index_values(session().find("device_variable_code_1")->to_json()),
              (std::vector<int>{0, 1, 2, 244, 245}));
}

TEST_F(ConfigurationVariables, FailingCallsEndTheRequest) {
    // One status byte and one code slot stand for their alike siblings. The other entries each
    // cover one variable of their own shape.
    for (const char* name :
         {"polling_address", "message", "descriptor", "date", "final_assembly_number", "device_specific_status_2",
          "time_stamp_int", "device_variable_code_5"}) {
        SCOPED_TRACE(name);
        expect_request_fails_cleanly(name);
    }
}

}  // namespace
}  // namespace item_testing
