// The menus at the top: the one the host writes from, the root of the menu tree, and the alarm direction.
#include "frame/items.h"
#include "frame/menu.h"

namespace t88 {

namespace {

constexpr menu_entry upload_entries[] = {
    {variable_link(u"primary_variable_code")},
    {variable_link(u"transfer_function")},
    {variable_link(u"pressure_units")},
    {variable_link(u"lowerRange_value")},
    {variable_link(u"upperRange_value")},
    {variable_link(u"temperature_units")},
};

// Overview, Configure, Service Tools.
constexpr menu_entry root_entries[] = {
    {menu_link(u"process_variables_root_menu")},
    {menu_link(u"device_root_menu")},
    {menu_link(u"diagnostic_root_menu")},
};

constexpr menu_entry loop_alarm_entries[] = {
    {variable_link(u"loop_alarm_code"), display_value},
};

}  // namespace

void MenuAttrs_upload_variables(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Write Variables", upload_entries});
}

void MenuAttrs_root_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Online|fr|Exploitation|de|Online|kt|onnrainn", root_entries});
}

void MenuAttrs_select_loop_alarm(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Configure Alarm Direction", loop_alarm_entries});
}

}  // namespace t88
