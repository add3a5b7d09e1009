// Percent of range (device variable 244) and the analog output (device variable 245) in the shape of device
// variables: the few variables of their own, their collections, whose other members name placeholders, and
// the analog output's unit relation.
#include "frame/items.h"
#include "frame/structures.h"
#include "frame/variable.h"
#include "variables/device_variable_members.h"
#include "variables/device_variable_status.h"

namespace t88 {

namespace {

// The sensor limits of percent of range differ only in their labels; their formats stay "%G".
void percent_range_limit(const item_context& c, IDDVariable* obj, text label) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(label);
    // An empty help is set explicitly, so both sensor limits show no help text.
    v.help(u"");
    v.handling(read_only);
    v.type_float();
}

// A unit variable of one fixed unit, with an empty label and no help or handling.
void single_unit(const item_context& c, IDDVariable* obj, LONG unit, text label) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(u"");
    // The upper bound passed is the unit's own code, so the enumeration holds exactly one labelled
    // value. For percent_range_units that value is 57, labelled "%".
    v.type_enumerated(1, unit);
    v.enum_value(unit, label);
}

constexpr text process_data_quality_help =
    u"Process Data Quality- Indicates the overall process data quality of the device variable value.";

// Aliases for the placeholder variables: dummy_variable is an unsigned of size 1, the float one is
// a float, time_int is an unsigned of size 4, and unsigned_3 is an unsigned of size 3.
constexpr text code = u"dummy_variable";
constexpr text value = u"dummy_variable_float";
constexpr text time = u"dummy_variable_time_int";
constexpr text serial = u"dummy_variable_unsigned_3";

// Fourteen names in the standard member order that pressure.cpp spells out: value, units, data
// quality, limit status, family status, classification, family, the two sensor limits, minimum
// span, damping, update period, write code and serial number. Here classification, family and
// write code get the code placeholder, and minimum span and damping get the float one.
constexpr auto percent_range_members = standard_members({
    u"percentRange", u"percent_range_units", u"percent_range_data_quality", u"percent_range_limit_status",
    u"percent_range_family_status", code, code, u"percent_range_usl", u"percent_range_lsl", value, value, time,
    code, serial,
});

// Same order as above, but the sensor limits are float placeholders too. Only the first five
// members are analog output variables of their own.
constexpr auto analog_output_members = standard_members({
    u"ao_value", u"ao_units", u"ao_data_quality", u"ao_limit_status", u"ao_family_status", code, code, value,
    value, value, value, time, code, serial,
});

// ao_value is the only variable whose unit follows ao_units.
constexpr item_link analog_output_dependents[] = {variable_link(u"ao_value")};

}  // namespace

// ---- percent of range -------------------------------------------------------------------------------------

void VarAttrs_percent_range_usl(const item_context& c, IDDVariable* obj) {
    percent_range_limit(c, obj, u"Upper Sensor Limit");
}

void VarAttrs_percent_range_lsl(const item_context& c, IDDVariable* obj) {
    percent_range_limit(c, obj, u"Lower Sensor Limit");
}

// Code 57 with label "%" is the only value this unit can take.
void VarAttrs_percent_range_units(const item_context& c, IDDVariable* obj) { single_unit(c, obj, 57, u"%|kt|%"); }

void VarAttrs_percent_range_data_quality(const item_context& c, IDDVariable* obj) {
    // Read-only here, whereas the pressure's data quality is built read_write with its own help.
    BuildDataQuality(c, obj, process_data_quality_help, read_only);
}

void VarAttrs_percent_range_limit_status(const item_context& c, IDDVariable* obj) { BuildLimitStatus(c, obj); }

void VarAttrs_percent_range_family_status(const item_context& c, IDDVariable* obj) { BuildFamilyStatus(c, obj); }

void CollectionAttrs_devPercentRange(const item_context& c, IDDCollection* obj) {
    // The collection gets a label but no help.
    BuildCollectionAttrs(c, obj, {u"Percent of Range", std::nullopt, percent_range_members});
}

// ---- analog output ----------------------------------------------------------------------------------------

void VarAttrs_ao_value(const item_context& c, IDDVariable* obj) {
    // ao_value sets no unit itself; it gets one only through UnitSpecifier_ao_relation at the end
    // of this file. By contrast, loopCurrent fixes "mA" with constant_unit.
    var v(c, obj);
    v.label(u"Analog Output");
    v.help(u"Value that tracks the digital value representation, under normal operating modes.");
    v.classes({ClassFlag::DEVICE, ClassFlag::DYNAMIC});
    v.handling(read_only);
    v.type_float();
    v.display_format(u".3f");
    v.edit_format(u"8.3f");
}

// Code 39, labelled "mA", is the sole value of the analog output unit.
void VarAttrs_ao_units(const item_context& c, IDDVariable* obj) { single_unit(c, obj, 39, u"mA"); }

void VarAttrs_ao_data_quality(const item_context& c, IDDVariable* obj) {
    BuildDataQuality(c, obj, process_data_quality_help, read_only);
}

void VarAttrs_ao_limit_status(const item_context& c, IDDVariable* obj) { BuildLimitStatus(c, obj); }

void VarAttrs_ao_family_status(const item_context& c, IDDVariable* obj) { BuildFamilyStatus(c, obj); }

void CollectionAttrs_devAO(const item_context& c, IDDCollection* obj) {
    // Titled "Loop Current", although its own members are the ao_ variables.
    BuildCollectionAttrs(c, obj, {u"Loop Current", std::nullopt, analog_output_members});
}

void UnitSpecifier_ao_relation(const item_context& c, IDDUnitRelation* obj) {
    // ao_units is the unit, and analog_output_dependents lists the variables that take it.
    BuildUnitSpecifier(c, obj, {variable_link(u"ao_units"), analog_output_dependents});
}

}  // namespace t88
