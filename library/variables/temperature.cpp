// Device variable 1, the sensor temperature: its value, sensor limits, span, damping and units, its status
// fields, and the collection that gathers them under the standard device-variable member names.
#include "frame/items.h"
#include "frame/structures.h"
#include "frame/variable.h"
#include "variables/device_variable_members.h"
#include "variables/device_variable_status.h"

namespace t88 {

namespace {

// The sensor limits and the span differ only in their texts; their edit format stays "%G".
void temperature_limit(const item_context& c, IDDVariable* obj, text label, text help) {
    // The display format 6.2f matches the temperature value's own format, so the limits and the
    // value print alike. The scaled variable's limits, by contrast, choose their format from the
    // context at run time.
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(label);
    v.help(help);
    v.handling(read_only);
    v.type_float();
    v.display_format(u"6.2f");
}

// The unit and the alert unit are told apart only by their names.
void temperature_unit_variable(const item_context& c, IDDVariable* obj) {
    // The unit and the alert unit both call this one definition, so the alert unit offers exactly
    // the codes the main unit does. Changing a code here changes both.
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(u"Sensor Temp Units");
    v.help(u"Engineering unit to be displayed with the Digital Value representation, Minimum Span, Upper Range "
           u"Value, Lower Range Value, Lower Sensor Limit and Upper Sensor Limit.");
    // An enumeration of size 1 in which only codes 32 and 33 are listed, each with a short and a
    // long name.
    v.type_enumerated(1, 33);
    v.enum_value(32, u"degC", u"Degrees Celsius");
    v.enum_value(33, u"degF", u"Degrees Fahrenheit");
}

// The member names go to measured_members in its fixed order. The unit text is empty here, where
// the scaled variable passes "Units", and four alert variables are linked as extra members. Unlike
// the scaled variable, the damping member is the temperature's own.
constexpr auto temperature_members = measured_members(
    {u"temperature_value", u"temperature_units", u"temperature_data_quality", u"temperature_limit_status",
     u"temperature_family_status", u"temperature_classification", u"temperature_family", u"sensor_temperature_usl",
     u"sensor_temperature_lsl", u"temperature_minSpan", u"temperature_damping", u"temperature_update_period_int",
     u"temperature_write_dev_var_code", u"temperature_serialNum"},
    u"",
    {
        {u"ALERT_MODE", variable_link(u"temperature_alert_mode")},
        {u"ALERT_UNITS", variable_link(u"temperature_alert_units")},
        {u"ALERT_HI_LEVEL", variable_link(u"temperature_alert_hi_level")},
        {u"ALERT_LOW_LEVEL", variable_link(u"temperature_alert_low_level")},
    });

}  // namespace

// ---- value, sensor limits, span, damping and units --------------------------------------------------------

void VarAttrs_temperature_value(const item_context& c, IDDVariable* obj) {
    // Among the variables defined directly in this file, only the value has the DYNAMIC class; the
    // limits, damping and units have DEVICE alone.
    var v(c, obj);
    v.label(u"Sensor Temperature");
    v.help(u"Temperature of the sensor that is making the process measurement.");
    v.classes({ClassFlag::DEVICE, ClassFlag::DYNAMIC});
    v.handling(read_write);
    v.type_float();
    v.display_format(u"6.2f");
    v.edit_format(u"6.2f");
}

void VarAttrs_sensor_temperature_usl(const item_context& c, IDDVariable* obj) {
    temperature_limit(c, obj, u"Upper Sensor Limit", u"The upper limit allowed for the value.");
}

void VarAttrs_sensor_temperature_lsl(const item_context& c, IDDVariable* obj) {
    temperature_limit(c, obj, u"Lower Sensor Limit", u"The lower limit allowed for the value.");
}

// The temperature has its own damping, whereas the scaled variable links to pressure_damping. Its
// unit is fixed at Seconds through constant_unit, so no unit variable is involved.
void VarAttrs_temperature_damping(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(u"Damping");
    v.help(u"Damping time constant that is applied to both the digital value and the analog value of the primary "
           u"purpose variable. Damping is used to reduce the effect of errant measurements or measurements that "
           u"experience constant fluctuations. The damping value is always expressed in seconds.");
    v.handling(read_write);
    v.type_float();
    v.constant_unit(u"Seconds");
}

void VarAttrs_temperature_minSpan(const item_context& c, IDDVariable* obj) {
    temperature_limit(c, obj, u"Minimum Span",
                      u"Defines the smallest allowable difference between the Upper Range Value and the Lower Range "
                      u"Value.");
}

void VarAttrs_temperature_units(const item_context& c, IDDVariable* obj) { temperature_unit_variable(c, obj); }

// The alert unit, linked as ALERT_UNITS in the collection, is built exactly like the main unit.
void VarAttrs_temperature_alert_units(const item_context& c, IDDVariable* obj) { temperature_unit_variable(c, obj); }

// ---- status fields ----------------------------------------------------------------------------------------

void VarAttrs_temperature_data_quality(const item_context& c, IDDVariable* obj) {
    // Of the status builders used here, only the data-quality builder takes a help text and a
    // handling, and read_write is passed through to it.
    BuildDataQuality(c, obj, u"Status for sensor temperature variable.", read_write);
}

void VarAttrs_temperature_limit_status(const item_context& c, IDDVariable* obj) { BuildLimitStatus(c, obj); }

void VarAttrs_temperature_family_status(const item_context& c, IDDVariable* obj) { BuildFamilyStatus(c, obj); }

void VarAttrs_temperature_classification(const item_context& c, IDDVariable* obj) { BuildClassification(c, obj); }

void VarAttrs_temperature_family(const item_context& c, IDDVariable* obj) { BuildDeviceFamily(c, obj); }

void VarAttrs_temperature_serialNum(const item_context& c, IDDVariable* obj) { BuildSerialNumber(c, obj); }

void VarAttrs_temperature_update_period_int(const item_context& c, IDDVariable* obj) { BuildUpdatePeriod(c, obj); }

void VarAttrs_temperature_write_dev_var_code(const item_context& c, IDDVariable* obj) {
    // The text passed is this write code's description; the other status builders in this file
    // take no text.
    BuildWriteCode(c, obj, u"Temperature write dev var code");
}

// ---- the collection ----------------------------------------------------------------------------------------

void CollectionAttrs_devTemperature(const item_context& c, IDDCollection* obj) {
    // The collection is labelled Sensor Temperature, has no help (std::nullopt) and uses the
    // member list built above.
    BuildCollectionAttrs(c, obj, {u"Sensor Temperature", std::nullopt, temperature_members});
}

}  // namespace t88
