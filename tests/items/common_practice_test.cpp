// The common-practice commands 44 to 47, 50 to 55, 59, 71, 76, 79 to 83 and 95, the six device-variable code
// index variables and the three message counters, through a host session: each command's shape from one
// table, what the run-time references reach and report in device worlds the test shapes, the index
// variables' valid values, and every failing host call ending the request cleanly.
#include <cstdio>
#include <functional>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "case_names.h"
#include "command_reader.h"
#include "device_world.h"
#include "fixture.h"
#include "report_text.h"

namespace item_testing {
namespace {

using comrt::SHORT;
using lines = std::vector<std::string>;

// Joins two lists, keeping a's items first. The expected traces and texts below are built by
// chaining it, so the order of the operands is the order the lines must appear in.
lines operator+(lines a, const lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every reply in the tables starts with these two items, response code first, so status is the
// prefix of each expected reply.
const lines status = {"response_code", "device_status"};
// The request and reply texts show an item's flags as suffixes: "+info" stands for the
// IDDDataItem.put_Info(true) call and "+index" for the put_Index(true) call that plain() adds, as
// the exact trace for command 82 checks.
const std::string code = "device_variable_code+info+index";
// Commands 80 to 83 carry the trim code with the same two flags, and its value picks the element
// of deviceVariables that their other items are read through.
const std::string trim_code = "device_variable_trim_code+info+index";

// ---- report texts ----------------------------------------------------------------------------------------

const char* const common9 = R"(00\\03\\0902\\Common9.ddl)";
// The two report messages the reference cases expect: an index or member that reaches nothing, and
// a member that names something other than a variable.
const std::string nothing = "reference evaluates to Nothing";
const std::string not_variable = "reference must evaluate to variable";

// Builds a report at the given line and column of the Common9 description through report_text. The
// position is part of the expected text, so a reference moved in the description changes the
// expectation.
std::string at(int line, int column, const std::string& message) { return report_text(common9, line, column, message); }
// Serves references that are reported twice in a row with the same position and message.
lines twice(const std::string& report) { return {report, report}; }

// Each line's "Nothing" report, once or twice, from the first line given to the last.
lines nothing_at(std::initializer_list<int> source_lines, int column, int times) {
    // Reports for one line stay together: nothing_at({2815, 2814}, 51, 2) gives 2815, 2815, 2814,
    // 2814, not the two lines alternating.
    lines r;
    for (int line : source_lines)
        for (int i = 0; i < times; ++i) r.push_back(at(line, column, nothing));
    return r;
}

// ---- the commands as the text tabulates them -------------------------------------------------------------

struct command_shape {
    // The name that attributes(), trace() and the session look the command up by; it is also
    // printed as the test name.
    const char* name;
    // Compared with the "Number" attribute.
    int number;
    // Compared with the "Operation" attribute as text; in the traces, WRITE goes to the host as 1
    // and READ as 0.
    const char* operation;
    lines request;  // with every code variable at 0
    // Reply items in wire order, with the status pair first.
    lines reply;
    std::vector<std::pair<int, const char*>> codes;  // value, type, in list order
    std::vector<int> english_only;                   // codes whose text has no language piece
};

// Shared by commands 44, 47 and 51. Each list is compared in order with the attributes, so the
// order here is the order the command must give.
const std::vector<std::pair<int, const char*>> codes_44 = {
    {0, "SUCCESS"},    {2, "DATA_ENTRY_ERROR"}, {5, "DATA_ENTRY_ERROR"}, {6, "MISC_ERROR"},
    {7, "MODE_ERROR"}, {16, "MODE_ERROR"},      {32, "MODE_ERROR"}};
// Shared by the two DAC trims, commands 45 and 46.
const std::vector<std::pair<int, const char*>> codes_45 = {
    {0, "SUCCESS"},    {3, "DATA_ENTRY_ERROR"}, {4, "DATA_ENTRY_ERROR"}, {5, "DATA_ENTRY_ERROR"},
    {6, "MISC_ERROR"}, {7, "MODE_ERROR"},       {9, "MODE_ERROR"},       {11, "MODE_ERROR"},
    {16, "MODE_ERROR"}, {32, "MODE_ERROR"}};
// Shared by the trim point and trim guideline reads, commands 80 and 81.
const std::vector<std::pair<int, const char*>> codes_80 = {
    {0, "SUCCESS"}, {5, "DATA_ENTRY_ERROR"}, {17, "DATA_ENTRY_ERROR"}, {19, "DATA_ENTRY_ERROR"}, {32, "MODE_ERROR"}};
// Codes 32 to 36, appended to the lists of commands 71, 79, 82 and 83. Each of those commands also
// lists all five as English-only.
const std::vector<std::pair<int, const char*>> delayed = {
    {32, "MODE_ERROR"}, {33, "MODE_ERROR"}, {34, "MODE_ERROR"}, {35, "MODE_ERROR"}, {36, "MODE_ERROR"}};

// The generic join used for the response-code lists. For example, the six codes written for
// command 71 plus these five give the eleven that ARepeatedRequestAppendsItsTransaction counts.
// For lines, the non-template overload above is the better match.
template <class T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The seven trim guideline members of the pressure variable, in the reply order of command 81.
const lines pressure_trim_guidelines = {"pressure_trim_support", "pressure_trim_units", "pressure_minimumLTP",
                                        "pressure_maximumLTP",   "pressure_minimumUTP", "pressure_maximumUTP",
                                        "pressure_minimum_trim_diff"};
// Command 54's nine members after the code, for the pressure variable; unresolved_information has
// one "-" for each of them.
const lines pressure_information = {"pressure_serialNum", "pressure_units",          "pressure_usl",
                                    "pressure_lsl",       "pressure_damping",        "pressure_minSpan",
                                    "pressure_classification", "pressure_family", "pressure_update_period_int"};
// Command 79's six items for the pressure variable. The mask suffixes stay in the text even when
// the reference fails, as unresolved_write_block shows.
const lines pressure_write = {"pressure_write_dev_var_code", "pressure_units", "pressure_value",
                              "pressure_data_quality&0xC0", "pressure_limit_status&0x30",
                              "pressure_family_status&0x0F"};
// The four dynamic-variable codes, which command 50 reads and command 51 writes, in this order.
const lines dynamic_codes = {"primary_variable_code", "secondary_variable_code", "tertiary_variable_code",
                             "quaternary_variable_code"};

// Each row is read by the shape test, the language test and the failing-call suite. With every
// code at 0, each run-time reference lands on the pressure variable, hence the pressure names.
// Lists are compared in order, so command 71's list, which opens with 11 before 0, must keep that
// order.
const command_shape shapes[] = {
    {"write_pv_units", 44, "WRITE", {"pressure_units"}, status + lines{"pressure_units"}, codes_44, {32}},
    {"trim_pv_current_dac_zero", 45, "COMMAND", {"loopCurrent"}, status + lines{"loopCurrent"}, codes_45, {32}},
    {"trim_pv_current_dac_gain", 46, "COMMAND", {"loopCurrent"}, status + lines{"loopCurrent"}, codes_45, {32}},
    {"write_pv_transfer_function", 47, "WRITE", {"transfer_function"}, status + lines{"transfer_function"},
     codes_44, {32}},
    {"read_device_variable_assignments", 50, "READ", {}, status + dynamic_codes,
     {{0, "SUCCESS"}, {6, "MISC_ERROR"}, {16, "MODE_ERROR"}}, {}},
    {"write_device_variable_assignments", 51, "WRITE", dynamic_codes, status + dynamic_codes, codes_44, {32}},
    {"set_device_variable_zero", 52, "COMMAND", {"device_variable_code"}, status + lines{"device_variable_code"},
     {{0, "SUCCESS"}, {2, "DATA_ENTRY_ERROR"}, {5, "DATA_ENTRY_ERROR"}, {6, "MISC_ERROR"}, {7, "MODE_ERROR"},
      {9, "PROCESS_ERROR"}, {10, "PROCESS_ERROR"}, {16, "MODE_ERROR"}, {32, "MODE_ERROR"}},
     {32}},
    {"write_device_variable_units", 53, "WRITE", {code, "pressure_units"}, status + lines{code, "pressure_units"},
     {{0, "SUCCESS"}, {5, "DATA_ENTRY_ERROR"}, {6, "MISC_ERROR"}, {7, "MODE_ERROR"}, {11, "DATA_ENTRY_ERROR"},
      {12, "DATA_ENTRY_ERROR"}, {16, "MODE_ERROR"}, {32, "MODE_ERROR"}},
     {32}},
    {"read_device_variable_information", 54, "READ", {code}, status + lines{code} + pressure_information,
     {{0, "SUCCESS"}, {2, "DATA_ENTRY_ERROR"}, {5, "DATA_ENTRY_ERROR"}, {6, "MISC_ERROR"}, {16, "MODE_ERROR"},
      {32, "MODE_ERROR"}},
     {32}},
    {"write_device_variable_damping_value", 55, "WRITE", {code, "pressure_damping"},
     status + lines{code, "pressure_damping"},
     {{0, "SUCCESS"}, {2, "DATA_ENTRY_ERROR"}, {3, "DATA_ENTRY_ERROR"}, {4, "DATA_ENTRY_ERROR"},
      {5, "DATA_ENTRY_ERROR"}, {6, "MISC_ERROR"}, {7, "MODE_ERROR"}, {8, "DATA_ENTRY_WARNING"}, {16, "MODE_ERROR"},
      {32, "MODE_ERROR"}},
     {32}},
    {"write_number_of_response_preambles", 59, "WRITE", {"response_preambles"}, status + lines{"response_preambles"},
     {{0, "SUCCESS"}, {3, "DATA_ENTRY_ERROR"}, {4, "DATA_ENTRY_ERROR"}, {5, "DATA_ENTRY_ERROR"}, {6, "MISC_ERROR"},
      {7, "MODE_ERROR"}, {8, "DATA_ENTRY_WARNING"}, {16, "MODE_ERROR"}, {32, "MODE_ERROR"}},
     {32}},
    {"lock_device", 71, "COMMAND", {"lock_device_code"}, status + lines{"lock_device_code"},
     std::vector<std::pair<int, const char*>>{{11, "MODE_ERROR"}, {0, "SUCCESS"}, {5, "DATA_ENTRY_ERROR"},
                                              {6, "MISC_ERROR"}, {10, "DATA_ENTRY_ERROR"}, {16, "MODE_ERROR"}} +
         delayed,
     {11, 10, 32, 33, 34, 35, 36}},
    {"read_lock_device_state", 76, "READ", {}, status + lines{"lock_device_status_code"},
     {{0, "SUCCESS"}, {6, "MISC_ERROR"}, {16, "MODE_ERROR"}, {32, "MODE_ERROR"}}, {32}},
    {"write_device_variable", 79, "WRITE", lines{code} + pressure_write, status + lines{code} + pressure_write,
     std::vector<std::pair<int, const char*>>{{0, "SUCCESS"}, {2, "DATA_ENTRY_ERROR"}, {5, "DATA_ENTRY_ERROR"},
                                              {6, "MISC_ERROR"}, {7, "MODE_ERROR"}, {10, "DATA_ENTRY_ERROR"},
                                              {16, "MODE_ERROR"}, {17, "DATA_ENTRY_ERROR"}, {18, "DATA_ENTRY_ERROR"},
                                              {19, "DATA_ENTRY_ERROR"}} +
         delayed,
     {10, 19, 32, 33, 34, 35, 36}},
    {"read_device_variable_trim_point", 80, "READ", {trim_code},
     status + lines{trim_code, "pressure_trim_units", "pressure_lower_trim_point", "pressure_upper_trim_point"},
     codes_80, {19, 32}},
    {"read_device_variable_trim_guidelines", 81, "READ", {trim_code}, status + lines{trim_code} + pressure_trim_guidelines,
     codes_80, {19, 32}},
    {"write_device_variable_trim_point", 82, "WRITE",
     {trim_code, "pressure_trim_support+info", "pressure_trim_units", "pressure_value"},
     status + lines{trim_code, "pressure_trim_support+info", "pressure_trim_units", "pressure_value"},
     std::vector<std::pair<int, const char*>>{
         {0, "SUCCESS"},        {2, "DATA_ENTRY_ERROR"},   {3, "DATA_ENTRY_ERROR"},  {4, "DATA_ENTRY_ERROR"},
         {5, "DATA_ENTRY_ERROR"}, {6, "MISC_ERROR"},       {7, "MODE_ERROR"},        {9, "PROCESS_ERROR"},
         {10, "PROCESS_ERROR"}, {11, "MISC_ERROR"},        {13, "MISC_ERROR"},       {14, "DATA_ENTRY_WARNING"},
         {16, "MODE_ERROR"},    {17, "DATA_ENTRY_ERROR"},  {18, "DATA_ENTRY_ERROR"}, {19, "DATA_ENTRY_ERROR"}} +
         delayed,
     {11, 13, 19, 32, 33, 34, 35, 36}},
    {"reset_device_variable_trim", 83, "COMMAND", {trim_code}, status + lines{trim_code},
     std::vector<std::pair<int, const char*>>{{0, "SUCCESS"}, {2, "DATA_ENTRY_ERROR"}, {5, "DATA_ENTRY_ERROR"},
                                              {7, "MODE_ERROR"}, {16, "MODE_ERROR"}, {17, "DATA_ENTRY_ERROR"},
                                              {19, "DATA_ENTRY_ERROR"}} +
         delayed,
     {19, 32, 33, 34, 35, 36}},
    {"read_device_communication_statistics", 95, "READ", {}, status + lines{"STX_count", "ACK_count", "BACK_count"},
     {{0, "SUCCESS"}, {6, "MISC_ERROR"}}, {}},
};

// Lets googletest name a row by its command in failure messages instead of dumping its bytes.
void PrintTo(const command_shape& c, std::ostream* os) { *os << c.name; }

// Sets the three codes these commands index by, each as a two-byte integer variant; the secondary
// to quaternary codes are left as the session holds them.
void set_all_codes(host::session& s, SHORT value) {
    for (const char* v : {"primary_variable_code", "device_variable_code", "device_variable_trim_code"})
        s.set_value(v, comrt::variant(value));
}

class CommonPracticeCommands : public ItemTest {};

// Number, operation, one transaction in wire order and the response codes, with every code variable at 0.
TEST_F(CommonPracticeCommands, EachCommandHasItsShape) {
    // At 0 every reference resolves, so the request and reply texts carry variable names rather
    // than "-".
    set_all_codes(session(), 0);
    for (const command_shape& s : shapes) {
        SCOPED_TRACE(s.name);
        json c = attributes(s.name);
        EXPECT_EQ(c.at("Number"), s.number);
        EXPECT_EQ(c.at("Operation"), s.operation);
        // An ASSERT, so the at(0) lookups below only run when there is exactly one transaction.
        ASSERT_EQ(c.at("Transactions").size(), 1u);
        EXPECT_EQ(c.at("Transactions").at(0).at("Number"), 0);
        EXPECT_TRUE(c.at("Transactions").at(0).at("Request").is_array());  // present even when empty
        EXPECT_EQ(request(c), s.request);
        EXPECT_EQ(reply(c), s.reply);
        // The pairs are rebuilt with std::string so that the comparison with the table's const
        // char* types is by text, not by pointer.
        std::vector<std::pair<int, std::string>> codes;
        for (const json& rc : c.at("ResponseCodes")) {
            codes.emplace_back(rc.at("Value").get<int>(), rc.at("Type").get<std::string>());
            // Each response code's help text is empty.
            EXPECT_EQ(rc.at("Help"), "");
        }
        EXPECT_EQ(codes, (std::vector<std::pair<int, std::string>>(s.codes.begin(), s.codes.end())));
    }
    // With all codes at 0, none of the requests for the attributes may have reported anything.
    EXPECT_TRUE(take_reports().empty());
}

// A text is the English text alone, or the English text followed by French, German and the romanised
// Japanese piece; one English text stands for one whole text in every command. A value's text belongs to its
// command's list: code 11 has four texts among these commands, codes 9 and 10 more than one.
TEST_F(CommonPracticeCommands, ResponseCodeTextsHaveTheirLanguagePieces) {
    // Maps each English part to the first whole text seen with it, so a later text with the same
    // English but other translations fails the check below.
    std::map<std::string, std::string> by_english;
    // The distinct English texts seen for each code value across all the commands.
    std::map<int, std::set<std::string>> texts_of_value;
    for (const command_shape& s : shapes) {
        json c = attributes(s.name);
        for (const json& rc : c.at("ResponseCodes")) {
            std::string d = rc.at("Description");
            int value = rc.at("Value");
            // A code counts as English-only only for the command whose row lists it.
            bool english_only = std::find(s.english_only.begin(), s.english_only.end(), value) != s.english_only.end();
            // A '|' appears exactly when the code is not listed as English-only for this command.
            EXPECT_EQ(d.find('|') == std::string::npos, english_only) << s.name << " code " << value;
            if (!english_only) {
                auto fr = d.find("|fr|"), de = d.find("|de|"), kt = d.find("|kt|");
                // std::string::npos is the largest size_t, so fr < de < kt together with kt found
                // means all three pieces are present, in that order.
                EXPECT_TRUE(fr < de && de < kt && kt != std::string::npos) << d;
            }
            // When there is no '|', find gives npos and the whole text is taken as the English
            // part.
            std::string english = d.substr(0, d.find('|'));
            // emplace leaves an existing entry alone, so it->second is the first text stored for
            // this English part.
            auto [it, fresh] = by_english.emplace(english, d);
            EXPECT_EQ(it->second, d) << s.name;
            texts_of_value[value].insert(english);
        }
    }
    // at() throws if a value never occurs, so these lines also check that codes 9, 10 and 11
    // appear at all.
    EXPECT_EQ(texts_of_value.at(11).size(), 4u);  // multidrop, device variable code, lock, excess correction
    EXPECT_EQ(texts_of_value.at(9).size(), 2u);
    EXPECT_EQ(texts_of_value.at(10).size(), 3u);  // process too low, write code, lock code
}

// ---- exact host calls ------------------------------------------------------------------------------------

// A data item naming its variable directly.
lines plain(const std::string& name, const char* list, bool info = false, bool index = false) {
    // One item's sequence: create it, set kind 1, build and Init a reference by the name, attach
    // the named variable, then set mask 0.
    lines l = {"create DDDataItem", "IDDDataItem.put_Kind(1)", "create DDItemRef",
               "IDDItemRef.Init(\"" + name + "\", 0)", "IDDDataItem.putref_Reference(" + name + "/VARIABLE)",
               "IDDDataItem.put_Mask(0)"};
    // Info, then Index, both after the mask, in this order.
    if (info) l.push_back("IDDDataItem.put_Info(true)");
    if (index) l.push_back("IDDDataItem.put_Index(true)");
    // The item then goes onto the transaction's request or reply list, taken fresh through the
    // getter each time.
    return l + lines{std::string("IDDTransaction.get_") + list + "()", "IDDDataItemList.Add(DDDataItem, 1, 0)"};
}

// deviceVariables[device_variable_trim_code].MEMBER resolving to `target` in devPressure, index 0.
lines trimmed(const std::string& member, const std::string& target, const char* list, bool info = false) {
    // The array lookup: resolve deviceVariables, read the trim code's value, take element I2 0
    // (the code set to SHORT 0), fetch the member from devPressure and read its reference kind,
    // and only then attach the target variable.
    lines l = {"create DDDataItem",
               "IDDDataItem.put_Kind(1)",
               "create DDItemRef",
               "IDDItemRef.Init(\"deviceVariables\", 8)",
               "IDDKernel.ResolveReferenceArray(deviceVariables/REFERENCE_ARRAY)",
               "IDDReferenceArray.get_GenericItem()",
               "create DDItemRef",
               "IDDItemRef.Init(\"device_variable_trim_code\", 0)",
               "IDDKernel.ResolveVariable(device_variable_trim_code/VARIABLE)",
               "IDDVariable.get_Value()",
               "IDDItem.get_ReferenceArray()",
               "IDDKernel.GetElement(deviceVariables/REFERENCE_ARRAY, I2 0)",
               "IDDItem.get_Collection()",
               "IDDKernel.GetMember(devPressure/COLLECTION, BSTR \"" + member + "\")",
               "IDDItem.get_ItemRef()",
               "IDDItemRef.get_Kind()",
               "IDDDataItem.putref_Reference(" + target + "/VARIABLE)",
               "IDDDataItem.put_Mask(0)"};
    // Only the info flag can be added here; these items never carry an index.
    if (info) l.push_back("IDDDataItem.put_Info(true)");
    return l + lines{std::string("IDDTransaction.get_") + list + "()", "IDDDataItemList.Add(DDDataItem, 1, 0)"};
}

// The response-code calls of a command as its attributes hold them.
lines code_calls(const json& command) {
    // Built from the command's own attributes, so the descriptions are the ones the session
    // produced rather than restated here.
    lines l = {"create DDResponseCodeList", "IDDCommand.putref_ResponseCodes(DDResponseCodeList)"};
    for (const json& rc : command.at("ResponseCodes")) {
        // Maps each type name to the number passed to put_Type; a name missing from the map throws
        // through at().
        static const std::map<std::string, int> type = {{"SUCCESS", 0},          {"DATA_ENTRY_WARNING", 1},
                                                        {"MISC_WARNING", 2},     {"DATA_ENTRY_ERROR", 3},
                                                        {"MODE_ERROR", 4},       {"PROCESS_ERROR", 5},
                                                        {"MISC_ERROR", 6}};
        // Seven calls per code, in the order the attributes list the codes.
        l = l + lines{"create DDResponseCode",
                      "IDDResponseCode.put_Value(" + std::to_string(rc.at("Value").get<int>()) + ")",
                      "IDDResponseCode.put_Type(" + std::to_string(type.at(rc.at("Type"))) + ")",
                      "IDDResponseCode.put_Description(\"" + rc.at("Description").get<std::string>() + "\")",
                      "IDDResponseCode.put_Help(\"\")",
                      "IDDCommand.get_ResponseCodes()",
                      "IDDResponseCodeList.Add(DDResponseCode)"};
    }
    return l;
}

// The number and operation, then a transaction numbered 0 with its request list attached. Callers
// add the request items, reply_list and the reply items after it.
lines transaction_head(int number, const char* operation) {
    return {"IDDCommand.put_Number(" + std::to_string(number) + ")",
            std::string("IDDCommand.put_Operation(") + operation + ")",
            "create DDTransaction",
            "IDDTransaction.put_Number(0)",
            "create DDDataItemList",
            "IDDTransaction.putref_Request(DDDataItemList)"};
}
// Starts the reply list; for a command with an empty request it follows the head directly.
const lines reply_list = {"create DDDataItemList", "IDDTransaction.putref_Reply(DDDataItemList)"};
// Closes the single transaction by appending it to the command's list.
const lines transaction_added = {"IDDCommand.get_Transactions()", "IDDTransactionList.Add(DDTransaction)"};

// Items last first, the request before the reply; INFO alone on the trim point code, INFO and INDEX on the
// device variable code; every reference resolved from the array lookup on.
TEST_F(CommonPracticeCommands, WriteTrimPointMakesExactlyTheseCalls) {
    set("device_variable_trim_code", SHORT(0));
    lines got = trace("write_device_variable_trim_point");
    // code_calls reads the attributes the traced request has just written, so it must run after
    // trace.
    const lines expected =
        transaction_head(82, "1") + trimmed("DIGITAL_VALUE", "pressure_value", "Request") +
        trimmed("TRIM_POINT_UNITS", "pressure_trim_units", "Request") +
        trimmed("TRIM_POINT_SUPPORT", "pressure_trim_support", "Request", true) +
        plain("device_variable_trim_code", "Request", true, true) + reply_list +
        trimmed("DIGITAL_VALUE", "pressure_value", "Reply") + trimmed("TRIM_POINT_UNITS", "pressure_trim_units", "Reply") +
        trimmed("TRIM_POINT_SUPPORT", "pressure_trim_support", "Reply", true) +
        plain("device_variable_trim_code", "Reply", true, true) + plain("device_status", "Reply") +
        plain("response_code", "Reply") + transaction_added +
        code_calls(session().find("write_device_variable_trim_point")->to_json());
    EXPECT_EQ(got, expected);
}

TEST_F(CommonPracticeCommands, ReadLockStateMakesExactlyTheseCallsWithAnEmptyRequest) {
    // No item stands between transaction_head and reply_list: the empty request list is created
    // and attached, then left empty.
    const lines expected = transaction_head(76, "0") + reply_list + plain("lock_device_status_code", "Reply") +
                           plain("device_status", "Reply") + plain("response_code", "Reply") + transaction_added +
                           code_calls(attributes("read_lock_device_state"));
    EXPECT_EQ(trace("read_lock_device_state"), expected);
}

// The session empties the transaction list before each request; the library only appends.
TEST_F(CommonPracticeCommands, ARepeatedRequestAppendsItsTransaction) {
    // A kernel over the described world, made once and used for both requests.
    auto k = comrt::make_object<world_kernel>(session(), device_world::described());
    ASSERT_EQ(compute_with(session(), k.get(), "lock_device"), comrt::S_OK);
    // The second call passes false as its last argument; after it, the command holds two
    // transactions, each equal to the first.
    ASSERT_EQ(compute_with(session(), k.get(), "lock_device", false), comrt::S_OK);
    json c = session().find("lock_device")->to_json();
    ASSERT_EQ(c.at("Transactions").size(), 2u);
    EXPECT_EQ(c.at("Transactions")[1], c.at("Transactions")[0]);
    // Six listed codes plus the five delayed ones: after two requests the response-code list holds
    // eleven, not twenty-two.
    EXPECT_EQ(c.at("ResponseCodes").size(), 11u);
}

// ---- run-time references in a world the test shapes --------------------------------------------------------

// The device variables with every member these commands name, as the collections give them.
device_world full_world() {
    // Starts from the described world and adds the members these commands name. DIGITAL_UNITS,
    // DIGITAL_VALUE and LIMIT_STATUS, which the cases below change or erase, are not added here,
    // so they come with the described world.
    device_world w = device_world::described();
    // at() requires the collection to exist already; the extra members are merged into it.
    auto add = [&](const char16_t* collection, members more) { w.collections.at(collection).merge(more); };
    // Only devPressure gets trim members, so a trim code that selects any other element reaches
    // nothing, as the cases for 80 at 1 and 81 at 245 expect.
    add(u"devPressure", {{u"SENSOR_SERIAL_NUMBER", u"pressure_serialNum"},
                         {u"UPPER_SENSOR_LIMIT", u"pressure_usl"},
                         {u"LOWER_SENSOR_LIMIT", u"pressure_lsl"},
                         {u"DAMPING_VALUE", u"pressure_damping"},
                         {u"MINIMUM_SPAN", u"pressure_minSpan"},
                         {u"DEVICE_FAMILY", u"pressure_family"},
                         {u"UPDATE_TIME_PERIOD", u"pressure_update_period_int"},
                         {u"SIMULATED", u"pressure_write_dev_var_code"},
                         {u"TRIM_POINT_SUPPORT", u"pressure_trim_support"},
                         {u"TRIM_POINT_UNITS", u"pressure_trim_units"},
                         {u"LOWER_TRIM_POINT", u"pressure_lower_trim_point"},
                         {u"UPPER_TRIM_POINT", u"pressure_upper_trim_point"},
                         {u"MINIMUM_LOWER_TRIM_POINT", u"pressure_minimumLTP"},
                         {u"MAXIMUM_LOWER_TRIM_POINT", u"pressure_maximumLTP"},
                         {u"MINIMUM_UPPER_TRIM_POINT", u"pressure_minimumUTP"},
                         {u"MAXIMUM_UPPER_TRIM_POINT", u"pressure_maximumUTP"},
                         {u"MINIMUM_TRIM_DIFFERENTIAL", u"pressure_minimum_trim_diff"}});
    add(u"devTemperature", {{u"SENSOR_SERIAL_NUMBER", u"temperature_serialNum"},
                            {u"UPPER_SENSOR_LIMIT", u"sensor_temperature_usl"},
                            {u"LOWER_SENSOR_LIMIT", u"sensor_temperature_lsl"},
                            {u"DAMPING_VALUE", u"temperature_damping"},
                            {u"MINIMUM_SPAN", u"temperature_minSpan"},
                            {u"DEVICE_FAMILY", u"temperature_family"},
                            {u"UPDATE_TIME_PERIOD", u"temperature_update_period_int"},
                            {u"SIMULATED", u"temperature_write_dev_var_code"}});
    // devScaled's DAMPING_VALUE names pressure_damping, which is what the "54 at 2" case reads
    // back.
    add(u"devScaled", {{u"SENSOR_SERIAL_NUMBER", u"scaled_serialNum"},
                       {u"UPPER_SENSOR_LIMIT", u"scaled_usl"},
                       {u"LOWER_SENSOR_LIMIT", u"scaled_lsl"},
                       {u"DAMPING_VALUE", u"pressure_damping"},
                       {u"MINIMUM_SPAN", u"scaled_minSpan"},
                       {u"DEVICE_FAMILY", u"scaled_family"},
                       {u"UPDATE_TIME_PERIOD", u"scaled_update_period_int"},
                       {u"SIMULATED", u"scaled_write_dev_var_code"}});
    // devPercentRange and devAO share these placeholder members, which is why command 79 at 244
    // and 245 shows dummy_variable as the simulated item.
    for (const char16_t* placeholder_only : {u"devPercentRange", u"devAO"})
        add(placeholder_only, {{u"SENSOR_SERIAL_NUMBER", u"dummy_variable_unsigned_3"},
                               {u"DAMPING_VALUE", u"dummy_variable_float"},
                               {u"MINIMUM_SPAN", u"dummy_variable_float"},
                               {u"DEVICE_FAMILY", u"dummy_variable"},
                               {u"UPDATE_TIME_PERIOD", u"dummy_variable_time_int"},
                               {u"SIMULATED", u"dummy_variable"}});
    // The two then differ only in their limits: the percent range gets its own limit variables,
    // while the analog output gets the float placeholder.
    add(u"devPercentRange", {{u"UPPER_SENSOR_LIMIT", u"percent_range_usl"}, {u"LOWER_SENSOR_LIMIT", u"percent_range_lsl"}});
    add(u"devAO", {{u"UPPER_SENSOR_LIMIT", u"dummy_variable_float"}, {u"LOWER_SENSOR_LIMIT", u"dummy_variable_float"}});
    return w;
}

// The default world change; it leaves the world as full_world builds it.
const std::function<void(device_world&)> unchanged = [](device_world&) {};

struct reference_case {
    // Printed as the test case's name.
    const char* title;
    const char* command;
    // The code the command indexes by; it is set to value before the request.
    const char* code_variable;
    SHORT value;
    // Applied to the world before the kernel is made from it, so the kernel sees the changed
    // members.
    std::function<void(device_world&)> change;
    // Request and reply texts; "-" stands where a reference reached no variable, and flag and mask
    // suffixes are kept.
    lines request;
    lines reply;
    lines reports;  // all of the request, in order
};

// Command 79's six members for each device variable, as the text tabulates them.
lines write_block(const std::string& simulated, const std::string& units, const std::string& value,
                  const std::string& prefix) {
    return {simulated, units, value, prefix + "_data_quality&0xC0", prefix + "_limit_status&0x30",
            prefix + "_family_status&0x0F"};
}
// Unresolved items show "-" but keep their masks.
const lines unresolved_write_block = {"-", "-", "-", "-&0xC0", "-&0x30", "-&0x0F"};

// Command 79's reply: status, the code, then the six items.
lines write_case_reply(const lines& block) { return status + lines{code} + block; }

// One "-" for each of command 54's nine members.
const lines unresolved_information(9, "-");

// Code 3 names no element of the indexed arrays, so every reference through it is reported twice.
// An element that lacks the member gives one report per item. A member that names a collection
// gives "must evaluate to variable" once per item.
const reference_case reference_cases[] = {
    // Command 79 reaches the six variables of every device variable and reports nothing.
    {"79 at 0", "write_device_variable", "device_variable_code", 0, unchanged,
     lines{code} + write_block("pressure_write_dev_var_code", "pressure_units", "pressure_value", "pressure"),
     write_case_reply(write_block("pressure_write_dev_var_code", "pressure_units", "pressure_value", "pressure")),
     {}},
    {"79 at 1", "write_device_variable", "device_variable_code", 1, unchanged,
     lines{code} + write_block("temperature_write_dev_var_code", "temperature_units", "temperature_value", "temperature"),
     write_case_reply(write_block("temperature_write_dev_var_code", "temperature_units", "temperature_value",
                                  "temperature")),
     {}},
    {"79 at 2", "write_device_variable", "device_variable_code", 2, unchanged,
     lines{code} + write_block("scaled_write_dev_var_code", "scaled_variable_units", "scaled_value", "scaled"),
     write_case_reply(write_block("scaled_write_dev_var_code", "scaled_variable_units", "scaled_value", "scaled")),
     {}},
    {"79 at 244", "write_device_variable", "device_variable_code", 244, unchanged,
     lines{code} + write_block("dummy_variable", "percent_range_units", "percentRange", "percent_range"),
     write_case_reply(write_block("dummy_variable", "percent_range_units", "percentRange", "percent_range")), {}},
    {"79 at 245", "write_device_variable", "device_variable_code", 245, unchanged,
     lines{code} + write_block("dummy_variable", "ao_units", "ao_value", "ao"),
     write_case_reply(write_block("dummy_variable", "ao_units", "ao_value", "ao")), {}},
    {"79 at 3: two reports per reference, masks kept", "write_device_variable", "device_variable_code", 3, unchanged,
     lines{code} + unresolved_write_block, write_case_reply(unresolved_write_block),
     nothing_at({2815, 2814, 2813, 2812, 2811, 2810, 2827, 2826, 2825, 2824, 2823, 2822}, 51, 2)},
    {"79 with a missing member: one report per item", "write_device_variable", "device_variable_code", 2,
     [](device_world& w) { w.collections.at(u"devScaled").erase(u"DIGITAL_UNITS"); },
     lines{code} + write_block("scaled_write_dev_var_code", "-", "scaled_value", "scaled"),
     write_case_reply(write_block("scaled_write_dev_var_code", "-", "scaled_value", "scaled")),
     {at(2811, 51, nothing), at(2823, 51, nothing)}},
    {"79 with a member of another kind", "write_device_variable", "device_variable_code", 0,
     [](device_world& w) { w.collections.at(u"devPressure").at(u"LIMIT_STATUS") = u"devAO"; },
     lines{code} + lines{"pressure_write_dev_var_code", "pressure_units", "pressure_value",
                         "pressure_data_quality&0xC0", "-&0x30", "pressure_family_status&0x0F"},
     write_case_reply({"pressure_write_dev_var_code", "pressure_units", "pressure_value", "pressure_data_quality&0xC0",
                       "-&0x30", "pressure_family_status&0x0F"}),
     {at(2814, 51, not_variable), at(2826, 51, not_variable)}},
    // Command 54: nine members; the scaled variable's damping is the pressure's.
    {"54 at 2", "read_device_variable_information", "device_variable_code", 2, unchanged, {code},
     status + lines{code, "scaled_serialNum", "scaled_variable_units", "scaled_usl", "scaled_lsl", "pressure_damping",
                    "scaled_minSpan", "scaled_classification", "scaled_family", "scaled_update_period_int"},
     {}},
    {"54 at 245", "read_device_variable_information", "device_variable_code", 245, unchanged, {code},
     status + lines{code, "dummy_variable_unsigned_3", "ao_units", "dummy_variable_float", "dummy_variable_float",
                    "dummy_variable_float", "dummy_variable_float", "dummy_variable", "dummy_variable",
                    "dummy_variable_time_int"},
     {}},
    {"54 at 3", "read_device_variable_information", "device_variable_code", 3, unchanged, {code},
     status + lines{code} + unresolved_information,
     nothing_at({2726, 2725, 2724, 2723, 2722, 2721, 2720, 2719, 2718}, 51, 2)},
    {"55 at 2", "write_device_variable_damping_value", "device_variable_code", 2, unchanged,
     {code, "pressure_damping"}, status + lines{code, "pressure_damping"}, {}},
    {"55 at 3", "write_device_variable_damping_value", "device_variable_code", 3, unchanged, {code, "-"},
     status + lines{code, "-"}, nothing_at({2749, 2754}, 51, 2)},
    // Command 53: the unit of whichever device variable the code selects.
    {"53 at 244", "write_device_variable_units", "device_variable_code", 244, unchanged,
     {code, "percent_range_units"}, status + lines{code, "percent_range_units"}, {}},
    {"53 at 3", "write_device_variable_units", "device_variable_code", 3, unchanged, {code, "-"},
     status + lines{code, "-"}, nothing_at({2684, 2689}, 51, 2)},
    {"53 with units of another kind", "write_device_variable_units", "device_variable_code", 1,
     [](device_world& w) { w.collections.at(u"devTemperature").at(u"DIGITAL_UNITS") = u"devTemperature"; },
     {code, "-"}, status + lines{code, "-"}, {at(2684, 51, not_variable), at(2689, 51, not_variable)}},
    // Command 44 follows the primary variable's mapping.
    {"44 at 2", "write_pv_units", "primary_variable_code", 2, unchanged, {"scaled_variable_units"},
     status + lines{"scaled_variable_units"}, {}},
    {"44 at 3", "write_pv_units", "primary_variable_code", 3, unchanged, {"-"}, status + lines{"-"},
     twice(at(2508, 52, nothing)) + twice(at(2512, 82, nothing))},
    {"44 with units of another kind", "write_pv_units", "primary_variable_code", 0,
     [](device_world& w) { w.collections.at(u"devPressure").at(u"DIGITAL_UNITS") = u"devScaled"; }, {"-"},
     status + lines{"-"}, {at(2508, 52, not_variable), at(2512, 82, not_variable)}},
    // Commands 80 to 82: the trim code indexes deviceVariables, whose other elements have no trim members.
    {"80 at 1: each reference once", "read_device_variable_trim_point", "device_variable_trim_code", 1, unchanged,
     {trim_code}, status + lines{trim_code, "-", "-", "-"}, nothing_at({1638, 1637, 1636}, 56, 1)},
    {"80 at 3: each reference twice", "read_device_variable_trim_point", "device_variable_trim_code", 3, unchanged,
     {trim_code}, status + lines{trim_code, "-", "-", "-"}, nothing_at({1638, 1637, 1636}, 56, 2)},
    {"81 at 245", "read_device_variable_trim_guidelines", "device_variable_trim_code", 245, unchanged, {trim_code},
     status + lines{trim_code} + lines(7, "-"), nothing_at({1671, 1670, 1669, 1668, 1667, 1666, 1665}, 56, 1)},
    {"81 at 3", "read_device_variable_trim_guidelines", "device_variable_trim_code", 3, unchanged, {trim_code},
     status + lines{trim_code} + lines(7, "-"), nothing_at({1671, 1670, 1669, 1668, 1667, 1666, 1665}, 56, 2)},
    {"82 at 1: the value resolves, the trim members do not", "write_device_variable_trim_point",
     "device_variable_trim_code", 1, unchanged, {trim_code, "-+info", "-", "temperature_value"},
     status + lines{trim_code, "-+info", "-", "temperature_value"}, nothing_at({1694, 1693, 1702, 1701}, 56, 1)},
    {"82 at 3", "write_device_variable_trim_point", "device_variable_trim_code", 3, unchanged,
     {trim_code, "-+info", "-", "-"}, status + lines{trim_code, "-+info", "-", "-"},
     nothing_at({1695, 1694, 1693, 1703, 1702, 1701}, 56, 2)},
    {"82 with a trim point unit of another kind", "write_device_variable_trim_point", "device_variable_trim_code", 0,
     [](device_world& w) { w.collections.at(u"devPressure").at(u"TRIM_POINT_UNITS") = u"devPressure"; },
     {trim_code, "pressure_trim_support+info", "-", "pressure_value"},
     status + lines{trim_code, "pressure_trim_support+info", "-", "pressure_value"},
     {at(1694, 56, not_variable), at(1702, 56, not_variable)}},
    {"83 makes no reference whatever the code", "reset_device_variable_trim", "device_variable_trim_code", 3,
     unchanged, {trim_code}, status + lines{trim_code}, {}},
};

// Lets googletest show a case by its title.
void PrintTo(const reference_case& c, std::ostream* os) { *os << c.title; }

class CommonPracticeReferences : public ItemTest, public ::testing::WithParamInterface<reference_case> {};

TEST_P(CommonPracticeReferences, ReachTheWorldsVariablesOrReport) {
    const reference_case& c = GetParam();
    // A fresh world for each case, so one case's change never reaches another.
    device_world world = full_world();
    c.change(world);
    set(c.code_variable, c.value);
    auto k = comrt::make_object<world_kernel>(session(), world);
    // The request runs through the shaped world's kernel instead of the session's own.
    ASSERT_EQ(compute_with(session(), k.get(), c.command), comrt::S_OK);
    json command = session().find(c.command)->to_json();
    EXPECT_EQ(request(command), c.request);
    EXPECT_EQ(reply(command), c.reply);
    // take_reports gives all of the request's reports, compared in order.
    EXPECT_EQ(take_reports(), c.reports);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommonPracticeReferences, ::testing::ValuesIn(reference_cases),
                         testing_support::printed_name());

// The index of any type goes to the kernel as the host gave it.
TEST_F(CommonPracticeCommands, TheIndexIsPassedUnconverted) {
    // A four-byte integer and a double; the trace shows them as I4 245 and R8 2, with no
    // conversion to I2.
    for (const auto& [value, shown] : {std::pair{comrt::variant(comrt::LONG{245}), std::string("I4 245")},
                                       std::pair{comrt::variant(2.0), std::string("R8 2")}}) {
        SCOPED_TRACE(shown);
        set("device_variable_code", value);
        lines got = trace("write_device_variable_units");
        // Two GetElement calls per request: command 53 has the units item once in the request and
        // once in the reply, each read through deviceVariables.
        EXPECT_EQ(std::count(got.begin(), got.end(), "IDDKernel.GetElement(deviceVariables/REFERENCE_ARRAY, " + shown + ")"),
                  2);
    }
}

// An array or index variable that the host cannot supply ends the request with E_POINTER and no report; the
// command keeps its number and operation and gets no transaction.
TEST_F(CommonPracticeCommands, AMissingArrayOrIndexVariableFailsTheRequest) {
    struct missing_case {
        const char* command;
        // The item removed from the session before the request.
        std::u16string dropped;
    };
    const missing_case cases[] = {
        {"write_device_variable", u"deviceVariables"},
        {"write_device_variable", u"device_variable_code"},
        {"read_device_variable_trim_point", u"device_variable_trim_code"},
        {"write_pv_units", u"primary_variable_code"},
    };
    for (const missing_case& c : cases) {
        SCOPED_TRACE(c.command + (" without " + comrt::to_utf8(c.dropped)));
        // A fresh session for each case, since its item list is rebuilt below.
        auto s = registered_session();
        set_all_codes(*s, 0);
        // The list is copied, cleared and refilled with every item except the dropped one, keeping
        // the others in their order.
        auto kept = s->items().entries();
        s->items().clear();
        for (auto& it : kept) {
            if (host::object_as<host::item>(it.get())->name() == c.dropped) continue;
            hostapi::IDDItem* raw = it.get();
            ASSERT_EQ(s->items().Add(&raw), comrt::S_OK);
        }
        // The failure code reaches the caller as E_POINTER.
        EXPECT_EQ(s->compute(c.command), comrt::E_POINTER);
        json command = s->find(c.command)->to_json();
        EXPECT_TRUE(command.contains("Number"));
        EXPECT_TRUE(command.contains("Operation"));
        EXPECT_TRUE(command.at("Transactions").empty());
        // Response codes are written after the transactions, so a request that stops before them
        // writes none.
        EXPECT_FALSE(command.contains("ResponseCodes"));
        EXPECT_TRUE(s->reports().empty());
    }
}

// ---- the device-variable code index variables ------------------------------------------------------------

struct index_variable {
    const char* name;
    // The only class flag expected to be set.
    const char* flag;
    // The reference array that the INDEX type points at.
    const char* array;
    std::vector<int> values;  // with the arrays as the description builds them
};

// The values are the element indexes of each array as the description builds it: pvVariables has 0
// and 2, and trimVariables has only 0.
const index_variable index_variables[] = {
    {"primary_variable_code", "HART", "pvVariables", {0, 2}},
    {"secondary_variable_code", "HART", "mappableVariables", {0, 1, 2, 244, 245}},
    {"tertiary_variable_code", "HART", "mappableVariables", {0, 1, 2, 244, 245}},
    {"quaternary_variable_code", "HART", "mappableVariables", {0, 1, 2, 244, 245}},
    {"device_variable_code", "LOCAL", "deviceVariables", {0, 1, 2, 244, 245}},
    {"device_variable_trim_code", "LOCAL", "trimVariables", {0}},
};

class DeviceVariableCodes : public ItemTest {};

// One class flag, no handling, INDEX of size 1 over its array, the array's indexes in its order as the
// valid values; a second request installs a new list that holds each index once.
TEST_F(DeviceVariableCodes, EachOffersTheIndexesOfItsArray) {
    for (const index_variable& v : index_variables) {
        SCOPED_TRACE(v.name);
        // Two requests: the second must replace the list, so each index appears once and not
        // twice.
        for (int request = 0; request < 2; ++request) {
            json item = attributes(v.name);
            // Every class flag is false except the one the row names.
            for (auto& [flag, set] : item.at("ClassFlags").items()) EXPECT_EQ(set.get<bool>(), flag == v.flag) << flag;
            EXPECT_FALSE(item.contains("Handling"));
            const json& types = item.at("TypeInfo");
            EXPECT_EQ(types.at("Type"), "INDEX");
            EXPECT_EQ(types.at("Size"), 1);
            EXPECT_EQ(types.at("IndexedArray"), (json{{"name", v.array}, {"kind", "REFERENCE_ARRAY"}}));
            json values = json::array();
            // Each valid value is expected as a two-byte integer, {"I2": i}.
            for (int i : v.values) values.push_back({{"I2", i}});
            EXPECT_EQ(types.at("IndexValues"), values);
        }
    }
}

// The four dynamic-variable codes carry a romanised Japanese label; no help text carries one.
TEST_F(DeviceVariableCodes, LabelsAndHelpCarryTheirLanguagePieces) {
    for (const index_variable& v : index_variables) {
        SCOPED_TRACE(v.name);
        json item = attributes(v.name);
        std::string label = item.at("Label"), help = item.at("Help");
        // Among these six, the HART-flagged codes are the four dynamic-variable codes.
        bool dynamic = std::string(v.flag) == "HART";
        EXPECT_EQ(label.find("|kt|") != std::string::npos, dynamic);
        EXPECT_EQ(label.find("|fr|") != std::string::npos, dynamic);
        // No help text has a Japanese piece, and every help except the trim code's has a French
        // one.
        EXPECT_EQ(help.find("|kt|"), std::string::npos);
        EXPECT_EQ(help.find("|fr|") != std::string::npos, std::string(v.name) != "device_variable_trim_code");
    }
}

TEST_F(DeviceVariableCodes, TrimCodeMakesExactlyTheseCalls) {
    // The help is taken from the attributes, so this trace fixes the call order and the label but
    // not the help text.
    lines expected = {"IDDVariable.put_Label(\"Variable to trim\")",
                      "IDDVariable.put_Help(\"" + attributes("device_variable_trim_code").at("Help").get<std::string>() +
                          "\")",
                      "IDDVariable.get_ClassFlags()"};
    // All thirteen flags, 0 to 12, are cleared before any is set. The trim code's only flag is
    // LOCAL, which the trace sets as flag 12.
    for (int i = 0; i <= 12; ++i) expected.push_back("IDDClassFlags.put_Flag(" + std::to_string(i) + ", false)");
    // Type 6 with size 1 is the INDEX of size 1 the attributes show. The array is then resolved
    // and attached, and its elements are enumerated, adding I2 0 for its single element.
    expected = expected + lines{"IDDVariable.get_ClassFlags()",
                                "IDDClassFlags.put_Flag(12, true)",
                                "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.put_Type(6)",
                                "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.put_Size(1)",
                                "create DDItemRef",
                                "IDDItemRef.Init(\"trimVariables\", 8)",
                                "IDDKernel.ResolveReferenceArray(trimVariables/REFERENCE_ARRAY)",
                                "IDDReferenceArray.get_GenericItem()",
                                "IDDVariable.get_TypeInfo()",
                                "IDDItem.get_ReferenceArray()",
                                "IDDTypeInfo.putref_IndexedArray(trimVariables/REFERENCE_ARRAY)",
                                "IDDVariable.get_TypeInfo()",
                                "create DDIndexValueList",
                                "IDDTypeInfo.putref_IndexValues(DDIndexValueList)",
                                "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.get_IndexedArray()",
                                "IDDReferenceArray.get_Elements()",
                                "IDDArrayElementList._NewEnum()",
                                "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.get_IndexValues()",
                                "IDDArrayElement.get_Index()",
                                "IDDIndexValueList.Add(I2 0)"};
    EXPECT_EQ(trace("device_variable_trim_code"), expected);
}

// A kernel whose arrays come back without elements.
class emptied_arrays final : public comrt::implements<emptied_arrays, hostapi::IDDKernel> {
public:
    explicit emptied_arrays(host::session& s) : session_(s) {}
    comrt::HRESULT ResolveVariable(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        return session_.kernel()->ResolveVariable(Ref, result);
    }
    comrt::HRESULT ResolveReferenceArray(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        comrt::HRESULT hr = session_.kernel()->ResolveReferenceArray(Ref, result);
        // Only a successful call with a result is touched; the element list is cleared in place,
        // after the session's kernel has filled it.
        if (comrt::succeeded(hr) && *result)
            if (auto* array = host::object_as<host::item>(*result))
                if (auto* elements = host::object_as<host::list_base>(array->props().object("Elements")))
                    elements->clear();
        return hr;
    }
    comrt::HRESULT GetElement(hostapi::IDDReferenceArray** a, comrt::VARIANT* i, hostapi::IDDItem** r) override {
        return session_.kernel()->GetElement(a, i, r);
    }
    comrt::HRESULT GetMember(hostapi::IDDCollection** c, comrt::VARIANT* m, hostapi::IDDItem** r) override {
        return session_.kernel()->GetMember(c, m, r);
    }
    comrt::HRESULT ResolveMethod(hostapi::IDDItemRef**, comrt::IDispatch**) override { return comrt::E_NOTIMPL; }

private:
    // Held by reference, so the session must outlive this kernel.
    host::session& session_;
};

TEST_F(DeviceVariableCodes, AnArrayWithoutElementsLeavesTheListEmpty) {
    auto k = comrt::make_object<emptied_arrays>(session());
    ASSERT_EQ(compute_with(session(), k.get(), "device_variable_code"), comrt::S_OK);
    json types = session().find("device_variable_code")->to_json().at("TypeInfo");
    // The array is still attached; only the list of values is empty, since there was nothing to
    // enumerate.
    EXPECT_EQ(types.at("IndexedArray"), (json{{"name", "deviceVariables"}, {"kind", "REFERENCE_ARRAY"}}));
    EXPECT_EQ(types.at("IndexValues"), json::array());
}

// The request fails at the call on the missing array, keeping what was written; nothing is reported.
TEST_F(DeviceVariableCodes, AnUnresolvableArrayFailsWithoutReport) {
    // The same rebuild as above, dropping mappableVariables so that the secondary code's array
    // cannot be resolved.
    auto kept = session().items().entries();
    session().items().clear();
    for (auto& it : kept) {
        if (host::object_as<host::item>(it.get())->name() == u"mappableVariables") continue;
        hostapi::IDDItem* raw = it.get();
        ASSERT_EQ(session().items().Add(&raw), comrt::S_OK);
    }
    EXPECT_EQ(session().compute("secondary_variable_code"), comrt::E_POINTER);
    json item = session().find("secondary_variable_code")->to_json();
    // Label, help, flags, type and size are written before the array lookup and stay in place; the
    // array and its values come after it and are absent.
    EXPECT_TRUE(item.contains("Label"));
    EXPECT_TRUE(item.contains("Help"));
    EXPECT_TRUE(item.at("ClassFlags").at("HART").get<bool>());
    EXPECT_EQ(item.at("TypeInfo").at("Type"), "INDEX");
    EXPECT_EQ(item.at("TypeInfo").at("Size"), 1);
    EXPECT_FALSE(item.at("TypeInfo").contains("IndexedArray"));
    EXPECT_FALSE(item.at("TypeInfo").contains("IndexValues"));
    EXPECT_TRUE(take_reports().empty());
}

// ---- the message counters ---------------------------------------------------------------------------------

class MessageCounters : public ItemTest {};

TEST_F(MessageCounters, ReadOnlyTwoByteUnsignedOfHartAndDynamicClass) {
    // Help is taken from the attributes; the rest of the trace is fixed call by call.
    lines expected = {"IDDVariable.put_Label(\"STX Count\")",
                      "IDDVariable.put_Help(\"" + attributes("STX_count").at("Help").get<std::string>() + "\")",
                      "IDDVariable.get_ClassFlags()"};
    for (int i = 0; i <= 12; ++i) expected.push_back("IDDClassFlags.put_Flag(" + std::to_string(i) + ", false)");
    // After flags 0 to 12 are cleared, flags 7 and 9 are set. Handling is written three times,
    // ending with index 1 true. Then come type 3 with size 2, scaling factor I2 1, %G display and
    // edit formats, and arithmetic flag 0.
    expected = expected + lines{"IDDVariable.get_ClassFlags()",    "IDDClassFlags.put_Flag(7, true)",
                                "IDDVariable.get_ClassFlags()",    "IDDClassFlags.put_Flag(9, true)",
                                "IDDVariable.put_Handling(0, false)", "IDDVariable.put_Handling(1, false)",
                                "IDDVariable.put_Handling(1, true)", "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.put_Type(3)",          "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.put_Size(2)",          "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.put_ScalingFactor(I2 1)", "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.put_DisplayFormat(\"%G\")", "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.put_EditFormat(\"%G\")", "IDDVariable.get_TypeInfo()",
                                "IDDTypeInfo.put_ArithmeticFlag(0)"};
    EXPECT_EQ(trace("STX_count"), expected);
}

// The three differ in label and help alone.
TEST_F(MessageCounters, DifferOnlyInLabelAndHelp) {
    json stx = attributes("STX_count");
    for (const char* name : {"ACK_count", "BACK_count"}) {
        json other = attributes(name);
        // The two counters must differ from STX in both label and help.
        EXPECT_NE(other.at("Label"), stx.at("Label"));
        EXPECT_NE(other.at("Help"), stx.at("Help"));
        // The comma expression erases the key from both objects; stx is read again at the end of
        // the loop because the erase changed it.
        for (const char* key : {"name", "Label", "Help"}) other.erase(key), stx.erase(key);
        // With name, label and help removed, everything left must match.
        EXPECT_EQ(other, stx) << name;
        stx = attributes("STX_count");
    }
}

// ---- failing host calls -----------------------------------------------------------------------------------

class CommonPracticeFailingCalls : public ItemTest, public ::testing::WithParamInterface<command_shape> {};

// With every code at a value that resolves, and at one that reports, so that the reports are under
// injection too.
TEST_P(CommonPracticeFailingCalls, EndTheRequestWithTheirCode) {
    // value is captured by copy, so each setup sets the codes to its own value.
    for (SHORT value : {0, 3})
        expect_request_fails_cleanly(GetParam().name, [value](host::session& s) { set_all_codes(s, value); });
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CommonPracticeFailingCalls, ::testing::ValuesIn(shapes),
                         [](const ::testing::TestParamInfo<command_shape>& i) { return std::string(i.param.name); });

// A member of another kind and a missing member under injection.
TEST_F(CommonPracticeCommands, FailingCallsInShapedWorldsEndTheRequest) {
    // DIGITAL_UNITS is pointed at a collection, and DIGITAL_VALUE is erased: the two world changes
    // whose reports run while host calls fail.
    for (auto change : {std::function<void(device_world&)>(
                            [](device_world& w) { w.collections.at(u"devPressure").at(u"DIGITAL_UNITS") = u"devAO"; }),
                        std::function<void(device_world&)>(
                            [](device_world& w) { w.collections.at(u"devPressure").erase(u"DIGITAL_VALUE"); })}) {
        // The setup returns the request as a callable. It keeps the kernel alive by holding it by
        // value until the request runs, and it holds the session by reference.
        expect_fails_cleanly_in_session([change](host::session& s) {
            set_all_codes(s, 0);
            device_world w = full_world();
            change(w);
            auto k = comrt::make_object<world_kernel>(s, w);
            return [&s, k] { return compute_with(s, k.get(), "write_device_variable"); };
        });
    }
}

TEST_F(DeviceVariableCodes, FailingCallsEndTheRequest) {
    // Each index variable and each message counter goes through the same failing-call check.
    for (const index_variable& v : index_variables) expect_request_fails_cleanly(v.name);
    for (const char* counter : {"STX_count", "ACK_count", "BACK_count"}) expect_request_fails_cleanly(counter);
}

}  // namespace
}  // namespace item_testing
