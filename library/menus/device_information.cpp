// Security, identification, model and revision numbers, and the sensor module: the device information
// menus of manual setup, with the read-only views the Overview opens.
#include "frame/items.h"
#include "frame/menu.h"
#include "menus/shared_entries.h"

namespace t88 {

namespace {

// Manual setup's Device Information opens the writable Identification menu and the manual-setup
// sensor table. The Overview's Device Information opens the read-only identification and the other
// sensor table instead. Both share the revisions menu.
constexpr menu_entry device_information_entries[] = {
    {menu_link(u"device_information_identification_hh_menu")},
    {menu_link(u"device_information_revisions_hh_menu")},
    {menu_link(u"manual_setup_sensor_information_hh_menu")},
};

// Device type and manufacturer are shown read-only even in the writable menu.
constexpr menu_entry identification_entries[] = {
    {variable_link(u"tag"), display_value},
    {variable_link(u"longTag"), display_value},
    {variable_link(u"device_type"), display_read_only},
    {variable_link(u"final_assembly_number"), display_value},
    {variable_link(u"date"), display_value},
    {variable_link(u"descriptor"), display_value},
    {variable_link(u"message"), display_value},
    {menu_link(u"model_numbers_hh_menu")},
    {variable_link(u"manufacturer_id"), display_read_only},
};
// A copy of the table above in which all eight variable entries become display_read_only. The one
// menu entry, model_numbers_hh_menu, is relinked to model_numbers_hh_menu_ro, so the read-only
// path never reaches the editable model numbers.
constexpr auto identification_view =
    menu_tables::read_only_view(identification_entries, u"model_numbers_hh_menu", u"model_numbers_hh_menu_ro");

constexpr menu_entry model_numbers_entries[] = {
    {variable_link(u"model_number_1"), display_value},
    {variable_link(u"model_number_2"), display_value},
    {variable_link(u"model_number_3"), display_value},
};
// Called without menu names; the table holds only variables, so the view just turns the three
// display_value qualifiers into display_read_only.
constexpr auto model_numbers_view = menu_tables::read_only_view(model_numbers_entries);

// Already read-only throughout, so manual setup and the Overview open the same menu built from
// this table.
constexpr menu_entry revisions_entries[] = {
    {variable_link(u"universal_revision"), display_read_only},
    {variable_link(u"transmitter_revision"), display_read_only},
    {variable_link(u"software_revision"), display_read_only},
    {variable_link(u"hardware_revision"), display_read_only},
    {method_link(u"dd_revision_method")},
};

// The sensor module's identity around the sensor limits of whatever device variable is the primary
// variable; the manual setup's menu has no serial number and puts the configuration type first.
constexpr menu_entry serial_number = {variable_link(u"pressure_serialNum"), display_read_only};
// Each module entry is a named constant so the two tables below can order the same entries
// differently.
constexpr menu_entry module_type = {variable_link(u"module_type_code"), display_read_only};
constexpr menu_entry configuration_type = {variable_link(u"module_configuration_type_code"), display_read_only};
constexpr menu_entry module_range = {variable_link(u"module_range_code"), display_read_only};
constexpr menu_entry isolator_material = {variable_link(u"module_isolator_material_code"), display_read_only};
constexpr menu_entry fill_fluid = {variable_link(u"module_fill_fluid_code"), display_read_only};

// The argument is the source line of the run-time entry. Each table passes its own consecutive
// pair, 703 and 704 or 718 and 719, so no two entries share one.
constexpr menu_entry upper_limit(SHORT line) { return primary_variable_entry(line, u"UPPER_SENSOR_LIMIT"); }
constexpr menu_entry lower_limit(SHORT line) { return primary_variable_entry(line, u"LOWER_SENSOR_LIMIT"); }

constexpr menu_entry sensor_information_entries[] = {
    serial_number, module_type, configuration_type, module_range, upper_limit(703), lower_limit(704),
    isolator_material, fill_fluid,
};
// Seven entries against the eight above; the limits move from fifth and sixth to fourth and fifth.
constexpr menu_entry manual_setup_sensor_information_entries[] = {
    configuration_type, module_type, module_range, upper_limit(718), lower_limit(719), isolator_material, fill_fluid,
};

}  // namespace

// Same security table as the Overview's Security menu; its second entry opens
// manual_setup_security_hart_lock_hh_menu, built below.
void MenuAttrs_manual_setup_security_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Security", menu_tables::security});
}

// The full HART Lock table, lock state plus the lock/unlock method, where the Overview's HART Lock
// shows the state alone.
void MenuAttrs_manual_setup_security_hart_lock_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"HART Lock", menu_tables::hart_lock});
}

void MenuAttrs_manual_setup_device_information_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Device Information", device_information_entries});
}

void MenuAttrs_device_information_identification_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Identification", identification_entries});
}

// Reached from the Overview's Device Information; same label as the writable menu, but built from
// identification_view.
void MenuAttrs_device_information_identification_hh_menu_ro(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Identification", identification_view});
}

void MenuAttrs_model_numbers_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Model Numbers", model_numbers_entries});
}

// Opened through the relinked entry of identification_view.
void MenuAttrs_model_numbers_hh_menu_ro(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Model Numbers", model_numbers_view});
}

void MenuAttrs_device_information_revisions_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Revision Numbers", revisions_entries});
}

// Opened from the Overview's Device Information; the manual-setup variant below shares the label
// but not the table.
void MenuAttrs_sensor_information_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Sensor Module Info", sensor_information_entries});
}

void MenuAttrs_manual_setup_sensor_information_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Sensor Module Info", manual_setup_sensor_information_entries});
}

}  // namespace t88
