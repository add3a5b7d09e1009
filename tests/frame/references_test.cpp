// Current values, conditions and run-time references on a small hand-built description.
#include "frame_fixture.h"

using namespace frame_testing;
using t88::at;
using t88::member;
using t88::ReferenceCheck;
using t88::runtime_ref;
using t88::source_position;

namespace {

// Default position for the references below that give none of their own; every "src/file: 576, 84"
// message in the failure table comes from it.
constexpr source_position here{u"src/file", 576, 84};

// Builds a VT_NULL variant, the only row in the comparison table expected to give truth::null for
// all three operators.
variant null_value() {
    variant v;
    v.vt = VT_NULL;
    return v;
}
// Sets VT_UI1 and bVal directly so the table covers the unsigned byte type alongside I2, I4 and
// R8.
variant byte_value(BYTE b) {
    variant v;
    v.vt = VT_UI1;
    v.bVal = b;
    return v;
}

}  // namespace

// The read is expected to make exactly four host calls in this order: a new DDItemRef, its Init
// with the name and 0, a ResolveVariable lookup, then get_Value. The value keeps its VT_I2 type
// and is not converted.
TEST_F(FrameTest, ReadingAValueIsANewReferenceALookupAndAValueQuery) {
    values[u"selector"] = variant(SHORT(3));
    variant v;
    auto lines = trace([&] { v = t88::ReadVariableValue(ctx(), u"selector"); });
    EXPECT_EQ(v.vt, VT_I2);
    EXPECT_EQ(v.iVal, 3);
    EXPECT_EQ(lines, (std::vector<std::string>{"create DDItemRef", "IDDItemRef.Init(\"selector\", 0)",
                                               "IDDKernel.ResolveVariable(selector/VARIABLE)",
                                               "IDDVariable.get_Value()"}));
}

// An unknown name makes ReadVariableValue throw hresult_error carrying E_POINTER, and nothing is
// passed to the error reporter.
TEST_F(FrameTest, AVariableTheKernelDoesNotKnowFailsTheRequest) {
    try {
        t88::ReadVariableValue(ctx(), u"no_such_variable");
        // Reached only if the read returns instead of throwing.
        FAIL();
    } catch (const hresult_error& e) {
        EXPECT_EQ(e.code(), E_POINTER);
    }
    EXPECT_TRUE(reports().empty());
}

// Each row stores a value in selector and checks equals, greater and less against a SHORT
// constant. For example, R8 2.5 against 2 is only greater, and EMPTY counts as 0. The BSTR "12"
// against 12 is not equal but greater, so strings rank above numbers and are not parsed as
// numbers.
TEST_F(FrameTest, ComparisonsFollowTheRuntimesRulesForEveryType) {
    using t88::truth;
    struct row {
        const char* what;
        variant value;
        SHORT constant;
        // Expected results of equals, greater and less, in that order.
        truth eq, gt, lt;
    };
    const row rows[] = {
        {"I2 0", variant(SHORT(0)), 0, truth::yes, truth::no, truth::no},
        {"I4 0", variant(LONG(0)), 0, truth::yes, truth::no, truth::no},
        {"R8 0", variant(0.0), 0, truth::yes, truth::no, truth::no},
        {"UI1 0", byte_value(0), 0, truth::yes, truth::no, truth::no},
        {"R8 2.5 against 2", variant(2.5), 2, truth::no, truth::yes, truth::no},
        {"negative constant", variant(SHORT(-5)), -1, truth::no, truth::no, truth::yes},
        {"EMPTY is 0", variant(), 0, truth::yes, truth::no, truth::no},
        {"NULL", null_value(), 0, truth::null, truth::null, truth::null},
        {"BSTR is above numbers", variant(std::u16string_view(u"12")), 12, truth::no, truth::yes, truth::no},
    };
    // Each expectation streams r.what, so a failure names its row.
    for (auto& r : rows) {
        values[u"selector"] = r.value;
        EXPECT_EQ(t88::equals(ctx(), u"selector", r.constant), r.eq) << r.what;
        EXPECT_EQ(t88::greater(ctx(), u"selector", r.constant), r.gt) << r.what;
        EXPECT_EQ(t88::less(ctx(), u"selector", r.constant), r.lt) << r.what;
    }
    values[u"selector"] = variant(true);  // objects aside, any value compares
    // The expected -1 matches VARIANT_TRUE, which is the all-bits-set boolean of the variant type.
    EXPECT_EQ(t88::equals(ctx(), u"selector", -1), truth::yes);
}

// any_of is a three-valued OR: any yes wins over null, and a null with otherwise only no stays
// null. holds treats null as not holding, so an unknown condition acts as false once it is tested.
TEST_F(FrameTest, AnOrEvaluatesEveryOperandAndKeepsNull) {
    using t88::truth;
    EXPECT_EQ(t88::any_of({truth::null, truth::yes}), truth::yes);
    EXPECT_EQ(t88::any_of({truth::null, truth::no}), truth::null);
    EXPECT_EQ(t88::any_of({truth::no, truth::no, truth::no, truth::no}), truth::no);
    EXPECT_FALSE(t88::holds(truth::null));

    // The operands form an initializer_list, so both equals calls run before any_of is entered.
    // any_of therefore cannot skip the second read, even though selector 9 already matches the
    // first.
    values[u"selector"] = variant(SHORT(9));
    auto lines = trace([&] {
        EXPECT_TRUE(t88::holds(
            t88::any_of({t88::equals(ctx(), u"selector", 9), t88::equals(ctx(), u"selector", 33)})));
    });
    // Both reads are made although the first comparison already holds.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "IDDVariable.get_Value()"), 2);
}

// reference_message right-aligns the line to four characters and the column to three after
// "file:". So 22,48 prints as "  22, 48", 402,106 as " 402,106", and 2689,51 as "2689, 51".
// Backslashes in the file name pass through unchanged, and the menu-entry text keeps its trailing
// space.
TEST_F(FrameTest, MessagesAlignLineAndColumn) {
    EXPECT_EQ(to_utf8(t88::reference_message({u"a/menu_basic", 22, 48}, t88::must_be_menu_entry)),
              "a/menu_basic:  22, 48: reference must evaluate to variables, menus, edit displays, or methods ");
    EXPECT_EQ(to_utf8(t88::reference_message({u"00\\\\02\\\\0702\\\\Univ7", 402, 106}, t88::must_be_variable)),
              "00\\\\02\\\\0702\\\\Univ7: 402,106: reference must evaluate to variable");
    EXPECT_EQ(to_utf8(t88::reference_message({u"00\\\\03\\\\0902\\\\Common9", 2689, 51}, t88::evaluates_to_nothing)),
              "00\\\\03\\\\0902\\\\Common9:2689, 51: reference evaluates to Nothing");
}

// get_ErrorReporter is expected before each ReportError, so the reporter is fetched again for
// every report and not held between calls.
TEST_F(FrameTest, EachReportFetchesTheReporterAfresh) {
    auto lines = trace([&] {
        t88::ReportReferenceError(ctx(), u"one");
        t88::ReportReferenceError(ctx(), u"two");
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"IDDComponentModel.get_ErrorReporter()", "IDDErrorReporter.ReportError(\"one\")",
                                               "IDDComponentModel.get_ErrorReporter()",
                                               "IDDErrorReporter.ReportError(\"two\")"}));
}

// Traces a full resolution. The base is initialized with 8 and resolved as a REFERENCE_ARRAY, and
// get_GenericItem runs before the index variable is read through its own DDItemRef. GetElement
// receives the I2 value, the member is then fetched from devPressure by BSTR name, and the kind is
// read last for the VARIABLE check. Index 0 leads to pressure_value.
TEST_F(FrameTest, AReferenceFollowsItsIndexVariableStepByStep) {
    constexpr auto r = runtime_ref(u"deviceVariables", here, at(u"index_code"), member(u"DIGITAL_VALUE"));
    values[u"index_code"] = variant(SHORT(0));
    t88::resolved_item got;
    auto lines = trace([&] { got = t88::ResolveItemReference(ctx(), r, ReferenceCheck::VARIABLE); });
    ASSERT_TRUE(got.ref);
    EXPECT_EQ(host::object_as<host::item_ref>(got.ref.get())->name(), u"pressure_value");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "create DDItemRef",
                         "IDDItemRef.Init(\"deviceVariables\", 8)",
                         "IDDKernel.ResolveReferenceArray(deviceVariables/REFERENCE_ARRAY)",
                         "IDDReferenceArray.get_GenericItem()",
                         "create DDItemRef",
                         "IDDItemRef.Init(\"index_code\", 0)",
                         "IDDKernel.ResolveVariable(index_code/VARIABLE)",
                         "IDDVariable.get_Value()",
                         "IDDItem.get_ReferenceArray()",
                         "IDDKernel.GetElement(deviceVariables/REFERENCE_ARRAY, I2 0)",
                         "IDDItem.get_Collection()",
                         "IDDKernel.GetMember(devPressure/COLLECTION, BSTR \"DIGITAL_VALUE\")",
                         "IDDItem.get_ItemRef()",
                         "IDDItemRef.get_Kind()",
                     }));
    EXPECT_TRUE(reports().empty());

    // An I4 index is accepted as well as an I2, and 244 also leads to an element with a
    // DIGITAL_VALUE member.
    values[u"index_code"] = variant(LONG(244));  // another element: the same collection, a new lookup
    got = t88::ResolveItemReference(ctx(), r, ReferenceCheck::VARIABLE);
    EXPECT_TRUE(got.ref);
}

// A failed step adds one "evaluates to Nothing" report for itself and one for each step after it.
// All of them use the reference's position unless a step carries its own column. In the two-member
// row, the element at column 36 fails, then NESTED and ALARM_CODE each add a report at column 40.
// A kind mismatch gives a single "must evaluate to" report instead.
TEST_F(FrameTest, FailedStepsAreReportedOncePerRemainingStep) {
    struct row {
        const char* what;
        t88::runtime_reference ref;
        ReferenceCheck check;
        SHORT index;
        std::vector<std::string> reports;
        // Compared with got.item when no check is requested, and with got.ref otherwise.
        bool resolved;
    };
    const std::string nothing = "src/file: 576, 84: reference evaluates to Nothing";
    const row rows[] = {
        {"element missing, one member step", runtime_ref(u"deviceVariables", here, at(u"index_code"), member(u"DIGITAL_VALUE")),
         ReferenceCheck::VARIABLE, 7, {nothing, nothing}, false},
        {"member missing", runtime_ref(u"deviceVariables", here, at(u"index_code"), member(u"NO_SUCH")),
         ReferenceCheck::VARIABLE, 0, {nothing}, false},
        {"member without reference", runtime_ref(u"deviceVariables", here, at(u"index_code"), member(u"EMPTY")),
         ReferenceCheck::MENU_ENTRY, 0, {nothing}, false},
        {"element only, missing", runtime_ref(u"deviceVariables", here, at(u"index_code")), ReferenceCheck::NONE, 9,
         {nothing}, false},
        {"element of a constant and a member, wrong kind", runtime_ref(u"deviceVariables", here, at(SHORT(0)), member(u"NESTED")),
         ReferenceCheck::VARIABLES, 0, {"src/file: 576, 84: reference must evaluate to variables"}, false},
        {"wrong kind for a data item", runtime_ref(u"deviceVariables", here, at(SHORT(0)), member(u"COMMAND")),
         ReferenceCheck::VARIABLE, 0, {"src/file: 576, 84: reference must evaluate to variable"}, false},
        {"a command is no menu entry", runtime_ref(u"deviceVariables", here, at(SHORT(0)), member(u"COMMAND")),
         ReferenceCheck::MENU_ENTRY, 0,
         {"src/file: 576, 84: reference must evaluate to variables, menus, edit displays, or methods "}, false},
        {"a menu is a menu entry", runtime_ref(u"deviceVariables", here, at(SHORT(0)), member(u"MENU")),
         ReferenceCheck::MENU_ENTRY, 0, {}, true},
        {"a method is a menu entry", runtime_ref(u"deviceVariables", here, at(SHORT(0)), member(u"METHOD")),
         ReferenceCheck::MENU_ENTRY, 0, {}, true},
        {"no test: any kind", runtime_ref(u"deviceVariables", here, at(SHORT(0)), member(u"COMMAND")),
         ReferenceCheck::NONE, 0, {}, true},
        {"two members, element missing", runtime_ref(u"deviceVariables", {u"p", 1031, 40}, at(SHORT(1), 36), member(u"NESTED"), member(u"ALARM_CODE")),
         ReferenceCheck::VARIABLE, 0,
         {"p:1031, 36: reference evaluates to Nothing", "p:1031, 40: reference evaluates to Nothing",
          "p:1031, 40: reference evaluates to Nothing"}, false},
        {"two members, resolved", runtime_ref(u"deviceVariables", {u"p", 1031, 40}, at(SHORT(0), 36), member(u"NESTED"), member(u"ALARM_CODE")),
         ReferenceCheck::VARIABLE, 0, {}, true},
        {"two elements, first missing", runtime_ref(u"deviceVariables", here, at(u"index_code"), at(SHORT(3))),
         ReferenceCheck::VARIABLE, 5, {nothing, nothing}, false},
    };
    // The reporter is cleared before each row so reports() holds only that row's messages.
    // index_code is set from r.index for every row, including rows whose element index is a
    // constant.
    for (auto& r : rows) {
        values[u"index_code"] = variant(r.index);
        reporter->clear();
        auto got = t88::ResolveItemReference(ctx(), r.ref, r.check);
        EXPECT_EQ(reports(), r.reports) << r.what;
        if (r.check == ReferenceCheck::NONE) EXPECT_EQ(bool(got.item), r.resolved) << r.what;
        else EXPECT_EQ(bool(got.ref), r.resolved) << r.what;
    }
}

// Under the MENU_ENTRY check, get_Kind is expected four times. It is also the last host call, so
// nothing follows the final kind read.
TEST_F(FrameTest, AMenuEntryReadsTheKindFourTimesBeforeComparing) {
    constexpr auto r = runtime_ref(u"deviceVariables", here, at(SHORT(0)), member(u"METHOD"));
    auto lines = trace([&] { t88::ResolveItemReference(ctx(), r, ReferenceCheck::MENU_ENTRY); });
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "IDDItemRef.get_Kind()"), 4);
    EXPECT_EQ(lines.back(), "IDDItemRef.get_Kind()");
}

// Index 5 has no element, so only one GetElement is made and no kind is read, although a second at
// step follows.
TEST_F(FrameTest, AMissingElementMakesNoFurtherLookups) {
    constexpr auto r = runtime_ref(u"deviceVariables", here, at(u"index_code"), at(SHORT(3)));
    values[u"index_code"] = variant(SHORT(5));
    auto lines = trace([&] { t88::ResolveItemReference(ctx(), r, ReferenceCheck::VARIABLE); });
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("IDDKernel.GetElement", 0) == 0; }), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "IDDItemRef.get_Kind()"), 0);
}

// An unknown base array throws hresult_error and reports nothing. Missing elements and members
// behave differently: they report and return an empty result.
TEST_F(FrameTest, AnArrayTheKernelDoesNotKnowFailsTheRequestWithoutReport) {
    constexpr auto r = runtime_ref(u"noSuchArray", here, at(SHORT(0)));
    EXPECT_THROW(t88::ResolveItemReference(ctx(), r, ReferenceCheck::NONE), hresult_error);
    EXPECT_TRUE(reports().empty());
}

// The outer lambda returns a new callable each time it is invoked, and each callable runs a full
// resolution inside guarded. The reference reads index_code and ends on the missing NO_SUCH member
// under MENU_ENTRY, so one run covers a variable read, an element lookup and a failed member
// lookup.
TEST_F(FrameTest, ResolvingEveryStepFailsCleanlyWhereverTheHostFails) {
    constexpr auto r = runtime_ref(u"deviceVariables", here, at(u"index_code"), member(u"NO_SUCH"));
    testing_support::expect_every_call_fails_cleanly([&] {
        return [&] { return guarded([&] { t88::ResolveItemReference(ctx(), r, ReferenceCheck::MENU_ENTRY); }); };
    });
}
