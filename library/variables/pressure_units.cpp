// The pressure unit and alert unit of device variable 0, and the relation that makes the pressure unit the
// unit of every pressure-valued variable.
#include "frame/items.h"
#include "frame/structures.h"
#include "frame/variable.h"
#include "variables/pressure_unit_table.h"

namespace t88 {

namespace {

// The two unit variables are told apart only by their names: one attribute set serves both.
void pressure_unit_variable(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(u"Pressure Units");
    v.help(u"Engineering units displayed with the digital value representation, Minimum Span, Upper Range Value, "
           u"Lower Range Value, Lower Sensor Limit, Upper Sensor Limit and other variables/parameters.");
    pressure_unit_type(v);
}

constexpr item_link pressure_dependents[] = {
    variable_link(u"pressure_value"),
    variable_link(u"pressure_usl"),
    variable_link(u"pressure_lsl"),
    variable_link(u"pressure_minSpan"),
    variable_link(u"pressure_minimumLTP"),
    variable_link(u"pressure_maximumLTP"),
    variable_link(u"pressure_minimumUTP"),
    variable_link(u"pressure_maximumUTP"),
    variable_link(u"pressure_minimum_trim_diff"),
    variable_link(u"pressure_upper_trim_point"),
    variable_link(u"pressure_lower_trim_point"),
    variable_link(u"pressure_alert_hi_level"),
    variable_link(u"pressure_alert_low_level"),
    variable_link(u"scaled_point_x_1"),
    variable_link(u"scaled_point_x_2"),
    variable_link(u"scaled_offset"),
};

}  // namespace

void VarAttrs_pressure_units(const item_context& c, IDDVariable* obj) { pressure_unit_variable(c, obj); }

void VarAttrs_pressure_alert_units(const item_context& c, IDDVariable* obj) { pressure_unit_variable(c, obj); }

void UnitSpecifier_pressure_relation(const item_context& c, IDDUnitRelation* obj) {
    BuildUnitSpecifier(c, obj, {variable_link(u"pressure_units"), pressure_dependents});
}

}  // namespace t88
