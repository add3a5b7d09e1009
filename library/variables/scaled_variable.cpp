// Device variable 2, the scaled variable: its value, limits and span, whose formats follow the magnitude of
// the scaled outputs; its unit, whose labels are the user's unit text; its status fields; and its collection.
#include "frame/items.h"
#include "frame/structures.h"
#include "frame/variable.h"
#include "variables/device_variable_members.h"
#include "variables/device_variable_status.h"
#include "variables/format_rules.h"

namespace t88 {

namespace {

// The limits and the span differ only in their texts; their edit format stays "%G".
void scaled_limit(const item_context& c, IDDVariable* obj, text label, text help) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(label);
    v.help(help);
    v.handling(read_only);
    v.type_float();
    v.display_format(SelectMagnitudeFormat(c));
}

// The scaled variable has no damping of its own: it is damped with the pressure.
constexpr auto scaled_members = measured_members(
    {u"scaled_value", u"scaled_variable_units", u"scaled_data_quality", u"scaled_limit_status",
     u"scaled_family_status", u"scaled_classification", u"scaled_family", u"scaled_usl", u"scaled_lsl",
     u"scaled_minSpan", u"pressure_damping", u"scaled_update_period_int", u"scaled_write_dev_var_code",
     u"scaled_serialNum"},
    u"Units", {{u"TRANSFER_FUNCTION", variable_link(u"scaled_transfer_function")}});

}  // namespace

// ---- value, limits, span and unit ---------------------------------------------------------------------------

void VarAttrs_scaled_value(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"Scaled Variable");
    v.help(u"The variable calculated by converting a pressure value to a user defined value.");
    v.classes({ClassFlag::DEVICE, ClassFlag::DYNAMIC});
    v.handling(read_write);
    v.type_float();
    v.display_format(SelectMagnitudeFormat(c));
    v.edit_format(SelectMagnitudeFormat(c));
}

void VarAttrs_scaled_usl(const item_context& c, IDDVariable* obj) {
    scaled_limit(c, obj, u"Upper Sensor Limit", u"Defines the maximum usable value for the Upper Range Value.");
}

void VarAttrs_scaled_lsl(const item_context& c, IDDVariable* obj) {
    scaled_limit(c, obj, u"Lower Sensor Limit", u"Defines the minimum usable value for the Lower Range Value.");
}

void VarAttrs_scaled_minSpan(const item_context& c, IDDVariable* obj) {
    scaled_limit(c, obj, u"Minimum Span",
                 u"Defines the smallest allowable difference between the Upper Range Value and the Lower Range "
                 u"Value.");
}

// The two custom unit codes, both labelled with the unit text the user entered.
void VarAttrs_scaled_variable_units(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(u"Units of Measure");
    v.help(u"The custom engineering unit, defined and entered by the user.");
    v.handling(read_only);
    v.type_enumerated(1, 241);
    v.copy_label_from_value(240, u"scaled_units_string_long");
    v.copy_label_from_value(241, u"scaled_units_string_long");
}

// ---- status fields ----------------------------------------------------------------------------------------

void VarAttrs_scaled_data_quality(const item_context& c, IDDVariable* obj) {
    BuildDataQuality(c, obj, u"Status for scaled variable.", read_write);
}

void VarAttrs_scaled_limit_status(const item_context& c, IDDVariable* obj) { BuildLimitStatus(c, obj); }

void VarAttrs_scaled_family_status(const item_context& c, IDDVariable* obj) { BuildFamilyStatus(c, obj); }

void VarAttrs_scaled_classification(const item_context& c, IDDVariable* obj) { BuildClassification(c, obj); }

void VarAttrs_scaled_family(const item_context& c, IDDVariable* obj) { BuildDeviceFamily(c, obj); }

void VarAttrs_scaled_serialNum(const item_context& c, IDDVariable* obj) { BuildSerialNumber(c, obj); }

void VarAttrs_scaled_update_period_int(const item_context& c, IDDVariable* obj) { BuildUpdatePeriod(c, obj); }

void VarAttrs_scaled_write_dev_var_code(const item_context& c, IDDVariable* obj) {
    BuildWriteCode(c, obj, u"Scaled Variable write dev var code");
}

// ---- the collection ----------------------------------------------------------------------------------------

void CollectionAttrs_devScaled(const item_context& c, IDDCollection* obj) {
    BuildCollectionAttrs(c, obj, {u"Scaled Variable", std::nullopt, scaled_members});
}

}  // namespace t88
