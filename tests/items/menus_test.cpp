// The menus of the root, Overview and Configure trees, through a host session on the built library: entry
// order and qualifiers, the exact calls of the menu pattern, the conditional entry pair, the run-time entries
// with their reports, and a failure injected into every host call of every menu.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.h"

namespace {

using namespace item_testing;
using comrt::BSTR;
using comrt::bstr;
using comrt::com_ptr;
using comrt::HRESULT;
using comrt::LONG;
using comrt::SHORT;
using namespace hostapi;

// The menus of these trees, each with its function in the library.
const std::vector<std::string> tree_menus = {
    // root menus
    "upload_variables", "root_menu", "select_loop_alarm",
    // Overview
    "process_variables_root_menu", "process_variables_root_wha_menu", "device_status_hh_menu",
    "communication_status_hh_menu", "device_information_hh_menu", "device_information_alarm_levels_hh_menu",
    "device_information_security_hh_menu", "security_hart_lock_hh_menu",
    // Configure: root, guided and basic setup
    "device_root_menu", "device_root_wha_menu", "guided_setup_hh_menu", "manual_setup_scaled_variable_hh_menu_linear",
    "manual_setup_scaled_variable_hh_menu_square_root", "basic_setup_hh_menu", "basic_setup_device_tagging_hh_menu",
    "basic_setup_units_of_measure_damping_hh_menu", "basic_setup_units_of_measure_hh_menu",
    "basic_setup_variable_mapping_hh_menu", "basic_setup_analog_output_hh_menu",
    "guided_setup_configure_process_alerts_hh_menu", "guided_setup_configure_burst_mode_hh_menu",
    // Configure: manual setup
    "manual_setup_hh_menu", "manual_setup_process_variable_hh_menu", "manual_setup_process_variable_pressure_hh_menu",
    "manual_setup_process_variable_temperature_hh_menu", "manual_setup_analog_output_hh_menu",
    "analog_output_set_range_points_hh_menu", "analog_output_sensor_limits_hh_menu", "analog_output_readings_hh_menu",
    "manual_setup_scaled_variable_hh_menu", "scaled_data_pairs_hh_menu",
};

// The menus of these trees that no menu names.
const std::set<std::string> unnamed_menus = {
    "upload_variables",
    "root_menu",
    "select_loop_alarm",
    "process_variables_root_wha_menu",
    "security_hart_lock_hh_menu",
    "device_root_wha_menu",
};

const std::string source = "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_menu_basic.dd";
std::string nothing_at(int line) {
    return source + ": " + (line < 100 ? " " : "") + std::to_string(line) + ", 48: reference evaluates to Nothing";
}
std::string wrong_kind_at(int line) {
    return source + ": " + (line < 100 ? " " : "") + std::to_string(line) +
           ", 48: reference must evaluate to variables, menus, edit displays, or methods ";
}

// One entry in short: "name/KIND" ("-" without a reference), then " DV" and " RO" for each qualifier
// flag set True, in the order they were set; a flag set False would show as "!DV" or "!RO".
std::string entry_text(const json& e) {
    std::string out = e.contains("Reference") && e["Reference"].is_object()
                          ? e["Reference"]["name"].get<std::string>() + "/" + e["Reference"]["kind"].get<std::string>()
                          : "-";
    if (e.contains("Qualifier"))
        for (const auto& [name, set] : e["Qualifier"].items())
            out += std::string(set.get<bool>() ? " " : " !") + (name == "DISPLAY_VALUE" ? "DV" : name == "READ_ONLY" ? "RO" : name);
    return out;
}

std::vector<std::string> entries_of(const json& menu) {
    std::vector<std::string> out;
    if (menu.contains("Items"))
        for (const json& e : menu["Items"]) out.push_back(entry_text(e));
    return out;
}

template <class I>
com_ptr<I> view_of(host::item* it) {
    return com_ptr<comrt::IUnknown>::copy(comrt::check_pointer(it)->identity()).template as<I>();
}

com_ptr<IDDItemRef> new_ref(std::u16string_view name, ItemKind kind) {
    auto ref = comrt::create<IDDItemRef>(CLSID_DDItemRef);
    bstr n(name);
    BSTR raw = n.get();
    LONG k = value_of(kind);
    comrt::check(ref->Init(&raw, &k));
    return ref;
}

// The device-variable array and the four members of its collections that menus reach, as the text gives
// them, written into the host's objects. Items the library describes itself are computed again by the
// kernel before it answers, so their own description then stands in place of this one.
void describe_device_variables(host::session& s) {
    struct element {
        SHORT index;
        std::u16string collection;
        std::u16string digital_value, upper, lower, span;
    };
    const element elements[] = {
        {0, u"devPressure", u"pressure_value", u"pressure_usl", u"pressure_lsl", u"pressure_minSpan"},
        {1, u"devTemperature", u"temperature_value", u"sensor_temperature_usl", u"sensor_temperature_lsl",
         u"temperature_minSpan"},
        {2, u"devScaled", u"scaled_value", u"scaled_usl", u"scaled_lsl", u"scaled_minSpan"},
        {244, u"devPercentRange", u"percentRange", u"percent_range_usl", u"percent_range_lsl", u"dummy_variable_float"},
        {245, u"devAO", u"ao_value", u"dummy_variable_float", u"dummy_variable_float", u"dummy_variable_float"},
    };
    auto array = view_of<IDDReferenceArray>(s.find("deviceVariables"));
    comrt::check(array->putref_Elements(comrt::create<IDDArrayElementList>(CLSID_DDArrayElementList).get()));
    com_ptr<IDDArrayElementList> element_list;
    comrt::check(array->get_Elements(element_list.put()));
    for (const element& e : elements) {
        auto el = comrt::create<IDDArrayElement>(CLSID_DDArrayElement);
        comrt::check(el->put_Index(e.index));
        comrt::check(el->putref_Reference(new_ref(e.collection, ItemKind::COLLECTION).get()));
        IDDArrayElement* raw = el.get();
        LONG before = 0, after = 0;
        comrt::check(element_list->Add(&raw, &before, &after));

        std::string name(e.collection.begin(), e.collection.end());
        auto collection = view_of<IDDCollection>(s.find(name));
        comrt::check(collection->putref_Members(comrt::create<IDDCollectionMemberList>(CLSID_DDCollectionMemberList).get()));
        com_ptr<IDDCollectionMemberList> members;
        comrt::check(collection->get_Members(members.put()));
        const std::pair<std::u16string_view, std::u16string_view> named[] = {
            {u"DIGITAL_VALUE", e.digital_value},
            {u"UPPER_SENSOR_LIMIT", e.upper},
            {u"LOWER_SENSOR_LIMIT", e.lower},
            {u"MINIMUM_SPAN", e.span},
        };
        for (const auto& [member, variable] : named) {
            auto m = comrt::create<IDDCollectionMember>(CLSID_DDCollectionMember);
            comrt::check(m->put_Name(bstr(member).get()));
            comrt::check(m->putref_Reference(new_ref(variable, ItemKind::VARIABLE).get()));
            IDDCollectionMember* raw_member = m.get();
            comrt::check(members->Add(&raw_member));
        }
    }
}

// An item as GetMember hands it back: only its reference is asked for.
class member_item final : public comrt::implements<member_item, IDDItem> {
public:
    explicit member_item(com_ptr<IDDItemRef> ref) : ref_(std::move(ref)) {}
    HRESULT get_ItemRef(IDDItemRef** result) override {
        *result = com_ptr<IDDItemRef>(ref_).detach();
        return comrt::S_OK;
    }
    HRESULT get_Variable(comrt::IDispatch**) override { return comrt::E_NOTIMPL; }
    HRESULT get_Method(comrt::IDispatch**) override { return comrt::E_NOTIMPL; }
    HRESULT get_ReferenceArray(IDDReferenceArray**) override { return comrt::E_NOTIMPL; }
    HRESULT get_Collection(IDDCollection**) override { return comrt::E_NOTIMPL; }

private:
    com_ptr<IDDItemRef> ref_;
};

// The session's kernel with two hooks: one that runs as a variable is resolved (to change its value between
// two reads), and one that answers GetMember in the host's place.
class scripted_kernel final : public comrt::implements<scripted_kernel, IDDKernel> {
public:
    explicit scripted_kernel(IDDKernel* host) : host_(com_ptr<IDDKernel>::copy(host)) {}

    std::function<void(std::u16string_view)> on_resolve_variable;
    std::function<HRESULT(IDDItem**)> on_get_member;
    bool resolve_no_variable = false;

    HRESULT ResolveVariable(IDDItemRef** Ref, comrt::IDispatch** result) override {
        if (on_resolve_variable) {
            bstr name;
            comrt::check((*Ref)->get_Name(name.put()));
            on_resolve_variable(name.view());
        }
        if (resolve_no_variable) {
            *result = nullptr;
            return comrt::S_OK;
        }
        return host_->ResolveVariable(Ref, result);
    }
    HRESULT ResolveReferenceArray(IDDItemRef** Ref, comrt::IDispatch** result) override {
        return host_->ResolveReferenceArray(Ref, result);
    }
    HRESULT GetElement(IDDReferenceArray** Array, comrt::VARIANT* Index, IDDItem** result) override {
        return host_->GetElement(Array, Index, result);
    }
    HRESULT GetMember(IDDCollection** Collection, comrt::VARIANT* MemberName, IDDItem** result) override {
        if (on_get_member) return on_get_member(result);
        return host_->GetMember(Collection, MemberName, result);
    }
    HRESULT ResolveMethod(IDDItemRef** Ref, comrt::IDispatch** result) override {
        return host_->ResolveMethod(Ref, result);
    }

private:
    com_ptr<IDDKernel> host_;
};

class MenusTest : public ItemTest {
protected:
    json menu(std::string_view name) { return attributes(name); }
    std::vector<std::string> entries(std::string_view name) { return entries_of(attributes(name)); }

    // One menu request as the session makes it, with another kernel.
    HRESULT compute_with(IDDKernel* kernel, std::string_view name) {
        host::item* it = session().find(name);
        auto obj = view_of<IDDMenu>(it);
        bstr n(it->name());
        BSTR raw = n.get();
        IDDMenu* slot = obj.detach();
        com_ptr<IDDMenu> result;
        HRESULT hr = session().data_model()->ComputeMenuAttrs(kernel, session().component_model(), &raw, &slot,
                                                              result.put());
        com_ptr<IDDMenu>::attach(slot).reset();
        return hr;
    }
    com_ptr<scripted_kernel> scripted() { return comrt::make_object<scripted_kernel>(session().kernel()); }

    static std::size_t count(const std::vector<std::string>& lines, std::string_view line) {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
};

// ---- entry order and qualifiers ---------------------------------------------------------------------------

TEST_F(MenusTest, EntriesInOrderWithTheirQualifiers) {
    struct menu_case {
        const char* menu;
        std::vector<std::string> entries;
    };
    const menu_case cases[] = {
        // Variables without qualifiers, the lower range value before the upper one.
        {"upload_variables",
         {"primary_variable_code/VARIABLE", "transfer_function/VARIABLE", "pressure_units/VARIABLE",
          "lowerRange_value/VARIABLE", "upperRange_value/VARIABLE", "temperature_units/VARIABLE"}},
        // Overview, Configure, Service Tools.
        {"root_menu", {"process_variables_root_menu/MENU", "device_root_menu/MENU", "diagnostic_root_menu/MENU"}},
        {"select_loop_alarm", {"loop_alarm_code/VARIABLE DV"}},
        {"device_information_alarm_levels_hh_menu",
         {"loop_alarm_code/VARIABLE DV RO", "high_alarm_level/VARIABLE DV RO", "high_saturation_level/VARIABLE DV RO",
          "low_saturation_level/VARIABLE DV RO", "low_alarm_level/VARIABLE DV RO"}},
        {"communication_status_hh_menu", {"communication_change_method/METHOD"}},
        {"security_hart_lock_hh_menu", {"lock_device_status_code/VARIABLE DV"}},
        // A menu first, five read-only variables, a method last.
        {"manual_setup_scaled_variable_hh_menu",
         {"scaled_data_pairs_hh_menu/MENU", "scaled_units_string_long/VARIABLE DV RO",
          "scaled_transfer_function/VARIABLE DV RO", "scaled_offset/VARIABLE DV RO",
          "scaled_low_flow_cutoff_mode/VARIABLE DV RO", "scaled_low_flow_cutoff/VARIABLE DV RO",
          "configure_scaled_variable_method/METHOD"}},
        {"manual_setup_scaled_variable_hh_menu_linear",
         {"scaled_units_string_long/VARIABLE DV RO", "scaled_transfer_function/VARIABLE DV RO",
          "scaled_offset/VARIABLE DV RO", "configure_scaled_variable_method/METHOD"}},
        {"manual_setup_scaled_variable_hh_menu_square_root",
         {"scaled_units_string_long/VARIABLE DV RO", "scaled_transfer_function/VARIABLE DV RO",
          "scaled_low_flow_cutoff_mode/VARIABLE DV RO", "scaled_low_flow_cutoff/VARIABLE DV RO",
          "configure_scaled_variable_method/METHOD"}},
        // The only variable entries of the guided setup without any qualifier.
        {"guided_setup_configure_burst_mode_hh_menu",
         {"compat_burst_mode_0/VARIABLE", "burst_command_number/VARIABLE",
          "configure_burst_mode_variables_hh_menu/MENU"}},
        // The range values editable here, read-only in the pressure setup.
        {"analog_output_set_range_points_hh_menu",
         {"primary_variable_code/VARIABLE DV RO", "upperRange_value/VARIABLE DV", "lowerRange_value/VARIABLE DV"}},
        {"basic_setup_analog_output_hh_menu",
         {"primary_variable_code/VARIABLE DV RO", "upperRange_value/VARIABLE DV", "lowerRange_value/VARIABLE DV"}},
        {"manual_setup_process_variable_pressure_hh_menu",
         {"pressure_value/VARIABLE DV RO", "upperRange_value/VARIABLE DV RO", "lowerRange_value/VARIABLE DV RO",
          "pressure_units/VARIABLE DV", "pressure_damping/VARIABLE DV", "transfer_function/VARIABLE DV"}},
        {"manual_setup_analog_output_hh_menu",
         {"analog_output_set_range_points_hh_menu/MENU", "applied_rerange/METHOD",
          "analog_output_sensor_limits_hh_menu/MENU", "analog_output_readings_hh_menu/MENU",
          "alert_setup_alarm_saturation_hh_menu/MENU"}},
        {"scaled_data_pairs_hh_menu",
         {"scaled_point_x_1/VARIABLE DV RO", "scaled_point_y_1/VARIABLE DV RO", "scaled_point_x_2/VARIABLE DV RO",
          "scaled_point_y_2/VARIABLE DV RO"}},
    };
    for (const menu_case& c : cases) EXPECT_EQ(entries(c.menu), c.entries) << c.menu;
}

TEST_F(MenusTest, MenusThatDifferOnlyByNameOrLabelHaveTheSameEntries) {
    EXPECT_EQ(menu("device_root_wha_menu"), [&] {
        json j = menu("device_root_menu");
        j["name"] = "device_root_wha_menu";
        return j;
    }()) << "same label, same entries";
    EXPECT_EQ(entries("device_root_menu"),
              (std::vector<std::string>{"guided_setup_hh_menu/MENU", "manual_setup_hh_menu/MENU",
                                        "alert_setup_hh_menu/MENU"}));
    EXPECT_EQ(entries("analog_output_set_range_points_hh_menu"), entries("basic_setup_analog_output_hh_menu"));
    EXPECT_NE(menu("analog_output_set_range_points_hh_menu")["Label"],
              menu("basic_setup_analog_output_hh_menu")["Label"]);
}

// Counts and facts the text states about these menus, over all of them at once.
TEST_F(MenusTest, EveryMenuOfTheTreesNamesRegisteredItemsOfTheRightKindWithAllowedQualifiers) {
    describe_device_variables(session());
    set("primary_variable_code", SHORT(0));
    std::set<std::string> named_menus;
    auto check_menu = [&](const std::string& name) {
        SCOPED_TRACE(name);
        json m = menu(name);
        ASSERT_TRUE(m.contains("Label")) << "the menu's function did not run";
        std::string label = m["Label"];
        EXPECT_FALSE(label.empty());
        EXPECT_EQ(label.find('|') != std::string::npos, name == "root_menu") << "only root_menu has language pieces";
        ASSERT_TRUE(m.contains("Items"));
        ASSERT_FALSE(m["Items"].empty());
        for (const json& e : m["Items"]) {
            std::string text = entry_text(e);
            ASSERT_TRUE(e["Reference"].is_object()) << text;
            std::string target = e["Reference"]["name"];
            std::string kind = e["Reference"]["kind"];
            host::item* it = session().find(target);
            ASSERT_NE(it, nullptr) << text << ": no such item";
            const char* registered_kind = host::names::item_kind(it->kind());
            EXPECT_EQ(registered_kind ? registered_kind : "?", kind) << text;
            EXPECT_TRUE(kind == "VARIABLE" || kind == "MENU" || kind == "METHOD") << text;
            if (kind == "MENU") named_menus.insert(target);
            bool display = text.find(" DV") != std::string::npos;
            bool read_only = text.find(" RO") != std::string::npos;
            EXPECT_EQ(text.find('!'), std::string::npos) << "a flag set False: " << text;
            if (kind != "VARIABLE") {
                EXPECT_FALSE(display || read_only) << "qualifier on a menu or method: " << text;
            }
            EXPECT_TRUE(display || !read_only) << "READ_ONLY without DISPLAY_VALUE: " << text;
        }
    };
    for (SHORT transfer : {0, 1}) {  // both sides of the conditional pair
        set("scaled_transfer_function", transfer);
        for (const std::string& name : tree_menus) check_menu(name);
    }
    for (const std::string& name : tree_menus)
        EXPECT_EQ(named_menus.count(name) == 0, unnamed_menus.count(name) == 1) << name;
}

// ---- the menu pattern, call by call -------------------------------------------------------------------------

TEST_F(MenusTest, EachEntryIsANewItemWithANewReferenceAppendedToTheListFetchedAfresh) {
    auto entry = [](const std::string& init, const std::string& ref, std::vector<std::string> qualifiers) {
        std::vector<std::string> lines{"create DDMenuItem", "create DDItemRef", "IDDItemRef.Init(" + init + ")",
                                       "IDDMenuItem.putref_Reference(" + ref + ")"};
        lines.insert(lines.end(), qualifiers.begin(), qualifiers.end());
        lines.insert(lines.end(), {"IDDMenu.get_Items()", "IDDMenuItemList.Add(DDMenuItem, 0, 0)"});
        return lines;
    };
    std::vector<std::string> expected{"IDDMenu.put_Label(\"SV Data Points\")", "create DDMenuItemList",
                                      "IDDMenu.putref_Items(DDMenuItemList)"};
    for (const char* x : {"scaled_point_x_1", "scaled_point_y_1", "scaled_point_x_2", "scaled_point_y_2"}) {
        auto lines = entry("\"" + std::string(x) + "\", 0", std::string(x) + "/VARIABLE",
                           {"IDDMenuItem.put_Qualifier(0, true)", "IDDMenuItem.put_Qualifier(1, true)"});
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(trace("scaled_data_pairs_hh_menu"), expected);

    expected = {"IDDMenu.put_Label(\"Units of Measure/Damping\")", "create DDMenuItemList",
                "IDDMenu.putref_Items(DDMenuItemList)"};
    for (auto lines : {entry("\"basic_setup_units_of_measure_hh_menu\", 2", "basic_setup_units_of_measure_hh_menu/MENU", {}),
                       entry("\"pressure_damping\", 0", "pressure_damping/VARIABLE", {"IDDMenuItem.put_Qualifier(0, true)"})})
        expected.insert(expected.end(), lines.begin(), lines.end());
    EXPECT_EQ(trace("basic_setup_units_of_measure_damping_hh_menu"), expected);

    auto method = trace("communication_status_hh_menu");
    EXPECT_EQ(count(method, "IDDItemRef.Init(\"communication_change_method\", 4)"), 1u);
    EXPECT_EQ(std::count_if(method.begin(), method.end(), [](const std::string& l) { return l.starts_with("IDDMenuItem.put_Qualifier"); }), 0);
}

TEST_F(MenusTest, MenusWithStaticEntriesAskNothingOfKernelOrComponentModel) {
    for (const std::string& name : tree_menus) {
        if (name == "guided_setup_hh_menu" || name == "analog_output_sensor_limits_hh_menu" ||
            name.starts_with("process_variables_root"))
            continue;
        for (const std::string& line : trace(name)) {
            EXPECT_FALSE(line.starts_with("IDDKernel") || line.starts_with("IDDComponentModel") ||
                         line.starts_with("IDDErrorReporter") || line.starts_with("IDDVariable"))
                << name << ": " << line;
        }
    }
    EXPECT_TRUE(take_reports().empty());
}

TEST_F(MenusTest, ARequestReplacesTheListWithANewOneHoldingEachEntryOnce) {
    json first = menu("manual_setup_hh_menu");
    auto* m = session().find("manual_setup_hh_menu");
    comrt::IUnknown* first_list = m->props().object("Items");
    auto keep = com_ptr<comrt::IUnknown>::copy(first_list);
    json second = menu("manual_setup_hh_menu");
    EXPECT_NE(m->props().object("Items"), first_list) << "a new list at every request";
    EXPECT_EQ(second, first) << "the same six entries, once";
    EXPECT_EQ(second["Items"].size(), 6u);
}

// ---- the conditional pair -----------------------------------------------------------------------------------

TEST_F(MenusTest, GuidedSetupShowsTheScaledVariableViewOfTheTransferFunction) {
    const std::string linear = "manual_setup_scaled_variable_hh_menu_linear/MENU";
    const std::string square_root = "manual_setup_scaled_variable_hh_menu_square_root/MENU";
    comrt::variant null_value;
    null_value.vt = comrt::VT_NULL;
    const std::pair<comrt::variant, std::string> cases[] = {
        {comrt::variant(SHORT(0)), linear},       // Linear
        {comrt::variant(SHORT(1)), square_root},  // Square Root
        {comrt::variant(LONG(7)), square_root},   // any other value
        {comrt::variant(0.0), linear},            // equal to 0 by the Variant comparison
        {null_value, square_root},                // not True: the ELSE side
    };
    for (const auto& [value, fourth] : cases) {
        set("scaled_transfer_function", value);
        auto lines = trace("guided_setup_hh_menu");
        EXPECT_EQ(count(lines, "IDDKernel.ResolveVariable(scaled_transfer_function/VARIABLE)"), 2u) << fourth;
        EXPECT_EQ(count(lines, "IDDVariable.get_Value()"), 2u) << fourth;
        EXPECT_EQ(entries("guided_setup_hh_menu"),
                  (std::vector<std::string>{"basic_setup_hh_menu/MENU", "zero_trim/METHOD",
                                            "guided_setup_configure_process_alerts_hh_menu/MENU", fourth,
                                            "guided_setup_configure_burst_mode_hh_menu/MENU"}));
    }
}

TEST_F(MenusTest, GuidedSetupReadsTheTransferFunctionOnceForEachSideOfThePair) {
    const std::string linear = "manual_setup_scaled_variable_hh_menu_linear/MENU";
    const std::string square_root = "manual_setup_scaled_variable_hh_menu_square_root/MENU";
    struct read_case {
        SHORT first, second;
        std::vector<std::string> fourth;
    };
    const read_case cases[] = {
        {0, 1, {linear, square_root}},  // both
        {1, 0, {}},                     // neither
        {0, 0, {linear}},
        {1, 1, {square_root}},
    };
    for (const read_case& c : cases) {
        auto kernel = scripted();
        int reads = 0;
        kernel->on_resolve_variable = [&](std::u16string_view name) {
            ASSERT_TRUE(name == u"scaled_transfer_function");
            set("scaled_transfer_function", ++reads == 1 ? c.first : c.second);
        };
        ASSERT_EQ(compute_with(kernel.get(), "guided_setup_hh_menu"), comrt::S_OK);
        EXPECT_EQ(reads, 2);
        std::vector<std::string> expected{"basic_setup_hh_menu/MENU", "zero_trim/METHOD",
                                          "guided_setup_configure_process_alerts_hh_menu/MENU"};
        expected.insert(expected.end(), c.fourth.begin(), c.fourth.end());
        expected.push_back("guided_setup_configure_burst_mode_hh_menu/MENU");
        EXPECT_EQ(entries_of(session().find("guided_setup_hh_menu")->to_json()), expected)
            << c.first << " then " << c.second;
    }
}

TEST_F(MenusTest, GuidedSetupFailsWithoutTheConditionVariableAfterItsFirstThreeEntries) {
    auto kernel = scripted();
    kernel->resolve_no_variable = true;
    EXPECT_EQ(compute_with(kernel.get(), "guided_setup_hh_menu"), comrt::E_POINTER);
    EXPECT_EQ(entries_of(session().find("guided_setup_hh_menu")->to_json()),
              (std::vector<std::string>{"basic_setup_hh_menu/MENU", "zero_trim/METHOD",
                                        "guided_setup_configure_process_alerts_hh_menu/MENU"}));
    EXPECT_TRUE(take_reports().empty());
}

// ---- run-time entries ---------------------------------------------------------------------------------------

class MenuRuntimeEntriesTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        describe_device_variables(session());
        host::reset();
    }
};

TEST_F(MenuRuntimeEntriesTest, TheOverviewShowsTheDigitalValueOfTheMappedDeviceVariable) {
    const std::pair<SHORT, std::string> cases[] = {
        {0, "pressure_value"}, {2, "scaled_value"},  // the valid primary variable codes
        {1, "temperature_value"}, {244, "percentRange"}, {245, "ao_value"},
    };
    for (const auto& [code, variable] : cases) {
        set("primary_variable_code", code);
        for (const char* overview : {"process_variables_root_menu", "process_variables_root_wha_menu"}) {
            EXPECT_EQ(entries(overview),
                      (std::vector<std::string>{"device_status_hh_menu/MENU", "communication_status_hh_menu/MENU",
                                                variable + "/VARIABLE DV RO", "loopCurrent/VARIABLE DV RO",
                                                "upperRange_value/VARIABLE DV RO", "lowerRange_value/VARIABLE DV RO",
                                                "device_information_hh_menu/MENU"}))
                << overview << " with code " << code;
        }
    }
    EXPECT_TRUE(take_reports().empty());
}

TEST_F(MenuRuntimeEntriesTest, AResolvedEntryHoldsTheItemsOwnReference) {
    set("primary_variable_code", SHORT(0));
    menu("process_variables_root_menu");
    auto* list = host::object_as<host::list_base>(session().find("process_variables_root_menu")->props().object("Items"));
    ASSERT_NE(list, nullptr);
    auto* entry = list->element(2);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(host::object_of(entry->props().object("Reference")), session().find("pressure_value")->ref())
        << "not a new reference";
}

TEST_F(MenuRuntimeEntriesTest, ARuntimeEntryResolvesCallByCall) {
    set("primary_variable_code", SHORT(0));
    auto lines = trace("process_variables_root_menu");
    // The third entry: from its creation to its append.
    auto begin = std::find(lines.begin(), lines.end(), "IDDItemRef.Init(\"communication_status_hh_menu\", 2)");
    ASSERT_NE(begin, lines.end());
    begin = std::find(begin, lines.end(), "create DDMenuItem");
    ASSERT_NE(begin, lines.end());
    auto end = std::find(begin, lines.end(), "IDDMenuItemList.Add(DDMenuItem, 0, 0)");
    ASSERT_NE(end, lines.end());
    EXPECT_EQ(std::vector<std::string>(begin, end + 1),
              (std::vector<std::string>{
                  "create DDMenuItem",
                  "create DDItemRef",
                  "IDDItemRef.Init(\"deviceVariables\", 8)",
                  "IDDKernel.ResolveReferenceArray(deviceVariables/REFERENCE_ARRAY)",
                  "IDDReferenceArray.get_GenericItem()",
                  "create DDItemRef",
                  "IDDItemRef.Init(\"primary_variable_code\", 0)",
                  "IDDKernel.ResolveVariable(primary_variable_code/VARIABLE)",
                  "IDDVariable.get_Value()",
                  "IDDItem.get_ReferenceArray()",
                  "IDDKernel.GetElement(deviceVariables/REFERENCE_ARRAY, I2 0)",
                  "IDDItem.get_Collection()",
                  "IDDKernel.GetMember(devPressure/COLLECTION, BSTR \"DIGITAL_VALUE\")",
                  "IDDItem.get_ItemRef()",
                  "IDDItemRef.get_Kind()",
                  "IDDItemRef.get_Kind()",
                  "IDDItemRef.get_Kind()",
                  "IDDItemRef.get_Kind()",
                  "IDDMenuItem.putref_Reference(pressure_value/VARIABLE)",
                  "IDDMenuItem.put_Qualifier(0, true)",
                  "IDDMenuItem.put_Qualifier(1, true)",
                  "IDDMenu.get_Items()",
                  "IDDMenuItemList.Add(DDMenuItem, 0, 0)",
              }));
}

TEST_F(MenuRuntimeEntriesTest, SensorLimitsFollowTheMappedDeviceVariableWithOneReadPerEntry) {
    struct limits_case {
        SHORT code;
        std::vector<std::string> entries;
    };
    const limits_case cases[] = {
        {0, {"pressure_usl/VARIABLE DV RO", "pressure_lsl/VARIABLE DV RO", "pressure_minSpan/VARIABLE DV RO"}},
        {2, {"scaled_usl/VARIABLE DV RO", "scaled_lsl/VARIABLE DV RO", "scaled_minSpan/VARIABLE DV RO"}},
        {1,
         {"sensor_temperature_usl/VARIABLE DV RO", "sensor_temperature_lsl/VARIABLE DV RO",
          "temperature_minSpan/VARIABLE DV RO"}},
        {244,
         {"percent_range_usl/VARIABLE DV RO", "percent_range_lsl/VARIABLE DV RO",
          "dummy_variable_float/VARIABLE DV RO"}},
        {245,
         {"dummy_variable_float/VARIABLE DV RO", "dummy_variable_float/VARIABLE DV RO",
          "dummy_variable_float/VARIABLE DV RO"}},
    };
    for (const limits_case& c : cases) {
        set("primary_variable_code", c.code);
        auto lines = trace("analog_output_sensor_limits_hh_menu");
        EXPECT_EQ(count(lines, "IDDKernel.ResolveVariable(primary_variable_code/VARIABLE)"), 3u);
        EXPECT_EQ(count(lines, "IDDKernel.ResolveReferenceArray(deviceVariables/REFERENCE_ARRAY)"), 3u);
        EXPECT_EQ(entries("analog_output_sensor_limits_hh_menu"), c.entries) << c.code;
    }
    EXPECT_TRUE(take_reports().empty());
}

TEST_F(MenuRuntimeEntriesTest, AnIndexWithoutElementIsReportedTwicePerEntryAndTheEntryStillStands) {
    set("primary_variable_code", SHORT(3));
    EXPECT_EQ(entries("process_variables_root_menu"),
              (std::vector<std::string>{"device_status_hh_menu/MENU", "communication_status_hh_menu/MENU", "- DV RO",
                                        "loopCurrent/VARIABLE DV RO", "upperRange_value/VARIABLE DV RO",
                                        "lowerRange_value/VARIABLE DV RO", "device_information_hh_menu/MENU"}));
    EXPECT_EQ(take_reports(), (std::vector<std::string>{nothing_at(22), nothing_at(22)}));
    menu("process_variables_root_wha_menu");
    EXPECT_EQ(take_reports(), (std::vector<std::string>{nothing_at(37), nothing_at(37)}));

    EXPECT_EQ(entries("analog_output_sensor_limits_hh_menu"), (std::vector<std::string>(3, "- DV RO")));
    EXPECT_EQ(take_reports(), (std::vector<std::string>{nothing_at(364), nothing_at(364), nothing_at(365),
                                                        nothing_at(365), nothing_at(366), nothing_at(366)}));
}

// What the member step hands back decides: nothing (one report), an item of an accepted kind (its own
// reference, no report), or one of another kind (one report of its own text).
TEST_F(MenuRuntimeEntriesTest, TheMemberStepsItemIsTestedForTheKindsAMenuCanShow) {
    struct kind_case {
        int kind;  // -1: no item
        bool accepted;
    };
    const kind_case cases[] = {
        {-1, false}, {0, true}, {1, false}, {2, true}, {3, true}, {4, true}, {5, false}, {8, false}, {9, false},
    };
    set("primary_variable_code", SHORT(0));
    for (const kind_case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto kernel = scripted();
        com_ptr<IDDItemRef> ref;
        if (c.kind >= 0) ref = new_ref(u"reached_item", static_cast<ItemKind>(c.kind));
        kernel->on_get_member = [&](IDDItem** result) {
            *result = ref ? comrt::make_object<member_item>(ref).template as<IDDItem>().detach() : nullptr;
            return comrt::S_OK;
        };
        ASSERT_EQ(compute_with(kernel.get(), "analog_output_sensor_limits_hh_menu"), comrt::S_OK);
        auto* list = host::object_as<host::list_base>(
            session().find("analog_output_sensor_limits_hh_menu")->props().object("Items"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            comrt::IUnknown* held = list->element(i)->props().object("Reference");
            if (c.accepted) {
                EXPECT_EQ(host::object_of(held), host::object_of(ref.get())) << i;
            } else {
                EXPECT_EQ(held, nullptr) << i;
            }
            EXPECT_TRUE(entry_text(list->element(i)->to_json()).ends_with(" DV RO")) << i;
        }
        std::vector<std::string> expected;
        if (c.kind < 0) expected = {nothing_at(364), nothing_at(365), nothing_at(366)};
        else if (!c.accepted) expected = {wrong_kind_at(364), wrong_kind_at(365), wrong_kind_at(366)};
        EXPECT_EQ(take_reports(), expected);
    }
}

// ---- failures -----------------------------------------------------------------------------------------------

TEST_F(MenusTest, AFailingAddLeavesTheEntriesAppendedBefore) {
    host::reset();
    // Label, list (creation and putref), then per entry of a menu without qualifiers: item, reference,
    // Init, putref_Reference, get_Items, Add. The third Add is call 3 + 3 * 6.
    host::fail_call(3 + 3 * 6, testing_support::injected_failure);
    EXPECT_EQ(session().compute("upload_variables"), testing_support::injected_failure);
    host::reset();
    EXPECT_EQ(entries_of(session().find("upload_variables")->to_json()),
              (std::vector<std::string>{"primary_variable_code/VARIABLE", "transfer_function/VARIABLE"}));
}

TEST_F(MenusTest, EveryHostCallOfEveryMenuFailsCleanly) {
    auto world = [](SHORT primary, SHORT transfer) {
        return [primary, transfer](host::session& s) {
            describe_device_variables(s);
            s.set_value("primary_variable_code", comrt::variant(primary));
            s.set_value("scaled_transfer_function", comrt::variant(transfer));
        };
    };
    for (const std::string& name : tree_menus) {
        SCOPED_TRACE(name);
        expect_request_fails_cleanly(name, world(0, 0));
        if (HasFailure()) return;
    }
    // The other sides: the square-root view, and run-time entries that report.
    expect_request_fails_cleanly("guided_setup_hh_menu", world(0, 1));
    for (const char* name : {"process_variables_root_menu", "analog_output_sensor_limits_hh_menu"}) {
        SCOPED_TRACE(name);
        expect_request_fails_cleanly(name, world(3, 0));
    }
}

}  // namespace
