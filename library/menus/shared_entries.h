// Entry tables that several menus show, under the same label or another: each table is written once.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "frame/menu.h"

namespace t88::menu_tables {

// Device Status and Active Alerts.
inline constexpr menu_entry device_status[] = {
    {method_link(u"refresh_alerts")},
    {variable_link(u"device_status"), display_read_only},
    {variable_link(u"device_specific_status_0"), display_read_only},
    {variable_link(u"device_specific_status_1"), display_read_only},
    {variable_link(u"device_specific_status_2"), display_read_only},
    {variable_link(u"device_specific_status_3"), display_read_only},
    {variable_link(u"device_specific_status_4"), display_read_only},
    {variable_link(u"standardized_status_0"), display_read_only},
};

// The alarm and saturation levels, read-only, then the method that configures them (the Overview's Alarm
// Levels shows the levels alone).
inline constexpr menu_entry alarm_saturation[] = {
    {variable_link(u"loop_alarm_code"), display_read_only},
    {variable_link(u"high_alarm_level"), display_read_only},
    {variable_link(u"high_saturation_level"), display_read_only},
    {variable_link(u"low_saturation_level"), display_read_only},
    {variable_link(u"low_alarm_level"), display_read_only},
    {method_link(u"configure_alarm_and_saturation_method")},
};
inline constexpr auto alarm_levels = std::span(alarm_saturation).first<5>();

// Security, in the device information and in manual setup.
inline constexpr menu_entry security[] = {
    {variable_link(u"write_protect"), display_read_only},
    {menu_link(u"manual_setup_security_hart_lock_hh_menu")},
};

// HART Lock: the lock state, then the method that locks and unlocks (the Overview's HART Lock shows the
// state alone).
inline constexpr menu_entry hart_lock[] = {
    {variable_link(u"lock_device_status_code"), display_value},
    {method_link(u"lock_unlock_device")},
};
inline constexpr auto hart_lock_state = std::span(hart_lock).first<1>();

// Variable Mapping, in basic setup and in the HART setup.
inline constexpr menu_entry variable_mapping[] = {
    {variable_link(u"primary_variable_code"), display_value},
    {variable_link(u"secondary_variable_code"), display_value},
    {variable_link(u"tertiary_variable_code"), display_value},
    {variable_link(u"quaternary_variable_code"), display_value},
};

// The settings of burst message 1, without qualifiers; the burst mode configuration adds the menu of the
// other messages after them, the guided setup shows the first three.
inline constexpr menu_entry burst_mode_configuration[] = {
    {variable_link(u"compat_burst_mode_0")},
    {variable_link(u"burst_command_number")},
    {menu_link(u"configure_burst_mode_variables_hh_menu")},
    {menu_link(u"configure_additional_messages_hh_menu")},
};
inline constexpr auto guided_burst_mode = std::span(burst_mode_configuration).first<3>();

// The four variables of burst message 1, without qualifiers.
inline constexpr menu_entry burst_message_1_variables[] = {
    {variable_link(u"burst_variable_code_1")},
    {variable_link(u"burst_variable_code_2")},
    {variable_link(u"burst_variable_code_3")},
    {variable_link(u"burst_variable_code_4")},
};

// The range points, editable (basic setup's Analog Output and manual setup's Set Range Points).
inline constexpr menu_entry range_points[] = {
    {variable_link(u"primary_variable_code"), display_read_only},
    {variable_link(u"upperRange_value"), display_value},
    {variable_link(u"lowerRange_value"), display_value},
};

// Sensor Limits of the primary variable: three run-time entries on consecutive source lines.
constexpr std::array<menu_entry, 3> sensor_limits(SHORT first_line) {
    return {
        primary_variable_entry(first_line, u"UPPER_SENSOR_LIMIT"),
        primary_variable_entry(static_cast<SHORT>(first_line + 1), u"LOWER_SENSOR_LIMIT"),
        primary_variable_entry(static_cast<SHORT>(first_line + 2), u"MINIMUM_SPAN"),
    };
}


// The read-only view of a table: every variable entry shows its value read-only, and the entry that opens
// `writable_menu` opens `read_only_menu` instead; all other entries stay as they are.
template <std::size_t N>
constexpr std::array<menu_entry, N> read_only_view(const menu_entry (&entries)[N], text writable_menu = {},
                                                   text read_only_menu = {}) {
    std::array<menu_entry, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = entries[i];
        const item_link& item = entries[i].item;
        if (item.kind == ItemKind::VARIABLE) out[i].qualifiers = display_read_only;
        else if (item.kind == ItemKind::MENU && !writable_menu.empty() && item.name == writable_menu)
            out[i].item = menu_link(read_only_menu);
    }
    return out;
}

}  // namespace t88::menu_tables
