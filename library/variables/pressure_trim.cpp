// The sensor trim of the pressure: the last trim points, the trim points supported, the limits a trim must
// keep to, and the unit the trim points go with.
#include "frame/items.h"
#include "frame/variable.h"
#include "variables/pressure_float.h"
#include "variables/pressure_unit_table.h"

namespace t88 {

namespace {

// The two trim points differ only in their texts.
void trim_point(const item_context& c, IDDVariable* obj, text label, text help) {
    var v(c, obj);
    v.label(label);
    v.help(help);
    // Trim points carry class_flag_0, where the limits below carry DEVICE, and unlike those limits
    // they are read_write.
    v.classes({ClassFlag::class_flag_0});
    v.handling(read_write);
    // Pressure formats apply, and both trim points are listed among the pressure unit relation's
    // dependents, so they display in the pressure unit.
    pressure_float_type(v);
}

// The five limits differ only in their texts; their edit format stays "%G".
void trim_limit(const item_context& c, IDDVariable* obj, text label, text help) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(label);
    v.help(help);
    v.handling(read_only);
    v.type_float();
    // Display keeps three decimals, so a limit of 0.5 shows as "0.500".
    v.display_format(u".3f");
}

}  // namespace

void VarAttrs_pressure_lower_trim_point(const item_context& c, IDDVariable* obj) {
    trim_point(c, obj, u"Lower Calib Pt", u"The pressure at which the last low sensor trim was performed.");
}

void VarAttrs_pressure_upper_trim_point(const item_context& c, IDDVariable* obj) {
    trim_point(c, obj, u"Upper Calib Pt", u"The pressure at which the last upper sensor trim was performed.");
}

void VarAttrs_pressure_trim_support(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(u"Presure Trim Support");
    v.help(u"Trim Points Supported- Indicates the trim points that are supported by the device variable during a "
           u"trim procedure.");
    v.handling(read_only);
    // The upper bound 3 matches the three values whose labels are copied on the next line.
    v.type_enumerated(1, 3);
    // Each of values 1, 2 and 3 takes its label from trim_point_codes, so these entries show the
    // same texts as that variable.
    for (LONG value : {1, 2, 3}) v.copy_enum_label(value, u"trim_point_codes");
}

// The five limits are read_only with a fixed display format, unlike the trim points. All five are
// still listed as dependents of the pressure unit relation.
void VarAttrs_pressure_minimumLTP(const item_context& c, IDDVariable* obj) {
    trim_limit(c, obj, u"Pressure Minimum Lower Trim",
               u"Minimum Lower Trim Point- The lowest applied process value that can be used duirng a low trim "
               u"procedure (ie, no value lower than this will be accepted by the instrument).");
}

void VarAttrs_pressure_maximumLTP(const item_context& c, IDDVariable* obj) {
    trim_limit(c, obj, u"Pressure Maximum Lower Trim",
               u"Maximum Lower Trim Point- The highest applied process value that can be used duirng a low trim "
               u"procedure (ie, no value higher than this will be accepted by the instrument).");
}

void VarAttrs_pressure_minimumUTP(const item_context& c, IDDVariable* obj) {
    trim_limit(c, obj, u"Pressure Minimum Upper Trim",
               u"Minimum Upper Trim Point- The lowest applied process value that can be used duirng a high trim "
               u"procedure (ie, no value lower than this will be accepted by the instrument).");
}

void VarAttrs_pressure_maximumUTP(const item_context& c, IDDVariable* obj) {
    trim_limit(c, obj, u"Pressure Maximum Upper Trim",
               u"Maximum Upper Trim Point- The highest applied process value that can be used duirng a high trim "
               u"procedure (ie, no value higher than this will be accepted by the instrument).");
}

void VarAttrs_pressure_minimum_trim_diff(const item_context& c, IDDVariable* obj) {
    trim_limit(c, obj, u"Pressure Minimum Trim Diff",
               u"Minimum Trim Differential- The minimum acceptable difference between the upper and lower trim "
               u"points.");
}

// The pressure unit's values without its label, help or handling.
void VarAttrs_pressure_trim_units(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    // pressure_unit_type gives this variable the same codes as pressure_units and
    // pressure_alert_units, so a row added to PressureUnitTable appears in all three.
    pressure_unit_type(v);
}

}  // namespace t88
