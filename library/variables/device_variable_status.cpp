/*
 * Builds the attribute sets for the status and identity fields that sit beside a device variable's
 * value. Limit status, classification and device family share one helper that sets the same
 * attributes each time and copies labels from a named code table. Family status, serial number and
 * update period call `var` setters directly, and each keeps its own choice and order of setters.
 * Data quality and write code go through the shared coded and copying builders with a positional
 * spec. Nothing here keeps state between calls.
 */
#include "variables/device_variable_status.h"

#include "frame/coded_variable.h"

namespace t88 {

namespace {

// The kinds whose labels follow a code table: classes first, read only, one byte.
void copied_status_field(const item_context& c, IDDVariable* obj, text label, text help, LONG highest,
                         std::initializer_list<LONG> values, text table) {
    // The setters are called in a fixed order: classes, label, help, handling, type and then
    // labels. The builders that call `var` directly each keep their own order.
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(label);
    v.help(help);
    v.handling(read_only);
    // `highest` is the top enumerated value, and `values` are the codes whose labels are copied.
    // The callers keep every listed value within 0..highest: limit status passes 3 with {0,1,2,3},
    // classification passes 0 with {0}, and device family passes 250 with {250}.
    v.type_enumerated(1, highest);
    // Labels are copied one value at a time, in the order the caller lists them, all from the same
    // `table`.
    for (LONG value : values) v.copy_enum_label(value, table);
}

// Unlike limit status, the quality codes 0 to 3 carry their own labels here instead of copying
// them from a table.
constexpr own_value data_qualities[] = {{0, u"Bad"}, {1, u"Degraded"}, {2, u"Simulated"}, {3, u"Good"}};

}  // namespace

void BuildDataQuality(const item_context& c, IDDVariable* obj, text help, handling_flags handling) {
    // The class flags are class_flag_0 and DYNAMIC instead of the DEVICE flag every other field
    // here uses. Help and handling come from the caller, so each device variable supplies its own.
    BuildCodedVariable(c, obj,
                       {u"Status", help, {ClassFlag::class_flag_0, ClassFlag::DYNAMIC}, handling,
                        VariableType::ENUMERATED, 1},
                       data_qualities);
}

void BuildLimitStatus(const item_context& c, IDDVariable* obj) {
    copied_status_field(c, obj, u"LS",
                        u"Limit Status- Indicates whether the device variable is limited (i.e., not responding to a "
                        u"process).",
                        3, {0, 1, 2, 3}, u"limit_status");
}

void BuildFamilyStatus(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(u"Family status");
    v.help(u"Device Family Status- Indicates additional status information on a device variable for a specific "
           u"device family.");
    v.handling(read_only);
    // The 8 is the highest enumerated value, which matches the single labelled value below.
    v.type_enumerated(1, 8);
    v.enum_value(8, u"More device family status available");
}

void BuildClassification(const item_context& c, IDDVariable* obj) {
    copied_status_field(c, obj, u"Class",
                        u"Classification- Indicates the unit code expansion table used for a particular dynamic or "
                        u"device variable.",
                        0, {0}, u"device_variable_classification_codes");
}

void BuildDeviceFamily(const item_context& c, IDDVariable* obj) {
    copied_status_field(c, obj, u"Device family",
                        u"Device Family- Indicates the family (i.e, pressure, temperature, flow, etc.) that the device "
                        u"variable belongs.",
                        250, {250}, u"device_variable_family_codes");
}

void BuildSerialNumber(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(u"Serial Number");
    v.help(u"Uniquely identifies the field device when combined with the Manufacturer Identification and device "
           u"Model. This is a read only parameter.");
    // No handling is set, unlike the other builders in this file. Three bytes hold serial numbers
    // up to 16777215.
    v.type_unsigned(3);
}

void BuildUpdatePeriod(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.label(u"Update Period");
    v.type_unsigned(4);
    v.handling(read_only);
}

void BuildWriteCode(const item_context& c, IDDVariable* obj, text label) {
    // The help is empty, and class_flag_11 joins DEVICE; no other field here carries that flag.
    BuildCopyingVariable(c, obj,
                         {label, u"", {ClassFlag::DEVICE, ClassFlag::class_flag_11}, write_only,
                          VariableType::ENUMERATED, 1},
                         u"write_device_variable_codes", {0, 1});
}

}  // namespace t88
