// Every menu of the description, through a host session on the built library: each menu's label, entries,
// kinds and qualifiers against a compact row, the menus the text gives as others' entries, the exact calls of
// the menu pattern, the conditional entry pair, the run-time entries with their reports, and a failure
// injected into every host call.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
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

// Every menu of the description, in registration order, in short: the menu it shares its label with (an
// earlier one; null for a label of its own), its entries as one letter each, and whether the fault test
// fails every host call of it. Letters: m menu, x method, v variable without qualifier, d variable with
// DISPLAY_VALUE, r variable with DISPLAY_VALUE and READ_ONLY, R run-time entry (with both).
// Fault injection is slow, so of the menus that are plain constant tables only one per kind of entry list is
// failed call by call; every menu with a run-time entry or a condition is.
struct menu_row {
    // The registered name of the menu. row_of matches it by exact string comparison, and
    // tree_menus copies the names in row order.
    const char* name;
    // Names a row that comes earlier in menu_rows. The label test looks it up with label_of.at,
    // which holds only rows already visited, so a later or unknown name makes that lookup throw.
    const char* same_label_as;
    // One letter per entry, in entry order. strlen of it is the entry count the run-time tests
    // expect. runtime_positions takes the indexes of its 'R' letters, and the label test compares
    // each 'R' as 'r'.
    const char* entries;
    // Read only by EveryHostCallOfEveryMenuFailsCleanly, which skips the rows set false.
    bool fault_tested;
};
// The order must be the host's registration order, because tree_menus is compared element by
// element with the registered menus. The registration test expects 75, which is also the number of
// rows here.
const menu_row menu_rows[] = {
    // root menus
    {"upload_variables", nullptr, "vvvvvv", true},
    {"root_menu", nullptr, "mmm", true},
    {"select_loop_alarm", nullptr, "d", true},
    // Overview
    {"process_variables_root_menu", nullptr, "mmRrrrm", true},
    {"process_variables_root_wha_menu", "process_variables_root_menu", "mmRrrrm", true},
    {"device_status_hh_menu", nullptr, "xrrrrrrr", true},
    {"communication_status_hh_menu", nullptr, "x", true},
    {"device_information_hh_menu", nullptr, "mmmmm", true},
    {"device_information_alarm_levels_hh_menu", nullptr, "rrrrr", true},
    {"device_information_security_hh_menu", nullptr, "rm", true},
    {"security_hart_lock_hh_menu", nullptr, "d", true},
    // Configure: root, guided and basic setup
    {"device_root_menu", nullptr, "mmm", true},
    {"device_root_wha_menu", "device_root_menu", "mmm", true},
    {"guided_setup_hh_menu", nullptr, "mxmmm", true},
    {"manual_setup_scaled_variable_hh_menu_linear", nullptr, "rrrx", true},
    {"manual_setup_scaled_variable_hh_menu_square_root", "manual_setup_scaled_variable_hh_menu_linear", "rrrrx", true},
    {"basic_setup_hh_menu", nullptr, "mmmmm", true},
    {"basic_setup_device_tagging_hh_menu", nullptr, "ddddd", true},
    {"basic_setup_units_of_measure_damping_hh_menu", nullptr, "md", true},
    {"basic_setup_units_of_measure_hh_menu", nullptr, "dd", true},
    {"basic_setup_variable_mapping_hh_menu", nullptr, "dddd", true},
    {"basic_setup_analog_output_hh_menu", nullptr, "rdd", true},
    {"guided_setup_configure_process_alerts_hh_menu", nullptr, "mm", true},
    {"guided_setup_configure_burst_mode_hh_menu", nullptr, "vvm", true},
    // Configure: manual setup
    {"manual_setup_hh_menu", nullptr, "mmmmmm", true},
    {"manual_setup_process_variable_hh_menu", nullptr, "mm", true},
    {"manual_setup_process_variable_pressure_hh_menu", nullptr, "rrrddd", true},
    {"manual_setup_process_variable_temperature_hh_menu", nullptr, "rd", true},
    {"manual_setup_analog_output_hh_menu", "basic_setup_analog_output_hh_menu", "mxmmm", true},
    {"analog_output_set_range_points_hh_menu", nullptr, "rdd", true},
    {"analog_output_sensor_limits_hh_menu", nullptr, "RRR", true},
    {"analog_output_readings_hh_menu", nullptr, "rr", true},
    {"manual_setup_scaled_variable_hh_menu", "manual_setup_scaled_variable_hh_menu_linear", "mrrrrrx", true},
    {"scaled_data_pairs_hh_menu", nullptr, "rrrr", true},
    // Configure: HART and burst mode
    {"manual_setup_hart_hh_menu", nullptr, "mmm", false},
    {"manual_setup_hart_variable_mapping_hh_menu", "basic_setup_variable_mapping_hh_menu", "dddd", false},
    {"manual_setup_hart_communication_settings_hh_menu", nullptr, "rx", true},
    {"manual_setup_burst_mode_configuration_hh_menu", nullptr, "vvmm", true},
    {"configure_burst_mode_variables_hh_menu", nullptr, "vvvv", false},
    {"configure_additional_messages_hh_menu", nullptr, "mxx", false},
    {"configure_additional_messages_view_hh_menu", nullptr, "mmm", false},
    {"configure_additional_messages_1_view_hh_menu", nullptr, "rrmrr", false},
    {"configure_additional_messages_1_variables_hh_menu", "configure_burst_mode_variables_hh_menu", "rrrr", false},
    {"configure_additional_messages_2_view_hh_menu", nullptr, "rrmrrrr", false},
    {"configure_additional_messages_2_variables_hh_menu", nullptr, "rrrr", false},
    {"configure_additional_messages_3_view_hh_menu", nullptr, "rrmrrrr", false},
    {"configure_additional_messages_3_variables_hh_menu", nullptr, "rrrr", false},
    // Configure: security and device information
    {"manual_setup_security_hh_menu", "device_information_security_hh_menu", "rm", false},
    {"manual_setup_security_hart_lock_hh_menu", "security_hart_lock_hh_menu", "dx", false},
    {"manual_setup_device_information_hh_menu", "device_information_hh_menu", "mmm", false},
    {"device_information_identification_hh_menu", nullptr, "ddrddddmr", true},
    {"device_information_identification_hh_menu_ro", "device_information_identification_hh_menu", "rrrrrrrmr", true},
    {"model_numbers_hh_menu", nullptr, "ddd", false},
    {"model_numbers_hh_menu_ro", "model_numbers_hh_menu", "rrr", false},
    {"device_information_revisions_hh_menu", nullptr, "rrrrx", false},
    {"sensor_information_hh_menu", nullptr, "rrrrRRrr", true},
    {"manual_setup_sensor_information_hh_menu", "sensor_information_hh_menu", "rrrRRrr", true},
    // Configure: alert setup
    {"alert_setup_hh_menu", nullptr, "mmm", false},
    {"alert_setup_pressure_hh_menu", nullptr, "xrrr", false},
    {"alert_setup_temperature_hh_menu", nullptr, "xrrr", false},
    {"alert_setup_alarm_saturation_hh_menu", nullptr, "rrrrrx", false},
    // Service Tools
    {"diagnostic_root_menu", nullptr, "mmmm", false},
    {"diagnostic_root_wha_menu", "diagnostic_root_menu", "mmmm", false},
    {"active_alerts_hh_menu", nullptr, "xrrrrrrr", false},
    {"variables_hh_menu", nullptr, "mmmmm", false},
    {"variables_pressure_hh_menu", nullptr, "rr", false},
    {"variables_scaled_variable_hh_menu", "manual_setup_scaled_variable_hh_menu_linear", "rr", false},
    {"variables_analog_output_hh_menu", "basic_setup_analog_output_hh_menu", "r", false},
    {"variables_percent_range_hh_menu", nullptr, "r", false},
    {"variables_sensor_temperature_hh_menu", nullptr, "rr", false},
    {"maintenance_hh_menu", nullptr, "mxxmx", false},
    {"pressure_calibration_hh_menu", nullptr, "xxxddmm", true},
    {"last_calibration_points_hh_menu", nullptr, "rr", false},
    {"calibration_sensor_limits_hh_menu", "analog_output_sensor_limits_hh_menu", "RRR", true},
    {"simulate_hh_menu", nullptr, "xxxx", false},
};

// Built once during static initialisation from menu_rows. The tree-wide tests loop over it as the
// list of every menu, and the HART branch range is located in it by position.
const std::vector<std::string> tree_menus = [] {
    // Starts empty and gains one name per row, so it has exactly as many elements as menu_rows.
    std::vector<std::string> names;
    for (const menu_row& row : menu_rows) names.emplace_back(row.name);
    return names;
}();

// A linear search over the rows. A name that is not in the table throws out_of_range carrying that
// name, so a runtime_entries key without a row fails loudly rather than matching some other row.
const menu_row& row_of(std::string_view name) {
    for (const menu_row& row : menu_rows)
        if (name == row.name) return row;
    // Reached only when no row matched.
    throw std::out_of_range(std::string(name));
}

// True when the row's letters hold at least one 'R'. The static-entry test skips such rows, and
// the fault test runs them a second time with an unmapped code.
bool has_runtime_entries(const menu_row& row) { return std::string_view(row.entries).find('R') != std::string_view::npos; }

// The menus that no menu names.
const std::set<std::string> unnamed_menus = {
    "upload_variables",
    "root_menu",
    "select_loop_alarm",
    "process_variables_root_wha_menu",
    "security_hart_lock_hh_menu",
    "device_root_wha_menu",
    "diagnostic_root_wha_menu",
};

// The run-time entries of each menu that has them, in order: the source line their reports name and the
// member of the primary variable's collection they show.
struct runtime_entry {
    // The number that the reports for this entry carry. nothing_at and wrong_kind_at build the
    // expected report text from it.
    int line;
    // The member name of the device variable's collection. variable_of turns it into the variable
    // name expected for a given primary variable code.
    const char* member;
};
// Each key must be a row with 'R' letters, and each vector needs exactly one element per 'R', in
// order. For example, process_variables_root_menu ("mmRrrrm") has its single run-time entry at
// index 2. The run-time tests assert that these counts agree.
const std::map<std::string, std::vector<runtime_entry>> runtime_entries = {
    {"process_variables_root_menu", {{22, "DIGITAL_VALUE"}}},
    {"process_variables_root_wha_menu", {{37, "DIGITAL_VALUE"}}},
    {"analog_output_sensor_limits_hh_menu",
     {{364, "UPPER_SENSOR_LIMIT"}, {365, "LOWER_SENSOR_LIMIT"}, {366, "MINIMUM_SPAN"}}},
    {"sensor_information_hh_menu", {{703, "UPPER_SENSOR_LIMIT"}, {704, "LOWER_SENSOR_LIMIT"}}},
    {"manual_setup_sensor_information_hh_menu", {{718, "UPPER_SENSOR_LIMIT"}, {719, "LOWER_SENSOR_LIMIT"}}},
    {"calibration_sensor_limits_hh_menu",
     {{951, "UPPER_SENSOR_LIMIT"}, {952, "LOWER_SENSOR_LIMIT"}, {953, "MINIMUM_SPAN"}}},
};

// The prefix of every expected report. Reports are compared as whole strings, so this prefix must
// match exactly.
const std::string source = "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_menu_basic.dd";
// Pads values below 100 with one space so the number keeps the width of three digits. For example,
// nothing_at(22) gives the prefix followed by ":  22, 48: reference evaluates to Nothing", and
// nothing_at(364) gives ": 364, 48: ...".
std::string nothing_at(int line) {
    // The ", 48" part and the message text are fixed; only the padded number varies.
    return source + ": " + (line < 100 ? " " : "") + std::to_string(line) + ", 48: reference evaluates to Nothing";
}
// Uses the same layout as nothing_at with the other message. The message ends in a trailing space,
// which the reports must carry as well.
std::string wrong_kind_at(int line) {
    return source + ": " + (line < 100 ? " " : "") + std::to_string(line) +
           ", 48: reference must evaluate to variables, menus, edit displays, or methods ";
}

// One entry in short: "name/KIND" ("-" without a reference), then " DV" and " RO" for each qualifier
// flag set True, in the order they were set; a flag set False would show as "!DV" or "!RO".
std::string entry_text(const json& e) {
    // An entry with no Reference key, or one whose Reference is not an object, is shown as "-".
    // This is how a run-time entry that resolved to nothing appears, for example "- DV RO".
    std::string out = e.contains("Reference") && e["Reference"].is_object()
                          ? e["Reference"]["name"].get<std::string>() + "/" + e["Reference"]["kind"].get<std::string>()
                          : "-";
    // Each qualifier key appends " " or " !" followed by its short form. A name other than
    // DISPLAY_VALUE or READ_ONLY is appended as it stands, so letter_of maps it to '?'.
    if (e.contains("Qualifier"))
        for (const auto& [name, set] : e["Qualifier"].items())
            out += std::string(set.get<bool>() ? " " : " !") + (name == "DISPLAY_VALUE" ? "DV" : name == "READ_ONLY" ? "RO" : name);
    // Examples: "tag/VARIABLE DV", "pressure_value/VARIABLE DV RO", or "zero_trim/METHOD" with no
    // qualifiers.
    return out;
}

// A menu whose JSON has no Items key gives an empty vector instead of throwing. This lets the
// failure tests inspect a menu whose request stopped before its list was written.
std::vector<std::string> entries_of(const json& menu) {
    std::vector<std::string> out;
    if (menu.contains("Items"))
        for (const json& e : menu["Items"]) out.push_back(entry_text(e));
    return out;
}

// Takes the host object's identity, adds a reference to it with copy, and asks it for interface I.
template <class I>
com_ptr<I> view_of(host::item* it) {
    // check_pointer is applied to the item before identity() is called on it.
    return com_ptr<comrt::IUnknown>::copy(comrt::check_pointer(it)->identity()).template as<I>();
}

// Builds a fresh item reference through its Init, which takes pointers to a BSTR and a LONG.
com_ptr<IDDItemRef> new_ref(std::u16string_view name, ItemKind kind) {
    auto ref = comrt::create<IDDItemRef>(CLSID_DDItemRef);
    // The bstr owns the name until the function returns, which keeps raw valid during Init.
    bstr n(name);
    BSTR raw = n.get();
    // The kind as the host numbers it. The traces show 0 for variables, 2 for menus, 4 for methods
    // and 8 for the reference array.
    LONG k = value_of(kind);
    // Init's HRESULT goes through comrt::check.
    comrt::check(ref->Init(&raw, &k));
    return ref;
}

// The device-variable array and the four members of its collections that menus reach, as the text gives
// them.
struct device_variable_element {
    // The array index that a primary variable code selects. Code 3 has no element here, which is
    // why the unmapped-code tests use it.
    SHORT index;
    // The collection that the array element references.
    std::u16string collection;
    // The variables behind DIGITAL_VALUE, UPPER_SENSOR_LIMIT, LOWER_SENSOR_LIMIT and MINIMUM_SPAN,
    // in the order members_of pairs them.
    std::u16string digital_value, upper, lower, span;
};
// Five elements at indexes 0, 1, 2, 244 and 245. For element 245, all three limit members name
// dummy_variable_float, so the sensor-limits menu shows that variable three times for code 245.
const device_variable_element device_variable_elements[] = {
    {0, u"devPressure", u"pressure_value", u"pressure_usl", u"pressure_lsl", u"pressure_minSpan"},
    {1, u"devTemperature", u"temperature_value", u"sensor_temperature_usl", u"sensor_temperature_lsl",
     u"temperature_minSpan"},
    {2, u"devScaled", u"scaled_value", u"scaled_usl", u"scaled_lsl", u"scaled_minSpan"},
    {244, u"devPercentRange", u"percentRange", u"percent_range_usl", u"percent_range_lsl", u"dummy_variable_float"},
    {245, u"devAO", u"ao_value", u"dummy_variable_float", u"dummy_variable_float", u"dummy_variable_float"},
};

// Pairs each member name with the element's variable in one fixed order. describe_device_variables
// and variable_of both use it, so the members written to the host and the expected names come from
// the same pairs.
std::vector<std::pair<std::u16string_view, std::u16string_view>> members_of(const device_variable_element& e) {
    return {{u"DIGITAL_VALUE", e.digital_value},
            {u"UPPER_SENSOR_LIMIT", e.upper},
            {u"LOWER_SENSOR_LIMIT", e.lower},
            {u"MINIMUM_SPAN", e.span}};
}

// The variable that a member of the element of `code` names.
std::string variable_of(SHORT code, std::string_view member) {
    // A linear search. For example, variable_of(1, "MINIMUM_SPAN") finds element 1 and returns
    // "temperature_minSpan".
    for (const device_variable_element& e : device_variable_elements) {
        // Skips elements with other indexes. A code without an element, such as 3, falls through
        // to the throw.
        if (e.index != code) continue;
        for (const auto& [name, variable] : members_of(e))
            if (comrt::to_utf8(name) == member) return comrt::to_utf8(variable);
    }
    // Reached for an unknown code or member name. The exception carries the member name.
    throw std::out_of_range(std::string(member));
}

// Writes the array and the collections into the host's objects. Items the library describes itself are
// computed again by the kernel before it answers, so their own description then stands in place of this one.
void describe_device_variables(host::session& s) {
    // The array object that the session registered under "deviceVariables".
    auto array = view_of<IDDReferenceArray>(s.find("deviceVariables"));
    // Puts a new empty element list into the array. The list is then read back with get_Elements,
    // so the Adds below go into the list the array actually holds.
    comrt::check(array->putref_Elements(comrt::create<IDDArrayElementList>(CLSID_DDArrayElementList).get()));
    com_ptr<IDDArrayElementList> element_list;
    comrt::check(array->get_Elements(element_list.put()));
    // One array element per row of device_variable_elements, each followed by its collection's
    // members.
    for (const device_variable_element& e : device_variable_elements) {
        auto el = comrt::create<IDDArrayElement>(CLSID_DDArrayElement);
        comrt::check(el->put_Index(e.index));
        comrt::check(el->putref_Reference(new_ref(e.collection, ItemKind::COLLECTION).get()));
        IDDArrayElement* raw = el.get();
        // Add takes its arguments by pointer. These two zeros are what each element is added with.
        LONG before = 0, after = 0;
        comrt::check(element_list->Add(&raw, &before, &after));

        // Narrows the UTF-16 name one code unit at a time. This gives the right string only
        // because the collection names here are plain ASCII.
        std::string name(e.collection.begin(), e.collection.end());
        // The collection that the element just added references, looked up by that name.
        auto collection = view_of<IDDCollection>(s.find(name));
        // Same pattern as the array: a fresh member list is installed and then fetched back before
        // the Adds.
        comrt::check(collection->putref_Members(comrt::create<IDDCollectionMemberList>(CLSID_DDCollectionMemberList).get()));
        com_ptr<IDDCollectionMemberList> members;
        comrt::check(collection->get_Members(members.put()));
        for (const auto& [member, variable] : members_of(e)) {
            auto m = comrt::create<IDDCollectionMember>(CLSID_DDCollectionMember);
            // The temporary bstr lives until the end of the full expression, so its pointer stays
            // valid for the whole put_Name call.
            comrt::check(m->put_Name(bstr(member).get()));
            // Each member references its variable by name with kind VARIABLE.
            comrt::check(m->putref_Reference(new_ref(variable, ItemKind::VARIABLE).get()));
            IDDCollectionMember* raw_member = m.get();
            // Add takes the member by pointer to its raw interface pointer.
            comrt::check(members->Add(&raw_member));
        }
    }
}

// An item as GetMember hands it back: only its reference is asked for.
class member_item final : public comrt::implements<member_item, IDDItem> {
public:
    // Holds the reference that get_ItemRef will hand out. The menu tests build it with new_ref and
    // a chosen kind.
    explicit member_item(com_ptr<IDDItemRef> ref) : ref_(std::move(ref)) {}
    // Copying ref_ adds a reference, and detach gives that reference to the caller, so member_item
    // keeps its own.
    HRESULT get_ItemRef(IDDItemRef** result) override {
        *result = com_ptr<IDDItemRef>(ref_).detach();
        // Always succeeds. With this, the menu code sees exactly the reference and kind the test
        // chose.
        return comrt::S_OK;
    }
    // These four getters return E_NOTIMPL. The ARuntimeEntryResolvesCallByCall trace shows that
    // after GetMember only get_ItemRef and get_Kind calls follow.
    HRESULT get_Variable(comrt::IDispatch**) override { return comrt::E_NOTIMPL; }
    HRESULT get_Method(comrt::IDispatch**) override { return comrt::E_NOTIMPL; }
    HRESULT get_ReferenceArray(IDDReferenceArray**) override { return comrt::E_NOTIMPL; }
    HRESULT get_Collection(IDDCollection**) override { return comrt::E_NOTIMPL; }

private:
    // Shared with the test's ref, so the tests can compare the object an entry holds against it.
    com_ptr<IDDItemRef> ref_;
};

// The session's kernel with two hooks: one that runs as a variable is resolved (to change its value between
// two reads), and one that answers GetMember in the host's place.
class scripted_kernel final : public comrt::implements<scripted_kernel, IDDKernel> {
public:
    // Keeps its own reference to the session's kernel, and every call it does not script is passed
    // on to that kernel.
    explicit scripted_kernel(IDDKernel* host) : host_(com_ptr<IDDKernel>::copy(host)) {}

    // Runs before each resolution with the requested variable's name. The tests use it to write a
    // new value between two reads of the same variable.
    std::function<void(std::u16string_view)> on_resolve_variable;
    // When set, this hook replaces the host's GetMember entirely. The collection and member name
    // passed in are ignored.
    std::function<HRESULT(IDDItem**)> on_get_member;
    // When true, ResolveVariable reports success with a null result. The guided setup test expects
    // ComputeMenuAttrs to fail with E_POINTER on that.
    bool resolve_no_variable = false;

    // The hook runs first, so a value it writes is the one the host then resolves.
    HRESULT ResolveVariable(IDDItemRef** Ref, comrt::IDispatch** result) override {
        if (on_resolve_variable) {
            bstr name;
            // Reads the name from the reference the menu code passed in.
            comrt::check((*Ref)->get_Name(name.put()));
            on_resolve_variable(name.view());
        }
        // Short-circuits after the hook, so the host kernel is never asked.
        if (resolve_no_variable) {
            *result = nullptr;
            return comrt::S_OK;
        }
        // Otherwise forwarded unchanged.
        return host_->ResolveVariable(Ref, result);
    }
    // Passed through to the host kernel, which resolves the array that describe_device_variables
    // filled in.
    HRESULT ResolveReferenceArray(IDDItemRef** Ref, comrt::IDispatch** result) override {
        return host_->ResolveReferenceArray(Ref, result);
    }
    // Passed through to the host kernel.
    HRESULT GetElement(IDDReferenceArray** Array, comrt::VARIANT* Index, IDDItem** result) override {
        return host_->GetElement(Array, Index, result);
    }
    // The scripted path hands back whatever on_get_member writes into result, which may be null.
    HRESULT GetMember(IDDCollection** Collection, comrt::VARIANT* MemberName, IDDItem** result) override {
        // The hook's HRESULT is returned as the call's result.
        if (on_get_member) return on_get_member(result);
        // Without a hook, the member lookup goes to the host kernel.
        return host_->GetMember(Collection, MemberName, result);
    }
    // Passed through to the host kernel.
    HRESULT ResolveMethod(IDDItemRef** Ref, comrt::IDispatch** result) override {
        return host_->ResolveMethod(Ref, result);
    }

private:
    // Holds the session's own kernel for every forwarded call.
    com_ptr<IDDKernel> host_;
};

// Adds the tests' own ways of making a menu request and counting trace lines to ItemTest.
class MenusTest : public ItemTest {
protected:
    // attributes makes a request and returns the item's JSON, so each call to menu or entries
    // recomputes the menu.
    json menu(std::string_view name) { return attributes(name); }
    std::vector<std::string> entries(std::string_view name) { return entries_of(attributes(name)); }

    // One menu request as the session makes it, with another kernel.
    HRESULT compute_with(IDDKernel* kernel, std::string_view name) {
        // Looks the menu up in the host session by name.
        host::item* it = session().find(name);
        auto obj = view_of<IDDMenu>(it);
        bstr n(it->name());
        BSTR raw = n.get();
        // The menu goes into the in/out slot with its own reference. After the call, attach takes
        // back whatever the slot then holds and releases it, whether or not ComputeMenuAttrs
        // replaced it.
        IDDMenu* slot = obj.detach();
        com_ptr<IDDMenu> result;
        // Makes the same call the session makes, but with the given kernel in place of the
        // session's. result holds the returned menu until the function ends.
        HRESULT hr = session().data_model()->ComputeMenuAttrs(kernel, session().component_model(), &raw, &slot,
                                                              result.put());
        com_ptr<IDDMenu>::attach(slot).reset();
        // The HRESULT is returned unchecked, so tests can expect failures such as E_POINTER.
        return hr;
    }
    // A new wrapper around the session's kernel on every call, so hooks set in one loop iteration
    // do not carry over into the next.
    com_ptr<scripted_kernel> scripted() { return comrt::make_object<scripted_kernel>(session().kernel()); }

    // Counts lines that are equal to line in full; prefixes do not count.
    static std::size_t count(const std::vector<std::string>& lines, std::string_view line) {
        // The count comes from std::count over the whole trace.
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
};

// ---- entry order and qualifiers ---------------------------------------------------------------------------

TEST_F(MenusTest, EntriesInOrderWithTheirQualifiers) {
    // A menu name paired with its full expected entry texts.
    struct menu_case {
        const char* menu;
        std::vector<std::string> entries;
    };
    // Cases compare whole entry texts, including the order of the qualifiers.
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
        // Burst message 1 without qualifiers, then the menu of the other messages.
        {"manual_setup_burst_mode_configuration_hh_menu",
         {"compat_burst_mode_0/VARIABLE", "burst_command_number/VARIABLE", "configure_burst_mode_variables_hh_menu/MENU",
          "configure_additional_messages_hh_menu/MENU"}},
        // The same settings read-only; no trigger level or maximum update period for message 1.
        {"configure_additional_messages_1_view_hh_menu",
         {"compat_burst_mode_0/VARIABLE DV RO", "burst_command_number/VARIABLE DV RO",
          "configure_additional_messages_1_variables_hh_menu/MENU", "burst_message_trigger_mode/VARIABLE DV RO",
          "update_period_int/VARIABLE DV RO"}},
        {"configure_additional_messages_2_view_hh_menu",
         {"compat_burst_mode_1/VARIABLE DV RO", "compat_burst_cmd_1/VARIABLE DV RO",
          "configure_additional_messages_2_variables_hh_menu/MENU", "compat_burst_trig_mode_1/VARIABLE DV RO",
          "compat_burst_trig_level_1/VARIABLE DV RO", "compat_update_per_int_1/VARIABLE DV RO",
          "compat_max_update_per_int_1/VARIABLE DV RO"}},
        // Device type and manufacturer read-only among editable variables, the model numbers between them.
        {"device_information_identification_hh_menu",
         {"tag/VARIABLE DV", "longTag/VARIABLE DV", "device_type/VARIABLE DV RO", "final_assembly_number/VARIABLE DV",
          "date/VARIABLE DV", "descriptor/VARIABLE DV", "message/VARIABLE DV", "model_numbers_hh_menu/MENU",
          "manufacturer_id/VARIABLE DV RO"}},
        {"pressure_calibration_hh_menu",
         {"upper_trim/METHOD", "lower_trim/METHOD", "zero_trim/METHOD", "pressure_damping/VARIABLE DV",
          "transfer_function/VARIABLE DV", "last_calibration_points_hh_menu/MENU",
          "calibration_sensor_limits_hh_menu/MENU"}},
        // Maintenance opens the security menu of the Configure tree.
        {"maintenance_hh_menu",
         {"pressure_calibration_hh_menu/MENU", "analog_output_calibration_method/METHOD",
          "factory_trim_recall_method/METHOD", "manual_setup_security_hh_menu/MENU", "device_master_reset/METHOD"}},
        {"diagnostic_root_menu",
         {"active_alerts_hh_menu/MENU", "variables_hh_menu/MENU", "maintenance_hh_menu/MENU", "simulate_hh_menu/MENU"}},
    };
    // Each menu is requested afresh and compared as a whole list. The failure message names the
    // menu.
    for (const menu_case& c : cases) EXPECT_EQ(entries(c.menu), c.entries) << c.menu;
}

// The two checks here separate two cases: a whole menu that differs only in name, and entries that
// are equal while the labels differ.
TEST_F(MenusTest, MenusThatDifferOnlyByNameOrLabelHaveTheSameEntries) {
    // Comparing whole JSON after renaming checks the label, the entries and every other attribute
    // at once.
    EXPECT_EQ(menu("device_root_wha_menu"), [&] {
        json j = menu("device_root_menu");
        j["name"] = "device_root_wha_menu";
        return j;
    }()) << "same label, same entries";
    EXPECT_EQ(entries("device_root_menu"),
              (std::vector<std::string>{"guided_setup_hh_menu/MENU", "manual_setup_hh_menu/MENU",
                                        "alert_setup_hh_menu/MENU"}));
    // Both menus show the same three entries, but each under its own label.
    EXPECT_EQ(entries("analog_output_set_range_points_hh_menu"), entries("basic_setup_analog_output_hh_menu"));
    EXPECT_NE(menu("analog_output_set_range_points_hh_menu")["Label"],
              menu("basic_setup_analog_output_hh_menu")["Label"]);
}

// Counts and facts the text states about these menus, over all of them at once.
TEST_F(MenusTest, EveryMenuOfTheTreesNamesRegisteredItemsOfTheRightKindWithAllowedQualifiers) {
    // The run-time entries only resolve once the array and its collections exist. With primary
    // variable code 0, they resolve to the pressure variables.
    describe_device_variables(session());
    set("primary_variable_code", SHORT(0));
    // Collects every menu reached as an entry over all menus and both passes, for the unnamed-menu
    // check at the end.
    std::set<std::string> named_menus;
    // Checks one menu. The ASSERTs inside only end this lambda call, and the loop then moves on to
    // the next menu.
    auto check_menu = [&](const std::string& name) {
        SCOPED_TRACE(name);
        json m = menu(name);
        // A request that failed before writing leaves no Label, and the message says so.
        ASSERT_TRUE(m.contains("Label")) << "the menu's function did not run";
        std::string label = m["Label"];
        EXPECT_FALSE(label.empty());
        // The check goes both ways: root_menu must contain '|', and every other menu must not.
        EXPECT_EQ(label.find('|') != std::string::npos, name == "root_menu") << "only root_menu has language pieces";
        ASSERT_TRUE(m.contains("Items"));
        ASSERT_FALSE(m["Items"].empty());
        for (const json& e : m["Items"]) {
            std::string text = entry_text(e);
            // With code 0 mapped, every entry has a reference. A "-" entry here would mean a
            // run-time entry failed to resolve.
            ASSERT_TRUE(e["Reference"].is_object()) << text;
            std::string target = e["Reference"]["name"];
            std::string kind = e["Reference"]["kind"];
            host::item* it = session().find(target);
            ASSERT_NE(it, nullptr) << text << ": no such item";
            // item_kind can return null, which is shown as "?" and so never equals a real kind.
            const char* registered_kind = host::names::item_kind(it->kind());
            EXPECT_EQ(registered_kind ? registered_kind : "?", kind) << text;
            // Menus show only variables, menus and methods.
            EXPECT_TRUE(kind == "VARIABLE" || kind == "MENU" || kind == "METHOD") << text;
            if (kind == "MENU") named_menus.insert(target);
            // The flags are read back from entry_text's " DV" and " RO" suffixes.
            bool display = text.find(" DV") != std::string::npos;
            bool read_only = text.find(" RO") != std::string::npos;
            // Any '!' means some qualifier was written as false.
            EXPECT_EQ(text.find('!'), std::string::npos) << "a flag set False: " << text;
            if (kind != "VARIABLE") {
                EXPECT_FALSE(display || read_only) << "qualifier on a menu or method: " << text;
            }
            // READ_ONLY is only allowed together with DISPLAY_VALUE. "v", "d" and "r" entries
            // pass; " RO" alone fails.
            EXPECT_TRUE(display || !read_only) << "READ_ONLY without DISPLAY_VALUE: " << text;
        }
    };
    // With 0 the guided setup's fourth entry is the linear view, and with 1 it is the square-root
    // view, so both submenus get checked.
    for (SHORT transfer : {0, 1}) {  // both sides of the conditional pair
        set("scaled_transfer_function", transfer);
        // Every menu is checked in both passes, so named_menus sees the union of both sides.
        for (const std::string& name : tree_menus) check_menu(name);
    }
    // A menu is never named by another menu exactly when it is listed in unnamed_menus. For
    // example, root_menu is never a target, and device_root_menu is named by root_menu.
    for (const std::string& name : tree_menus)
        EXPECT_EQ(named_menus.count(name) == 0, unnamed_menus.count(name) == 1) << name;
}

// One letter per entry, as the rows write them ('?' for anything a row cannot hold).
char letter_of(const std::string& entry) {
    // Menu and method entries are recognised by their suffix, so they never carry qualifier
    // letters.
    if (entry.ends_with("/MENU")) return 'm';
    if (entry.ends_with("/METHOD")) return 'x';
    // The part before the first space. For example, "tag/VARIABLE DV" gives "tag/VARIABLE", and "-
    // DV RO" gives "-", which becomes '?'.
    std::string_view kind = std::string_view(entry).substr(0, entry.find(' '));
    if (!kind.ends_with("/VARIABLE")) return '?';
    // The rest of the text is the qualifier part: "" gives 'v', " DV" gives 'd', " DV RO" gives
    // 'r'. Anything else, such as " !DV" or " RO", gives '?'.
    std::string_view flags = std::string_view(entry).substr(kind.size());
    return flags.empty() ? 'v' : flags == " DV" ? 'd' : flags == " DV RO" ? 'r' : '?';
}

TEST_F(MenusTest, TheRowsHoldEveryRegisteredMenuInRegistrationOrder) {
    // Registered menus in the order the session lists its items.
    std::vector<std::string> registered;
    for (host::item* it : session().items().items())
        if (it->kind() == value_of(ItemKind::MENU)) registered.push_back(comrt::to_utf8(it->name()));
    // The count is checked separately, so a length mismatch is reported on its own before the
    // element comparison.
    EXPECT_EQ(registered.size(), 75u);
    // The comparison is element by element, so menu_rows must follow the registration order
    // exactly.
    EXPECT_EQ(registered, tree_menus);
}

// The label, the number of entries, their kinds and their qualifiers, for every menu; labels are compared
// with each other, never with a copy.
TEST_F(MenusTest, EveryMenuHasTheLabelAndTheEntriesOfItsRow) {
    // Maps code 0 to pressure so that every 'R' entry resolves to a variable.
    describe_device_variables(session());
    set("primary_variable_code", SHORT(0));
    // The label most recently seen for each row. Rows that share a label read their earlier
    // partner from here.
    std::map<std::string, std::string> label_of;
    // The first menu seen with each label. It persists across both passes, so on the second pass a
    // menu finds itself, which passes the check.
    std::map<std::string, std::string> menu_of_label;
    for (SHORT transfer : {0, 1}) {  // both sides of the conditional pair
        set("scaled_transfer_function", transfer);
        // Each row is requested in both passes.
        for (const menu_row& row : menu_rows) {
            SCOPED_TRACE(row.name);
            json m = menu(row.name);
            std::string letters;
            for (const std::string& e : entries_of(m)) letters += letter_of(e);
            std::string expected = row.entries;
            // Once resolved, a run-time entry is a variable with DV RO, so its expected letter is
            // 'r'.
            std::replace(expected.begin(), expected.end(), 'R', 'r');  // resolved to a variable here
            EXPECT_EQ(letters, expected);
            // An empty label is used when Label is absent, so a failed request gives a mismatch
            // here rather than an exception.
            std::string label = m.value("Label", "");
            label_of[row.name] = label;
            if (row.same_label_as) {
                // label_of.at throws if same_label_as names a row that has not been visited yet.
                EXPECT_EQ(label, label_of.at(row.same_label_as));
            } else {
                // emplace keeps the first menu seen for a label. It only fails when another row
                // already has that label.
                auto [known, fresh] = menu_of_label.emplace(label, row.name);
                // A second row with the same label and no same_label_as fails here, and the
                // message names the first of the two.
                EXPECT_TRUE(fresh || known->second == row.name) << "the label of " << known->second;
            }
        }
    }
    // The HART and burst mode branch: 13 menus, 54 entries, 62 qualifier flags set.
    auto first = std::find(tree_menus.begin(), tree_menus.end(), "manual_setup_hart_hh_menu");
    // The range only makes sense because the rows keep the HART branch contiguous.
    auto last = std::find(tree_menus.begin(), tree_menus.end(), "configure_additional_messages_3_variables_hh_menu");
    // Hart, its variable mapping, communication settings, burst mode configuration, burst mode
    // variables, additional messages and its view, plus three view/variables pairs: 13 rows.
    ASSERT_EQ(last - first + 1, 13);
    // From the letters: 3+4+2+4+4+3+3+5+4+7+4+7+4 gives 54 entries. Each 'd' sets one flag and
    // each 'r' sets two: 4+2+8+8+12+8+12+8 gives 62.
    std::size_t entry_count = 0, flag_count = 0;
    for (auto it = first; it <= last; ++it) {
        json m = menu(*it);
        for (const json& e : m["Items"]) {
            ++entry_count;
            // Counts every qualifier key of the entry, whether set true or false.
            if (e.contains("Qualifier")) flag_count += e["Qualifier"].size();
        }
    }
    EXPECT_EQ(entry_count, 54u);
    EXPECT_EQ(flag_count, 62u);
    // take_reports returns and clears what was reported during the test. Nothing here may report,
    // since code 0 is mapped.
    EXPECT_TRUE(take_reports().empty());
}

// Menus whose entries the text gives as those of another menu, whole, in part or as its read-only view.
TEST_F(MenusTest, MenusShownAsAnotherMenuHaveItsEntries) {
    // The relations below include run-time menus, which need the device variables and a mapped
    // code.
    describe_device_variables(session());
    set("primary_variable_code", SHORT(0));
    using transform = std::function<std::vector<std::string>(std::vector<std::string>)>;
    // The entries unchanged.
    const transform same = [](std::vector<std::string> e) { return e; };
    // Keeps at most the first n entries. For example, first(3) keeps the burst settings and drops
    // the additional-messages menu.
    auto first = [](std::size_t n) -> transform {
        return [n](std::vector<std::string> e) {
            // Taking min leaves a list shorter than n unchanged rather than padding it.
            e.resize(std::min(n, e.size()));
            return e;
        };
    };
    // Every variable read-only, and the read-only twin of a submenu that has one.
    const transform read_only = [&](std::vector<std::string> e) {
        // Rewrites each entry of the related menu as the read-only view would show it.
        for (std::string& x : e) {
            // The item name before "/KIND".
            std::string target = x.substr(0, x.find('/'));
            // A submenu becomes its "_ro" twin when the session has an item by that name. For
            // example, model_numbers_hh_menu becomes model_numbers_hh_menu_ro, and submenus
            // without a twin stay as they are.
            if (letter_of(x) == 'm' && session().find(target + "_ro")) x = target + "_ro/MENU";
            else if (letter_of(x) != 'm' && letter_of(x) != 'x') x = x.substr(0, x.find(' ')) + " DV RO";
        }
        // A variable such as "tag/VARIABLE DV" becomes "tag/VARIABLE DV RO", and methods are
        // unchanged.
        return e;
    };
    // No serial number, and the configuration type before the module type.
    const transform manual_setup_sensor = [](std::vector<std::string> e) {
        // Needs at least three entries. sensor_information_hh_menu ("rrrrRRrr") minus its first
        // entry gives "rrrRRrr", the row of manual_setup_sensor_information_hh_menu.
        e.erase(e.begin());
        // The two entries that now come first change places.
        std::swap(e[0], e[1]);
        return e;
    };
    // menu's entries must equal how applied to the entries of of.
    struct relation {
        const char* menu;
        const char* of;
        transform how;
    };
    // Both sides of each relation are computed with code 0, so their run-time entries name the
    // same variables.
    const relation relations[] = {
        {"diagnostic_root_wha_menu", "diagnostic_root_menu", same},
        {"active_alerts_hh_menu", "device_status_hh_menu", same},
        {"manual_setup_hart_variable_mapping_hh_menu", "basic_setup_variable_mapping_hh_menu", same},
        {"manual_setup_security_hh_menu", "device_information_security_hh_menu", same},
        {"calibration_sensor_limits_hh_menu", "analog_output_sensor_limits_hh_menu", same},
        {"guided_setup_configure_burst_mode_hh_menu", "manual_setup_burst_mode_configuration_hh_menu", first(3)},
        {"device_information_alarm_levels_hh_menu", "alert_setup_alarm_saturation_hh_menu", first(5)},
        {"security_hart_lock_hh_menu", "manual_setup_security_hart_lock_hh_menu", first(1)},
        {"configure_additional_messages_1_variables_hh_menu", "configure_burst_mode_variables_hh_menu", read_only},
        {"device_information_identification_hh_menu_ro", "device_information_identification_hh_menu", read_only},
        {"model_numbers_hh_menu_ro", "model_numbers_hh_menu", read_only},
        {"manual_setup_sensor_information_hh_menu", "sensor_information_hh_menu", manual_setup_sensor},
    };
    // Each relation requests both menus afresh and compares the transformed list with the other.
    for (const relation& r : relations) EXPECT_EQ(entries(r.menu), r.how(entries(r.of))) << r.menu;
    // Beyond equal entries, the whole JSON must match once the name is replaced.
    EXPECT_EQ(menu("diagnostic_root_wha_menu"), [&] {
        json j = menu("diagnostic_root_menu");
        j["name"] = "diagnostic_root_wha_menu";
        return j;
    }()) << "answers as the menu it stands for";
    // None of these requests may report anything.
    EXPECT_TRUE(take_reports().empty());
}

// ---- the menu pattern, call by call -------------------------------------------------------------------------

TEST_F(MenusTest, EachEntryIsANewItemWithANewReferenceAppendedToTheListFetchedAfresh) {
    // The trace of one entry: a new item, a new reference with Init, putref_Reference, the
    // qualifiers, and then get_Items before each Add. The list is fetched again for every entry
    // rather than once.
    auto entry = [](const std::string& init, const std::string& ref, std::vector<std::string> qualifiers) {
        std::vector<std::string> lines{"create DDMenuItem", "create DDItemRef", "IDDItemRef.Init(" + init + ")",
                                       "IDDMenuItem.putref_Reference(" + ref + ")"};
        // Qualifiers come after the reference and before the list is fetched.
        lines.insert(lines.end(), qualifiers.begin(), qualifiers.end());
        lines.insert(lines.end(), {"IDDMenu.get_Items()", "IDDMenuItemList.Add(DDMenuItem, 0, 0)"});
        return lines;
    };
    // A menu's trace starts with its label, then a new list put into the menu, before any entry.
    std::vector<std::string> expected{"IDDMenu.put_Label(\"SV Data Points\")", "create DDMenuItemList",
                                      "IDDMenu.putref_Items(DDMenuItemList)"};
    // The four scaled points each carry both qualifiers.
    for (const char* x : {"scaled_point_x_1", "scaled_point_y_1", "scaled_point_x_2", "scaled_point_y_2"}) {
        // The variables are created with kind 0. Qualifier index 0 and index 1 are both set true.
        auto lines = entry("\"" + std::string(x) + "\", 0", std::string(x) + "/VARIABLE",
                           {"IDDMenuItem.put_Qualifier(0, true)", "IDDMenuItem.put_Qualifier(1, true)"});
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    // The whole trace must match exactly, with no extra calls.
    EXPECT_EQ(trace("scaled_data_pairs_hh_menu"), expected);

    // This second menu pairs a submenu entry with a variable entry.
    expected = {"IDDMenu.put_Label(\"Units of Measure/Damping\")", "create DDMenuItemList",
                "IDDMenu.putref_Items(DDMenuItemList)"};
    // The submenu is created with kind 2 and no qualifier. pressure_damping, a 'd' entry, sets
    // only index 0, so index 0 is DISPLAY_VALUE and index 1 is READ_ONLY.
    for (auto lines : {entry("\"basic_setup_units_of_measure_hh_menu\", 2", "basic_setup_units_of_measure_hh_menu/MENU", {}),
                       entry("\"pressure_damping\", 0", "pressure_damping/VARIABLE", {"IDDMenuItem.put_Qualifier(0, true)"})})
        expected.insert(expected.end(), lines.begin(), lines.end());
    // Again the whole trace must match exactly.
    EXPECT_EQ(trace("basic_setup_units_of_measure_damping_hh_menu"), expected);

    // The method entry, created with kind 4.
    auto method = trace("communication_status_hh_menu");
    // The method reference is initialised exactly once.
    EXPECT_EQ(count(method, "IDDItemRef.Init(\"communication_change_method\", 4)"), 1u);
    // A method entry writes no qualifier at all, not even a false one.
    EXPECT_EQ(std::count_if(method.begin(), method.end(), [](const std::string& l) { return l.starts_with("IDDMenuItem.put_Qualifier"); }), 0);
}

// Skips guided_setup_hh_menu, which reads its condition variable, and the rows with run-time
// entries, which go through the kernel.
TEST_F(MenusTest, MenusWithStaticEntriesAskNothingOfKernelOrComponentModel) {
    // Every other row is checked.
    for (const menu_row& row : menu_rows) {
        const std::string name = row.name;
        if (name == "guided_setup_hh_menu" || has_runtime_entries(row)) continue;
        // Inspects every traced line of the menu's request.
        for (const std::string& line : trace(name)) {
            // A constant menu makes none of these calls: no kernel, component model or error
            // reporter calls, and no variable reads.
            EXPECT_FALSE(line.starts_with("IDDKernel") || line.starts_with("IDDComponentModel") ||
                         line.starts_with("IDDErrorReporter") || line.starts_with("IDDVariable"))
                << name << ": " << line;
        }
    }
    // Nothing was reported.
    EXPECT_TRUE(take_reports().empty());
}

// A second request must replace the list rather than append to it.
TEST_F(MenusTest, ARequestReplacesTheListWithANewOneHoldingEachEntryOnce) {
    json first = menu("manual_setup_hh_menu");
    auto* m = session().find("manual_setup_hh_menu");
    // The list object that the first request put into the menu.
    comrt::IUnknown* first_list = m->props().object("Items");
    // Holding a reference keeps the first list alive, so the second list cannot reuse its address
    // and the inequality below stays meaningful.
    auto keep = com_ptr<comrt::IUnknown>::copy(first_list);
    json second = menu("manual_setup_hh_menu");
    // The second request installs a list of its own.
    EXPECT_NE(m->props().object("Items"), first_list) << "a new list at every request";
    // Equal JSON means the six entries appear once each, not twelve.
    EXPECT_EQ(second, first) << "the same six entries, once";
    EXPECT_EQ(second["Items"].size(), 6u);
}

// ---- the conditional pair -----------------------------------------------------------------------------------

TEST_F(MenusTest, GuidedSetupShowsTheScaledVariableViewOfTheTransferFunction) {
    // The fourth entry of the guided setup, chosen by scaled_transfer_function.
    const std::string linear = "manual_setup_scaled_variable_hh_menu_linear/MENU";
    const std::string square_root = "manual_setup_scaled_variable_hh_menu_square_root/MENU";
    // A VT_NULL value, for the fifth case.
    comrt::variant null_value;
    null_value.vt = comrt::VT_NULL;
    // The first read takes the linear view when the value equals 0. Any other value, including 7
    // and null, takes the square-root view.
    const std::pair<comrt::variant, std::string> cases[] = {
        {comrt::variant(SHORT(0)), linear},       // Linear
        {comrt::variant(SHORT(1)), square_root},  // Square Root
        {comrt::variant(LONG(7)), square_root},   // any other value
        {comrt::variant(0.0), linear},            // equal to 0 by the Variant comparison
        {null_value, square_root},                // not True: the ELSE side
    };
    // Each case sets the value and then requests the menu twice: once traced and once for its
    // entries.
    for (const auto& [value, fourth] : cases) {
        set("scaled_transfer_function", value);
        auto lines = trace("guided_setup_hh_menu");
        // Two reads per request, one for each side of the pair, whichever side wins.
        EXPECT_EQ(count(lines, "IDDKernel.ResolveVariable(scaled_transfer_function/VARIABLE)"), 2u) << fourth;
        EXPECT_EQ(count(lines, "IDDVariable.get_Value()"), 2u) << fourth;
        // Exactly one of the two views appears, always in fourth place.
        EXPECT_EQ(entries("guided_setup_hh_menu"),
                  (std::vector<std::string>{"basic_setup_hh_menu/MENU", "zero_trim/METHOD",
                                            "guided_setup_configure_process_alerts_hh_menu/MENU", fourth,
                                            "guided_setup_configure_burst_mode_hh_menu/MENU"}));
    }
}

// The scripted kernel writes a new value before each read, so the two sides of the pair see
// different values.
TEST_F(MenusTest, GuidedSetupReadsTheTransferFunctionOnceForEachSideOfThePair) {
    const std::string linear = "manual_setup_scaled_variable_hh_menu_linear/MENU";
    const std::string square_root = "manual_setup_scaled_variable_hh_menu_square_root/MENU";
    // first is the value the first read sees, and second is the value the second read sees.
    struct read_case {
        SHORT first, second;
        std::vector<std::string> fourth;
    };
    // The first read decides the linear view (0 shows it) and the second read decides the
    // square-root view (anything but 0 shows it). Reading 1 then 0 therefore shows neither view,
    // and 0 then 1 shows both.
    const read_case cases[] = {
        {0, 1, {linear, square_root}},  // both
        {1, 0, {}},                     // neither
        {0, 0, {linear}},
        {1, 1, {square_root}},
    };
    for (const read_case& c : cases) {
        // A new kernel for each case, so the read counter and the hook start fresh.
        auto kernel = scripted();
        int reads = 0;
        // Captures reads and the case by reference. The hook is only called within compute_with,
        // inside this iteration.
        kernel->on_resolve_variable = [&](std::u16string_view name) {
            // Only the condition variable may be resolved during this request.
            ASSERT_TRUE(name == u"scaled_transfer_function");
            set("scaled_transfer_function", ++reads == 1 ? c.first : c.second);
        };
        // The request runs through the scripted kernel rather than the session's own.
        ASSERT_EQ(compute_with(kernel.get(), "guided_setup_hh_menu"), comrt::S_OK);
        // One read per side of the pair.
        EXPECT_EQ(reads, 2);
        // The three constant entries, then the views that the two reads chose, then the burst-mode
        // menu.
        std::vector<std::string> expected{"basic_setup_hh_menu/MENU", "zero_trim/METHOD",
                                          "guided_setup_configure_process_alerts_hh_menu/MENU"};
        expected.insert(expected.end(), c.fourth.begin(), c.fourth.end());
        expected.push_back("guided_setup_configure_burst_mode_hh_menu/MENU");
        // The state is read from the item with to_json, not with attributes, which would make a
        // new request with the session's kernel.
        EXPECT_EQ(entries_of(session().find("guided_setup_hh_menu")->to_json()), expected)
            << c.first << " then " << c.second;
    }
}

// A null variable from ResolveVariable ends the request at the condition.
TEST_F(MenusTest, GuidedSetupFailsWithoutTheConditionVariableAfterItsFirstThreeEntries) {
    auto kernel = scripted();
    // Every ResolveVariable call now succeeds with a null result.
    kernel->resolve_no_variable = true;
    // The request fails with E_POINTER.
    EXPECT_EQ(compute_with(kernel.get(), "guided_setup_hh_menu"), comrt::E_POINTER);
    // The three entries appended before the condition stay, and no entry after it is added.
    EXPECT_EQ(entries_of(session().find("guided_setup_hh_menu")->to_json()),
              (std::vector<std::string>{"basic_setup_hh_menu/MENU", "zero_trim/METHOD",
                                        "guided_setup_configure_process_alerts_hh_menu/MENU"}));
    // This failure is returned, not reported.
    EXPECT_TRUE(take_reports().empty());
}

// ---- run-time entries ---------------------------------------------------------------------------------------

class MenuRuntimeEntriesTest : public MenusTest {
protected:
    // Every run-time test needs the array and collections in place before its first request.
    void SetUp() override {
        MenusTest::SetUp();
        describe_device_variables(session());
        // Calls host::reset after the host has been described, before any test step.
        host::reset();
    }
};

TEST_F(MenuRuntimeEntriesTest, TheOverviewShowsTheDigitalValueOfTheMappedDeviceVariable) {
    // Codes 0 and 2 are the valid primary variable codes. Codes 1, 244 and 245 have elements in
    // the array too.
    const std::pair<SHORT, std::string> cases[] = {
        {0, "pressure_value"}, {2, "scaled_value"},  // the valid primary variable codes
        {1, "temperature_value"}, {244, "percentRange"}, {245, "ao_value"},
    };
    // Each code is checked on both overviews.
    for (const auto& [code, variable] : cases) {
        set("primary_variable_code", code);
        for (const char* overview : {"process_variables_root_menu", "process_variables_root_wha_menu"}) {
            // Only the third entry changes with the code. The resolved variable carries both
            // qualifiers.
            EXPECT_EQ(entries(overview),
                      (std::vector<std::string>{"device_status_hh_menu/MENU", "communication_status_hh_menu/MENU",
                                                variable + "/VARIABLE DV RO", "loopCurrent/VARIABLE DV RO",
                                                "upperRange_value/VARIABLE DV RO", "lowerRange_value/VARIABLE DV RO",
                                                "device_information_hh_menu/MENU"}))
                << overview << " with code " << code;
        }
    }
    // Every code used has an element, so nothing is reported.
    EXPECT_TRUE(take_reports().empty());
}

// A resolved entry must point at the variable item's own reference.
TEST_F(MenuRuntimeEntriesTest, AResolvedEntryHoldsTheItemsOwnReference) {
    set("primary_variable_code", SHORT(0));
    // Makes the request, which leaves the resolved list in the item.
    menu("process_variables_root_menu");
    // object_as gives null when the held object is not a host list, which the ASSERT below
    // catches.
    auto* list = host::object_as<host::list_base>(session().find("process_variables_root_menu")->props().object("Items"));
    ASSERT_NE(list, nullptr);
    // Index 2 is the run-time entry of "mmRrrrm".
    auto* entry = list->element(2);
    ASSERT_NE(entry, nullptr);
    // Identity comparison: a new reference naming pressure_value would fail this check.
    EXPECT_EQ(host::object_of(entry->props().object("Reference")), session().find("pressure_value")->ref())
        << "not a new reference";
}

// Traces the full resolution of one run-time entry, call by call.
TEST_F(MenuRuntimeEntriesTest, ARuntimeEntryResolvesCallByCall) {
    set("primary_variable_code", SHORT(0));
    // Code 0 is mapped to the pressure variables.
    auto lines = trace("process_variables_root_menu");
    // The third entry: from its creation to its append.
    auto begin = std::find(lines.begin(), lines.end(), "IDDItemRef.Init(\"communication_status_hh_menu\", 2)");
    ASSERT_NE(begin, lines.end());
    // The third entry starts at this creation.
    begin = std::find(begin, lines.end(), "create DDMenuItem");
    ASSERT_NE(begin, lines.end());
    // This Add is the one that appends the third entry.
    auto end = std::find(begin, lines.end(), "IDDMenuItemList.Add(DDMenuItem, 0, 0)");
    ASSERT_NE(end, lines.end());
    // The sequence: the reference array is resolved, the code is read, the element is fetched by
    // the code as an I2, the member is fetched by name, and the item's reference is asked for its
    // kind four times, before the reference and qualifiers are written.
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

// Each limit entry resolves the array and the code for itself.
TEST_F(MenuRuntimeEntriesTest, SensorLimitsFollowTheMappedDeviceVariableWithOneReadPerEntry) {
    // A code paired with the three entries expected for it.
    struct limits_case {
        SHORT code;
        std::vector<std::string> entries;
    };
    // Code 245 names dummy_variable_float for every limit, so three identical entries are
    // expected.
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
    // Each code is checked in turn.
    for (const limits_case& c : cases) {
        set("primary_variable_code", c.code);
        auto lines = trace("analog_output_sensor_limits_hh_menu");
        // Three limit entries give three reads of the code and three resolutions of the array,
        // with nothing shared between them.
        EXPECT_EQ(count(lines, "IDDKernel.ResolveVariable(primary_variable_code/VARIABLE)"), 3u);
        EXPECT_EQ(count(lines, "IDDKernel.ResolveReferenceArray(deviceVariables/REFERENCE_ARRAY)"), 3u);
        // The entries are computed by a second request made after the traced one.
        EXPECT_EQ(entries("analog_output_sensor_limits_hh_menu"), c.entries) << c.code;
    }
    // Every code used is mapped, so nothing is reported.
    EXPECT_TRUE(take_reports().empty());
}

// Code 3 has no array element.
TEST_F(MenuRuntimeEntriesTest, AnIndexWithoutElementIsReportedTwicePerEntryAndTheEntryStillStands) {
    set("primary_variable_code", SHORT(3));
    // The entry with no element stays in place as "- DV RO": no reference, but both qualifiers are
    // written.
    EXPECT_EQ(entries("process_variables_root_menu"),
              (std::vector<std::string>{"device_status_hh_menu/MENU", "communication_status_hh_menu/MENU", "- DV RO",
                                        "loopCurrent/VARIABLE DV RO", "upperRange_value/VARIABLE DV RO",
                                        "lowerRange_value/VARIABLE DV RO", "device_information_hh_menu/MENU"}));
    // Two identical reports for the one run-time entry.
    EXPECT_EQ(take_reports(), (std::vector<std::string>{nothing_at(22), nothing_at(22)}));
    // The second overview reports under its own number.
    menu("process_variables_root_wha_menu");
    // Again two reports, this time under the second overview's number.
    EXPECT_EQ(take_reports(), (std::vector<std::string>{nothing_at(37), nothing_at(37)}));

    // All three limit entries are left without a reference.
    EXPECT_EQ(entries("analog_output_sensor_limits_hh_menu"), (std::vector<std::string>(3, "- DV RO")));
    // The reports come in pairs, entry by entry, in entry order.
    EXPECT_EQ(take_reports(), (std::vector<std::string>{nothing_at(364), nothing_at(364), nothing_at(365),
                                                        nothing_at(365), nothing_at(366), nothing_at(366)}));
}

// What the member step hands back decides: nothing (one report), an item of an accepted kind (its own
// reference, no report), or one of another kind (one report of its own text).
TEST_F(MenuRuntimeEntriesTest, TheMemberStepsItemIsTestedForTheKindsAMenuCanShow) {
    // A kind value handed back through the member step, and whether a menu accepts it.
    struct kind_case {
        // The kind the scripted member's reference is created with.
        int kind;  // -1: no item
        // Whether the entry keeps the scripted reference.
        bool accepted;
    };
    // Kinds 0, 2, 3 and 4 are kept; 1, 5, 8 and 9 are refused. Unlike an unmapped code, which
    // reports twice, a null member gives one report per entry.
    const kind_case cases[] = {
        {-1, false}, {0, true}, {1, false}, {2, true}, {3, true}, {4, true}, {5, false}, {8, false}, {9, false},
    };
    set("primary_variable_code", SHORT(0));
    // Code 0 is set once for all cases.
    for (const kind_case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new kernel for each kind, so the earlier hook does not carry over.
        auto kernel = scripted();
        com_ptr<IDDItemRef> ref;
        // With no kind (-1), ref stays null.
        if (c.kind >= 0) ref = new_ref(u"reached_item", static_cast<ItemKind>(c.kind));
        // Hands out a new member_item around ref, or a null item when ref is null.
        kernel->on_get_member = [&](IDDItem** result) {
            *result = ref ? comrt::make_object<member_item>(ref).template as<IDDItem>().detach() : nullptr;
            return comrt::S_OK;
        };
        // A refused or missing member still lets the request succeed.
        ASSERT_EQ(compute_with(kernel.get(), "analog_output_sensor_limits_hh_menu"), comrt::S_OK);
        // The list as the request left it, without another request.
        auto* list = host::object_as<host::list_base>(
            session().find("analog_output_sensor_limits_hh_menu")->props().object("Items"));
        ASSERT_NE(list, nullptr);
        // The limits menu has three entries.
        ASSERT_EQ(list->size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            // The reference object each entry holds.
            comrt::IUnknown* held = list->element(i)->props().object("Reference");
            // An accepted kind keeps the scripted reference object itself.
            if (c.accepted) {
                EXPECT_EQ(host::object_of(held), host::object_of(ref.get())) << i;
            } else {
                // A refused kind leaves the entry with no reference.
                EXPECT_EQ(held, nullptr) << i;
            }
            // Whatever the outcome, both qualifiers are written.
            EXPECT_TRUE(entry_text(list->element(i)->to_json()).ends_with(" DV RO")) << i;
        }
        // Accepted kinds report nothing.
        std::vector<std::string> expected;
        // A null item gives one "Nothing" report per entry.
        if (c.kind < 0) expected = {nothing_at(364), nothing_at(365), nothing_at(366)};
        else if (!c.accepted) expected = {wrong_kind_at(364), wrong_kind_at(365), wrong_kind_at(366)};
        // The reports are compared in order, one per limit entry.
        EXPECT_EQ(take_reports(), expected);
    }
}

// Positions of a row's run-time entries.
std::vector<std::size_t> runtime_positions(const menu_row& row) {
    // Indexes of the 'R' letters in the row.
    std::vector<std::size_t> out;
    // Walks the letters up to the terminating null. For "mmRrrrm" it returns {2}, and for "RRR" it
    // returns {0, 1, 2}.
    for (std::size_t i = 0; row.entries[i]; ++i)
        if (row.entries[i] == 'R') out.push_back(i);
    // Used to find the run-time entries by position in each menu.
    return out;
}

// Checks every run-time entry of every menu under each mapped code.
TEST_F(MenuRuntimeEntriesTest, EveryRuntimeEntryShowsItsMemberOfTheMappedDeviceVariable) {
    // Filled while code 0 runs, the first code of the loop. Later codes compare their constant
    // entries against it.
    std::map<std::string, std::vector<std::string>> at_pressure;  // the entries with code 0
    // Code 0 must come first in this list, because the other codes compare against what it stored.
    for (SHORT code : {0, 1, 2, 244, 245}) {
        set("primary_variable_code", code);
        // Every menu in runtime_entries is checked under the current code.
        for (const auto& [name, runtime] : runtime_entries) {
            SCOPED_TRACE(name + " with code " + std::to_string(code));
            // A traced request, to count the reads of the code.
            auto lines = trace(name);
            // Each run-time entry reads the primary variable code once.
            EXPECT_EQ(count(lines, "IDDKernel.ResolveVariable(primary_variable_code/VARIABLE)"), runtime.size())
                << "one read per entry";
            // The entries as this traced request left them.
            auto shown = entries_of(session().find(name)->to_json());
            // Throws if a runtime_entries key has no row.
            auto positions = runtime_positions(row_of(name));
            // The table must list exactly one member per 'R'.
            ASSERT_EQ(positions.size(), runtime.size());
            // The request must show as many entries as the row has letters.
            ASSERT_EQ(shown.size(), std::strlen(row_of(name).entries));
            // Stores the code-0 entries for the comparisons made under later codes.
            if (code == 0) at_pressure[name] = shown;
            // Checks each run-time entry, then copies the code-0 value into its position.
            for (std::size_t k = 0; k < positions.size(); ++k) {
                // For example, code 1 on sensor_information_hh_menu expects
                // "sensor_temperature_usl/VARIABLE DV RO" at index 4.
                EXPECT_EQ(shown[positions[k]], variable_of(code, runtime[k].member) + "/VARIABLE DV RO") << k;
                // After this substitution, any remaining difference lies in a constant entry.
                shown[positions[k]] = at_pressure[name][positions[k]];
            }
            // The constant entries must be unchanged by the code.
            EXPECT_EQ(shown, at_pressure[name]) << "the constant entries stay";
        }
    }
    // Every code used is mapped, so nothing is reported.
    EXPECT_TRUE(take_reports().empty());
}

// Code 3 has no element, so every run-time menu leaves its run-time entries without a reference.
TEST_F(MenuRuntimeEntriesTest, AnUnmappedCodeLeavesEveryRuntimeEntryEmptyAndReportsItsLineTwice) {
    set("primary_variable_code", SHORT(3));
    // Each menu is requested once, and its reports are taken right after.
    for (const auto& [name, runtime] : runtime_entries) {
        SCOPED_TRACE(name);
        // The entries with code 3 unmapped.
        auto shown = entries(name);
        // The entry count stays the same, since each failed entry is still appended.
        ASSERT_EQ(shown.size(), std::strlen(row_of(name).entries));
        // Each run-time entry keeps its qualifiers but has no reference.
        for (std::size_t i : runtime_positions(row_of(name))) EXPECT_EQ(shown[i], "- DV RO") << i;
        // Builds the expected reports for this menu.
        std::vector<std::string> expected;
        // Two identical reports per run-time entry, in entry order. For example,
        // sensor_information_hh_menu gives 703, 703, 704, 704.
        for (const runtime_entry& e : runtime) expected.insert(expected.end(), 2, nothing_at(e.line));
        // Taking the reports clears them before the next menu.
        EXPECT_EQ(take_reports(), expected);
    }
}

// The member step's item in every menu with run-time entries: none (one report each), of a kind a menu
// shows (its own reference), or of another kind (one report of the other text each).
TEST_F(MenuRuntimeEntriesTest, EveryRuntimeMenuTestsTheKindOfTheMemberItReaches) {
    set("primary_variable_code", SHORT(0));
    // No item, plus four kinds by name: menus and methods are accepted, while arrays and
    // collections are refused.
    for (int kind : {-1, value_of(ItemKind::MENU), value_of(ItemKind::METHOD), value_of(ItemKind::REFERENCE_ARRAY),
                     value_of(ItemKind::COLLECTION)}) {
        // Of the kinds in this loop, only MENU and METHOD are accepted.
        const bool accepted = kind == value_of(ItemKind::MENU) || kind == value_of(ItemKind::METHOD);
        // Every menu that has run-time entries is checked with each kind.
        for (const auto& [name, runtime] : runtime_entries) {
            SCOPED_TRACE(name + " with kind " + std::to_string(kind));
            // A new kernel for each menu and kind.
            auto kernel = scripted();
            com_ptr<IDDItemRef> ref;
            // With no kind (-1), ref stays null.
            if (kind >= 0) ref = new_ref(u"reached_item", static_cast<ItemKind>(kind));
            // Every member lookup hands back the same scripted reference, or nothing.
            kernel->on_get_member = [&](IDDItem** result) {
                *result = ref ? comrt::make_object<member_item>(ref).template as<IDDItem>().detach() : nullptr;
                return comrt::S_OK;
            };
            // Refusing the member does not fail the request.
            ASSERT_EQ(compute_with(kernel.get(), name), comrt::S_OK);
            // The list as this request left it.
            auto* list = host::object_as<host::list_base>(session().find(name)->props().object("Items"));
            ASSERT_NE(list, nullptr);
            // Only the run-time positions are checked. The constant entries are covered by other
            // tests.
            for (std::size_t i : runtime_positions(row_of(name))) {
                comrt::IUnknown* held = list->element(i)->props().object("Reference");
                // The scripted object when accepted, and no reference otherwise.
                EXPECT_EQ(host::object_of(held), accepted ? host::object_of(ref.get()) : nullptr) << i;
                // The qualifiers are written whatever the outcome.
                EXPECT_TRUE(entry_text(list->element(i)->to_json()).ends_with(" DV RO")) << i;
            }
            // Builds the reports expected from this request.
            std::vector<std::string> expected;
            // One report per run-time entry, not two as for an unmapped code. The text depends on
            // whether the item was missing or of a refused kind.
            if (!accepted)
                for (const runtime_entry& e : runtime) expected.push_back(kind < 0 ? nothing_at(e.line) : wrong_kind_at(e.line));
            // Comparing the reports also clears them for the next iteration.
            EXPECT_EQ(take_reports(), expected);
        }
    }
}

// ---- failures -----------------------------------------------------------------------------------------------

TEST_F(MenusTest, AFailingAddLeavesTheEntriesAppendedBefore) {
    // Starts the host's count from zero, so the failing call is numbered from this request.
    host::reset();
    // Label, list (creation and putref), then per entry of a menu without qualifiers: item, reference,
    // Init, putref_Reference, get_Items, Add. The third Add is call 3 + 3 * 6.
    host::fail_call(3 + 3 * 6, testing_support::injected_failure);
    // The injected failure becomes the result of the request.
    EXPECT_EQ(session().compute("upload_variables"), testing_support::injected_failure);
    // Called after the failed request and before the menu is read back.
    host::reset();
    // Counting from 1: calls 1 to 3 are the header, the first entry is 4 to 9, the second 10 to
    // 15, and the third 16 to 21. Call 21 is therefore the third Add, so only the first two
    // entries remain.
    EXPECT_EQ(entries_of(session().find("upload_variables")->to_json()),
              (std::vector<std::string>{"primary_variable_code/VARIABLE", "transfer_function/VARIABLE"}));
}

// Fails each host call of each fault-tested menu in turn.
TEST_F(MenusTest, EveryHostCallOfEveryMenuFailsCleanly) {
    // Builds the setup each fault-run session gets: the described device variables plus the two
    // values.
    auto world = [](SHORT primary, SHORT transfer) {
        // Captures the codes by value, so the returned setup outlives the call to world.
        return [primary, transfer](host::session& s) {
            // Describes the array and collections in the session passed in, not in the fixture's
            // own session.
            describe_device_variables(s);
            // Sets primary_variable_code in that session.
            s.set_value("primary_variable_code", comrt::variant(primary));
            // Sets scaled_transfer_function in that session.
            s.set_value("scaled_transfer_function", comrt::variant(transfer));
        };
    };
    // The rows are taken in table order.
    for (const menu_row& row : menu_rows) {
        // Rows marked false are skipped entirely.
        if (!row.fault_tested) continue;
        // Failure messages name the menu being tested.
        SCOPED_TRACE(row.name);
        // Code 0 and transfer function 0: every run-time entry resolves, and the guided setup
        // takes its linear side.
        expect_request_fails_cleanly(row.name, world(0, 0));
        // Stops at the first menu with a failure, so the later menus are not run.
        if (HasFailure()) return;
        // Run-time entries that report.
        if (has_runtime_entries(row)) expect_request_fails_cleanly(row.name, world(3, 0));
    }
    // The other side of the condition: the square-root view.
    expect_request_fails_cleanly("guided_setup_hh_menu", world(0, 1));
}

}  // namespace
