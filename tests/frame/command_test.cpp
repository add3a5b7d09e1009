// The command builder on the hand-built description: the forms of data items that the identity and process
// value commands do not have (qualifiers, references with two member steps), and the exact calls of a
// transaction with a request.
#include <string>
#include <vector>

#include "case_names.h"
#include "frame/command.h"
#include "frame_fixture.h"

namespace frame_testing {
namespace {

using t88::data_item;

// Builds one transaction on the fixture's command cmd_a and returns the calls traced while doing
// it.
class CommandBuilder : public FrameTest {
protected:
    std::vector<std::string> build(std::span<const data_item> request, std::span<const data_item> reply) {
        auto command = obj<IDDCommand>(u"cmd_a");
        return trace([&] {
            t88::cmd k(ctx(), command.get());
            // The transaction is always number 0 here, with the given request and reply lists.
            k.transaction(0, request, reply);
        });
    }
    // The calls made for each data item, from its creation to its insertion.
    static std::vector<std::vector<std::string>> items(const std::vector<std::string>& lines) {
        // Calls made outside any data item, such as creating the transaction or its lists, are
        // left out of the result.
        std::vector<std::vector<std::string>> out;
        bool open = false;
        for (const std::string& l : lines) {
            // A group opens at each "create DDDataItem" and stays open through the list's Add
            // call, so each group is one item's calls, in build order.
            if (l == "create DDDataItem") out.emplace_back(), open = true;
            if (open) out.back().push_back(l);
            if (l.starts_with("IDDDataItemList.Add(")) open = false;
        }
        return out;
    }
};

// The request list is created, attached and filled before the reply list. Each list is filled from
// its last item to its first, and the transaction joins the command only after both lists are
// complete.
TEST_F(CommandBuilder, RequestListFirstThenReplyListEachFilledLastItemFirst) {
    static constexpr data_item request[] = {t88::ref(u"pressure_value"), t88::constant(31)};
    static constexpr data_item reply[] = {t88::ref(u"pressure_usl")};
    // A constant is kind 0 with an I2 value; a reference is kind 1 and gets its resolved reference
    // and a mask of 0.
    EXPECT_EQ(build(request, reply),
              (std::vector<std::string>{"create DDTransaction",
                                        "IDDTransaction.put_Number(0)",
                                        "create DDDataItemList",
                                        "IDDTransaction.putref_Request(DDDataItemList)",
                                        "create DDDataItem",
                                        "IDDDataItem.put_Kind(0)",
                                        "IDDDataItem.put_Value(I2 31)",
                                        "IDDTransaction.get_Request()",
                                        "IDDDataItemList.Add(DDDataItem, 1, 0)",
                                        "create DDDataItem",
                                        "IDDDataItem.put_Kind(1)",
                                        "create DDItemRef",
                                        "IDDItemRef.Init(\"pressure_value\", 0)",
                                        "IDDDataItem.putref_Reference(pressure_value/VARIABLE)",
                                        "IDDDataItem.put_Mask(0)",
                                        "IDDTransaction.get_Request()",
                                        "IDDDataItemList.Add(DDDataItem, 1, 0)",
                                        "create DDDataItemList",
                                        "IDDTransaction.putref_Reply(DDDataItemList)",
                                        "create DDDataItem",
                                        "IDDDataItem.put_Kind(1)",
                                        "create DDItemRef",
                                        "IDDItemRef.Init(\"pressure_usl\", 0)",
                                        "IDDDataItem.putref_Reference(pressure_usl/VARIABLE)",
                                        "IDDDataItem.put_Mask(0)",
                                        "IDDTransaction.get_Reply()",
                                        "IDDDataItemList.Add(DDDataItem, 1, 0)",
                                        "IDDCommand.get_Transactions()",
                                        "IDDTransactionList.Add(DDTransaction)"}));
}

// INFO comes after the mask and before INDEX; an unresolved reference keeps its mask and qualifiers.
TEST_F(CommandBuilder, QualifiersFollowTheMaskInfoBeforeIndex) {
    // The third item, at element 1 of deviceVariables, does not resolve; it gives the two reports
    // counted below.
    static constexpr data_item reply[] = {
        t88::ref(u"pressure_value").info(),
        t88::ref(u"pressure_usl", 0x30).info_index(),
        t88::ref(t88::runtime_ref(u"deviceVariables", t88::sources::in_main(12, 34), t88::at(SHORT(1)),
                                  t88::member(u"DIGITAL_VALUE")),
                 0x0F)
            .info_index(),
    };
    // With no request items, the groups are the reply's three items, and they come last item
    // first.
    auto calls = items(build({}, reply));
    ASSERT_EQ(calls.size(), 3u);
    // Built last first.
    std::vector<std::string> unresolved(calls[0].end() - 6, calls[0].end());
    EXPECT_EQ(unresolved, (std::vector<std::string>{"IDDDataItem.putref_Reference(null)", "IDDDataItem.put_Mask(15)",
                                                    "IDDDataItem.put_Info(true)", "IDDDataItem.put_Index(true)",
                                                    "IDDTransaction.get_Reply()",
                                                    "IDDDataItemList.Add(DDDataItem, 1, 0)"}));
    // The first four calls of an item (create, kind, create the reference, init) are skipped. 0x30
    // is written as mask 48.
    std::vector<std::string> both(calls[1].begin() + 4, calls[1].end());
    EXPECT_EQ(both, (std::vector<std::string>{"IDDDataItem.putref_Reference(pressure_usl/VARIABLE)",
                                              "IDDDataItem.put_Mask(48)", "IDDDataItem.put_Info(true)",
                                              "IDDDataItem.put_Index(true)", "IDDTransaction.get_Reply()",
                                              "IDDDataItemList.Add(DDDataItem, 1, 0)"}));
    // Only INFO is asked for here, so no put_Index follows.
    std::vector<std::string> info(calls[2].begin() + 4, calls[2].end());
    EXPECT_EQ(info, (std::vector<std::string>{"IDDDataItem.putref_Reference(pressure_value/VARIABLE)",
                                              "IDDDataItem.put_Mask(0)", "IDDDataItem.put_Info(true)",
                                              "IDDTransaction.get_Reply()", "IDDDataItemList.Add(DDDataItem, 1, 0)"}));
    EXPECT_EQ(reports().size(), 2u);
}

// References with one or two member steps: which step fails decides how many reports, and the element step
// of a two-member reference reports with its own column.
struct reference_case {
    // The title is what PrintTo writes for the case.
    const char* title;
    // The reference as the case builds it; its positions decide which column each report carries.
    t88::runtime_reference reference;
    const char* reached;  // "" when the item gets no reference
    // The exact reports expected, in order.
    std::vector<std::string> reports;
};

// Positions in the pressure specification, whose path reports print before the line and column.
constexpr auto spec_at = t88::sources::in_pressure_spec;
const std::string spec_path = "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_pressure_spec.dd";
// Puts the path in front of a position and text given in the report format, for example ":1031,
// 36: ...".
std::string spec(const char* position_and_text) { return spec_path + position_and_text; }

// Element 1 is missing, and the case gives three reports: the element step's column 36 first, then
// two at the reference's column 40. A missing second member gives one report, and a first member
// with no reference gives two.
const reference_case reference_cases[] = {
    {"two members reach a variable",
     t88::runtime_ref(u"deviceVariables", spec_at(1031, 40), t88::at(SHORT(0), 36), t88::member(u"NESTED"),
                      t88::member(u"ALARM_CODE")),
     "temperature_value",
     {}},
    {"two members, element missing: three reports, the element's column first",
     t88::runtime_ref(u"deviceVariables", spec_at(1031, 40), t88::at(SHORT(1), 36), t88::member(u"NESTED"),
                      t88::member(u"ALARM_CODE")),
     "",
     {spec(":1031, 36: reference evaluates to Nothing"), spec(":1031, 40: reference evaluates to Nothing"),
      spec(":1031, 40: reference evaluates to Nothing")}},
    {"two members, first member without reference: two reports",
     t88::runtime_ref(u"deviceVariables", spec_at(1031, 40), t88::at(SHORT(0), 36), t88::member(u"EMPTY"),
                      t88::member(u"ALARM_CODE")),
     "",
     {spec(":1031, 40: reference evaluates to Nothing"), spec(":1031, 40: reference evaluates to Nothing")}},
    {"two members, second member missing: one report",
     t88::runtime_ref(u"deviceVariables", spec_at(1031, 40), t88::at(SHORT(0), 36), t88::member(u"NESTED"),
                      t88::member(u"DIGITAL_VALUE")),
     "",
     {spec(":1031, 40: reference evaluates to Nothing")}},
    {"index variable, element missing: two reports",
     t88::runtime_ref(u"deviceVariables", spec_at(22, 48), t88::at(u"index_code"), t88::member(u"DIGITAL_VALUE")),
     "",
     {spec(":  22, 48: reference evaluates to Nothing"), spec(":  22, 48: reference evaluates to Nothing")}},
    {"member is a menu: one kind report",
     t88::runtime_ref(u"deviceVariables", spec_at(2689, 51), t88::at(SHORT(244)), t88::member(u"MENU")),
     "",
     {spec(":2689, 51: reference must evaluate to variable")}},
    {"element is a variable, not a collection: its member is Nothing",
     t88::runtime_ref(u"deviceVariables", spec_at(402, 106), t88::at(SHORT(2)), t88::member(u"DIGITAL_VALUE")),
     "",
     {spec(": 402,106: reference evaluates to Nothing")}},
};

// The parameter is one reference_case; the fixture is the same one that builds the transactions.
class DataItemReferences : public CommandBuilder, public ::testing::WithParamInterface<reference_case> {};

// index_code is 7, so the case that indexes by that variable reaches a missing element.
TEST_P(DataItemReferences, ReportEachFailedCheckAndStillAddTheItem) {
    values[u"index_code"] = variant(SHORT(7));
    // Every case uses the mask 0xC0, to show the mask is kept whether or not the reference
    // resolves.
    const data_item reply[] = {t88::ref(GetParam().reference, 0xC0)};
    build({}, reply);
    auto command = obj<IDDCommand>(u"cmd_a");
    // The item checked is the first reply item of the command's first transaction, read from the
    // host object.
    nlohmann::ordered_json added = json_of(command.get()).at("Transactions").at(0).at("Reply").at(0);
    EXPECT_EQ(added.at("Mask"), 0xC0);
    // A null Reference is compared as "", which is how the cases mark an item with no reference.
    std::string reached = added.at("Reference").is_null() ? "" : added.at("Reference").at("name").get<std::string>();
    EXPECT_EQ(reached, GetParam().reached);
    EXPECT_EQ(reports(), GetParam().reports);
}

// GoogleTest prints a parameter with this PrintTo, so failure messages show the case's title.
void PrintTo(const reference_case& c, std::ostream* os) { *os << c.title; }

INSTANTIATE_TEST_SUITE_P(Forms, DataItemReferences, ::testing::ValuesIn(reference_cases),
                         testing_support::printed_name());

}  // namespace
}  // namespace frame_testing
