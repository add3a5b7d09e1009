// The analog output loop, the range of the primary variable and the dynamic-variable mapping, driven through
// a host session. The run-time references run against a kernel whose arrays and collections each test
// shapes, so that they do not depend on how far the items of the device variables are built.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "fixture.h"

namespace item_testing {
namespace {

using comrt::HRESULT;
using comrt::SHORT;
using comrt::variant;
using steps_t = std::vector<std::string>;

steps_t operator+(steps_t a, const steps_t& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

variant i2(SHORT v) { return variant(v); }
variant i4(comrt::LONG v) { return variant(v); }
variant r8(double v) { return variant(v); }
variant null() {
    variant v;
    v.vt = comrt::VT_NULL;
    return v;
}

// ---- a world of arrays and collections ---------------------------------------------------------------------

using name_map = std::map<std::u16string, std::u16string, std::less<>>;

struct mapping_world {
    std::map<std::u16string, std::map<int, std::u16string>, std::less<>> arrays;  // array: index -> collection
    std::map<std::u16string, name_map, std::less<>> collections;                   // collection: member -> item

    // The arrays of the device variables as the description builds them, each collection with its units.
    static mapping_world described() {
        const std::map<int, std::u16string> mappable = {
            {0, u"devPressure"}, {1, u"devTemperature"}, {2, u"devScaled"}, {244, u"devPercentRange"}, {245, u"devAO"}};
        mapping_world w;
        w.arrays = {{u"pvVariables", {{0, u"devPressure"}, {2, u"devScaled"}}},
                    {u"mappableVariables", mappable},
                    {u"deviceVariables", mappable}};
        w.collections = {{u"devPressure", {{u"DIGITAL_UNITS", u"pressure_units"}}},
                         {u"devTemperature", {{u"DIGITAL_UNITS", u"temperature_units"}}},
                         {u"devScaled", {{u"DIGITAL_UNITS", u"scaled_variable_units"}}},
                         {u"devPercentRange", {{u"DIGITAL_UNITS", u"percent_range_units"}}},
                         {u"devAO", {{u"DIGITAL_UNITS", u"ao_units"}}}};
        return w;
    }
};

// Answers element and member lookups of the world's arrays and collections, and passes every other call to
// the session's kernel. Its lookups are recorded and counted like the host's own, so traces and fault
// injection see them.
class mapping_kernel final : public comrt::implements<mapping_kernel, hostapi::IDDKernel> {
public:
    mapping_kernel(host::session& s, mapping_world w) : session_(s), world_(std::move(w)) {}

    mapping_world& world() { return world_; }
    // Called with the variable's name before each variable lookup (a read, or a copied label's table).
    std::function<void(const std::u16string&)> before_variable;

    HRESULT ResolveVariable(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        if (before_variable && Ref && *Ref)
            if (auto* r = host::object_as<host::item_ref>(*Ref)) before_variable(r->name());
        return session_.kernel()->ResolveVariable(Ref, result);
    }
    HRESULT ResolveReferenceArray(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        return session_.kernel()->ResolveReferenceArray(Ref, result);
    }
    HRESULT GetElement(hostapi::IDDReferenceArray** Array, comrt::VARIANT* Index, hostapi::IDDItem** result) override {
        auto* array = Array ? host::object_as<host::item>(*Array) : nullptr;
        auto found = array ? world_.arrays.find(array->name()) : world_.arrays.end();
        if (found == world_.arrays.end()) return session_.kernel()->GetElement(Array, Index, result);
        if (auto hr = host::call("IDDKernel.GetElement", Array, Index); comrt::failed(hr)) return hr;
        *result = nullptr;
        for (const auto& [index, collection] : found->second) {
            variant k(comrt::LONG{index});
            if (comrt::VarCmp(Index, &k) == comrt::VARCMP_EQ) return generic(collection, result);
        }
        return comrt::S_OK;
    }
    HRESULT GetMember(hostapi::IDDCollection** Collection, comrt::VARIANT* MemberName,
                      hostapi::IDDItem** result) override {
        auto* collection = Collection ? host::object_as<host::item>(*Collection) : nullptr;
        auto found = collection ? world_.collections.find(collection->name()) : world_.collections.end();
        if (found == world_.collections.end()) return session_.kernel()->GetMember(Collection, MemberName, result);
        if (auto hr = host::call("IDDKernel.GetMember", Collection, MemberName); comrt::failed(hr)) return hr;
        *result = nullptr;
        auto m = found->second.find(comrt::bstr_view(MemberName->bstrVal));
        return m == found->second.end() ? comrt::S_OK : generic(m->second, result);
    }
    HRESULT ResolveMethod(hostapi::IDDItemRef**, comrt::IDispatch**) override { return comrt::E_NOTIMPL; }

private:
    HRESULT generic(const std::u16string& name, hostapi::IDDItem** result) {
        host::item* it = session_.items().find(name);
        if (!it) return comrt::E_UNEXPECTED;  // the world names an item the library did not register
        return it->identity()->QueryInterface(hostapi::IDDItem::iid, reinterpret_cast<void**>(result));
    }

    host::session& session_;
    mapping_world world_;
};

template <class I>
using attribute_operation = HRESULT (hostapi::IDDDataModel::*)(hostapi::IDDKernel*, hostapi::IDDComponentModel*,
                                                               comrt::BSTR*, I**, I**);

template <class I>
HRESULT request(host::session& s, hostapi::IDDKernel* kernel, host::item& it, attribute_operation<I> op) {
    it.before_request();
    return comrt::guarded([&] {
        comrt::com_ptr<I> obj;
        comrt::check(it.identity()->QueryInterface(I::iid, obj.put_void()));
        comrt::bstr name(it.name());
        comrt::BSTR raw = name.get();
        I* slot = obj.detach();
        comrt::com_ptr<I> result;
        HRESULT hr = (s.data_model()->*op)(kernel, s.component_model(), &raw, &slot, result.put());
        comrt::com_ptr<I>::attach(slot).reset();
        comrt::check(hr);
    });
}

// One attribute request for the item, with `kernel` in place of the session's.
HRESULT compute_with(host::session& s, hostapi::IDDKernel* kernel, const std::string& name) {
    host::item* it = s.find(name);
    if (!it) return comrt::E_INVALIDARG;
    using hostapi::IDDDataModel;
    switch (static_cast<hostapi::ItemKind>(it->kind())) {
    case hostapi::ItemKind::VARIABLE: return request(s, kernel, *it, &IDDDataModel::ComputeVarAttrs);
    case hostapi::ItemKind::COLLECTION: return request(s, kernel, *it, &IDDDataModel::ComputeCollectionAttrs);
    case hostapi::ItemKind::REFERENCE_ARRAY: return request(s, kernel, *it, &IDDDataModel::ComputeArrayAttrs);
    case hostapi::ItemKind::UNIT: return request(s, kernel, *it, &IDDDataModel::ComputeUnitSpecifier);
    default: return comrt::E_NOTIMPL;
    }
}

// ---- a request's calls, read as attribute steps -------------------------------------------------------------

class step_reader {
public:
    explicit step_reader(const std::vector<std::string>& lines) : lines_(lines) {}

    steps_t read() {
        steps_t out;
        while (i_ < lines_.size()) out.push_back(next());
        return out;
    }

private:
    bool match(std::initializer_list<const char*> patterns, std::vector<std::string>* captures = nullptr) {
        std::vector<std::string> caught;
        std::size_t j = i_;
        for (const char* p : patterns) {
            std::smatch m;
            if (j >= lines_.size() || !std::regex_match(lines_[j], m, std::regex(p))) return false;
            for (std::size_t k = 1; k < m.size(); ++k) caught.push_back(m[k]);
            ++j;
        }
        i_ = j;
        if (captures) *captures = std::move(caught);
        return true;
    }

    bool classes_cleared() {
        if (i_ + 14 > lines_.size() || lines_[i_] != "IDDVariable.get_ClassFlags()") return false;
        for (int k = 0; k < 13; ++k)
            if (lines_[i_ + 1 + k] != "IDDClassFlags.put_Flag(" + std::to_string(k) + ", false)") return false;
        i_ += 14;
        return true;
    }

    // The lookup of a copied label: the table variable as the host computed it, and its value's label.
    static constexpr std::initializer_list<const char*> lookup = {
        R"(create DDItemRef)", R"re(IDDItemRef\.Init\("(\w+)", 0\))re", R"(IDDKernel\.ResolveVariable\((\w+)/VARIABLE\))",
        R"(IDDVariable\.get_GenericItem\(\))", R"(IDDItem\.get_Variable\(\))", R"(IDDVariable\.get_TypeInfo\(\))",
        R"(IDDTypeInfo\.get_EnumValue\((\d+)\))", R"(IDDEnumValue\.get_Description\(\))"};

    std::string next() {
        const std::size_t start = i_;
        std::vector<std::string> c, d, e;
        if (classes_cleared()) return "classes cleared";
        if (match({R"(IDDVariable\.get_ClassFlags\(\))", R"(IDDClassFlags\.put_Flag\((\d+), true\))"}, &c))
            return "class " + c[0];
        if (match({R"(IDDVariable\.put_Handling\(0, false\))", R"(IDDVariable\.put_Handling\(1, false\))"}))
            return "handling cleared";
        if (match({R"(IDDVariable\.put_Handling\(([01]), true\))"}, &c)) return c[0] == "1" ? "READ" : "WRITE";
        if (match({R"(IDDVariable\.put_Label\(.*\))"})) return "label";
        if (match({R"(IDDVariable\.put_Help\(.*\))"})) return "help";
        if (match({R"(IDDVariable\.put_ConstantUnit\(.*\))"})) return "unit";
        if (match({R"(create DDTypeInfo)", R"(IDDVariable\.putref_TypeInfo\(DDTypeInfo\))"})) return "new type info";
        if (match({R"(create DDItemRef)", R"re(IDDItemRef\.Init\("(\w+)", 0\))re",
                   R"(IDDKernel\.ResolveVariable\((\w+)/VARIABLE\))", R"(IDDVariable\.get_Value\(\))"},
                  &c) &&
            c[0] == c[1])
            return "read " + c[0];
        i_ = start;
        if (match({R"(create DDEnumValue)", R"(IDDEnumValue\.put_Value\((\d+)\))", R"(IDDEnumValue\.put_Description\(.*\))",
                   R"(IDDEnumValue\.put_Help\(""\))", R"(IDDVariable\.get_TypeInfo\(\))",
                   R"(IDDTypeInfo\.putref_EnumValue\((\d+), DDEnumValue\))"},
                  &c) &&
            c[0] == c[1])
            return "value " + c[0];
        i_ = start;
        if (match({R"(create DDEnumValue)", R"(IDDEnumValue\.put_Value\((\d+)\))"}, &c) && match(lookup, &d) &&
            match({R"(IDDEnumValue\.put_Description\(.*\))", R"(IDDEnumValue\.put_Help\(""\))",
                   R"(IDDVariable\.get_TypeInfo\(\))", R"(IDDTypeInfo\.putref_EnumValue\((\d+), DDEnumValue\))"},
                  &e) &&
            d[0] == d[1] && c[0] == d[2] && c[0] == e[0])
            return "value " + c[0] + " from " + d[0];
        i_ = start;
        if (match({R"(create DDBitEnumValue)", R"(IDDBitEnumValue\.put_Value\((\d+)\))"}, &c) && match(lookup, &d) &&
            match({R"(IDDBitEnumValue\.put_Description\(.*\))", R"(IDDBitEnumValue\.put_Help\(""\))",
                   R"(IDDBitEnumValue\.putref_Actions\(null\))", R"(IDDBitEnumValue\.putref_ClassFlags\(null\))",
                   R"(IDDBitEnumValue\.putref_StatusClass\(null\))", R"(IDDVariable\.get_TypeInfo\(\))",
                   R"(IDDTypeInfo\.putref_BitEnumValue\((\d+), DDBitEnumValue\))"},
                  &e) &&
            d[0] == d[1] && c[0] == e[0])
            return "bit " + c[0] + " from " + d[0] + " value " + d[2];
        i_ = start;
        if (match({R"(IDDVariable\.get_TypeInfo\(\))", R"(IDDTypeInfo\.put_(\w+)\((.*)\))"}, &c))
            return c[0] + "(" + c[1] + ")";
        return lines_[i_++];
    }

    const std::vector<std::string>& lines_;
    std::size_t i_ = 0;
};

steps_t steps_of(const std::vector<std::string>& lines) { return step_reader(lines).read(); }

steps_t classes(std::initializer_list<int> flags) {
    steps_t s{"classes cleared"};
    for (int f : flags) s.push_back("class " + std::to_string(f));
    return s;
}
const steps_t texts{"label", "help"};
const steps_t read_only{"handling cleared", "READ"};
const steps_t read_write{"handling cleared", "READ", "WRITE"};
const steps_t float_type{"new type info",         "Type(0)",           "ScalingFactor(I2 1)",
                         R"(DisplayFormat("%G"))", R"(EditFormat("%G"))", "ArithmeticFlag(0)"};
steps_t enumerated(int type, int highest) {
    return {"Type(" + std::to_string(type) + ")", "Size(1)",
            std::string(type == 5 ? "MaxBitEnumValue(" : "MaxEnumValue(") + std::to_string(highest) + ")"};
}
steps_t reads(std::initializer_list<const char*> names) {
    steps_t s;
    for (const char* n : names) s.push_back(std::string("read ") + n);
    return s;
}
steps_t format(const char* which, const std::string& f) { return {std::string(which) + "(\"" + f + "\")"}; }

// One evaluation of the pressure rule that finds a cell, and of the magnitude rule that tests `thresholds`.
const steps_t pressure_rule = reads({"module_type_code", "module_range_code", "pressure_units"});
steps_t magnitude_rule(int thresholds) {
    steps_t s;
    for (int i = 0; i < thresholds; ++i)
        s = s + reads({"scaled_point_y_2", "scaled_point_y_1", "scaled_point_y_1", "scaled_point_y_2"});
    return s;
}

// ---- the session with its world --------------------------------------------------------------------------

// Module type 0, range 0, unit MPa ("10.7f"); points 0 and 50 ("8.3f", three thresholds tested); the PV the
// pressure; the other slots the temperature, the scaled variable and the analog output.
void prepare(host::session& s) {
    s.set_value("module_type_code", i2(0));
    s.set_value("module_range_code", i2(0));
    s.set_value("pressure_units", i2(237));
    s.set_value("scaled_point_y_1", i2(0));
    s.set_value("scaled_point_y_2", i2(50));
    s.set_value("primary_variable_code", i2(0));
    s.set_value("secondary_variable_code", i2(1));
    s.set_value("tertiary_variable_code", i2(2));
    s.set_value("quaternary_variable_code", i2(245));
}

class LoopRangeDynamic : public ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        prepare(session());
        kernel_ = comrt::make_object<mapping_kernel>(session(), mapping_world::described());
    }
    void TearDown() override {
        kernel_.reset();
        ItemTest::TearDown();
    }

    mapping_kernel& kernel() { return *kernel_; }

    json attributes_of(const std::string& name) {
        EXPECT_EQ(compute_with(session(), kernel_.get(), name), comrt::S_OK) << name;
        return session().find(name)->to_json();
    }
    std::vector<std::string> trace_of(const std::string& name) {
        host::reset();
        host::record_nested(false);
        host::start_recording();
        HRESULT hr = compute_with(session(), kernel_.get(), name);
        host::stop_recording();
        EXPECT_EQ(hr, comrt::S_OK) << name;
        auto lines = host::take_lines();
        host::reset();
        return lines;
    }

private:
    comrt::com_ptr<mapping_kernel> kernel_;
};

const std::vector<std::string> all_items = {
    "loopCurrent",      "loop_alarm_code",    "loop_flags",         "analog_io",           "percentRange",
    "transfer_function", "upperRange_value",  "lowerRange_value",   "scaling",             "primary_variable",
    "secondary_variable", "tertiary_variable", "quaternary_variable", "dynamic_variables", "pv_units_relation"};

// ---- block order of the variables ---------------------------------------------------------------------------

struct block_case {
    const char* item;
    SHORT primary_variable_code;
    steps_t steps;
};
void PrintTo(const block_case& c, std::ostream* os) { *os << c.item; }

class LoopRangeBlockOrder : public LoopRangeDynamic, public ::testing::WithParamInterface<block_case> {};

TEST_P(LoopRangeBlockOrder, StepsArriveInTheDescriptionsOrder) {
    set("primary_variable_code", GetParam().primary_variable_code);
    EXPECT_EQ(steps_of(trace_of(GetParam().item)), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, LoopRangeBlockOrder,
    ::testing::Values(
        block_case{"loopCurrent", 0,
                   texts + classes({4, 9}) + read_only + float_type + format("DisplayFormat", ".3f") +
                       format("EditFormat", "8.3f") + steps_t{"unit"}},
        block_case{"loop_alarm_code", 0,
                   texts + classes({4}) + read_write + enumerated(4, 1) +
                       steps_t{"value 0 from alarm_selection_code", "value 1 from alarm_selection_code"}},
        block_case{"loop_flags", 0,
                   texts + classes({4}) + read_only + enumerated(5, 1) +
                       steps_t{"bit 1 from analog_channel_flags value 1"}},
        block_case{"percentRange", 0,
                   texts + classes({2, 9}) + read_only + float_type + format("DisplayFormat", ".3f") + steps_t{"unit"}},
        block_case{"transfer_function", 0,
                   texts + classes({2}) + steps_t{"handling cleared", "read primary_variable_code", "READ", "WRITE"} +
                       enumerated(4, 1) + steps_t{"value 1", "value 0"}},
        block_case{"upperRange_value", 0,
                   texts + classes({2}) + float_type + reads({"primary_variable_code"}) + pressure_rule +
                       format("DisplayFormat", "10.7f") + reads({"primary_variable_code"}) + pressure_rule +
                       format("EditFormat", "10.7f")},
        block_case{"lowerRange_value", 2,
                   texts + classes({2}) + float_type + reads({"primary_variable_code"}) + magnitude_rule(3) +
                       format("DisplayFormat", "8.3f") + reads({"primary_variable_code"}) + magnitude_rule(3) +
                       format("EditFormat", "8.3f")}),
    [](const auto& info) { return std::string(info.param.item); });


// ---- what holds for every item ------------------------------------------------------------------------------

class LoopRangeEveryItem : public LoopRangeDynamic, public ::testing::WithParamInterface<std::string> {};

TEST_P(LoopRangeEveryItem, ASecondRequestMakesTheSameCalls) {
    auto first = trace_of(GetParam());
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(trace_of(GetParam()), first);
}

INSTANTIATE_TEST_SUITE_P(All, LoopRangeEveryItem, ::testing::ValuesIn(all_items), [](const auto& info) { return info.param; });

// Every host call of a request fails in turn, on the path where the references resolve and on the paths where
// they do not (reports) or where the other rule is taken.
struct fault_case {
    std::string what;
    std::string item;
    std::function<void(host::session&)> shape;
};
void PrintTo(const fault_case& c, std::ostream* os) { *os << c.what; }

class LoopRangeEveryCallFails : public ::testing::TestWithParam<fault_case> {};

TEST_P(LoopRangeEveryCallFails, TheRequestEndsWithItsCodeAndLeavesNothingAlive) {
    const fault_case& fc = GetParam();
    testing_support::expect_every_call_fails_cleanly([fc] {
        auto s = std::shared_ptr<host::session>(registered_session());
        prepare(*s);
        for (const char* table : {"alarm_selection_code", "analog_channel_flags"}) comrt::check(s->compute(table));
        if (fc.shape) fc.shape(*s);
        auto k = comrt::make_object<mapping_kernel>(*s, mapping_world::described());
        return [s, k, item = fc.item] { return compute_with(*s, k.get(), item); };
    });
}

std::vector<fault_case> fault_cases() {
    std::vector<fault_case> cases;
    for (const std::string& item : all_items) cases.push_back({item, item, nullptr});
    auto code = [](const char* variable, SHORT v) {
        return [variable, v](host::session& s) { s.set_value(variable, i2(v)); };
    };
    cases.push_back({"upperRange_value_scaled", "upperRange_value", code("primary_variable_code", 2)});
    cases.push_back({"lowerRange_value_scaled", "lowerRange_value", code("primary_variable_code", 2)});
    cases.push_back({"transfer_function_scaled", "transfer_function", code("primary_variable_code", 2)});
    cases.push_back({"scaling_unresolved", "scaling", code("primary_variable_code", 3)});
    cases.push_back({"primary_variable_unresolved", "primary_variable", code("primary_variable_code", 3)});
    cases.push_back({"pv_units_relation_unresolved", "pv_units_relation", code("primary_variable_code", 3)});
    cases.push_back({"secondary_variable_unresolved", "secondary_variable", code("secondary_variable_code", 3)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Items, LoopRangeEveryCallFails, ::testing::ValuesIn(fault_cases()),
                         [](const auto& info) { return info.param.what; });

// ---- texts: what the text says of them, checked without retyping them ----------------------------------------

// The language markers a text carries, in order ("fr de kt"; "" for English alone).
std::string markers(const json& text) {
    std::string s = text.get<std::string>(), out;
    static const std::regex marker(R"(\|(\w\w)\|)");
    for (std::sregex_iterator it(s.begin(), s.end(), marker), end; it != end; ++it) {
        if (!out.empty()) out += ' ';
        out += (*it)[1].str();
    }
    return out;
}

TEST_F(LoopRangeDynamic, TextsCarryTheLanguagePiecesTheTextGives) {
    struct expectation {
        const char* item;
        const char* property;
        const char* markers;
    };
    const expectation cases[] = {
        {"loopCurrent", "Label", ""},           {"loopCurrent", "Help", ""},
        {"loopCurrent", "ConstantUnit", "kt"},  {"loop_flags", "Label", ""},
        {"loop_flags", "Help", ""},             {"loop_alarm_code", "Label", "fr de kt"},
        {"loop_alarm_code", "Help", "fr de kt"}, {"analog_io", "Label", "fr de kt"},
        {"analog_io", "Help", "fr de"},         {"percentRange", "Label", "fr de kt"},
        {"percentRange", "Help", "fr de kt"},   {"percentRange", "ConstantUnit", "kt"},
        {"transfer_function", "Label", "fr de kt"}, {"transfer_function", "Help", "fr de kt"},
        {"upperRange_value", "Label", "fr de kt"},  {"upperRange_value", "Help", "fr de kt"},
        {"lowerRange_value", "Label", "fr de kt"},  {"lowerRange_value", "Help", "fr de kt"},
        {"scaling", "Label", "fr de kt"},       {"scaling", "Help", "fr de"},
    };
    for (const expectation& e : cases) {
        json j = attributes_of(e.item);
        ASSERT_TRUE(j.contains(e.property)) << e.item << " " << e.property;
        EXPECT_EQ(markers(j[e.property]), e.markers) << e.item << " " << e.property;
    }
}

// The members of the analog channel repeat, or deliberately do not repeat, the texts of their variables.
TEST_F(LoopRangeDynamic, AnalogChannelMembersAndTheirVariablesTexts) {
    json io = attributes_of("analog_io");
    json current = attributes_of("loopCurrent"), alarm = attributes_of("loop_alarm_code"),
         flags = attributes_of("loop_flags");
    ASSERT_EQ(io["Members"].size(), 3u);
    const json& value = io["Members"][0];
    const json& alarm_code = io["Members"][1];
    const json& channel = io["Members"][2];
    EXPECT_EQ(value["Name"], "ANALOG_VALUE");
    EXPECT_EQ(value["Reference"], json({{"kind", "VARIABLE"}, {"name", "loopCurrent"}}));
    EXPECT_EQ(value["Description"], current["Label"]);
    EXPECT_NE(value["Help"], current["Help"]);
    EXPECT_EQ(markers(value["Help"]), "fr de kt");
    EXPECT_EQ(alarm_code["Name"], "ALARM_CODE");
    EXPECT_EQ(alarm_code["Reference"], json({{"kind", "VARIABLE"}, {"name", "loop_alarm_code"}}));
    EXPECT_NE(alarm_code["Description"], alarm["Label"]);
    EXPECT_EQ(markers(alarm_code["Description"]), "fr de kt");
    EXPECT_EQ(alarm_code["Help"], alarm["Help"]);
    EXPECT_EQ(channel["Name"], "ANALOG_CHANNEL_FLAGS");
    EXPECT_EQ(channel["Reference"], json({{"kind", "VARIABLE"}, {"name", "loop_flags"}}));
    EXPECT_EQ(channel["Description"], flags["Label"]);
    EXPECT_EQ(channel["Help"], flags["Help"]);
}

// The range collection carries the analog channel's label and help, and its static members the helps of the
// range variables.
TEST_F(LoopRangeDynamic, RangeCollectionRepeatsTheTextsOfItsItems) {
    json scaling = attributes_of("scaling"), io = attributes_of("analog_io");
    EXPECT_EQ(scaling["Label"], io["Label"]);
    EXPECT_EQ(scaling["Help"], io["Help"]);
    const std::vector<std::pair<std::string, std::string>> members = {{"RANGE_UNITS", "pressure_units"},
                                                                      {"PERCENT_RANGE", "percentRange"},
                                                                      {"TRANSFER_FUNCTION", "transfer_function"},
                                                                      {"UPPER_RANGE_VALUE", "upperRange_value"},
                                                                      {"LOWER_RANGE_VALUE", "lowerRange_value"}};
    ASSERT_EQ(scaling["Members"].size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        const json& m = scaling["Members"][i];
        SCOPED_TRACE(members[i].first);
        EXPECT_EQ(m["Name"], members[i].first);
        EXPECT_EQ(m["Reference"], json({{"kind", "VARIABLE"}, {"name", members[i].second}}));
        EXPECT_EQ(markers(m["Description"]), "fr de kt");
        EXPECT_EQ(markers(m["Help"]), "fr de kt");
        if (i == 0) continue;
        json variable = attributes_of(members[i].second);
        EXPECT_EQ(m["Help"], variable["Help"]);
        EXPECT_EQ(m["Description"] == variable["Label"], members[i].first == "TRANSFER_FUNCTION");
    }
}

// ---- loop output --------------------------------------------------------------------------------------------

// The label the host holds for value `v` of a variable's enumeration (or bit `v`).
std::string label_of(const json& item, int v, const char* list = "EnumValues") {
    for (const json& e : item["TypeInfo"][list])
        if (e["key"] == v) return e["value"]["Description"];
    return "(no value " + std::to_string(v) + ")";
}

std::vector<int> keys(const json& entries) {
    std::vector<int> k;
    for (const json& e : entries) k.push_back(e["key"]);
    return k;
}

class LoopRangeOutput : public LoopRangeDynamic {
protected:
    void SetUp() override {
        LoopRangeDynamic::SetUp();
        for (const char* table : {"alarm_selection_code", "analog_channel_flags"})
            ASSERT_EQ(session().compute(table), comrt::S_OK) << table;
        // The tables keep what they hold now, including a label a test changes, until asked for again.
        session().compute_on_demand(false);
    }

    // Rewrites the label of value `v` in the code table, as a host's own change would.
    void rename(const char* table, int v, std::u16string_view label) {
        auto var = comrt::com_ptr<comrt::IUnknown>::copy(session().find(table)->identity()).as<hostapi::IDDVariable>();
        comrt::com_ptr<hostapi::IDDTypeInfo> types;
        ASSERT_EQ(var->get_TypeInfo(types.put()), comrt::S_OK);
        comrt::com_ptr<comrt::IDispatch> entry;
        ASSERT_EQ(types->get_EnumValue(v, entry.put()), comrt::S_OK);
        comrt::bstr renamed(label);
        ASSERT_EQ(entry.as<hostapi::IDDEnumValue>()->put_Description(renamed.get()), comrt::S_OK);
        host::reset();
    }
};

TEST_F(LoopRangeOutput, AlarmTypeCopiesTheTwoLabelsOfTheCodeTableAtEachRequest) {
    json table = session().find("alarm_selection_code")->to_json();
    ASSERT_GT(table["TypeInfo"]["EnumValues"].size(), 2u) << "the table holds more values than are copied";
    json alarm = attributes_of("loop_alarm_code");
    EXPECT_EQ(alarm["TypeInfo"]["MaxEnumValue"], 1);
    ASSERT_EQ(keys(alarm["TypeInfo"]["EnumValues"]), (std::vector<int>{0, 1}));
    for (int v : {0, 1}) {
        EXPECT_EQ(label_of(alarm, v), label_of(table, v)) << v;
        EXPECT_EQ(markers(label_of(alarm, v)), "fr de") << v;
    }
    for (const json& e : alarm["TypeInfo"]["EnumValues"]) EXPECT_EQ(e["value"]["Help"], "");

    rename("alarm_selection_code", 1, u"Low|de|Niedrig");
    json after = attributes_of("loop_alarm_code");
    EXPECT_EQ(label_of(after, 1), "Low|de|Niedrig");
    EXPECT_EQ(label_of(after, 0), label_of(alarm, 0));
}

TEST_F(LoopRangeOutput, ChannelFlagsTakeTheLabelOfValueOneAsTheirOnlyBit) {
    json table = session().find("analog_channel_flags")->to_json();
    json flags = attributes_of("loop_flags");
    EXPECT_EQ(flags["TypeInfo"]["MaxBitEnumValue"], 1);
    ASSERT_EQ(keys(flags["TypeInfo"]["BitEnumValues"]), (std::vector<int>{1}));
    const json& bit = flags["TypeInfo"]["BitEnumValues"][0]["value"];
    EXPECT_EQ(bit["Description"], label_of(table, 1));
    EXPECT_NE(bit["Description"], label_of(table, 0));
    EXPECT_EQ(bit["Help"], "");
    EXPECT_TRUE(bit["StatusClass"].is_null());

    rename("analog_channel_flags", 1, u"Output");
    EXPECT_EQ(label_of(attributes_of("loop_flags"), 1, "BitEnumValues"), "Output");
}

TEST_F(LoopRangeDynamic, FixedFormatsReplaceTheDefaults) {
    json current = attributes_of("loopCurrent")["TypeInfo"];
    EXPECT_EQ(current["DisplayFormat"], ".3f");
    EXPECT_EQ(current["EditFormat"], "8.3f");
    EXPECT_FALSE(current.contains("Size"));
    json percent = attributes_of("percentRange")["TypeInfo"];
    EXPECT_EQ(percent["DisplayFormat"], ".3f");
    EXPECT_EQ(percent["EditFormat"], "%G");
    EXPECT_FALSE(percent.contains("Size"));
}

// ---- range ----------------------------------------------------------------------------------------------------

// Writable only while the primary variable is the pressure: code 0 in any numeric form, or EMPTY. The cases
// alternate, so each request shows the value of that moment.
TEST_F(LoopRangeDynamic, TransferFunctionIsWritableOnlyWhileThePrimaryVariableIsThePressure) {
    struct handling_case {
        const char* what;
        std::function<void()> set_code;
        bool writable;
    };
    auto code = [this](variant v) { return [this, v] { set("primary_variable_code", v); }; };
    const handling_case cases[] = {
        {"I2 0", code(i2(0)), true},          {"I2 2", code(i2(2)), false},
        {"I4 0", code(i4(0)), true},          {"NULL", code(null()), false},
        {"R8 0", code(r8(0.0)), true},        {"text 0", code(variant(std::u16string_view(u"0"))), false},
        {"EMPTY", [this] { session().clear_value("primary_variable_code"); }, true},
        {"R8 0.25", code(r8(0.25)), false},   {"I4 2", code(i4(2)), false},
    };
    for (const handling_case& hc : cases) {
        hc.set_code();
        json j = attributes_of("transfer_function");
        EXPECT_EQ(j["Handling"], json({{"READ", true}, {"WRITE", hc.writable}})) << hc.what;
    }
}

TEST_F(LoopRangeDynamic, TransferFunctionListsSquareRootBeforeLinear) {
    json t = attributes_of("transfer_function")["TypeInfo"];
    EXPECT_EQ(t["MaxEnumValue"], 1);
    ASSERT_EQ(keys(t["EnumValues"]), (std::vector<int>{1, 0}));
    for (const json& e : t["EnumValues"]) {
        EXPECT_EQ(markers(e["value"]["Description"]), "");
        EXPECT_EQ(e["value"]["Help"], "");
    }
}

// The names of the variables read, in order.
std::vector<std::string> reads_in(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    static const std::regex resolve(R"(IDDKernel\.ResolveVariable\((\w+)/VARIABLE\))");
    for (const std::string& l : lines)
        if (std::smatch m; std::regex_match(l, m, resolve)) out.push_back(m[1]);
    return out;
}

// What one request reads: the rule twice from the beginning, as many reads as the text counts.
TEST_F(LoopRangeDynamic, RangeValueRequestsReadForTwoEvaluations) {
    set("module_range_code", SHORT(1));
    set("scaled_point_y_2", SHORT(0));
    const std::vector<std::string> pressure = {"primary_variable_code", "module_type_code", "module_range_code",
                                               "pressure_units"};
    const std::vector<std::string> magnitude = {"primary_variable_code", "scaled_point_y_2", "scaled_point_y_1",
                                                "scaled_point_y_1", "scaled_point_y_2"};
    for (const char* item : {"upperRange_value", "lowerRange_value"}) {
        set("primary_variable_code", SHORT(0));
        auto r = reads_in(trace_of(item));
        EXPECT_EQ(r.size(), 8u) << item;
        EXPECT_EQ(r, (steps_t(pressure) + pressure)) << item;
        set("primary_variable_code", SHORT(2));
        r = reads_in(trace_of(item));
        EXPECT_EQ(r.size(), 10u) << item;
        EXPECT_EQ(r, (steps_t(magnitude) + magnitude)) << item;
    }
}

struct format_case {
    const char* what;
    variant primary_variable_code;
    variant module_type;
    variant range;
    variant y1;
    variant y2;
    const char* format;
};
void PrintTo(const format_case& c, std::ostream* os) { *os << c.what; }

class LoopRangeValueFormats : public LoopRangeDynamic, public ::testing::WithParamInterface<format_case> {};

TEST_P(LoopRangeValueFormats, DisplayAndEditFollowThePrimaryVariable) {
    const format_case& fc = GetParam();
    set("primary_variable_code", fc.primary_variable_code);
    set("module_type_code", fc.module_type);
    set("module_range_code", fc.range);
    set("scaled_point_y_1", fc.y1);
    set("scaled_point_y_2", fc.y2);
    for (const char* item : {"upperRange_value", "lowerRange_value"}) {
        json t = attributes_of(item)["TypeInfo"];
        EXPECT_EQ(t["DisplayFormat"], fc.format) << item;
        EXPECT_EQ(t["EditFormat"], fc.format) << item;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoopRangeValueFormats,
    ::testing::Values(format_case{"PressureMPaRange0", i2(0), i2(0), i2(0), i2(0), i2(0), "10.7f"},
                      format_case{"PressureAsI4", i4(0), i2(0), i2(3), i2(0), i2(0), "8.5f"},
                      format_case{"PressureEmptyCode", variant(), i2(0), i2(1), i2(0), i2(0), "10.7f"},
                      format_case{"PressureGaugeRange0HasNoCell", i2(0), i2(1), i2(0), i2(0), i2(0), "12.6f"},
                      format_case{"ScaledSmall", i2(2), i2(0), i2(0), r8(0.5), r8(-1.0), "8.5f"},
                      format_case{"ScaledAbove10", i2(2), i2(0), i2(0), r8(10.5), i2(0), "8.3f"},
                      format_case{"ScaledBelowMinus1000", i2(2), i2(0), i2(0), i2(0), r8(-1000.5), "8.1f"},
                      format_case{"ScaledBeyond10000", i2(2), i2(0), i2(0), r8(10000.5), i2(0), "8.f"},
                      format_case{"NullCodeTakesTheMagnitude", null(), i2(0), i2(0), null(), i2(50), "8.3f"},
                      format_case{"CodeAsR8Two", r8(2.0), i2(0), i2(0), i2(1), i2(10), "8.4f"}),
    [](const auto& info) { return std::string(info.param.what); });

// A value that changes between the two evaluations of one request shows in the edit format only; for the
// range values the two can even come from different rules.
TEST_F(LoopRangeDynamic, ValuesChangedBetweenTheEvaluationsOfOneRequest) {
    struct change_case {
        const char* variable;
        variant second;
        const char* edit;
    };
    const change_case cases[] = {{"primary_variable_code", i2(2), "8.3f"}, {"pressure_units", i2(1), "7.4f"}};
    for (const change_case& cc : cases) {
        SCOPED_TRACE(cc.variable);
        prepare(session());
        int seen = 0;
        kernel().before_variable = [&](const std::u16string& name) {
            if (name == std::u16string(cc.variable, cc.variable + std::char_traits<char>::length(cc.variable)) &&
                ++seen == 2)
                set(cc.variable, cc.second);
        };
        json t = attributes_of("upperRange_value")["TypeInfo"];
        kernel().before_variable = nullptr;
        EXPECT_EQ(seen, 2);
        EXPECT_EQ(t["DisplayFormat"], "10.7f");
        EXPECT_EQ(t["EditFormat"], cc.edit);
    }
}

// ---- what a failure leaves behind ---------------------------------------------------------------------------

struct failure_case {
    const char* what;
    const char* item;
    const char* call;  // the line of the call that fails
    int occurrence;    // which of the lines equal to `call` (1: the first)
    std::function<void(const json&)> check;
};
void PrintTo(const failure_case& c, std::ostream* os) { *os << c.what; }

class LoopRangeFailureLeaves : public ::testing::TestWithParam<failure_case> {};

TEST_P(LoopRangeFailureLeaves, WhatWasWrittenBefore) {
    const failure_case& fc = GetParam();
    long live = comrt::live_objects();
    for (int run = 0, k = 0; run < 2; ++run) {
        auto s = registered_session();
        prepare(*s);
        auto kernel = comrt::make_object<mapping_kernel>(*s, mapping_world::described());
        host::reset();
        if (run == 0) {
            host::record_nested(false);
            host::start_recording();
            ASSERT_EQ(compute_with(*s, kernel.get(), fc.item), comrt::S_OK);
            host::stop_recording();
            auto lines = host::take_lines();
            for (int i = 0, seen = 0; i < static_cast<int>(lines.size()) && !k; ++i)
                if (lines[i] == fc.call && ++seen == fc.occurrence) k = i + 1;
            ASSERT_NE(k, 0) << "no call " << fc.call;
        } else {
            host::fail_call(k, testing_support::injected_failure);
            EXPECT_EQ(compute_with(*s, kernel.get(), fc.item), testing_support::injected_failure);
            host::reset();
            fc.check(s->find(fc.item)->to_json());
        }
        host::reset();
    }
    EXPECT_EQ(comrt::live_objects(), live);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoopRangeFailureLeaves,
    ::testing::Values(
        failure_case{"EditEvaluation", "upperRange_value", "IDDKernel.ResolveVariable(primary_variable_code/VARIABLE)",
                     2,
                     [](const json& j) {
                         EXPECT_EQ(j["TypeInfo"]["DisplayFormat"], "10.7f");
                         EXPECT_EQ(j["TypeInfo"]["EditFormat"], "%G");
                     }},
        failure_case{"HandlingRead", "transfer_function", "IDDKernel.ResolveVariable(primary_variable_code/VARIABLE)",
                     1,
                     [](const json& j) {
                         EXPECT_EQ(j["Handling"], json({{"READ", false}, {"WRITE", false}}));
                         EXPECT_TRUE(j["ClassFlags"]["class_flag_2"]);
                         EXPECT_FALSE(j.contains("TypeInfo") && j["TypeInfo"].contains("EnumValues"));
                     }},
        failure_case{"SecondCopiedLabel", "loop_alarm_code", "IDDTypeInfo.get_EnumValue(1)", 1,
                     [](const json& j) { EXPECT_EQ(keys(j["TypeInfo"]["EnumValues"]), std::vector<int>{0}); }},
        failure_case{"ThirdSlot", "dynamic_variables", "create DDArrayElement", 3,
                     [](const json& j) {
                         ASSERT_EQ(j["Elements"].size(), 2u);
                         EXPECT_EQ(j["Elements"][1]["Reference"]["name"], "secondary_variable");
                     }}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- dynamic-variable mapping ---------------------------------------------------------------------------------

std::string nothing_at(int line, int column) {
    char position[16];
    std::snprintf(position, sizeof position, "%4d,%3d", line, column);
    return std::string("../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_main:") +
           position + ": reference evaluates to Nothing";
}
const std::string scaling_nothing = nothing_at(576, 84);
const std::string pv_nothing = nothing_at(538, 61);
const std::string relation_nothing = nothing_at(600, 44);
const std::string relation_not_variable =
    "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_main: 600, 44: reference must "
    "evaluate to variables";

TEST(LoopRangeReportTexts, AreTheConstantTextsOfTheirPositions) {
    EXPECT_EQ(scaling_nothing,
              "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_main: 576, 84: reference "
              "evaluates to Nothing");
}

json reference(const char* kind, const char* name) { return json({{"kind", kind}, {"name", name}}); }

struct pv_case {
    const char* what;
    variant code;
    const char* device_variable;  // null: not resolved
    const char* units;            // null: not resolved
    int unit_reports;             // reports of each of scaling and the relation when the units do not resolve
};
void PrintTo(const pv_case& c, std::ostream* os) { *os << c.what; }

class LoopRangePrimaryVariableMapping : public LoopRangeDynamic, public ::testing::WithParamInterface<pv_case> {};

TEST_P(LoopRangePrimaryVariableMapping, ReferencesFollowTheCodeAndReportWhatDoesNotResolve) {
    const pv_case& pc = GetParam();
    set("primary_variable_code", pc.code);

    json pv = attributes_of("primary_variable");
    ASSERT_EQ(pv["Members"].size(), 3u);
    EXPECT_EQ(pv["Members"][0]["Name"], "DEVICE_VARIABLE");
    if (pc.device_variable) {
        EXPECT_EQ(pv["Members"][0]["Reference"], reference("COLLECTION", pc.device_variable));
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
    } else {
        EXPECT_FALSE(pv["Members"][0].contains("Reference"));
        EXPECT_EQ(take_reports(), std::vector<std::string>{pv_nothing});
    }
    EXPECT_EQ(pv["Members"][1]["Reference"], reference("COLLECTION", "scaling"));
    EXPECT_EQ(pv["Members"][2]["Reference"], reference("COLLECTION", "analog_io"));

    json scaling = attributes_of("scaling");
    ASSERT_EQ(scaling["Members"].size(), 5u);
    const json& units = scaling["Members"][0];
    EXPECT_EQ(units["Name"], "RANGE_UNITS");
    EXPECT_NE(units["Description"], "");
    if (pc.units) {
        EXPECT_EQ(units["Reference"], reference("VARIABLE", pc.units));
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
    } else {
        EXPECT_FALSE(units.contains("Reference"));
        EXPECT_EQ(take_reports(), std::vector<std::string>(pc.unit_reports, scaling_nothing));
    }

    auto lines = trace_of("pv_units_relation");
    json relation = session().find("pv_units_relation")->to_json();
    bool unit_set = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                        return l.rfind("IDDUnitRelation.putref_UnitVariable(", 0) == 0;
                    }) == 1;
    if (pc.units) {
        EXPECT_TRUE(unit_set);
        EXPECT_EQ(relation["UnitVariable"], reference("VARIABLE", pc.units));
        EXPECT_EQ(take_reports(), std::vector<std::string>{});
    } else {
        EXPECT_FALSE(unit_set);
        EXPECT_EQ(take_reports(), std::vector<std::string>(pc.unit_reports, relation_nothing));
    }
    EXPECT_EQ(relation["Dependents"], json::array({reference("VARIABLE", "upperRange_value"),
                                                   reference("VARIABLE", "lowerRange_value")}));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LoopRangePrimaryVariableMapping,
    ::testing::Values(pv_case{"Pressure", i2(0), "devPressure", "pressure_units", 0},
                      pv_case{"TemperatureIsNoPV", i2(1), nullptr, "temperature_units", 0},
                      pv_case{"Scaled", i2(2), "devScaled", "scaled_variable_units", 0},
                      pv_case{"ScaledAsI4", i4(2), "devScaled", "scaled_variable_units", 0},
                      pv_case{"PercentRangeIsNoPV", i2(244), nullptr, "percent_range_units", 0},
                      pv_case{"AnalogOutputIsNoPV", i2(245), nullptr, "ao_units", 0},
                      pv_case{"NoDeviceVariable3", i2(3), nullptr, nullptr, 2},
                      pv_case{"EmptyCountsAsPressure", variant(), "devPressure", "pressure_units", 0},
                      pv_case{"NullIsNoIndex", null(), nullptr, nullptr, 2}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LoopRangeDynamic, OtherSlotsFollowTheirOwnCodesIntoTheMappableVariables) {
    struct slot {
        const char* item;
        const char* code;
        int line;
    };
    struct mapping {
        SHORT code;
        const char* device_variable;
    };
    const slot slots[] = {{"secondary_variable", "secondary_variable_code", 546},
                          {"tertiary_variable", "tertiary_variable_code", 554},
                          {"quaternary_variable", "quaternary_variable_code", 562}};
    const mapping mappings[] = {{0, "devPressure"},      {1, "devTemperature"}, {2, "devScaled"},
                                {244, "devPercentRange"}, {245, "devAO"},       {3, nullptr}, {243, nullptr}};
    for (const slot& sl : slots) {
        for (const mapping& m : mappings) {
            SCOPED_TRACE(std::string(sl.item) + " " + std::to_string(m.code));
            prepare(session());
            set(sl.code, m.code);
            json j = attributes_of(sl.item);
            EXPECT_FALSE(j.contains("Label") || j.contains("Help"));
            ASSERT_EQ(j["Members"].size(), 1u);
            const json& member = j["Members"][0];
            EXPECT_EQ(member["Name"], "DEVICE_VARIABLE");
            EXPECT_EQ(member["Description"], "");
            EXPECT_EQ(member["Help"], "");
            if (m.device_variable) {
                EXPECT_EQ(member["Reference"], reference("COLLECTION", m.device_variable));
                EXPECT_EQ(take_reports(), std::vector<std::string>{});
            } else {
                EXPECT_FALSE(member.contains("Reference"));
                EXPECT_EQ(take_reports(), std::vector<std::string>{nothing_at(sl.line, 67)});
            }
        }
    }
}

// A device variable without a unit member, and one whose unit member is no variable: the range collection
// takes whatever the member reaches, the relation only a variable.
TEST_F(LoopRangeDynamic, UnitMemberMissingOrOfAnotherKind) {
    set("primary_variable_code", SHORT(1));
    kernel().world().collections[u"devTemperature"].erase(u"DIGITAL_UNITS");
    EXPECT_FALSE(attributes_of("scaling")["Members"][0].contains("Reference"));
    EXPECT_EQ(take_reports(), std::vector<std::string>{scaling_nothing});
    attributes_of("pv_units_relation");
    EXPECT_EQ(take_reports(), std::vector<std::string>{relation_nothing});

    kernel().world().collections[u"devTemperature"][u"DIGITAL_UNITS"] = u"analog_io";
    EXPECT_EQ(attributes_of("scaling")["Members"][0]["Reference"], reference("COLLECTION", "analog_io"));
    EXPECT_EQ(take_reports(), std::vector<std::string>{});
    auto lines = trace_of("pv_units_relation");
    for (const std::string& l : lines) EXPECT_EQ(l.find("putref_UnitVariable"), std::string::npos) << l;
    EXPECT_EQ(take_reports(), std::vector<std::string>{relation_not_variable});
    EXPECT_EQ(session().find("pv_units_relation")->to_json()["Dependents"].size(), 2u);
}

// What a request cannot resolve it leaves as the host holds it; every request starts a fresh dependent list.
TEST_F(LoopRangeDynamic, AnUnresolvedUnitVariableKeepsTheEarlierOne) {
    EXPECT_EQ(attributes_of("pv_units_relation")["UnitVariable"], reference("VARIABLE", "pressure_units"));
    set("primary_variable_code", SHORT(3));
    json relation = attributes_of("pv_units_relation");
    EXPECT_EQ(relation["UnitVariable"], reference("VARIABLE", "pressure_units"));
    EXPECT_EQ(relation["Dependents"].size(), 2u);
    EXPECT_EQ(take_reports().size(), 2u);
}

TEST_F(LoopRangeDynamic, AChangedMappingShowsAtTheNextRequest) {
    EXPECT_EQ(attributes_of("scaling")["Members"][0]["Reference"], reference("VARIABLE", "pressure_units"));
    set("primary_variable_code", SHORT(2));
    EXPECT_EQ(attributes_of("scaling")["Members"][0]["Reference"], reference("VARIABLE", "scaled_variable_units"));
    set("primary_variable_code", SHORT(0));
    EXPECT_EQ(attributes_of("pv_units_relation")["UnitVariable"], reference("VARIABLE", "pressure_units"));
    set("primary_variable_code", SHORT(2));
    EXPECT_EQ(attributes_of("pv_units_relation")["UnitVariable"], reference("VARIABLE", "scaled_variable_units"));
}

// The unit of the PV is reached through the element and then its member: the element step reads the code.
TEST_F(LoopRangeDynamic, RangeUnitsResolveStepByStep) {
    set("primary_variable_code", SHORT(2));
    auto lines = trace_of("scaling");
    std::vector<std::string> steps;
    for (const std::string& l : lines)
        if (l.find("IDDKernel.") == 0) steps.push_back(l);
    EXPECT_EQ(steps, (std::vector<std::string>{"IDDKernel.ResolveReferenceArray(deviceVariables/REFERENCE_ARRAY)",
                                               "IDDKernel.ResolveVariable(primary_variable_code/VARIABLE)",
                                               "IDDKernel.GetElement(deviceVariables/REFERENCE_ARRAY, I2 2)",
                                               "IDDKernel.GetMember(devScaled/COLLECTION, BSTR \"DIGITAL_UNITS\")"}));
}

TEST_F(LoopRangeDynamic, PrimaryVariableWritesNoLabelOrHelp) {
    auto lines = trace_of("primary_variable");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "create DDCollectionMemberList");
    EXPECT_EQ(lines[1], "IDDCollection.putref_Members(DDCollectionMemberList)");
    json j = session().find("primary_variable")->to_json();
    EXPECT_FALSE(j.contains("Label") || j.contains("Help"));
    for (const json& m : j["Members"]) {
        EXPECT_EQ(m["Description"], "");
        EXPECT_EQ(m["Help"], "");
    }
}

TEST_F(LoopRangeDynamic, DynamicVariablesNumberTheFourSlots) {
    json j = attributes_of("dynamic_variables");
    EXPECT_FALSE(j.contains("Label"));
    const char* slots[] = {"primary_variable", "secondary_variable", "tertiary_variable", "quaternary_variable"};
    ASSERT_EQ(j["Elements"].size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const json& e = j["Elements"][i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e["Index"], i);
        EXPECT_EQ(e["Reference"], reference("COLLECTION", slots[i]));
        EXPECT_EQ(e["Help"], "");
        EXPECT_EQ(markers(e["Description"]), i == 3 ? "fr kt" : "fr de kt");
    }
}

}  // namespace
}  // namespace item_testing
