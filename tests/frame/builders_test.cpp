// The variable, enumeration, collection, array and relation builders on small fixture items: the exact
// calls each block makes, what the host object holds afterwards, and a failure at every call.
#include "frame/structures.h"
#include "frame_fixture.h"

using namespace frame_testing;
using t88::var;

namespace {

nlohmann::ordered_json json_of_obj(IUnknown* p) { return host::object_of(p)->to_json(); }

}  // namespace

// Each requested flag fetches the flag object anew, so the trace has 1 get and 13 clears, then a
// get and a put per flag: 1 + 13 + 2 * 3 = 20 lines, with the puts at 15, 17 and 19.
TEST_F(FrameTest, ClassesAreAllClearedInOrderThenSetWithAFreshFlagSetEach) {
    auto v = fresh_variable();
    {  // a host object whose thirteen flags are all set
        // Every flag is set first, so that a final count of exactly three set flags shows the ten
        // others were cleared.
        com_ptr<IDDClassFlags> flags;
        check(v->get_ClassFlags(flags.put()));
        for (LONG i = 0; i < 13; ++i) check(flags->put_Flag(&i, VARIANT_TRUE));
    }
    // The flags are asked for as DEVICE, DIAGNOSTIC, DYNAMIC, and the trace shows them written as
    // indexes 8, 10 and 9, in that order.
    auto lines = trace([&] { var(ctx(), v.get()).classes({ClassFlag::DEVICE, ClassFlag::DIAGNOSTIC, ClassFlag::DYNAMIC}); });
    ASSERT_EQ(lines.size(), 1u + 13 + 2 * 3);
    EXPECT_EQ(lines[0], "IDDVariable.get_ClassFlags()");
    for (int i = 0; i < 13; ++i) EXPECT_EQ(lines[1 + i], "IDDClassFlags.put_Flag(" + std::to_string(i) + ", false)");
    // The second get starts the setting phase; nothing is set before all thirteen are cleared.
    EXPECT_EQ(lines[14], "IDDVariable.get_ClassFlags()");
    EXPECT_EQ(lines[15], "IDDClassFlags.put_Flag(8, true)");
    EXPECT_EQ(lines[17], "IDDClassFlags.put_Flag(10, true)");
    EXPECT_EQ(lines[19], "IDDClassFlags.put_Flag(9, true)");
    // The count is taken from the host object's state, not from the trace.
    auto flags = json_of_obj(v.get())["ClassFlags"];
    int set = 0;
    // Each set flag adds one, since a true bool converts to 1.
    for (auto& [k, on] : flags.items()) set += on.get<bool>();
    EXPECT_EQ(set, 3);
}

// Both handling bits are cleared (index 0, then 1) before any is set, and they are set in the
// reverse order (1, then 0).
TEST_F(FrameTest, HandlingClearsWriteThenReadAndSetsReadFirst) {
    auto v = fresh_variable();
    auto lines = trace([&] { var(ctx(), v.get()).handling(t88::read_write); });
    EXPECT_EQ(lines, (std::vector<std::string>{"IDDVariable.put_Handling(0, false)", "IDDVariable.put_Handling(1, false)",
                                               "IDDVariable.put_Handling(1, true)", "IDDVariable.put_Handling(0, true)"}));
}

// Zero as a SHORT, a LONG or a double all match the condition and give the two writes of
// read_write; SHORT 2 gives the single write of read_only; an empty value also gives two.
TEST_F(FrameTest, AConditionalHandlingReadsItsConditionAfterTheReset) {
    auto v = fresh_variable();
    for (auto [value, expected_writes] : {std::pair{variant(SHORT(0)), 2}, {variant(LONG(0)), 2}, {variant(0.0), 2},
                                          {variant(SHORT(2)), 1}, {variant(), 2}}) {
        // The fixture's value map is what the condition's reference to selector reads.
        values[u"selector"] = value;
        auto lines = trace([&] {
            var b(ctx(), v.get());
            b.handling_when([&] { return t88::holds(t88::equals(ctx(), u"selector", 0)); }, t88::read_write,
                            t88::read_only);
        });
        // At least the two clears and the condition's reference must be traced before the indexes
        // below are read.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], "IDDVariable.put_Handling(1, false)");
        // The reference for the condition is created only after both handling bits are cleared, so
        // the condition is read after the reset.
        EXPECT_EQ(lines[2], "create DDItemRef");  // the read comes after the reset
        // Only the set calls end in ", true)", so this counts how many handling bits the chosen
        // branch turned on.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find(", true)") != l.npos; }),
                  expected_writes);
    }
}

// A float gets a newly created type description, then type 0 and the defaults: scaling factor 1,
// "%G" for display and edit, arithmetic flag 0. Each put is preceded by a fresh get of the
// description.
TEST_F(FrameTest, AFloatGetsANewTypeDescriptionAndTheNumericDefaults) {
    auto v = fresh_variable();
    auto lines = trace([&] {
        var b(ctx(), v.get());
        b.type_float();
        // This overrides only the display format; the edit format keeps its "%G" default.
        b.display_format(u".3f");
    });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "create DDTypeInfo", "IDDVariable.putref_TypeInfo(DDTypeInfo)",
                         "IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_Type(0)",
                         "IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_ScalingFactor(I2 1)",
                         "IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_DisplayFormat(\"%G\")",
                         "IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_EditFormat(\"%G\")",
                         "IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_ArithmeticFlag(0)",
                         "IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_DisplayFormat(\".3f\")",
                     }));
    // The type description read back holds the last values written, not the defaults.
    auto type = json_of_obj(v.get())["TypeInfo"];
    EXPECT_EQ(type["DisplayFormat"], ".3f");
    EXPECT_EQ(type["EditFormat"], "%G");
    // No size is written for a float.
    EXPECT_FALSE(type.contains("Size"));
    // Every request gives a float a new type description.
    IUnknown* first = host::object_of(v.get())->props().object("TypeInfo");
    var(ctx(), v.get()).type_float();
    EXPECT_NE(host::object_of(v.get())->props().object("TypeInfo"), first);
}

// An unsigned reuses the variable's existing description (its first call is a get, and nothing is
// created), and writes its size before the numeric defaults.
TEST_F(FrameTest, AnUnsignedKeepsItsTypeDescriptionAndSizesBeforeDefaults) {
    auto v = fresh_variable();
    auto lines = trace([&] {
        var b(ctx(), v.get());
        b.type_unsigned(3);
        // 16777215 is 2^24 - 1, the largest value three unsigned bytes hold.
        b.max_value(variant(LONG(16777215)));
        b.edit_format(u"8u");
    });
    EXPECT_EQ(lines[0], "IDDVariable.get_TypeInfo()");
    EXPECT_EQ(lines[1], "IDDTypeInfo.put_Type(3)");
    // The size, 3 bytes, comes two calls after the type and before the scaling factor at index 5.
    EXPECT_EQ(lines[3], "IDDTypeInfo.put_Size(3)");
    EXPECT_EQ(lines[5], "IDDTypeInfo.put_ScalingFactor(I2 1)");
    // The max value is written with index 0, and comes third from the end: after it come only a
    // get and the edit format.
    EXPECT_EQ(lines[lines.size() - 3], "IDDTypeInfo.put_MaxValue(0, I4 16777215)");
    EXPECT_EQ(lines.back(), "IDDTypeInfo.put_EditFormat(\"8u\")");
    // The description is never created anew for an unsigned.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "create DDTypeInfo"), 0);
}

// type_enumerated writes its six calls first, ending with the highest value (1), before any
// enumeration entry is built.
TEST_F(FrameTest, EnumerationsPutTheHighestValueFirstAndKeepTheDescriptionsOrder) {
    auto v = fresh_variable();
    var b(ctx(), v.get());
    auto lines = trace([&] {
        b.type_enumerated(1, 1);
        b.enum_value(1, u"Square Root|de|Radiziert", u"");
        b.enum_value(0, u"Linear");
    });
    EXPECT_EQ(lines[4], "IDDVariable.get_TypeInfo()");
    EXPECT_EQ(lines[5], "IDDTypeInfo.put_MaxEnumValue(1)");
    // The entry for value 1 is filled before it is inserted: value, the description with its
    // language pieces passed as given, an empty help, then insertion under its own value.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.begin() + 12),
              (std::vector<std::string>{"create DDEnumValue", "IDDEnumValue.put_Value(1)",
                                        "IDDEnumValue.put_Description(\"Square Root|de|Radiziert\")",
                                        "IDDEnumValue.put_Help(\"\")", "IDDVariable.get_TypeInfo()",
                                        "IDDTypeInfo.putref_EnumValue(1, DDEnumValue)"}));
}

// A copied label resolves units_table and reads entry 1's description on every request, and the
// help it writes is always empty.
TEST_F(FrameTest, ACopiedLabelIsLookedUpAtEveryValueAndTakesNoHelp) {
    auto v = fresh_variable();
    var b(ctx(), v.get());
    auto lines = trace([&] { b.copy_enum_label(1, u"units_table"); });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "create DDEnumValue", "IDDEnumValue.put_Value(1)", "create DDItemRef",
                         "IDDItemRef.Init(\"units_table\", 0)", "IDDKernel.ResolveVariable(units_table/VARIABLE)",
                         "IDDVariable.get_GenericItem()", "IDDItem.get_Variable()", "IDDVariable.get_TypeInfo()",
                         "IDDTypeInfo.get_EnumValue(1)", "IDDEnumValue.get_Description()",
                         "IDDEnumValue.put_Description(\"bar\")", "IDDEnumValue.put_Help(\"\")",
                         "IDDVariable.get_TypeInfo()", "IDDTypeInfo.putref_EnumValue(1, DDEnumValue)"}));
    // The table's label changes: the next request copies the new one.
    static constexpr t88::enum_row renamed[] = {{1, u"bar|de|Bar"}, {2, u"psi"}};
    // The table is rebuilt with a new label for value 1, so a copy made now must see the new text.
    t88::BuildCodeTable(ctx(), units.get(), 1, renamed);
    // Only this request's result matters: the entry now holds "bar|de|Bar".
    b.copy_enum_label(1, u"units_table");
    auto entries = json_of_obj(v.get())["TypeInfo"]["EnumValues"];
    EXPECT_NE(entries.dump().find("bar|de|Bar"), std::string::npos) << entries.dump();
    // A value the table lacks ends the request (the host answers no entry).
    EXPECT_THROW(b.copy_enum_label(7, u"units_table"), hresult_error);
    EXPECT_THROW(b.copy_enum_label(1, u"no_table"), hresult_error);
}

// The value's text becomes the label: a string as it is, SHORT 12 as "12", 2.5 as "2.5", an empty
// value as "".
TEST_F(FrameTest, ALabelCopiedFromAValueIsItsTextInOnePiece) {
    auto v = fresh_variable();
    var b(ctx(), v.get());
    for (auto [value, text] : {std::pair{variant(std::u16string_view(u"kPa*")), "kPa*"}, {variant(SHORT(12)), "12"},
                               {variant(2.5), "2.5"}, {variant(), ""},
                               // A bar would open a language piece: the text stays one piece.
                               {variant(std::u16string_view(u"m|fr|x|")), "m\u00A6fr\u00A6x\u00A6"}}) {
        values[u"source_text"] = value;
        // Every row writes entry 240, so each check finds that row's text among the entry
        // descriptions.
        b.copy_label_from_value(240, u"source_text");
        auto dump = json_of_obj(v.get())["TypeInfo"]["EnumValues"].dump();
        // The text is searched with quotes around it, so that it matches a whole JSON string.
        EXPECT_NE(dump.find(std::string("\"") + text + "\""), std::string::npos) << dump;
    }
}

// A bit entry writes its value (0x10 is 16), description and help, and null actions and class
// flags. Its status class is then created and attached, and the output class list is filled before
// the status flags are set.
TEST_F(FrameTest, ABitWithAStatusClassGetsItsOutputClassesThenItsFlags) {
    auto v = fresh_variable();
    static constexpr StatusClassFlag flags[] = {StatusClassFlag::status_class_15};
    // The row {AO, true, false} is written as kind 2, then flag 0 true and flag 1 false.
    static constexpr t88::output_class outputs[] = {{OutputClassKind::AO, true, false}};
    static const t88::status_class status{flags, outputs};
    var b(ctx(), v.get());
    // The entry is inserted under its bit value only after its status class is complete.
    auto lines = trace([&] { b.bit_value(0x10, u"Loop current saturated", u"", &status); });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "create DDBitEnumValue", "IDDBitEnumValue.put_Value(16)",
                         "IDDBitEnumValue.put_Description(\"Loop current saturated\")",
                         "IDDBitEnumValue.put_Help(\"\")", "IDDBitEnumValue.putref_Actions(null)",
                         "IDDBitEnumValue.putref_ClassFlags(null)", "create DDStatusClass",
                         "IDDBitEnumValue.putref_StatusClass(DDStatusClass)", "IDDBitEnumValue.get_StatusClass()",
                         "create DDOutputClassList", "IDDStatusClass.putref_OutputClasses(DDOutputClassList)",
                         "create DDOutputClass", "IDDOutputClass.put_Kind(2)", "IDDOutputClass.put_Flag(0, true)",
                         "IDDOutputClass.put_Flag(1, false)", "IDDBitEnumValue.get_StatusClass()",
                         "IDDStatusClass.get_OutputClasses()", "IDDOutputClassList.Add(DDOutputClass)",
                         "IDDBitEnumValue.get_StatusClass()", "IDDStatusClass.put_Flag(15, true)",
                         "IDDVariable.get_TypeInfo()", "IDDTypeInfo.putref_BitEnumValue(16, DDBitEnumValue)"}));
    // Without a status class, a null one is handed over.
    auto plain = trace([&] { b.bit_value(0x01, u"x"); });
    // The first six calls are the same as in the first request; the seventh attaches null in place
    // of a status class.
    EXPECT_EQ(plain[6], "IDDBitEnumValue.putref_StatusClass(null)");
}

// The index values are the I2 element indexes of deviceVariables (0, 2 and 244) in its list order.
TEST_F(FrameTest, IndexValuesAreTheElementIndexesInListOrder) {
    auto v = fresh_variable();
    var(ctx(), v.get()).type_index(1, u"deviceVariables");
    auto type = json_of_obj(v.get())["TypeInfo"];
    EXPECT_EQ(type["IndexValues"].dump(), R"([{"I2":0},{"I2":2},{"I2":244}])") << type.dump();
    // A second variable is used here, so that the first one's index values do not carry over.
    auto e = fresh_variable(u"other");
    var(ctx(), e.get()).type_index(1, u"emptyArray");
    // An array with no elements gives an empty list, not an error.
    EXPECT_EQ(json_of_obj(e.get())["TypeInfo"]["IndexValues"].dump(), "[]");
    // An array name that does not resolve throws.
    EXPECT_THROW(var(ctx(), e.get()).type_index(1, u"noSuchArray"), hresult_error);
}

// ---- collections, arrays, relations ------------------------------------------------------------------------

namespace {

// Reports print this position as "src/file:  22, 48": the line is padded to four characters and
// the column to three.
constexpr t88::source_position here{u"src/file", 22, 48};
// Which element this reaches depends on index_code when it is evaluated: with 0 it reaches
// pressure_value, and with 99 or 7 it reaches nothing.
constexpr auto digital_value =
    t88::runtime_ref(u"deviceVariables", here, t88::at(u"index_code"), t88::member(u"DIGITAL_VALUE"));

}  // namespace

// A member whose reference fails is still added to the list, with its name and description and no
// Reference. The failed lookup gives two reports at the same position.
TEST_F(FrameTest, AnUnresolvedMemberIsStillNamedDescribedAndAdded) {
    auto c = item<IDDCollection>(CLSID_DDCollection, u"fixture", ItemKind::COLLECTION);
    static constexpr t88::collection_member members[] = {
        {u"DIGITAL_VALUE", t88::runtime_link(digital_value), u"value"},
        {u"UNITS", t88::variable_link(u"pressure_usl")},
    };
    values[u"index_code"] = variant(SHORT(99));
    // The first two fields are left empty, so the member list is the first thing built.
    auto lines = trace([&] { t88::BuildCollectionAttrs(ctx(), c.get(), {std::nullopt, std::nullopt, members}); });
    EXPECT_EQ(lines[0], "create DDCollectionMemberList");
    EXPECT_EQ(lines[1], "IDDCollection.putref_Members(DDCollectionMemberList)");
    // Both reports carry the position of digital_value, formatted as described for here.
    EXPECT_EQ(reports(), (std::vector<std::string>(2, "src/file:  22, 48: reference evaluates to Nothing")));
    auto members_json = json_of_obj(c.get())["Members"];
    ASSERT_EQ(members_json.size(), 2u) << members_json.dump();
    EXPECT_FALSE(members_json[0].contains("Reference")) << members_json[0].dump();
    // The member was given only its text u"value", so its help is written empty.
    EXPECT_EQ(members_json[0]["Help"], "");
    EXPECT_TRUE(members_json[1].contains("Reference"));

    // Building again with index_code 0 makes the same member resolve.
    values[u"index_code"] = variant(SHORT(0));  // the member follows its index variable
    t88::BuildCollectionAttrs(ctx(), c.get(), {u"Label", std::nullopt, members});
    EXPECT_EQ(json_of_obj(c.get())["Members"][0]["Reference"]["name"], "pressure_value");
}

// Both elements are appended with the same trailing arguments. The one whose reference fails keeps
// its index (246) and gets no Reference. With index_code 5 its element is missing, which gives one
// report.
TEST_F(FrameTest, ElementsAreIndexedAppendedAndDescribedEvenWithoutReference) {
    auto a = item<IDDReferenceArray>(CLSID_DDReferenceArray, u"fixture_array", ItemKind::REFERENCE_ARRAY);
    static constexpr t88::array_element elements[] = {
        {0, t88::collection_link(u"devPressure"), u"Pressure"},
        {246, t88::runtime_link(t88::runtime_ref(u"deviceVariables", here, t88::at(u"index_code")))},
    };
    values[u"index_code"] = variant(SHORT(5));
    auto lines = trace([&] { t88::BuildArrayAttrs(ctx(), a.get(), {std::nullopt, elements}); });
    // The prefix test (rfind at position 0) counts only Add calls, and the suffix test only those
    // with the same trailing arguments.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](auto& l) { return l.rfind("IDDArrayElementList.Add(", 0) == 0 && l.find(", 0, 0)") != l.npos; }),
              2);
    EXPECT_EQ(reports().size(), 1u);
    auto json = json_of_obj(a.get())["Elements"];
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[1]["Index"], 246);
    EXPECT_FALSE(json[1].contains("Reference"));
}

// With index_code 0 the unit variable resolves to pressure_value. The menu dependent is reported
// as not a variable and left out, so two of the three dependents remain.
TEST_F(FrameTest, AUnitRelationWithoutItsUnitVariableKeepsTheEarlierOne) {
    auto r = item<IDDUnitRelation>(CLSID_DDUnitRelation, u"fixture_relation", ItemKind::UNIT);
    static constexpr t88::item_link dependents[] = {
        t88::variable_link(u"pressure_value"),
        t88::runtime_link(t88::runtime_ref(u"deviceVariables", here, t88::at(SHORT(0)), t88::member(u"MENU"))),
        t88::variable_link(u"pressure_usl"),
    };
    values[u"index_code"] = variant(SHORT(0));
    t88::BuildUnitSpecifier(ctx(), r.get(), {t88::runtime_link(digital_value), dependents});
    EXPECT_EQ(json_of_obj(r.get())["UnitVariable"]["name"], "pressure_value");
    EXPECT_EQ(reports(), (std::vector<std::string>{"src/file:  22, 48: reference must evaluate to variables"}));
    EXPECT_EQ(json_of_obj(r.get())["Dependents"].size(), 2u);

    // With index_code 7 the unit variable does not resolve, so nothing is attached, and the one
    // from the first build stays.
    values[u"index_code"] = variant(SHORT(7));
    // The reports are cleared, so the count below holds only this build's reports.
    reporter->clear();
    auto lines = trace([&] { t88::BuildUnitSpecifier(ctx(), r.get(), {t88::runtime_link(digital_value), dependents}); });
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("IDDUnitRelation.putref_UnitVariable", 0) == 0; }), 0);
    EXPECT_EQ(json_of_obj(r.get())["UnitVariable"]["name"], "pressure_value");
    // The failed unit variable gives two reports, and the menu dependent gives one.
    EXPECT_EQ(reports().size(), 3u);  // two for the unit variable, one for the menu dependent
}

// The refreshed items are attached right after the list is created, before the watched ones. The
// trace ends with adding the watched variable.
TEST_F(FrameTest, ARefreshRelationBuildsItsRefreshedListFirst) {
    auto r = item<IDDRefreshRelation>(CLSID_DDRefreshRelation, u"fixture_refresh", ItemKind::REFRESH);
    static constexpr t88::item_link watched[] = {t88::variable_link(u"selector")};
    static constexpr t88::item_link refreshed[] = {t88::variable_link(u"pressure_value"),
                                                   t88::variable_link(u"pressure_usl")};
    auto lines = trace([&] { t88::BuildRefreshSpecifier(ctx(), r.get(), {watched, refreshed}); });
    // The refreshed list appears as UpdateList, and the watched list as WatchList.
    EXPECT_EQ(lines[1], "IDDRefreshRelation.putref_UpdateList(DDReferenceList)");
    auto json = json_of_obj(r.get());
    EXPECT_EQ(json["UpdateList"].size(), 2u);
    EXPECT_EQ(json["WatchList"].size(), 1u);
    EXPECT_EQ(lines.back(), "IDDReferenceList.Add(selector/VARIABLE)");
}

// Each of the six builder runs, covering variables, enumerations, bit enumerations, indexes,
// collections and both relations, is handed to the testing_support helper one at a time.
TEST_F(FrameTest, EveryBuilderFailsCleanlyAtEveryCall) {
    static constexpr StatusClassFlag flags[] = {StatusClassFlag::status_class_5, StatusClassFlag::status_class_15};
    static constexpr t88::output_class outputs[] = {{OutputClassKind::DV, false, true}};
    static const t88::status_class status{flags, outputs};
    static constexpr t88::collection_member members[] = {{u"DIGITAL_VALUE", t88::runtime_link(digital_value)},
                                                         {u"UNITS", t88::variable_link(u"pressure_usl")}};
    static constexpr t88::item_link sides[] = {t88::variable_link(u"pressure_value"), t88::runtime_link(digital_value)};
    // With index_code 0, digital_value resolves, so these runs reach the calls that follow a
    // successful lookup.
    values[u"index_code"] = variant(SHORT(0));
    const std::function<void()> builders[] = {
        [&] {
            auto v = fresh_variable();
            var b(ctx(), v.get());
            b.label(u"L");
            b.classes({ClassFlag::DEVICE});
            b.handling(t88::read_write);
            b.type_enumerated(1, 2);
            b.copy_enum_label(2, u"units_table");
            b.enum_value(1, u"one");
        },
        [&] {
            auto v = fresh_variable();
            var b(ctx(), v.get());
            b.type_bit_enumerated(1, 0x80);
            b.bit_value(0x80, u"high", u"", &status);
            b.copy_bit_label(0x02, u"units_table");
        },
        [&] { var(ctx(), fresh_variable().get()).type_index(1, u"deviceVariables"); },
        [&] {
            auto c = item<IDDCollection>(CLSID_DDCollection, u"c", ItemKind::COLLECTION);
            t88::BuildCollectionAttrs(ctx(), c.get(), {u"Label", u"Help", members});
        },
        [&] {
            auto r = item<IDDUnitRelation>(CLSID_DDUnitRelation, u"u", ItemKind::UNIT);
            t88::BuildUnitSpecifier(ctx(), r.get(), {t88::runtime_link(digital_value), sides});
        },
        [&] {
            auto r = item<IDDRefreshRelation>(CLSID_DDRefreshRelation, u"r", ItemKind::REFRESH);
            t88::BuildRefreshSpecifier(ctx(), r.get(), {sides, sides});
        },
    };
    for (auto& build : builders) {
        // The helper receives a maker of guarded runs of the builder, so it can repeat the build
        // from a fresh start.
        testing_support::expect_every_call_fails_cleanly([&] { return [&] { return guarded(build); }; });
        // HasFailure is true once any check has failed, so the loop stops at the first builder
        // that fails rather than piling on further failures.
        if (HasFailure()) return;
    }
}
