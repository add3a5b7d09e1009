// The alert setup branch of Configure: the pressure and temperature process alerts and the analog output's
// alarm and saturation levels, each with the method that configures them.
#include "frame/items.h"
#include "frame/menu.h"
#include "menus/shared_entries.h"

namespace t88 {

namespace {

constexpr menu_entry alert_setup_entries[] = {
    {menu_link(u"alert_setup_pressure_hh_menu")},
    {menu_link(u"alert_setup_temperature_hh_menu")},
    {menu_link(u"alert_setup_alarm_saturation_hh_menu")},
};

// The process alerts: the configuring method first, then mode, high and low level, read-only.
constexpr menu_entry pressure_alert_entries[] = {
    {method_link(u"configure_pressure_alert_method")},
    {variable_link(u"pressure_alert_mode"), display_read_only},
    {variable_link(u"pressure_alert_hi_level"), display_read_only},
    {variable_link(u"pressure_alert_low_level"), display_read_only},
};

constexpr menu_entry temperature_alert_entries[] = {
    {method_link(u"configure_temperature_alert_method")},
    {variable_link(u"temperature_alert_mode"), display_read_only},
    {variable_link(u"temperature_alert_hi_level"), display_read_only},
    {variable_link(u"temperature_alert_low_level"), display_read_only},
};

}  // namespace

void MenuAttrs_alert_setup_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Alert Setup", alert_setup_entries});
}

void MenuAttrs_alert_setup_pressure_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Pressure Alert", pressure_alert_entries});
}

void MenuAttrs_alert_setup_temperature_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Temperature Alert", temperature_alert_entries});
}

void MenuAttrs_alert_setup_alarm_saturation_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Alarm/Saturation Levels", menu_tables::alarm_saturation});
}

}  // namespace t88
