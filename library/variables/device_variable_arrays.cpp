// The arrays that map device-variable codes to the device variables' collections, the index variable that
// picks a device variable for its alert settings, and the two plain lists of protected and loop-affecting
// variables. Run-time references of the form deviceVariables[code].MEMBER take their first step here.
#include "frame/items.h"
#include "frame/sources.h"
#include "frame/structures.h"
#include "frame/variable.h"

namespace t88 {

namespace {

// The device variables, each under its device-variable code.
constexpr array_element pressure = {0, collection_link(u"devPressure"), u"Pressure"};
constexpr array_element temperature = {1, collection_link(u"devTemperature"), u"Sensor Temperature"};
constexpr array_element scaled = {2, collection_link(u"devScaled"), u"Scaled Variable"};
constexpr array_element percent_range = {244, collection_link(u"devPercentRange"), u"Percent of Range"};
constexpr array_element analog_output = {245, collection_link(u"devAO"), u"Loop Current"};

constexpr array_element pv_variables[] = {pressure, scaled};
// Every device variable; the dynamic variables 2 to 4 may take any of them.
constexpr array_element all_device_variables[] = {pressure, temperature, scaled, percent_range, analog_output};
constexpr array_element trim_variables[] = {pressure};
constexpr array_element alert_variables[] = {pressure, temperature};

// A burst slot that stands for whichever device variable a dynamic variable's code selects at the moment.
constexpr array_element follows(SHORT index, text code_variable, SHORT line, text description) {
    return {index, runtime_link(runtime_ref(u"deviceVariables", sources::in_main(line, 42), at(code_variable))),
            description};
}

constexpr array_element burst_variables[] = {
    pressure,
    temperature,
    scaled,
    percent_range,
    analog_output,
    follows(246, u"primary_variable_code", 2004, u"Primary Variable"),
    follows(247, u"secondary_variable_code", 2005, u"Second Variable"),
    follows(248, u"tertiary_variable_code", 2006, u"Third Variable"),
    follows(249, u"quaternary_variable_code", 2007, u"Fourth Variable"),
    {250, collection_link(u"scratchData"), u"Not Used"},
};

constexpr text factory_protected[] = {
    u"model_number_1",
    u"model_number_2",
    u"model_number_3",
    u"final_assembly_number",
    u"high_alarm_level",
    u"low_alarm_level",
    u"high_saturation_level",
    u"low_saturation_level",
    u"scaled_transfer_function",
    u"scaled_offset",
    u"scaled_low_flow_cutoff_mode",
    u"scaled_low_flow_cutoff",
    u"pressure_alert_mode",
    u"pressure_alert_hi_level",
    u"pressure_alert_low_level",
    u"temperature_alert_mode",
    u"temperature_alert_hi_level",
    u"temperature_alert_low_level",
    u"loop_alarm_code",
};
constexpr auto factory_protection = numbered(factory_protected);

constexpr text loop_affecting[] = {
    u"transfer_function",
    u"scaled_transfer_function",
    u"polling_address",
    u"primary_variable_code",
    u"high_alarm_level",
    u"low_alarm_level",
    u"high_saturation_level",
    u"low_saturation_level",
    u"pressure_damping",
    u"pressure_units",
    u"lowerRange_value",
    u"upperRange_value",
    u"scaled_low_flow_cutoff_mode",
    u"scaled_low_flow_cutoff",
    u"scaled_point_x_1",
    u"scaled_point_x_2",
    u"scaled_point_y_1",
    u"scaled_point_y_2",
    u"scaled_offset",
    u"temperature_units",
};
constexpr auto loop_warnings = numbered(loop_affecting);

}  // namespace

void ArrayAttrs_pvVariables(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, pv_variables});
}

void ArrayAttrs_mappableVariables(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, all_device_variables});
}

void ArrayAttrs_trimVariables(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, trim_variables});
}

void ArrayAttrs_alertVariables(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, alert_variables});
}

void ArrayAttrs_deviceVariables(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, all_device_variables});
}

void ArrayAttrs_burstVariables(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, burst_variables});
}

void ArrayAttrs_factory_protection_array(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, factory_protection});
}

void ArrayAttrs_loop_warning_variables(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, loop_warnings});
}

// Its handling comes after its type.
void VarAttrs_device_variable_alert_code(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"Alert Code");
    v.classes({ClassFlag::LOCAL});
    v.type_index(1, u"alertVariables");
    v.handling(write_only);
}

}  // namespace t88
