// Entry tables that several menus show, under the same label or another: each table is written once.
#pragma once

#include <array>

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

// The alarm and saturation levels, read-only (the alarm and saturation setup adds a method after them).
inline constexpr menu_entry alarm_levels[] = {
    {variable_link(u"loop_alarm_code"), display_read_only},
    {variable_link(u"high_alarm_level"), display_read_only},
    {variable_link(u"high_saturation_level"), display_read_only},
    {variable_link(u"low_saturation_level"), display_read_only},
    {variable_link(u"low_alarm_level"), display_read_only},
};

// Security, in the device information and in manual setup.
inline constexpr menu_entry security[] = {
    {variable_link(u"write_protect"), display_read_only},
    {menu_link(u"manual_setup_security_hart_lock_hh_menu")},
};

// Variable Mapping, in basic setup and in the HART setup.
inline constexpr menu_entry variable_mapping[] = {
    {variable_link(u"primary_variable_code"), display_value},
    {variable_link(u"secondary_variable_code"), display_value},
    {variable_link(u"tertiary_variable_code"), display_value},
    {variable_link(u"quaternary_variable_code"), display_value},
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

}  // namespace t88::menu_tables
