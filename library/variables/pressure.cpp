// Device variable 0, the pressure: its value, sensor limits and span, its properties and status fields, and
// the collection that gathers them under the standard device-variable member names.
#include "frame/items.h"
#include "frame/structures.h"
#include "frame/variable.h"
#include "variables/device_variable_members.h"
#include "variables/device_variable_status.h"
#include "variables/pressure_float.h"

namespace t88 {

namespace {

// The three sensor limits differ only in their texts; their classes come before the label.
void sensor_limit(const item_context& c, IDDVariable* obj, text label, text help) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(label);
    v.help(help);
    v.handling(read_only);
    // Formats come from SelectPressureFormat, as for the pressure value, so limits and value
    // display alike. All three variables built here are also dependents of the pressure unit
    // relation.
    pressure_float_type(v);
}

// Used only by the TRIM_POINT_UNITS member. VarAttrs_pressure_trim_units sets no label or help of
// its own, so the collection entry is where these texts appear.
constexpr text trim_unit_description = u"Trim unit|fr|Unité ajustage|de|Abgleicheinheit|kt|torimu tanni";
constexpr text trim_unit_help =
    u"Sensor Trim Unit- Unit associated with the Sensor Lower Trim and Sensor Upper Trim."
    u"|fr|Unité d'ajustage de capteur- Unité associée aux points d'ajustage supérieur et inférieur du capteur."
    u"|de|Einheit Sensorabgleich- Einheit verwendet beim oberen und unteren Sensorabgleich."
    u"|kt|sennsa-torimu tanni - sennsa- .b.Lower/Upper .e.torimudesiyousareru tanninokotodesu.";

// Unlike the percent of range and analog output lists, all fourteen standard names here are real
// pressure variables, in the same order. The trim entries after them carry their own label and
// help. The four alert entries give only a name and a link.
constexpr auto pressure_members = measured_members(
    {u"pressure_value", u"pressure_units", u"pressure_data_quality", u"pressure_limit_status",
     u"pressure_family_status", u"pressure_classification", u"pressure_family", u"pressure_usl", u"pressure_lsl",
     u"pressure_minSpan", u"pressure_damping", u"pressure_update_period_int", u"pressure_write_dev_var_code",
     u"pressure_serialNum"},
    u"Units",
    {
        {u"TRIM_POINT_UNITS", variable_link(u"pressure_trim_units"), trim_unit_description, trim_unit_help},
        {u"LOWER_TRIM_POINT", variable_link(u"pressure_lower_trim_point"), u"Lower trim",
         u"Lower Trim Point- Applied process input at which the last lower trim of the device variable was "
         u"performed."},
        {u"UPPER_TRIM_POINT", variable_link(u"pressure_upper_trim_point"), u"Upper trim",
         u"Upper Trim Point- Applied process input at which the last upper trim of the device variable was "
         u"performed."},
        {u"TRIM_POINT_SUPPORT", variable_link(u"pressure_trim_support"), u"Trim support",
         u"Trim Points Supported- Indicates the trim points that are supported by the device variable during a trim "
         u"procedure."},
        {u"MINIMUM_LOWER_TRIM_POINT", variable_link(u"pressure_minimumLTP"), u"Min lower trim",
         u"Minimum Lower Trim Point- The lowest applied process value that can be used duirng a low trim "
         u"procedure (ie, no value lower than this will be accepted by the instrument)."},
        {u"MAXIMUM_LOWER_TRIM_POINT", variable_link(u"pressure_maximumLTP"), u"Max lower trim",
         u"Maximum Lower Trim Point- The highest applied process value that can be used duirng a low trim "
         u"procedure (ie, no value higher than this will be accepted by the instrument)."},
        {u"MINIMUM_UPPER_TRIM_POINT", variable_link(u"pressure_minimumUTP"), u"Min upper trim",
         u"Minimum Upper Trim Point- The lowest applied process value that can be used duirng a high trim "
         u"procedure (ie, no value lower than this will be accepted by the instrument)."},
        {u"MAXIMUM_UPPER_TRIM_POINT", variable_link(u"pressure_maximumUTP"), u"Max upper trim",
         u"Maximum Upper Trim Point- The highest applied process value that can be used duirng a high trim "
         u"procedure (ie, no value higher than this will be accepted by the instrument)."},
        {u"MINIMUM_TRIM_DIFFERENTIAL", variable_link(u"pressure_minimum_trim_diff"), u"Min trim diff",
         u"Minimum Trim Differential- The minimum acceptable difference between the upper and lower trim points."},
        {u"ALERT_MODE", variable_link(u"pressure_alert_mode")},
        {u"ALERT_UNITS", variable_link(u"pressure_alert_units")},
        {u"ALERT_HI_LEVEL", variable_link(u"pressure_alert_hi_level")},
        {u"ALERT_LOW_LEVEL", variable_link(u"pressure_alert_low_level")},
    });

}  // namespace

// ---- value, sensor limits and minimum span ---------------------------------------------------------------

void VarAttrs_pressure_value(const item_context& c, IDDVariable* obj) {
    // The value is the only DYNAMIC pressure variable here. It is read_write, while the sensor
    // limits and minimum span are read_only.
    var v(c, obj);
    v.label(u"Pressure");
    v.help(u"The pressure value measured by the field device.");
    v.classes({ClassFlag::DEVICE, ClassFlag::DYNAMIC});
    v.handling(read_write);
    // Shares SelectPressureFormat with the limits, trim points and pressure alert levels, so a
    // change to that choice reaches all of them.
    pressure_float_type(v);
}

void VarAttrs_pressure_usl(const item_context& c, IDDVariable* obj) {
    // The help speaks of the Upper Range Value, but this variable only holds the limit and is
    // read_only.
    sensor_limit(c, obj, u"Upper Sensor Limit", u"Defines the maximum usable value for the Upper Range Value.");
}

void VarAttrs_pressure_lsl(const item_context& c, IDDVariable* obj) {
    sensor_limit(c, obj, u"Lower Sensor Limit", u"Defines the minimum usable value for the Lower Range Value.");
}

// Minimum span reuses the sensor limit shape, so it is read_only and follows the pressure format
// and unit like the two limits.
void VarAttrs_pressure_minSpan(const item_context& c, IDDVariable* obj) {
    sensor_limit(c, obj, u"Minimum Span",
                 u"Defines the smallest allowable difference between the Upper Range Value and the Lower Range "
                 u"Value.");
}

// ---- properties and status fields -----------------------------------------------------------------------

void VarAttrs_pressure_damping(const item_context& c, IDDVariable* obj) {
    // Damping is not among the pressure unit relation's dependents; its unit stays fixed below.
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(u"Damping");
    v.help(u"Damping time constant that is applied to both the digital value and the analog value of the primary "
           u"purpose variable. Damping is used to reduce the effect of errant measurements or measurements that "
           u"experience constant fluctuations. The damping value is always expressed in seconds.");
    v.handling(read_write);
    v.type_float();
    // Both formats keep two decimals, so a damping of 0.4 shows and edits as "0.40".
    v.display_format(u".2f");
    v.edit_format(u".2f");
    v.constant_unit(u"Seconds");
}

void VarAttrs_pressure_data_quality(const item_context& c, IDDVariable* obj) {
    // This is the only data quality here that is read_write with its own short help instead of
    // process_data_quality_help.
    BuildDataQuality(c, obj, u"Status for pressure variable.", read_write);
}

// The status, classification, family, serial and update period variables come whole from shared
// builders, which percent of range and analog output also call for their status fields.
void VarAttrs_pressure_limit_status(const item_context& c, IDDVariable* obj) { BuildLimitStatus(c, obj); }

void VarAttrs_pressure_family_status(const item_context& c, IDDVariable* obj) { BuildFamilyStatus(c, obj); }

void VarAttrs_pressure_classification(const item_context& c, IDDVariable* obj) { BuildClassification(c, obj); }

void VarAttrs_pressure_family(const item_context& c, IDDVariable* obj) { BuildDeviceFamily(c, obj); }

void VarAttrs_pressure_serialNum(const item_context& c, IDDVariable* obj) { BuildSerialNumber(c, obj); }

void VarAttrs_pressure_update_period_int(const item_context& c, IDDVariable* obj) { BuildUpdatePeriod(c, obj); }

void VarAttrs_pressure_write_dev_var_code(const item_context& c, IDDVariable* obj) {
    // The write code builder is the only one here that takes a label.
    BuildWriteCode(c, obj, u"Pressure write dev var code");
}

// ---- the collection --------------------------------------------------------------------------------------

void CollectionAttrs_devPressure(const item_context& c, IDDCollection* obj) {
    // The collection gets a label and no help, like the other device-variable collections.
    BuildCollectionAttrs(c, obj, {u"Pressure", std::nullopt, pressure_members});
}

}  // namespace t88
