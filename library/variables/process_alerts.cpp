// The process alerts of the pressure and the sensor temperature: whether each is on, and the levels above
// and below which the transmitter sends an alert message. The two sets are twins that differ in two helps
// and in the levels' formats.
#include "frame/items.h"
#include "frame/variable.h"
#include "variables/pressure_float.h"

namespace t88 {

namespace {

constexpr text high_level_help =
    u"A user defined value at which the transmitter will output a HART Alert message to the Communicator when "
    u"exceeded.";

// The head every alert variable shares: its texts, class_flag_0, always readable and writable.
var alert_head(const item_context& c, IDDVariable* obj, text label, text help) {
    var v(c, obj);
    v.label(label);
    v.help(help);
    v.classes({ClassFlag::class_flag_0});
    v.handling(read_write);
    return v;
}

void alert_mode(const item_context& c, IDDVariable* obj, text help) {
    var v = alert_head(c, obj, u"Alert Mode", help);
    v.type_enumerated(1, 1);
    v.enum_value(0, u"Off");
    v.enum_value(1, u"On");
}

// The pressure levels follow the pressure format choice.
void pressure_level(const item_context& c, IDDVariable* obj, text label, text help) {
    var v = alert_head(c, obj, label, help);
    pressure_float_type(v);
}

// The temperature levels have fixed formats.
void temperature_level(const item_context& c, IDDVariable* obj, text label, text help) {
    var v = alert_head(c, obj, label, help);
    v.type_float();
    v.display_format(u"6.2f");
    v.edit_format(u"6.2f");
}

}  // namespace

void VarAttrs_pressure_alert_mode(const item_context& c, IDDVariable* obj) {
    alert_mode(c, obj, u"Displays whether the Pressure Alert Mode is On or Off.");
}

void VarAttrs_pressure_alert_hi_level(const item_context& c, IDDVariable* obj) {
    pressure_level(c, obj, u"High Alert Value", high_level_help);
}

void VarAttrs_pressure_alert_low_level(const item_context& c, IDDVariable* obj) {
    pressure_level(c, obj, u"Low Alert Value",
                   u"A user defined value at which the transmitter will output a HART Alert message to the "
                   u"Communicator when the pressure goes below this value.");
}

void VarAttrs_temperature_alert_mode(const item_context& c, IDDVariable* obj) {
    alert_mode(c, obj, u"Displays whether the Temperature Alert Mode is On or Off.");
}

void VarAttrs_temperature_alert_hi_level(const item_context& c, IDDVariable* obj) {
    temperature_level(c, obj, u"High Alert Value", high_level_help);
}

void VarAttrs_temperature_alert_low_level(const item_context& c, IDDVariable* obj) {
    temperature_level(c, obj, u"Low Alert Value",
                      u"A user defined value at which the transmitter will output a HART Alert message to the "
                      u"Communicator when the temperature goes below this value.");
}

}  // namespace t88
