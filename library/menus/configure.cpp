// The Configure tree: its root, guided and basic setup, and manual setup.
#include <array>

#include "frame/items.h"
#include "frame/menu.h"
#include "menus/shared_entries.h"

namespace t88 {

namespace {

// ---- root ----------------------------------------------------------------------------------------------

constexpr menu_entry configure_entries[] = {
    {menu_link(u"guided_setup_hh_menu")},
    {menu_link(u"manual_setup_hh_menu")},
    {menu_link(u"alert_setup_hh_menu")},
};

// ---- guided setup --------------------------------------------------------------------------------------

constexpr menu_entry guided_setup_first[] = {
    {menu_link(u"basic_setup_hh_menu")},
    {method_link(u"zero_trim")},
    {menu_link(u"guided_setup_configure_process_alerts_hh_menu")},
};
// These three are single entries so guided setup can append them one by one after
// guided_setup_first.
constexpr menu_entry scaled_linear_menu = {menu_link(u"manual_setup_scaled_variable_hh_menu_linear")};
constexpr menu_entry scaled_square_root_menu = {menu_link(u"manual_setup_scaled_variable_hh_menu_square_root")};
constexpr menu_entry burst_mode_menu = {menu_link(u"guided_setup_configure_burst_mode_hh_menu")};

// The scaled variable's entries, all read-only; the two guided views show a selection of them.
constexpr menu_entry scaled_units = {variable_link(u"scaled_units_string_long"), display_read_only};
constexpr menu_entry scaled_function = {variable_link(u"scaled_transfer_function"), display_read_only};
constexpr menu_entry scaled_offset = {variable_link(u"scaled_offset"), display_read_only};
constexpr menu_entry scaled_cutoff_mode = {variable_link(u"scaled_low_flow_cutoff_mode"), display_read_only};
constexpr menu_entry scaled_cutoff = {variable_link(u"scaled_low_flow_cutoff"), display_read_only};
constexpr menu_entry scaled_configure = {method_link(u"configure_scaled_variable_method")};

// The linear view shows the offset and the square-root view shows the cutoff mode and cutoff in
// its place; both end with the configuring method.
constexpr menu_entry scaled_linear_entries[] = {scaled_units, scaled_function, scaled_offset, scaled_configure};
constexpr menu_entry scaled_square_root_entries[] = {
    scaled_units, scaled_function, scaled_cutoff_mode, scaled_cutoff, scaled_configure,
};

// ---- basic setup ---------------------------------------------------------------------------------------

constexpr menu_entry basic_setup_entries[] = {
    {menu_link(u"basic_setup_device_tagging_hh_menu")},
    {menu_link(u"basic_setup_units_of_measure_damping_hh_menu")},
    {menu_link(u"basic_setup_variable_mapping_hh_menu")},
    {menu_link(u"basic_setup_analog_output_hh_menu")},
    {menu_link(u"alert_setup_alarm_saturation_hh_menu")},
};

// The tagging values use display_value, unlike the read-only scaled entries above.
constexpr menu_entry device_tagging_entries[] = {
    {variable_link(u"tag"), display_value},
    {variable_link(u"longTag"), display_value},
    {variable_link(u"descriptor"), display_value},
    {variable_link(u"message"), display_value},
    {variable_link(u"date"), display_value},
};

// The units submenu comes before the damping value.
constexpr menu_entry units_damping_entries[] = {
    {menu_link(u"basic_setup_units_of_measure_hh_menu")},
    {variable_link(u"pressure_damping"), display_value},
};

constexpr menu_entry units_entries[] = {
    {variable_link(u"pressure_units"), display_value},
    {variable_link(u"temperature_units"), display_value},
};

// Guided setup's process-alert menu reuses the two menus of the alert setup branch.
constexpr menu_entry process_alerts_entries[] = {
    {menu_link(u"alert_setup_pressure_hh_menu")},
    {menu_link(u"alert_setup_temperature_hh_menu")},
};

// ---- manual setup --------------------------------------------------------------------------------------

constexpr menu_entry manual_setup_entries[] = {
    {menu_link(u"manual_setup_process_variable_hh_menu")},
    {menu_link(u"manual_setup_analog_output_hh_menu")},
    {menu_link(u"manual_setup_scaled_variable_hh_menu")},
    {menu_link(u"manual_setup_hart_hh_menu")},
    {menu_link(u"manual_setup_security_hh_menu")},
    {menu_link(u"manual_setup_device_information_hh_menu")},
};

// One submenu each for pressure and temperature setup.
constexpr menu_entry process_variable_entries[] = {
    {menu_link(u"manual_setup_process_variable_pressure_hh_menu")},
    {menu_link(u"manual_setup_process_variable_temperature_hh_menu")},
};

// The range values are shown read-only here; the range-point menus edit them.
constexpr menu_entry pressure_setup_entries[] = {
    {variable_link(u"pressure_value"), display_read_only},
    {variable_link(u"upperRange_value"), display_read_only},
    {variable_link(u"lowerRange_value"), display_read_only},
    {variable_link(u"pressure_units"), display_value},
    {variable_link(u"pressure_damping"), display_value},
    {variable_link(u"transfer_function"), display_value},
};

constexpr menu_entry temperature_setup_entries[] = {
    {variable_link(u"temperature_value"), display_read_only},
    {variable_link(u"temperature_units"), display_value},
};

// The alarm/saturation submenu is the same one basic setup and the alert setup branch link.
constexpr menu_entry analog_output_entries[] = {
    {menu_link(u"analog_output_set_range_points_hh_menu")},
    {method_link(u"applied_rerange")},
    {menu_link(u"analog_output_sensor_limits_hh_menu")},
    {menu_link(u"analog_output_readings_hh_menu")},
    {menu_link(u"alert_setup_alarm_saturation_hh_menu")},
};

// The shared table builder yields these entries; holding them in a constant lets the Sensor Limits
// menu pass them just as it would a fixed array.
constexpr auto sensor_limits_entries = menu_tables::sensor_limits(364);

// Both readings are shown read-only.
constexpr menu_entry readings_entries[] = {
    {variable_link(u"loopCurrent"), display_read_only},
    {variable_link(u"percentRange"), display_read_only},
};

// The full scaled menu: the data pairs submenu, then all six shared scaled entries, offset and
// cutoff alike.
constexpr menu_entry scaled_variable_entries[] = {
    {menu_link(u"scaled_data_pairs_hh_menu")},
    scaled_units,
    scaled_function,
    scaled_offset,
    scaled_cutoff_mode,
    scaled_cutoff,
    scaled_configure,
};

// The two data points, each as its x and then its y.
constexpr menu_entry scaled_data_pairs_entries[] = {
    {variable_link(u"scaled_point_x_1"), display_read_only},
    {variable_link(u"scaled_point_y_1"), display_read_only},
    {variable_link(u"scaled_point_x_2"), display_read_only},
    {variable_link(u"scaled_point_y_2"), display_read_only},
};

}  // namespace

// ---- root ----------------------------------------------------------------------------------------------

void MenuAttrs_device_root_menu(const item_context& c, IDDMenu* obj) {
    // The root lists guided, manual and alert setup, in that order.
    BuildMenuAttrs(c, obj, {u"Configure", configure_entries});
}

// Builds exactly the same label and entries as MenuAttrs_device_root_menu.
void MenuAttrs_device_root_wha_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Configure", configure_entries});
}

// ---- guided setup --------------------------------------------------------------------------------------

// The fourth entry follows the scaled variable's transfer function: the linear view for 0, else the
// square-root view.
void MenuAttrs_guided_setup_hh_menu(const item_context& c, IDDMenu* obj) {
    // Built step by step rather than through BuildMenuAttrs because one entry depends on a
    // condition; entries appear in call order, three fixed ones, the chosen scaled view, then
    // burst mode.
    menu m(c, obj);
    m.label(u"Guided Setup");
    m.entries(guided_setup_first);
    // equals compares the current value of scaled_transfer_function with 0 through the context: 0
    // gives the linear view, any other value the square-root view.
    m.entry_if_else([&] { return equals(c, u"scaled_transfer_function", 0); }, scaled_linear_menu,
                    scaled_square_root_menu);
    // Burst mode is always the last entry, whichever scaled view was chosen.
    m.entry(burst_mode_menu);
}

// The view guided setup picks when the transfer function is 0.
void MenuAttrs_manual_setup_scaled_variable_hh_menu_linear(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Scaled Variable", scaled_linear_entries});
}

// The view guided setup picks for any nonzero transfer function.
void MenuAttrs_manual_setup_scaled_variable_hh_menu_square_root(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Scaled Variable", scaled_square_root_entries});
}

// ---- basic setup ---------------------------------------------------------------------------------------

void MenuAttrs_basic_setup_hh_menu(const item_context& c, IDDMenu* obj) {
    // Alarm/saturation levels close basic setup, linked to the alert setup branch's menu.
    BuildMenuAttrs(c, obj, {u"Basic Setup", basic_setup_entries});
}

void MenuAttrs_basic_setup_device_tagging_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Device Tagging", device_tagging_entries});
}

void MenuAttrs_basic_setup_units_of_measure_damping_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Units of Measure/Damping", units_damping_entries});
}

void MenuAttrs_basic_setup_units_of_measure_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Units of Measure", units_entries});
}

void MenuAttrs_basic_setup_variable_mapping_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Variable Mapping", menu_tables::variable_mapping});
}

void MenuAttrs_basic_setup_analog_output_hh_menu(const item_context& c, IDDMenu* obj) {
    // Basic setup's analog output and the Set Range Points menu share one range-points table.
    BuildMenuAttrs(c, obj, {u"Analog Output", menu_tables::range_points});
}

void MenuAttrs_guided_setup_configure_process_alerts_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Configure Process Alerts", process_alerts_entries});
}

void MenuAttrs_guided_setup_configure_burst_mode_hh_menu(const item_context& c, IDDMenu* obj) {
    // The burst mode entries come from the shared guided table.
    BuildMenuAttrs(c, obj, {u"Configure Burst Mode", menu_tables::guided_burst_mode});
}

// ---- manual setup --------------------------------------------------------------------------------------

void MenuAttrs_manual_setup_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Manual Setup", manual_setup_entries});
}

void MenuAttrs_manual_setup_process_variable_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Process Variable", process_variable_entries});
}

void MenuAttrs_manual_setup_process_variable_pressure_hh_menu(const item_context& c, IDDMenu* obj) {
    // The range values are read-only here, while units, damping and transfer function are shown
    // with display_value.
    BuildMenuAttrs(c, obj, {u"Pressure Setup", pressure_setup_entries});
}

void MenuAttrs_manual_setup_process_variable_temperature_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Sensor Temperature Setup", temperature_setup_entries});
}

void MenuAttrs_manual_setup_analog_output_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Analog Output", analog_output_entries});
}

void MenuAttrs_analog_output_set_range_points_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Set Range Points", menu_tables::range_points});
}

void MenuAttrs_analog_output_sensor_limits_hh_menu(const item_context& c, IDDMenu* obj) {
    // Uses the constant built from the shared sensor limits table above.
    BuildMenuAttrs(c, obj, {u"Sensor Limits", sensor_limits_entries});
}

void MenuAttrs_analog_output_readings_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Readings", readings_entries});
}

void MenuAttrs_manual_setup_scaled_variable_hh_menu(const item_context& c, IDDMenu* obj) {
    // Linked from manual setup; the guided views show only part of these entries.
    BuildMenuAttrs(c, obj, {u"Scaled Variable", scaled_variable_entries});
}

void MenuAttrs_scaled_data_pairs_hh_menu(const item_context& c, IDDMenu* obj) {
    // Shows the two scaled data points, each as its x and then its y.
    BuildMenuAttrs(c, obj, {u"SV Data Points", scaled_data_pairs_entries});
}

}  // namespace t88
