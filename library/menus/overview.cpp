// The Overview tree: the primary variable's value, the loop current and the range at a glance, and the
// status and device information menus below them.
#include <array>

#include "frame/items.h"
#include "frame/menu.h"
#include "menus/shared_entries.h"

namespace t88 {

namespace {

// The two Overview menus differ only in where their run-time entry is written.
constexpr std::array<menu_entry, 7> overview_entries(SHORT runtime_line) {
    // Seven entries; only the third, the primary variable's DIGITAL_VALUE, takes the argument, and
    // both Overview menus share the other six.
    return {{
        {menu_link(u"device_status_hh_menu")},
        {menu_link(u"communication_status_hh_menu")},
        primary_variable_entry(runtime_line, u"DIGITAL_VALUE"),
        {variable_link(u"loopCurrent"), display_read_only},
        {variable_link(u"upperRange_value"), display_read_only},
        {variable_link(u"lowerRange_value"), display_read_only},
        {menu_link(u"device_information_hh_menu")},
    }};
}

// Each menu passes its own line value for its run-time entry; overview_wha is the table of the wha
// root menu.
constexpr auto overview = overview_entries(22);
constexpr auto overview_wha = overview_entries(37);

constexpr menu_entry communication_status_entries[] = {
    {method_link(u"communication_change_method")},
};

// Unlike manual setup's Device Information, this opens the read-only identification, the
// eight-entry sensor table, and the alarm levels and security menus.
constexpr menu_entry device_information_entries[] = {
    {menu_link(u"device_information_identification_hh_menu_ro")},
    {menu_link(u"device_information_revisions_hh_menu")},
    {menu_link(u"sensor_information_hh_menu")},
    {menu_link(u"device_information_alarm_levels_hh_menu")},
    {menu_link(u"device_information_security_hh_menu")},
};

}  // namespace

void MenuAttrs_process_variables_root_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Overview", overview});
}

// Same label and entries as the Overview above, except the line of the run-time entry.
void MenuAttrs_process_variables_root_wha_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Overview", overview_wha});
}

void MenuAttrs_device_status_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Device Status", menu_tables::device_status});
}

// The communication status menu holds a single method and no variables.
void MenuAttrs_communication_status_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Communication Status", communication_status_entries});
}

void MenuAttrs_device_information_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Device Information", device_information_entries});
}

// alarm_levels is the first five entries of the alarm and saturation table, so the configure
// method is left out.
void MenuAttrs_device_information_alarm_levels_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Alarm Levels", menu_tables::alarm_levels});
}

void MenuAttrs_device_information_security_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Security", menu_tables::security});
}

// hart_lock_state keeps only the lock state entry of the HART lock table.
void MenuAttrs_security_hart_lock_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"HART Lock", menu_tables::hart_lock_state});
}

}  // namespace t88
