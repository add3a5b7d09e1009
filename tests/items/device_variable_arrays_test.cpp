// The arrays that map device-variable codes to device-variable collections, the burst array's four slots that
// follow the dynamic variables' codes, the alert code's valid values, and the two lists of protected and
// loop-affecting variables. Expected elements, texts and report lines are the ones the description states.
#include "fixture.h"
#include "report_text.h"
#include "step_reader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace item_testing {
namespace {

using lines = std::vector<std::string>;

// Checks how the library builds the device-variable reference arrays and the alert code variable,
// by comparing the call trace of each request and the state the host ends up holding against
// tables built here. The element and static_array tables describe the expected elements.
// static_element_calls and follower_calls turn those tables into expected trace lines, while held,
// expected_held and expected_burst turn the host's JSON and the tables into comparable
// held_element values. Burst tests set the four code variables with set_codes before each request,
// because the followers' references depend on those values at request time. The fixture's drop and
// restore take an item out of the host's table and put it back, to make requests fail.
constexpr std::int32_t variable_kind = 0;
// Kind passed to IDDItemRef.Init for collections; kind_name prints it as COLLECTION and prints
// every other value as VARIABLE.
constexpr std::int32_t collection_kind = 9;

// One expected array element: its index in the array, the referenced item's name, the kind sent to
// Init, and the description the element carries. Its help is always expected to be empty.
struct element {
    int index;
    std::string name;
    std::int32_t kind;
    std::string description;
};

// Builds an element that refers to a collection, so every device variable below shares
// collection_kind.
element collection(int index, std::string name, std::string description) {
    return {index, std::move(name), collection_kind, std::move(description)};
}

const element pressure = collection(0, "devPressure", "Pressure");
const element temperature = collection(1, "devTemperature", "Sensor Temperature");
const element scaled = collection(2, "devScaled", "Scaled Variable");
// Indexes jump from 2 to 244 and 245; the burst followers at 246 to 249 and scratchData at 250
// continue that numbering.
const element percent_range = collection(244, "devPercentRange", "Percent of Range");
const element analog_output = collection(245, "devAO", "Loop Current");
// Shared by mappableVariables, deviceVariables and the first five burst elements, always in this
// order.
const std::vector<element> five_device_variables = {pressure, temperature, scaled, percent_range, analog_output};

// A list of variables numbered from 0, with empty texts.
std::vector<element> numbered(const std::vector<std::string>& names) {
    std::vector<element> r;
    // Each name takes its position as its index, so the first name gets 0 and the nineteenth gets
    // 18.
    for (std::size_t i = 0; i < names.size(); ++i) r.push_back({static_cast<int>(i), names[i], variable_kind, ""});
    return r;
}

// Nineteen variables with indexes 0 to 18; ProtectionAndLoopWarningListsShareEightVariables checks
// this count and the overlap with loop_warnings.
const std::vector<element> factory_protection = numbered({
    "model_number_1", "model_number_2", "model_number_3", "final_assembly_number", "high_alarm_level",
    "low_alarm_level", "high_saturation_level", "low_saturation_level", "scaled_transfer_function",
    "scaled_offset", "scaled_low_flow_cutoff_mode", "scaled_low_flow_cutoff", "pressure_alert_mode",
    "pressure_alert_hi_level", "pressure_alert_low_level", "temperature_alert_mode", "temperature_alert_hi_level",
    "temperature_alert_low_level", "loop_alarm_code",
});

// Twenty variables with indexes 0 to 19. Eight of the names also appear in factory_protection, and
// four of those sit at different indexes in the two lists.
const std::vector<element> loop_warnings = numbered({
    "transfer_function", "scaled_transfer_function", "polling_address", "primary_variable_code",
    "high_alarm_level", "low_alarm_level", "high_saturation_level", "low_saturation_level", "pressure_damping",
    "pressure_units", "lowerRange_value", "upperRange_value", "scaled_low_flow_cutoff_mode",
    "scaled_low_flow_cutoff", "scaled_point_x_1", "scaled_point_x_2", "scaled_point_y_1", "scaled_point_y_2",
    "scaled_offset", "temperature_units",
});

// Names one array whose references are fixed, and the elements it must hold in index order.
struct static_array {
    const char* name;
    std::vector<element> elements;
};

// Seven arrays that are driven through the same tests; each element is expected with exactly the
// index, reference and description given here.
const static_array static_arrays[] = {
    {"pvVariables", {pressure, scaled}},
    {"mappableVariables", five_device_variables},
    {"trimVariables", {pressure}},
    {"alertVariables", {pressure, temperature}},
    {"deviceVariables", five_device_variables},
    {"factory_protection_array", factory_protection},
    {"loop_warning_variables", loop_warnings},
};

// The four burst slots that follow the dynamic variables, in element order.
struct follower {
    int index;
    // Name of the variable whose current value selects the element of deviceVariables that this
    // slot refers to.
    const char* code;
    const char* description;
    // Report line carried by the Nothing report when this follower's code selects no element of
    // deviceVariables.
    int line;
};
const follower followers[] = {
    {246, "primary_variable_code", "Primary Variable", 2004},
    {247, "secondary_variable_code", "Second Variable", 2005},
    {248, "tertiary_variable_code", "Third Variable", 2006},
    {249, "quaternary_variable_code", "Fourth Variable", 2007},
};

// Builds the exact text the error reporter receives for an unresolved follower; only the line
// varies between followers, and the other arguments stay fixed.
std::string nothing_report(int line) {
    return report_text("../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_main.dd", line,
                       42, "reference evaluates to Nothing");
}

const char* kind_name(std::int32_t kind) { return kind == collection_kind ? "COLLECTION" : "VARIABLE"; }

// ---- expected calls ----------------------------------------------------------------------------------------

const lines new_element_list = {"create DDArrayElementList", "IDDReferenceArray.putref_Elements(DDArrayElementList)"};

// Calls every element ends with: the description, an empty help, then a fresh get_Elements before
// the Add, so the list is fetched again for each element.
lines element_tail(const std::string& description) {
    return {"IDDArrayElement.put_Description(\"" + description + "\")", "IDDArrayElement.put_Help(\"\")",
            "IDDReferenceArray.get_Elements()", "IDDArrayElementList.Add(DDArrayElement, 0, 0)"};
}

template <class T>
void append(std::vector<T>& to, const std::vector<T>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Expected calls for an element with a fixed reference: the index first, then a new item reference
// initialised with name and kind, then the stored reference, then the shared tail. For pressure
// the Init line reads IDDItemRef.Init("devPressure", 9) and the reference line reads
// devPressure/COLLECTION.
lines static_element_calls(const element& e) {
    lines r = {"create DDArrayElement", "IDDArrayElement.put_Index(" + std::to_string(e.index) + ")",
               "create DDItemRef", "IDDItemRef.Init(\"" + e.name + "\", " + std::to_string(e.kind) + ")",
               "IDDArrayElement.putref_Reference(" + e.name + "/" + kind_name(e.kind) + ")"};
    append(r, element_tail(e.description));
    return r;
}

// `value` as the trace shows the code's current value; `reached` empty when the element is missing.
lines follower_calls(const follower& f, const std::string& value, const std::string& reached) {
    // Copied into a std::string so that it can be concatenated into the Init and Resolve lines.
    const std::string code = f.code;
    // A follower resolves deviceVariables, then its own code variable, reads the code's value, and
    // asks the kernel for the element of deviceVariables at that value. This whole sequence
    // repeats for each follower on each request.
    lines r = {"create DDArrayElement",
               "IDDArrayElement.put_Index(" + std::to_string(f.index) + ")",
               "create DDItemRef",
               "IDDItemRef.Init(\"deviceVariables\", 8)",
               "IDDKernel.ResolveReferenceArray(deviceVariables/REFERENCE_ARRAY)",
               "IDDReferenceArray.get_GenericItem()",
               "create DDItemRef",
               "IDDItemRef.Init(\"" + code + "\", 0)",
               "IDDKernel.ResolveVariable(" + code + "/VARIABLE)",
               "IDDVariable.get_Value()",
               "IDDItem.get_ReferenceArray()",
               "IDDKernel.GetElement(deviceVariables/REFERENCE_ARRAY, " + value + ")"};
    // An empty reached means GetElement found nothing: the error is reported and no
    // putref_Reference follows. The tail is still written, so the element keeps its description.
    if (reached.empty()) {
        append(r, {"IDDComponentModel.get_ErrorReporter()",
                   "IDDErrorReporter.ReportError(\"" + nothing_report(f.line) + "\")"});
    } else {
        // Otherwise the found element's item reference is stored, and it is always printed as a
        // collection.
        append(r, {"IDDItem.get_ItemRef()", "IDDArrayElement.putref_Reference(" + reached + "/COLLECTION)"});
    }
    append(r, element_tail(f.description));
    return r;
}

// ---- what the host holds -----------------------------------------------------------------------------------

struct held_element {
    int index;
    // Empty when the element never received a reference, which is how unresolved followers show in
    // the host.
    std::optional<std::pair<std::string, std::string>> reference;  // name, kind
    std::string description;
    std::string help;
    // Defaulted equality compares all four fields, so a missing reference differs from any set
    // one.
    bool operator==(const held_element&) const = default;
};

// Lets gtest print mismatching elements readably, for example 246 devScaled/COLLECTION "Primary
// Variable" "".
std::ostream& operator<<(std::ostream& os, const held_element& e) {
    os << e.index << " ";
    if (e.reference) os << e.reference->first << "/" << e.reference->second;
    else os << "(no reference)";
    return os << " \"" << e.description << "\" \"" << e.help << "\"";
}

// Reads the Elements array of an item's JSON into held_elements in the host's order. An item
// without Elements yields an empty vector instead of failing.
std::vector<held_element> held(const json& array) {
    std::vector<held_element> r;
    if (!array.contains("Elements")) return r;
    for (const json& e : array.at("Elements")) {
        held_element h{e.at("Index").get<int>(), std::nullopt, e.at("Description").get<std::string>(),
                       e.at("Help").get<std::string>()};
        // Reference is optional in the JSON, so its absence becomes nullopt instead of throwing
        // from at().
        if (e.contains("Reference"))
            h.reference = {e["Reference"].at("name").get<std::string>(), e["Reference"].at("kind").get<std::string>()};
        r.push_back(std::move(h));
    }
    return r;
}

held_element expected_held(const element& e) {
    // The kind is stored as its printed name, because the host's JSON holds the kind as text.
    return {e.index, std::make_pair(e.name, std::string(kind_name(e.kind))), e.description, ""};
}

// The burst array after one request with the four codes at those values: `reached` names the collection each
// follower refers to, "" for none.
std::vector<held_element> expected_burst(const std::vector<std::string>& reached) {
    // reached must hold four entries, one per follower, in the order of followers.
    std::vector<held_element> r;
    // Elements 0 to 4 are the fixed device variables, so a follower sits at position 5 plus its
    // place in followers.
    for (const element& e : five_device_variables) r.push_back(expected_held(e));
    for (std::size_t i = 0; i < 4; ++i) {
        held_element h{followers[i].index, std::nullopt, followers[i].description, ""};
        if (!reached[i].empty()) h.reference = {reached[i], "COLLECTION"};
        r.push_back(h);
    }
    // The last element, 250, refers to scratchData with the description Not Used, whatever the
    // codes are.
    r.push_back({250, std::make_pair(std::string("scratchData"), std::string("COLLECTION")), "Not Used", ""});
    return r;
}

void set_codes(host::session& s, const std::vector<comrt::variant>& values) {
    // values must have at least four entries; they are taken in the order of followers.
    for (std::size_t i = 0; i < 4; ++i) s.set_value(followers[i].code, values[i]);
}

std::vector<comrt::variant> codes(comrt::SHORT pv, comrt::SHORT sv, comrt::SHORT tv, comrt::SHORT qv) {
    // Builds the codes as SHORT variants, which the trace prints as I2; for example, codes(2, 3,
    // 0, 1) gives I2 2, I2 3, I2 0 and I2 1.
    return {comrt::variant(pv), comrt::variant(sv), comrt::variant(tv), comrt::variant(qv)};
}

comrt::variant byte(std::uint8_t v) {
    comrt::variant r;
    // The VT_UI1 variant is built by hand, setting the type tag and the byte field directly.
    r.vt = comrt::VT_UI1;
    r.bVal = v;
    return r;
}

// Codes as the host may answer them: a 32-bit integer, a byte, a double and a 32-bit integer.
std::vector<comrt::variant> other_types(comrt::LONG pv, std::uint8_t sv, double tv, comrt::LONG qv) {
    // The trace prints these as I4, UI1, R8 and I4, as BurstFollowersPassTheCodesUnconverted
    // checks.
    return {comrt::variant(pv), byte(sv), comrt::variant(tv), comrt::variant(qv)};
}

class DeviceVariableArraysTest : public ItemTest {
protected:
    // Takes the item of that name out of the host's table, so that the kernel answers no object for it, and
    // returns it.
    comrt::com_ptr<hostapi::IDDItem> drop(std::u16string_view name) {
        comrt::com_ptr<hostapi::IDDItem> dropped;
        // The entries are copied before the table is cleared, so the kept ones can be added back
        // afterwards.
        auto kept = session().items().entries();
        session().items().clear();
        for (auto& it : kept) {
            // Every entry with a matching name is left out, and the last such entry is the one
            // returned.
            if (host::object_as<host::item>(it.get())->name() == name) {
                dropped = it;
                continue;
            }
            hostapi::IDDItem* raw = it.get();
            // Each kept item is added back in its former order, and every Add is expected to
            // succeed.
            EXPECT_EQ(session().items().Add(&raw), comrt::S_OK);
        }
        host::reset();
        // An empty pointer means no item had that name; callers assert on this.
        return dropped;
    }
    void restore(const comrt::com_ptr<hostapi::IDDItem>& item) {
        hostapi::IDDItem* raw = item.get();
        // The item is added back at the end of the table; failure tests pass it what drop
        // returned, so the next case starts with the item present.
        EXPECT_EQ(session().items().Add(&raw), comrt::S_OK);
    }

    std::vector<held_element> burst_after(const std::vector<comrt::variant>& values) {
        // The codes are set first, so the burst array read afterwards reflects only the values
        // just set.
        set_codes(session(), values);
        return held(attributes("burstVariables"));
    }
};

// ---- static arrays -------------------------------------------------------------------------------------------

// A new element list first, then each element complete (index, a new reference, description, help) before it is
// appended at the end of the list fetched afresh.
TEST_F(DeviceVariableArraysTest, StaticArraysWriteEachElementCompleteInIndexOrder) {
    for (const static_array& a : static_arrays) {
        SCOPED_TRACE(a.name);
        // The expected trace starts with the new element list, followed by every element's calls
        // in table order.
        lines expected = new_element_list;
        for (const element& e : a.elements) append(expected, static_element_calls(e));
        EXPECT_EQ(trace(a.name), expected);
        // A second request must give the same trace, so building an array leaves nothing behind
        // that changes a later request.
        EXPECT_EQ(trace(a.name), expected) << "a second request differs";
        // Static arrays never produce error reports.
        EXPECT_TRUE(take_reports().empty());
    }
}

TEST_F(DeviceVariableArraysTest, StaticArraysHoldTheirElementsWithoutLabel) {
    for (const static_array& a : static_arrays) {
        SCOPED_TRACE(a.name);
        json array = attributes(a.name);
        // None of these arrays carries a label.
        EXPECT_FALSE(array.contains("Label"));
        std::vector<held_element> expected;
        for (const element& e : a.elements) expected.push_back(expected_held(e));
        EXPECT_EQ(held(array), expected);
    }
}

// Every static element names an item the library registered, of the kind it refers to; the host resolves them
// by name whenever those items are built.
TEST_F(DeviceVariableArraysTest, EveryStaticElementNamesARegisteredItemOfItsKind) {
    // scratchData is checked too, because the burst array refers to it even though no static array
    // lists it; its description plays no part in this lookup.
    std::vector<element> all = {collection(250, "scratchData", "")};
    for (const static_array& a : static_arrays) append(all, a.elements);
    for (const element& e : all)
        EXPECT_NE(session().items().find(comrt::to_utf16(e.name), e.kind), nullptr) << e.name;
}

// The counts and the overlap that the description states for the two lists of variables.
TEST_F(DeviceVariableArraysTest, ProtectionAndLoopWarningListsShareEightVariables) {
    auto factory = held(attributes("factory_protection_array"));
    auto loop = held(attributes("loop_warning_variables"));
    ASSERT_EQ(factory.size(), 19u);
    ASSERT_EQ(loop.size(), 20u);
    // Indexes must run from 0 without gaps in both lists.
    for (std::size_t i = 0; i < factory.size(); ++i) EXPECT_EQ(factory[i].index, static_cast<int>(i));
    for (std::size_t i = 0; i < loop.size(); ++i) EXPECT_EQ(loop[i].index, static_cast<int>(i));

    std::vector<std::tuple<std::string, int, int>> shared;
    // Compares every pair by referenced name. The expected tuples follow factory order, because
    // the outer loop walks factory.
    for (const auto& f : factory)
        for (const auto& l : loop)
            if (f.reference->first == l.reference->first) shared.emplace_back(f.reference->first, f.index, l.index);
    EXPECT_EQ(shared, (std::vector<std::tuple<std::string, int, int>>{
                          {"high_alarm_level", 4, 4},
                          {"low_alarm_level", 5, 5},
                          {"high_saturation_level", 6, 6},
                          {"low_saturation_level", 7, 7},
                          {"scaled_transfer_function", 8, 1},
                          {"scaled_offset", 9, 18},
                          {"scaled_low_flow_cutoff_mode", 10, 12},
                          {"scaled_low_flow_cutoff", 11, 13},
                      }));
}

// ---- the burst array ----------------------------------------------------------------------------------------

// The five device variables as in deviceVariables, the four followers each resolving its own code afresh, then
// the scratch collection; a follower that reaches nothing is reported where it stands and keeps no reference.
TEST_F(DeviceVariableArraysTest, BurstArrayCallsResolveEachFollowerAfresh) {
    // With codes 2, 3, 0 and 1, code 2 selects devScaled, 0 selects devPressure and 1 selects
    // devTemperature. Code 3 is not an index of deviceVariables, so the secondary follower is
    // reported.
    set_codes(session(), codes(2, 3, 0, 1));
    lines expected = new_element_list;
    for (const element& e : five_device_variables) append(expected, static_element_calls(e));
    // The value string is the variant as the trace prints it, with I2 for a SHORT.
    append(expected, follower_calls(followers[0], "I2 2", "devScaled"));
    append(expected, follower_calls(followers[1], "I2 3", ""));
    append(expected, follower_calls(followers[2], "I2 0", "devPressure"));
    append(expected, follower_calls(followers[3], "I2 1", "devTemperature"));
    append(expected, static_element_calls(collection(250, "scratchData", "Not Used")));
    EXPECT_EQ(trace("burstVariables"), expected);
    EXPECT_EQ(take_reports(), lines{nothing_report(2005)});
}

TEST_F(DeviceVariableArraysTest, BurstFollowersTakeTheDeviceVariableTheirCodesSelect) {
    struct code_case {
        std::vector<comrt::variant> values;
        std::vector<std::string> reached;
        lines reports;
    };
    const code_case cases[] = {
        {codes(0, 1, 2, 244), {"devPressure", "devTemperature", "devScaled", "devPercentRange"}, {}},
        {codes(2, 0, 245, 1), {"devScaled", "devPressure", "devAO", "devTemperature"}, {}},
        {codes(244, 245, 0, 0), {"devPercentRange", "devAO", "devPressure", "devPressure"}, {}},
        // 250 is an element of the burst array, not of deviceVariables.
        {codes(250, 0, 1, 2), {"", "devPressure", "devTemperature", "devScaled"}, {nothing_report(2004)}},
        {codes(0, 1, 3, 2), {"devPressure", "devTemperature", "", "devScaled"}, {nothing_report(2006)}},
        // Whatever type the host answers the codes in.
        {other_types(244, 2, 1.0, 246), {"devPercentRange", "devScaled", "devTemperature", ""}, {nothing_report(2007)}},
    };
    // In the last case, 244 selects devPercentRange, byte 2 selects devScaled and double 1.0
    // selects devTemperature, while 246 selects nothing and is reported at 2007.
    for (const code_case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.reached));
        EXPECT_EQ(burst_after(c.values), expected_burst(c.reached));
        // The reports are taken after each case, so a report from one case never counts toward the
        // next.
        EXPECT_EQ(take_reports(), c.reports);
    }
}

// The codes' values reach the kernel exactly as the host answered them.
TEST_F(DeviceVariableArraysTest, BurstFollowersPassTheCodesUnconverted) {
    // Every follower reaches GetElement whatever its code, so all four lookups appear.
    set_codes(session(), other_types(244, 2, 1.0, 0));
    lines got = trace("burstVariables");
    lines element_lookups;
    // Keeps only the GetElement lines, one per follower, in element order.
    std::copy_if(got.begin(), got.end(), std::back_inserter(element_lookups),
                 [](const std::string& l) { return l.starts_with("IDDKernel.GetElement("); });
    // The variant types pass through unchanged: I4 for a LONG, UI1 for the byte and R8 for the
    // double.
    EXPECT_EQ(element_lookups, (lines{"IDDKernel.GetElement(deviceVariables/REFERENCE_ARRAY, I4 244)",
                                      "IDDKernel.GetElement(deviceVariables/REFERENCE_ARRAY, UI1 2)",
                                      "IDDKernel.GetElement(deviceVariables/REFERENCE_ARRAY, R8 1)",
                                      "IDDKernel.GetElement(deviceVariables/REFERENCE_ARRAY, I4 0)"}));
}

TEST_F(DeviceVariableArraysTest, AllFourFollowersUnresolvedAreReportedInElementOrder) {
    // The codes 3, 250, 246 and 255 match none of the deviceVariables indexes 0, 1, 2, 244 and
    // 245, so no follower keeps a reference.
    EXPECT_EQ(burst_after(codes(3, 250, 246, 255)), expected_burst({"", "", "", ""}));
    EXPECT_EQ(take_reports(),
              (lines{nothing_report(2004), nothing_report(2005), nothing_report(2006), nothing_report(2007)}));
}

// Nothing is kept from one request to the next.
TEST_F(DeviceVariableArraysTest, APrimaryCodeChangedBetweenRequestsChangesElement246) {
    // Position 5 of the held elements is element 246, the first follower.
    auto element_246 = [](const std::vector<held_element>& burst) { return burst.at(5); };
    EXPECT_EQ(element_246(burst_after(codes(0, 1, 2, 244))).reference->first, "devPressure");
    EXPECT_EQ(element_246(burst_after(codes(2, 1, 2, 244))).reference->first, "devScaled");
    // Code 7 selects nothing, so the reference disappears instead of keeping devScaled from the
    // previous request.
    EXPECT_FALSE(element_246(burst_after(codes(7, 1, 2, 244))).reference.has_value());
    EXPECT_EQ(element_246(burst_after(codes(244, 1, 2, 244))).reference->first, "devPercentRange");
    // The only report belongs to the request made with code 7.
    EXPECT_EQ(take_reports(), lines{nothing_report(2004)});
}

// ---- the alert code ----------------------------------------------------------------------------------------

TEST_F(DeviceVariableArraysTest, AlertCodeSetsItsBlocksInOrderWithHandlingLast) {
    // The label comes first, then every class flag from 0 to 12 is cleared before flag 12 alone is
    // set.
    lines expected = {"IDDVariable.put_Label(\"Alert Code\")", "IDDVariable.get_ClassFlags()"};
    for (int i = 0; i <= 12; ++i) expected.push_back("IDDClassFlags.put_Flag(" + std::to_string(i) + ", false)");
    append(expected, {
                         "IDDVariable.get_ClassFlags()",
                         "IDDClassFlags.put_Flag(12, true)",
                         "IDDVariable.get_TypeInfo()",
                         "IDDTypeInfo.put_Type(6)",
                         "IDDVariable.get_TypeInfo()",
                         "IDDTypeInfo.put_Size(1)",
                         "create DDItemRef",
                         "IDDItemRef.Init(\"alertVariables\", 8)",
                         "IDDKernel.ResolveReferenceArray(alertVariables/REFERENCE_ARRAY)",
                         "IDDReferenceArray.get_GenericItem()",
                         "IDDVariable.get_TypeInfo()",
                         "IDDItem.get_ReferenceArray()",
                         "IDDTypeInfo.putref_IndexedArray(alertVariables/REFERENCE_ARRAY)",
                         "IDDVariable.get_TypeInfo()",
                         "create DDIndexValueList",
                         "IDDTypeInfo.putref_IndexValues(DDIndexValueList)",
                         "IDDVariable.get_TypeInfo()",
                         "IDDTypeInfo.get_IndexedArray()",
                         "IDDReferenceArray.get_Elements()",
                         "IDDArrayElementList._NewEnum()",
                     });
    // One IndexValues entry per element of alertVariables, taken from each element's index; the
    // two here are pressure at 0 and temperature at 1.
    for (int index : {0, 1})
        append(expected, {"IDDVariable.get_TypeInfo()", "IDDTypeInfo.get_IndexValues()", "IDDArrayElement.get_Index()",
                          "IDDIndexValueList.Add(I2 " + std::to_string(index) + ")"});
    // Handling is written last: both flags are cleared, then flag 0 is set.
    append(expected, {"IDDVariable.put_Handling(0, false)", "IDDVariable.put_Handling(1, false)",
                      "IDDVariable.put_Handling(0, true)"});
    EXPECT_EQ(trace("device_variable_alert_code"), expected);
}

// The same request read as steps: the INDEX type over alertVariables with the indexes of its two elements.
TEST_F(DeviceVariableArraysTest, AlertCodeReadsAsItsSteps) {
    // classes({12}) names the single class flag that is set, and index_type names the array
    // together with its element indexes.
    EXPECT_EQ(steps_of(trace("device_variable_alert_code")),
              steps_t{"label"} + classes({12}) + index_type("alertVariables", {0, 1}) + write_only);
}

TEST_F(DeviceVariableArraysTest, AlertCodeOffersTheIndexesOfAlertVariables) {
    json item = attributes("device_variable_alert_code");
    EXPECT_EQ(item.at("Label"), "Alert Code");
    EXPECT_FALSE(item.contains("Help"));
    // Every class flag must be false except LOCAL.
    for (auto& [flag, set] : item.at("ClassFlags").items()) EXPECT_EQ(set.get<bool>(), flag == "LOCAL") << flag;
    EXPECT_EQ(item.at("Handling"), (json{{"WRITE", true}, {"READ", false}}));

    const json& types = item.at("TypeInfo");
    EXPECT_EQ(types.at("Type"), "INDEX");
    EXPECT_EQ(types.at("Size"), 1);
    EXPECT_EQ(types.at("IndexedArray"), (json{{"name", "alertVariables"}, {"kind", "REFERENCE_ARRAY"}}));
    // The index values are I2 variants, in element order.
    EXPECT_EQ(types.at("IndexValues"), (json{{{"I2", 0}}, {{"I2", 1}}}));

    // The same indexes, in the same order, as the elements the host's alertVariables holds.
    json indexes = json::array();
    // Checked against the host's own alertVariables, so any change to that array's elements must
    // change these values too.
    for (const held_element& e : held(session().find("alertVariables")->to_json()))
        indexes.push_back({{"I2", e.index}});
    EXPECT_EQ(types.at("IndexValues"), indexes);
}

// ---- the arrays as the hub of run-time references ------------------------------------------------------------

// Items built before these arrays reach the pressure's variables through deviceVariables[primary_variable_code].
TEST_F(DeviceVariableArraysTest, RunTimeReferencesThroughDeviceVariablesReachThePressuresMembers) {
    set("primary_variable_code", 0);
    // Code 0 selects devPressure in deviceVariables, so the relation's unit variable is expected
    // to be pressure_units.
    EXPECT_EQ(attributes("pv_units_relation").at("UnitVariable"),
              (json{{"name", "pressure_units"}, {"kind", "VARIABLE"}}));
    json range_units;
    const json scaling = attributes("scaling");
    // Finds the RANGE_UNITS member of scaling; if there is none, range_units stays null and the
    // comparison fails.
    for (const json& m : scaling.at("Members"))
        if (m.at("Name") == "RANGE_UNITS") range_units = m.at("Reference");
    EXPECT_EQ(range_units, (json{{"name", "pressure_units"}, {"kind", "VARIABLE"}}));
    EXPECT_TRUE(take_reports().empty());
}

// ---- failures ------------------------------------------------------------------------------------------------

// An array or code variable that the kernel cannot supply fails the request after the elements before it, and
// nothing is reported.
TEST_F(DeviceVariableArraysTest, AMissingArrayOrCodeFailsTheBurstRequestCleanly) {
    struct missing_case {
        std::u16string dropped;
        std::size_t elements_before;
    };
    // elements_before counts the elements held when the request stops. Losing deviceVariables or
    // the primary code stops right after the five fixed elements, losing the tertiary code stops
    // after two followers, and losing the quaternary code stops after three.
    const missing_case cases[] = {
        {u"deviceVariables", 5},
        {u"primary_variable_code", 5},
        {u"tertiary_variable_code", 7},
        {u"quaternary_variable_code", 8},
    };
    for (const missing_case& c : cases) {
        SCOPED_TRACE(comrt::to_utf8(c.dropped));
        // Codes 0, 1, 2 and 244 resolve every follower, so the only failure comes from the dropped
        // item.
        set_codes(session(), codes(0, 1, 2, 244));
        auto dropped = drop(c.dropped);
        ASSERT_TRUE(dropped);
        // The request must end with E_POINTER when the kernel answers no object for the dropped
        // item.
        EXPECT_EQ(session().compute("burstVariables"), comrt::E_POINTER);
        auto got = held(session().find("burstVariables")->to_json());
        auto expected = expected_burst({"devPressure", "devTemperature", "devScaled", "devPercentRange"});
        // Truncating the full expectation keeps only the elements written before the failure.
        expected.resize(c.elements_before);
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(take_reports().empty());
        // Restored before the next case, so only one item is missing at a time.
        restore(dropped);
    }
}

TEST_F(DeviceVariableArraysTest, AMissingAlertArrayFailsTheAlertCodeBeforeItsHandling) {
    ASSERT_TRUE(drop(u"alertVariables"));
    EXPECT_EQ(session().compute("device_variable_alert_code"), comrt::E_POINTER);
    json item = session().find("device_variable_alert_code")->to_json();
    EXPECT_EQ(item.at("TypeInfo").at("Type"), "INDEX");
    // TypeInfo has its type but no indexed array, which shows the request stopped when resolving
    // alertVariables.
    EXPECT_FALSE(item.at("TypeInfo").contains("IndexedArray"));
    // Handling, which is written last, is never reached.
    EXPECT_FALSE(item.contains("Handling"));
    EXPECT_TRUE(take_reports().empty());
}

TEST_F(DeviceVariableArraysTest, EveryFailingCallEndsTheRequestWithoutLeaks) {
    for (const static_array& a : static_arrays) {
        SCOPED_TRACE(a.name);
        expect_request_fails_cleanly(a.name);
    }
    expect_request_fails_cleanly("device_variable_alert_code");
    // Followers that resolve, and followers that are reported (the reports are calls too).
    for (auto values : {codes(2, 0, 244, 245), codes(3, 250, 246, 255)}) {
        // The setup lambda sets the codes before each run; codes(2, 0, 244, 245) resolve every
        // follower, while codes(3, 250, 246, 255) resolve none of them.
        expect_request_fails_cleanly("burstVariables", [values](host::session& s) { set_codes(s, values); });
    }
}

}  // namespace
}  // namespace item_testing
