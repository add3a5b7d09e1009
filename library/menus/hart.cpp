// The HART branch of manual setup: the dynamic-variable mapping, the polling address, and the burst mode
// set-up with a read-only view of all three burst messages.
#include <array>
#include <cstddef>

#include "frame/items.h"
#include "frame/menu.h"
#include "menus/shared_entries.h"

namespace t88 {

namespace {

// The HART branch opens three submenus, each built by the MenuAttrs function of the same name
// below.
constexpr menu_entry hart_entries[] = {
    {menu_link(u"manual_setup_hart_variable_mapping_hh_menu")},
    {menu_link(u"manual_setup_hart_communication_settings_hh_menu")},
    {menu_link(u"manual_setup_burst_mode_configuration_hh_menu")},
};

// The polling address is only shown here; changing it goes through change_polling_address_method.
constexpr menu_entry communication_settings_entries[] = {
    {variable_link(u"polling_address"), display_read_only},
    {method_link(u"change_polling_address_method")},
};

// Messages 2 and 3 are configured by methods, while message 1's settings come from the shared
// burst mode configuration table. The first entry opens the read-only views of all three messages.
constexpr menu_entry additional_messages_entries[] = {
    {menu_link(u"configure_additional_messages_view_hh_menu")},
    {method_link(u"configure_message_2_method")},
    {method_link(u"configure_message_3_method")},
};

constexpr menu_entry messages_view_entries[] = {
    {menu_link(u"configure_additional_messages_1_view_hh_menu")},
    {menu_link(u"configure_additional_messages_2_view_hh_menu")},
    {menu_link(u"configure_additional_messages_3_view_hh_menu")},
};

// The views of the three messages show every setting read-only; message 1 has neither trigger level nor
// maximum update period.
constexpr menu_entry message_1_view_entries[] = {
    {variable_link(u"compat_burst_mode_0"), display_read_only},
    {variable_link(u"burst_command_number"), display_read_only},
    {menu_link(u"configure_additional_messages_1_variables_hh_menu")},
    {variable_link(u"burst_message_trigger_mode"), display_read_only},
    {variable_link(u"update_period_int"), display_read_only},
};
// The shared message 1 variables carry no qualifiers; the view gives each of the four
// display_read_only, and with no menu entries nothing is relinked.
constexpr auto message_1_variables_view = menu_tables::read_only_view(menu_tables::burst_message_1_variables);

// The settings of burst message 2 or 3 and its four variables, all shown read-only: the message's view
// opens the menu of its variables third.
struct message_settings {
    // Each field holds a name passed to variable_link or menu_link. message_2 and message_3 fill
    // them by position, so this order must match theirs.
    text mode, command, variables_menu, trigger_mode, trigger_level, update_period, max_update_period;
    // Index i becomes the i-th entry built by message_variables.
    std::array<text, 4> variables;
};
// Seven entries in a fixed order. Against message 1's five, it adds the trigger level and the
// maximum update period, and the variables menu link carries no qualifier.
constexpr std::array<menu_entry, 7> message_view(const message_settings& m) {
    return {{
        {variable_link(m.mode), display_read_only},
        {variable_link(m.command), display_read_only},
        {menu_link(m.variables_menu)},
        {variable_link(m.trigger_mode), display_read_only},
        {variable_link(m.trigger_level), display_read_only},
        {variable_link(m.update_period), display_read_only},
        {variable_link(m.max_update_period), display_read_only},
    }};
}
constexpr std::array<menu_entry, 4> message_variables(const message_settings& m) {
    std::array<menu_entry, 4> out{};
    // Keeps the order of m.variables: for message 2, compat_burst_vars_0_1 becomes the first entry
    // and compat_burst_vars_3_1 the fourth.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = {variable_link(m.variables[i]), display_read_only};
    return out;
}

// Names with suffix _1 belong to burst message 2 and _2 to message 3, because message 1 uses the
// _0 and unsuffixed names. The third field is the variables menu that
// MenuAttrs_configure_additional_messages_2_variables_hh_menu builds.
constexpr message_settings message_2 = {
    u"compat_burst_mode_1", u"compat_burst_cmd_1", u"configure_additional_messages_2_variables_hh_menu",
    u"compat_burst_trig_mode_1", u"compat_burst_trig_level_1", u"compat_update_per_int_1",
    u"compat_max_update_per_int_1",
    {u"compat_burst_vars_0_1", u"compat_burst_vars_1_1", u"compat_burst_vars_2_1", u"compat_burst_vars_3_1"},
};
constexpr message_settings message_3 = {
    u"compat_burst_mode_2", u"compat_burst_cmd_2", u"configure_additional_messages_3_variables_hh_menu",
    u"compat_burst_trig_mode_2", u"compat_burst_trig_level_2", u"compat_update_per_int_2",
    u"compat_max_update_per_int_2",
    {u"compat_burst_vars_0_2", u"compat_burst_vars_1_2", u"compat_burst_vars_2_2", u"compat_burst_vars_3_2"},
};
// Evaluated at compile time, giving seven view entries and four variable entries per message with
// no table written out by hand.
constexpr auto message_2_view_entries = message_view(message_2);
constexpr auto message_2_variables_entries = message_variables(message_2);
constexpr auto message_3_view_entries = message_view(message_3);
constexpr auto message_3_variables_entries = message_variables(message_3);

}  // namespace

void MenuAttrs_manual_setup_hart_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"HART", hart_entries});
}

// A shared table, so a change to it reaches both menus that show Variable Mapping.
void MenuAttrs_manual_setup_hart_variable_mapping_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Variable Mapping", menu_tables::variable_mapping});
}

void MenuAttrs_manual_setup_hart_communication_settings_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Communication Settings", communication_settings_entries});
}

void MenuAttrs_manual_setup_burst_mode_configuration_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Burst Mode Configuration", menu_tables::burst_mode_configuration});
}

// Under burst mode configuration the message 1 variables keep no qualifiers. The view further down
// shows the same four read-only under the same label.
void MenuAttrs_configure_burst_mode_variables_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Message 1 Variables", menu_tables::burst_message_1_variables});
}

void MenuAttrs_configure_additional_messages_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Configure Additional Messages", additional_messages_entries});
}

void MenuAttrs_configure_additional_messages_view_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"View Current Configuration", messages_view_entries});
}

// The third entry opens configure_additional_messages_1_variables_hh_menu, the read-only variables
// view.
void MenuAttrs_configure_additional_messages_1_view_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Burst Message 1", message_1_view_entries});
}

void MenuAttrs_configure_additional_messages_1_variables_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Message 1 Variables", message_1_variables_view});
}

// Built from message_view(message_2), so its third entry opens the message 2 variables menu below.
void MenuAttrs_configure_additional_messages_2_view_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Burst Message 2", message_2_view_entries});
}

void MenuAttrs_configure_additional_messages_2_variables_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Message 2 Variables", message_2_variables_entries});
}

void MenuAttrs_configure_additional_messages_3_view_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Burst Message 3", message_3_view_entries});
}

void MenuAttrs_configure_additional_messages_3_variables_hh_menu(const item_context& c, IDDMenu* obj) {
    BuildMenuAttrs(c, obj, {u"Message 3 Variables", message_3_variables_entries});
}

}  // namespace t88
