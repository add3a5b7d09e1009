// The unit relations of the temperature and the scaled variable, and the refresh relations of the main file:
// a change of a device variable's unit, of the primary variable's mapping or of a range value makes the host
// read the values that depend on it again. Refreshed entries written deviceVariables[code].MEMBER are
// resolved at every request and follow the device variable the code selects.
#include "frame/items.h"
#include "frame/sources.h"
#include "frame/structures.h"

namespace t88 {

namespace {

constexpr runtime_reference device_variable_member(SHORT code, text name, SHORT line, SHORT column) {
    return runtime_ref(u"deviceVariables", sources::in_main(line, column), at(code), member(name));
}

// The member of the device variable mapped into the primary slot.
constexpr runtime_reference primary_variable_member(text name, SHORT line) {
    return runtime_ref(u"deviceVariables", sources::in_main(line, 44), at(u"primary_variable_code"), member(name));
}

constexpr item_link temperature_dependents[] = {
    variable_link(u"temperature_value"),          variable_link(u"sensor_temperature_usl"),
    variable_link(u"sensor_temperature_lsl"),     variable_link(u"temperature_minSpan"),
    variable_link(u"temperature_alert_hi_level"), variable_link(u"temperature_alert_low_level"),
};

constexpr item_link scaled_dependents[] = {
    variable_link(u"scaled_value"),   variable_link(u"scaled_usl"),           variable_link(u"scaled_lsl"),
    variable_link(u"scaled_minSpan"), variable_link(u"scaled_low_flow_cutoff"),
};

constexpr item_link temperature_watched[] = {
    runtime_link(device_variable_member(1, u"DIGITAL_UNITS", 1261, 24)),
};
constexpr item_link temperature_refreshed[] = {
    runtime_link(device_variable_member(1, u"DIGITAL_VALUE", 1262, 28)),
    variable_link(u"sensor_temperature_usl"),
    variable_link(u"sensor_temperature_lsl"),
};

constexpr item_link pressure_watched[] = {
    runtime_link(device_variable_member(0, u"DIGITAL_UNITS", 1276, 24)),
};
// The sensor limits stand here twice: through the array and by name.
constexpr item_link pressure_refreshed[] = {
    runtime_link(device_variable_member(0, u"DIGITAL_VALUE", 1277, 28)),
    runtime_link(device_variable_member(0, u"UPPER_SENSOR_LIMIT", 1278, 28)),
    runtime_link(device_variable_member(0, u"LOWER_SENSOR_LIMIT", 1279, 28)),
    variable_link(u"pressure_usl"),
    variable_link(u"pressure_lsl"),
};

constexpr item_link unit_or_mapping_watched[] = {
    variable_link(u"pressure_units"),
    variable_link(u"temperature_units"),
    variable_link(u"primary_variable_code"),
};
constexpr item_link unit_or_mapping_refreshed[] = {
    variable_link(u"compat_burst_trig_mode_1"),  variable_link(u"compat_burst_trig_mode_2"),
    variable_link(u"trigger_level"),             variable_link(u"compat_burst_trig_level_1"),
    variable_link(u"compat_burst_trig_level_2"), variable_link(u"upperRange_value"),
    variable_link(u"lowerRange_value"),
};

constexpr item_link range_watched[] = {variable_link(u"upperRange_value"), variable_link(u"lowerRange_value")};
constexpr item_link range_refreshed[] = {
    runtime_link(primary_variable_member(u"DIGITAL_VALUE", 4213)),
    runtime_link(primary_variable_member(u"MINIMUM_SPAN", 4214)),
    variable_link(u"pressure_data_quality"),
    variable_link(u"scaled_data_quality"),
    variable_link(u"loopCurrent"),
    variable_link(u"percentRange"),
    variable_link(u"temperature_data_quality"),
};

}  // namespace

void UnitSpecifier_temperature_relation(const item_context& c, IDDUnitRelation* obj) {
    BuildUnitSpecifier(c, obj, {variable_link(u"temperature_units"), temperature_dependents});
}

void UnitSpecifier_scaled_units_refresh(const item_context& c, IDDUnitRelation* obj) {
    BuildUnitSpecifier(c, obj, {variable_link(u"scaled_variable_units"), scaled_dependents});
}

void RefreshSpecifier_temp_relation(const item_context& c, IDDRefreshRelation* obj) {
    BuildRefreshSpecifier(c, obj, {temperature_watched, temperature_refreshed});
}

void RefreshSpecifier_pres_relation(const item_context& c, IDDRefreshRelation* obj) {
    BuildRefreshSpecifier(c, obj, {pressure_watched, pressure_refreshed});
}

void RefreshSpecifier_pressue_refresh(const item_context& c, IDDRefreshRelation* obj) {
    BuildRefreshSpecifier(c, obj, {unit_or_mapping_watched, unit_or_mapping_refreshed});
}

void RefreshSpecifier_range_refresh(const item_context& c, IDDRefreshRelation* obj) {
    BuildRefreshSpecifier(c, obj, {range_watched, range_refreshed});
}

}  // namespace t88
