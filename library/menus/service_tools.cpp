// The Service Tools tree: its root, the active alerts, the process values, maintenance with the pressure
// calibration, and simulation.
#include "frame/items.h"
#include "frame/menu.h"
#include "menus/shared_entries.h"

namespace t88 {

namespace {

// ---- root and the menus that only show -----------------------------------------------------------------

constexpr menu_entry service_tools_entries[] = {
    {menu_link(u"active_alerts_hh_menu")},
    {menu_link(u"variables_hh_menu")},
    {menu_link(u"maintenance_hh_menu")},
    {menu_link(u"simulate_hh_menu")},
};

// Five value menus, one for each MenuAttrs_variables_* function below.
constexpr menu_entry variables_entries[] = {
    {menu_link(u"variables_pressure_hh_menu")},
    {menu_link(u"variables_scaled_variable_hh_menu")},
    {menu_link(u"variables_analog_output_hh_menu")},
    {menu_link(u"variables_percent_range_hh_menu")},
    {menu_link(u"variables_sensor_temperature_hh_menu")},
};

// Each process value is paired with its data quality, both read-only; the scaled variable and
// sensor temperature follow the same pattern.
constexpr menu_entry pressure_entries[] = {
    {variable_link(u"pressure_value"), display_read_only},
    {variable_link(u"pressure_data_quality"), display_read_only},
};

constexpr menu_entry scaled_variable_entries[] = {
    {variable_link(u"scaled_value"), display_read_only},
    {variable_link(u"scaled_data_quality"), display_read_only},
};

// The same loopCurrent variable the Overview shows read-only.
constexpr menu_entry analog_output_entries[] = {
    {variable_link(u"loopCurrent"), display_read_only},
};

// Percent of range stands alone with no data quality entry, like the analog output.
constexpr menu_entry percent_range_entries[] = {
    {variable_link(u"percentRange"), display_read_only},
};

constexpr menu_entry sensor_temperature_entries[] = {
    {variable_link(u"temperature_value"), display_read_only},
    {variable_link(u"temperature_data_quality"), display_read_only},
};

// ---- maintenance and simulation ------------------------------------------------------------------------

constexpr menu_entry maintenance_entries[] = {
    {menu_link(u"pressure_calibration_hh_menu")},
    {method_link(u"analog_output_calibration_method")},
    {method_link(u"factory_trim_recall_method")},
    {menu_link(u"manual_setup_security_hh_menu")},
    {method_link(u"device_master_reset")},
};

// Damping and transfer function stay editable here.
constexpr menu_entry pressure_calibration_entries[] = {
    {method_link(u"upper_trim")},
    {method_link(u"lower_trim")},
    {method_link(u"zero_trim")},
    {variable_link(u"pressure_damping"), display_value},
    {variable_link(u"transfer_function"), display_value},
    {menu_link(u"last_calibration_points_hh_menu")},
    {menu_link(u"calibration_sensor_limits_hh_menu")},
};

// The stored upper and lower trim points, both read-only.
constexpr menu_entry last_calibration_points_entries[] = {
    {variable_link(u"pressure_upper_trim_point"), display_read_only},
    {variable_link(u"pressure_lower_trim_point"), display_read_only},
};

// Three primary-variable entries at 951, 952 and 953: upper sensor limit, lower sensor limit and
// minimum span.
constexpr auto calibration_sensor_limits_entries = menu_tables::sensor_limits(951);

// Every entry is a method, so simulation offers no variable to edit directly here.
constexpr menu_entry simulate_entries[] = {
    {method_link(u"transmitter_loop_test")},
    {method_link(u"simulate_pressure_method")},
    {method_link(u"simulate_sensor_temperature_method")},
    {method_link(u"simulate_scaled_variable_method")},
};

}  // namespace

// ---- root and the menus that only show -----------------------------------------------------------------

void MenuAttrs_diagnostic_root_menu(const item_context& c, IDDMenu* obj) {
    // Both Service Tools roots build from the same table, unlike the two Overview roots, whose
    // run-time entry differs.
    BuildMenuAttrs(c, obj, {u"Service Tools", service_tools_entries});
}

void MenuAttrs_diagnostic_root_wha_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Service Tools", service_tools_entries});
}

void MenuAttrs_active_alerts_hh_menu(const item_context& c, IDDMenu* obj) {
    // Active Alerts shows the Overview's Device Status table under another label: refresh_alerts
    // first, then the status words read-only.
    BuildMenuAttrs(c, obj, {u"Active Alerts", menu_tables::device_status});
}

// None of the value submenus opened here holds an editable entry.
void MenuAttrs_variables_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Variables", variables_entries});
}

void MenuAttrs_variables_pressure_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Pressure", pressure_entries});
}

void MenuAttrs_variables_scaled_variable_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Scaled Variable", scaled_variable_entries});
}

void MenuAttrs_variables_analog_output_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Analog Output", analog_output_entries});
}

void MenuAttrs_variables_percent_range_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Percent of Range", percent_range_entries});
}

void MenuAttrs_variables_sensor_temperature_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Sensor Temperature", sensor_temperature_entries});
}

// ---- maintenance and simulation ------------------------------------------------------------------------

void MenuAttrs_maintenance_hh_menu(const item_context& c, IDDMenu* obj) {
    // Maintenance reaches manual setup's Security menu, with its link to the full HART Lock menu,
    // alongside the master reset.
    BuildMenuAttrs(c, obj, {u"Maintenance", maintenance_entries});
}

void MenuAttrs_pressure_calibration_hh_menu(const item_context& c, IDDMenu* obj) {
    // The three trims run as methods, and the last two entries open the trim points and sensor
    // limits menus.
    BuildMenuAttrs(c, obj, {u"Pressure Calibration", pressure_calibration_entries});
}

void MenuAttrs_last_calibration_points_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Last Calibration Points", last_calibration_points_entries});
}

void MenuAttrs_calibration_sensor_limits_hh_menu(const item_context& c, IDDMenu* obj) {
    // Built from menu_tables::sensor_limits, so it always has exactly three entries.
    BuildMenuAttrs(c, obj, {u"Sensor Limits", calibration_sensor_limits_entries});
}

void MenuAttrs_simulate_hh_menu(const item_context& c, IDDMenu* obj) {
    // Four methods: the loop test, then pressure, sensor temperature and scaled variable
    // simulation.
    BuildMenuAttrs(c, obj, {u"Simulate", simulate_entries});
}

}  // namespace t88
