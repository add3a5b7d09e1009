// The four dynamic-variable slots, the range settings of the primary variable and its unit relation. Which
// device variable fills a slot is the current value of the slot's code variable, so every reference to it is
// resolved at the moment of the request.
#include "frame/items.h"
#include "frame/sources.h"
#include "frame/structures.h"
#include "variables/analog_input_texts.h"
#include "variables/range_texts.h"

namespace t88 {

namespace {

// Every slot collection, the primary one and the three mapped ones, uses this member name for its
// selected device variable.
constexpr text device_variable = u"DEVICE_VARIABLE";

// The unit variable of the device variable mapped into the primary slot.
constexpr runtime_reference pv_digital_units(SHORT line, SHORT column) {
    // Indexes `deviceVariables` with the current value of `primary_variable_code` and takes that
    // element's `DIGITAL_UNITS` member. The line and column are handed to
    // sources::in_main_without_extension, so each caller passes its own position (576,84 and
    // 600,44).
    return runtime_ref(u"deviceVariables", sources::in_main_without_extension(line, column),
                       at(u"primary_variable_code"), member(u"DIGITAL_UNITS"));
}

// Only the range unit follows the primary slot's device variable through a runtime link; the other
// four members link fixed variables by name. When primary_variable_code changes, the unit shown
// here changes with it while this table stays the same.
constexpr collection_member scaling_members[] = {
    {u"RANGE_UNITS", runtime_link(pv_digital_units(576, 84)), u"Rnge unit|fr|Unité échelle|de|Einheit|kt|rennzi tanni",
     u"Range Unit- Engineering unit to be displayed with the Upper Range Value and Lower Range Value."
     u"|fr|Unité d'échelle- Unité physique à afficher avec les valeurs haute et basse de l'échelle."
     u"|de|Einheit- angezeigte physikal.Einheit mit den Werten für Meßanfang und Meßende."
     u"|kt|rennzi tanni - tanniha .b.Upper .e.rennzitito .b.Lower .e.rennzitino hyouzini siyousaremasu."},
    {u"PERCENT_RANGE", variable_link(u"percentRange"), u"% rnge|fr|% éch|de|% Meßspanne|kt|% rennzi",
     percent_range_help},
    {u"TRANSFER_FUNCTION", variable_link(u"transfer_function"), transfer_function_label, transfer_function_help},
    {u"UPPER_RANGE_VALUE", variable_link(u"upperRange_value"), u"URV|fr|VHE|de|Meßende|kt|.b.URV.e.",
     upper_range_value_help},
    {u"LOWER_RANGE_VALUE", variable_link(u"lowerRange_value"), u"LRV|fr|VBE|de|Meßanfang|kt|.b.LRV.e.",
     lower_range_value_help},
};

// The primary slot draws from `pvVariables`, while the other three slots draw from
// `mappableVariables`. The primary slot also adds the ranging and DAQ collections, which the other
// slots lack.
constexpr collection_member primary_variable_members[] = {
    {device_variable, runtime_link(runtime_ref(u"pvVariables", sources::in_main_without_extension(538, 61),
                                               at(u"primary_variable_code")))},
    {u"RANGING", collection_link(u"scaling")},
    {u"DAQ", collection_link(u"analog_io")},
};

// The secondary, tertiary and quaternary slots: one member, the mappable variable their code selects.
void mapped_slot(const item_context& c, IDDCollection* obj, text code_variable, SHORT line) {
    // The array is local, so each call rebuilds it from that slot's code variable and line. Column
    // 67 is the same for all three slots.
    const collection_member members[] = {
        {device_variable, runtime_link(runtime_ref(u"mappableVariables", sources::in_main_without_extension(line, 67),
                                                   at(code_variable)))},
    };
    // Both leading fields are empty, so these slot collections have no label and no help.
    BuildCollectionAttrs(c, obj, {std::nullopt, std::nullopt, members});
}

// Indexes 0 to 3 pair each slot with its collection and a multi-language label. The quaternary
// label has no de part.
constexpr array_element dynamic_variable_slots[] = {
    {0, collection_link(u"primary_variable"), u"PV|fr|VP|de|PV|kt|.b.PV.e."},
    {1, collection_link(u"secondary_variable"), u"SV|fr|SV|de|SV|kt|.b.SV.e."},
    {2, collection_link(u"tertiary_variable"), u"TV|fr|TV|de|TV|kt|.b.TV.e."},
    {3, collection_link(u"quaternary_variable"), u"4V|fr|Var 4|kt|4.b.V.e."},
};

// Upper range value first, then lower. The unit relation below ties both values to the primary
// slot's digital units.
constexpr item_link range_values[] = {variable_link(u"upperRange_value"), variable_link(u"lowerRange_value")};

}  // namespace

void CollectionAttrs_scaling(const item_context& c, IDDCollection* obj) {
    BuildCollectionAttrs(c, obj, {analog_input_label, analog_input_help, scaling_members});
}

void CollectionAttrs_primary_variable(const item_context& c, IDDCollection* obj) {
    BuildCollectionAttrs(c, obj, {std::nullopt, std::nullopt, primary_variable_members});
}

void CollectionAttrs_secondary_variable(const item_context& c, IDDCollection* obj) {
    mapped_slot(c, obj, u"secondary_variable_code", 546);
}

void CollectionAttrs_tertiary_variable(const item_context& c, IDDCollection* obj) {
    mapped_slot(c, obj, u"tertiary_variable_code", 554);
}

void CollectionAttrs_quaternary_variable(const item_context& c, IDDCollection* obj) {
    mapped_slot(c, obj, u"quaternary_variable_code", 562);
}

void ArrayAttrs_dynamic_variables(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, dynamic_variable_slots});
}

void UnitSpecifier_pv_units_relation(const item_context& c, IDDUnitRelation* obj) {
    // The units come from the same runtime path as RANGE_UNITS, so the range values and the range
    // unit always resolve against the same device variable.
    BuildUnitSpecifier(c, obj, {runtime_link(pv_digital_units(600, 44)), range_values});
}

}  // namespace t88
