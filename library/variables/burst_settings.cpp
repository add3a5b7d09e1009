// The settings of the three burst messages: command numbers, update periods, burst modes, the message
// selector and the number of messages; the trigger modes, levels, classifications and units of messages 2
// and 3. Message 1 keeps the variables without a message suffix; its trigger tables are elsewhere.
#include "frame/code_table.h"
#include "frame/coded_variable.h"
#include "frame/items.h"
#include "frame/variable.h"
#include "variables/burst_trigger_classes.h"
#include "variables/burst_trigger_modes.h"

namespace t88 {

namespace {

// Local names keep the many builders below short.
constexpr ClassFlag DEVICE = ClassFlag::DEVICE;
constexpr VariableType enumerated = VariableType::ENUMERATED;

// ---- update periods ----------------------------------------------------------------------------------------

constexpr text trigger_rate_help =
    u"Defines the rate at which the device will send burst messages once the primary variable value goes beyond "
    u"the trigger levels.";
// Goes to each max_update_period variable, while trigger_rate_help goes to each update_period one.
constexpr text default_rate_help =
    u"Defines the rate at which the device will send burst messages while the primary variable value is within "
    u"the trigger levels. Applicable to rising, falling and windowed trigger modes only.";

// One count of the device's period is 1/32 of a millisecond.
void update_period(const item_context& c, IDDVariable* obj, text label, text help) {
    // All six period variables come through here, so they share one type, scale and unit.
    var v(c, obj);
    v.label(label);
    v.help(help);
    v.classes({DEVICE});
    // Four bytes unsigned, so raw counts reach 4294967295, about 134217.7 s after scaling.
    v.type_unsigned(4);
    // 3.125e-05 s is 1/32 ms per count: a raw 32000 shows as 1 s and 16000 as 0.5 s.
    v.scaling_factor(variant(3.125e-05));
    v.constant_unit(u"Seconds");
}

void trigger_update_rate(const item_context& c, IDDVariable* obj) {
    update_period(c, obj, u"Trigger Update Rate", trigger_rate_help);
}
void default_update_rate(const item_context& c, IDDVariable* obj) {
    update_period(c, obj, u"Default Update Rate", default_rate_help);
}

// ---- command numbers and burst modes -----------------------------------------------------------------------

constexpr own_value message_1_commands[] = {
    {1, u"Cmd 1: PV", u"Primary Variable|fr|Variable primaire|de|Hauptvariable|kt|itizihennsuu"},
    {2, u"Cmd 2: % range/current",
     u"Percent of Range of the Primary Variable and Analog Output 1 Current|fr|Pourcentage d'étendue de mesure de "
     u"la variable primaire et courant de la sortie analogique 1.|de|Prozent der Meßspanne der Hauptvariablen und "
     u"Strom Analogausgang 1|kt|itizihennsuuno rennzino pa-senntooyobi anarogusyuturyoku 1 dennryuu"},
    {3, u"Cmd 3: Dyn vars/current",
     u"All Dynamic Process Variables and Analog Output 1 Current|fr|Toutes les variables de procédé dynamiques et "
     u"courant de la sortie analogique 1.|de|Alle dynamischen Prozeßvariablen und Strom Analogausg. 1|kt|subeteno "
     u"dainamiltuku purosesu bariaburuoyobi anarogusyuturyoku 1 dennryuu."},
    {9, u"Cmd 9: Device vars w/ status",
     u"Read Device Variables with Status- This commands allows up to 4 device variables (along with status and "
     u"quality information for each) to be read in burst mode. The device variables to be burst are set using "
     u"Command 107"},
    {33, u"Cmd 33: Device variables",
     u"Read Device Variables- This commands allows up to 4 device variables to be read in burst mode. The device "
     u"variables to be burst are set using Command 107"},
    {48, u"Cmd 48: Read Additional Device Status",
     u"Read Additional Device - This command reads additional device status information"},
};

// The same six codes as message_1_commands, with short labels and no help; messages 2 and 3 use
// this list.
constexpr own_value message_content[] = {
    {1, u"PV Only"},           {2, u"Percent of Range"},  {3, u"PV, SV, TV and QV"},
    {9, u"Proc Vars and Stat"}, {33, u"Process Variables"}, {48, u"Device Status"},
};

// A two-byte enumerated device variable; only the label differs between messages 2 and 3.
void message_content_variable(const item_context& c, IDDVariable* obj, text label) {
    BuildCodedVariable(c, obj, {label, u"Message content for burst mode.", {DEVICE}, no_handling, enumerated, 2},
                       message_content);
}

constexpr own_value burst_modes[] = {{0, u"Disabled"}, {1, u"Enabled"}};

// A one-byte enumerated variable. All three messages share its help text, and the label carries
// the message number 1 to 3.
void burst_mode(const item_context& c, IDDVariable* obj, text label) {
    BuildCodedVariable(c, obj,
                       {label, u"Configure communication settings for use with HART-to-Analog converters.", {DEVICE},
                        no_handling, enumerated, 1},
                       burst_modes);
}

// ---- trigger settings of messages 2 and 3 ------------------------------------------------------------------

void trigger_mode(const item_context& c, IDDVariable* obj) {
    // Label, help and codes come from burst_trigger_modes.h, so both messages change together when
    // that table changes.
    BuildCodedVariable(c, obj, {trigger_mode_label, trigger_mode_help, {DEVICE}, no_handling, enumerated, 1},
                       trigger_modes);
}

// A read-write float; unlike the other builders here, it sets its handling explicitly.
void trigger_level(const item_context& c, IDDVariable* obj, text label, text help) {
    var v(c, obj);
    v.label(label);
    v.help(help);
    v.classes({DEVICE});
    v.handling(read_write);
    v.type_float();
}

// Messages 2 and 3 share this label and help, while message 1's level passes an empty help.
void message_trigger_level(const item_context& c, IDDVariable* obj) {
    trigger_level(c, obj, u"Trigger Level",
                  u"Defines the threshold value for the device to begin bursting at the triggered update rate. "
                  u"Within the threshold limits, the device will burst at the default rate. Applicable to rising, "
                  u"falling and windowed trigger modes only.");
}

// A one-byte enumerated variable with empty help, built from device_variable_classification_codes
// together with trigger_classifications from burst_trigger_classes.h.
void trigger_class(const item_context& c, IDDVariable* obj) {
    BuildCopyingVariable(c, obj, {u"Burst Trigger Class", u"", {DEVICE}, no_handling, enumerated, 1},
                         u"device_variable_classification_codes", trigger_classifications);
}

// The pressure units, two temperature units, mA, %, V, the scaled variable's custom unit under two codes,
// and "Not Used"; the custom unit's label is its current text, read at every request.
constexpr enum_row units_before_custom[] = {
    {1, u"inH2O",
     u"Inches of Water at 68 Degrees Fahrenheit|fr|Pouces d'eau à 20°C (68°F)|de|Inch Wassersäule bei 20°C (68°F)|kt|innti suityuu .b.at 68 deg .e.fwa-rennhaito"},
    {2, u"inHg",
     u"Inches of Mercury at 0 Degrees Celsius|fr|Pouces de mercure à 0°C|de|Inch Quecksilbersäule bei 0°C|kt|innti suiginntyuu .b.at 0 deg .e.serusiusu"},
    {3, u"ftH2O",
     u"Feet of Water at 68 Degrees Fahrenheit|fr|Pieds d'eau à 20°C (68°F)|de|Fuß Wassersäule bei 20°C (68°F)|kt|fwi-to suityuu .b.at 68 deg .e.fwa-rennhaito"},
    {4, u"mmH2O",
     u"Millimeters of Water at 68 Degrees Fahrenheit|fr|Millimètres d'eau à 20°C (68°F)|de|Millimeter Wassersäule bei 20°C (68°F)|kt|mirime-ta- suityuu .b.at 68 deg .e.fwa-rennhaito"},
    {5, u"mmHg",
     u"Millimeters of Mercury at 0 Degrees Celsius|fr|Millimètres de mercure à 0°C|de|Millimeter Quecksilbersäule bei 0°C|kt|mirime-ta- suiginntyuu .b.at 0 deg .e.serusiusu"},
    {6, u"psi",
     u"Pounds Per Square Inch|fr|Livres par pouce carré|de|Pfund per Quadratinch|kt|ponndo pa- sukuwhea innti"},
    {7, u"bar",
     u"Bars|fr|Bars|de|bar|kt|ba-ru"},
    {8, u"mbar",
     u"Millibars|fr|Millibars|de|Millibar|kt|miriba-ru"},
    {9, u"g/Sqcm",
     u"Grams Per Square Centimeter|fr|Grammes par centimètre carré|de|Gramm pro Quadratzentimeter|kt|guramu pa- sukuwhea senntime-ta-"},
    {10, u"kg/Sqcm",
     u"Kilograms Per Square Centimeter|fr|Kilogrammes par centimètre carré|de|Kilogramm pro Quadratzentimeter|kt|kiroguramu pa- sukuwhea senntime-ta-"},
    {11, u"Pa",
     u"Pascals|fr|Pascals|de|Pascal|kt|pasukaru"},
    {12, u"kPa",
     u"Kilopascals|fr|Kilopascals|de|Kilopascal|kt|kiropasukaru"},
    {13, u"torr",
     u"Torr @ 0 Degrees Celsius|fr|torrs à 0°C|de|Torr bei 0°C|kt|to-ru .b.at 0 deg .e.serusiusu"},
    {14, u"atm",
     u"Atmospheres|fr|Atmosphères|de|Atmosphären|kt|syuui"},
    {145, u"inH2O @60degF",
     u"Inches of Water at 60 Degrees Fahrenheit"},
    {170, u"cmH2O @4degC",
     u"Centimeters of water at 4 degrees C"},
    {171, u"mH2O @4degC",
     u"Meters of water at 4 degrees C"},
    {172, u"cmHg @0degC",
     u"Centimeters of mercury at 0 degrees C"},
    {173, u"lb/ft2",
     u"Pounds per square foot"},
    {174, u"hPa",
     u"HectoPascal"},
    {176, u"kg/m2",
     u"Kilograms per square meter"},
    {177, u"ftH2O @4degC",
     u"Feet of water at 4 degrees C"},
    {178, u"ftH2O @60degF",
     u"Feet of water at 60 degrees F"},
    {179, u"mHg @0degC",
     u"Meters of mercury at 0 degrees C"},
    {237, u"MPa|kt|.b.MPa.e.",
     u"Megapascals|fr|Mégapascals|de|Megapascal|kt|megapasukaru"},
    {238, u"inH2O @4DegC|fr|inH20 (4°C)|de|inH2O (4°C)|kt|.b.inH2O @4DegC.e.",
     u"Inches of Water at 4 Degrees Celsius|fr|Pouces d'eau à 4°C|de|Inch Wassersäule bei 4°C|kt|innti suityuu .b.at 4 deg .e.serusiusu"},
    {239, u"mmH2O @4DegC|fr|mmH20 (4°C)|de|mmH2O (4°C)|kt|.b.mmH2O @4DegC.e.",
     u"Millimeters of Water at 4 Degrees Celsius|fr|Millimètres d'eau à 4°C|de|Millimeter Wassersäule bei 4°C|kt|mirime-ta- suityuu .b.at 4 deg .e.serusiusu"},
    {32, u"degC",
     u"Degrees Celsius"},
    {33, u"degF",
     u"Degrees Fahrenheit"},
    {39, u"mA"},
    {57, u"%|kt|%",
     u"Percent|fr|Pour-cent|de|Prozent|kt|pa-sennto"},
    {58, u"V"},
};
// The same variable the scaled simulation shows as its units, so codes 240 and 241 show whatever
// custom text it holds at that moment.
constexpr text custom_unit_text = u"scaled_units_string_long";

void trigger_units(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"Burst Trigger Units");
    v.help(u"");
    v.classes({DEVICE});
    v.type_enumerated(1, 250);
    // Rows go in array order, which is not code order. 145 and the 17x codes sit between 14 and
    // 237, and the temperature and electrical units come after 239.
    for (const enum_row& r : units_before_custom) v.enum_value(r.value, r.label, r.help);
    // Codes 240 and 241 have no fixed label: each copies the current text of
    // scaled_units_string_long, so both always show the same label.
    v.copy_label_from_value(240, custom_unit_text);
    v.copy_label_from_value(241, custom_unit_text);
    // Added last, after the custom codes, so "Not Used" is the final entry of the list.
    v.enum_value(250, u"Not Used");
}

}  // namespace

// Message 1's periods carry no suffix, and messages 2 and 3 use _1 and _2. Each update_period
// variable gets the trigger rate texts, and each max_update_period one the default rate texts.
void VarAttrs_update_period_int(const item_context& c, IDDVariable* obj) { trigger_update_rate(c, obj); }
void VarAttrs_max_update_period_int(const item_context& c, IDDVariable* obj) { default_update_rate(c, obj); }
void VarAttrs_compat_update_per_int_1(const item_context& c, IDDVariable* obj) { trigger_update_rate(c, obj); }
void VarAttrs_compat_max_update_per_int_1(const item_context& c, IDDVariable* obj) { default_update_rate(c, obj); }
void VarAttrs_compat_update_per_int_2(const item_context& c, IDDVariable* obj) { trigger_update_rate(c, obj); }
void VarAttrs_compat_max_update_per_int_2(const item_context& c, IDDVariable* obj) { default_update_rate(c, obj); }

// A one-byte unsigned, read-only device variable.
void VarAttrs_total_number_burst_messages(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"Total Burst Msgs");
    v.help(u"Total number of burst messages supported by this device");
    v.classes({DEVICE});
    v.handling(read_only);
    v.type_unsigned(1);
}

// Unlike the message 2 and 3 content variables, it is of class HART and carries a full help for
// each code. It is a two-byte enumerated variable over commands 1, 2, 3, 9, 33 and 48.
void VarAttrs_burst_command_number(const item_context& c, IDDVariable* obj) {
    BuildCodedVariable(c, obj,
                       {u"Burst Command",
                        u"Burst Option- Selects the variable(s) that will be Bursted if Burst Mode is enabled.|fr|"
                        u"Option de mode rafale- Choix de la ou des variables dont la valeur sera transmise en mode "
                        u"rafale si celui-ci est activé.|de|Burst-Option- Auswahl der Variable(n), die bei "
                        u"aktivierter Burst-Betriebsart ausgesendet werden.|kt|ba-suto opusyonn - ba-sutomo-doga "
                        u".b.On.e.ninaltuteirutokini ba-sutosyuturyokuno opusyonnwo senntakudekimasu.",
                        {ClassFlag::HART}, no_handling, enumerated, 2},
                       message_1_commands);
}
// Suffix _1 is message 2 and suffix _2 is message 3.
void VarAttrs_compat_burst_cmd_1(const item_context& c, IDDVariable* obj) {
    message_content_variable(c, obj, u"Message 2 Content");
}
void VarAttrs_compat_burst_cmd_2(const item_context& c, IDDVariable* obj) {
    message_content_variable(c, obj, u"Message 3 Content");
}

// mode_0 is message 1: these names count from 0, while the labels count from 1.
void VarAttrs_compat_burst_mode_0(const item_context& c, IDDVariable* obj) { burst_mode(c, obj, u"Burst Message 1"); }
void VarAttrs_compat_burst_mode_1(const item_context& c, IDDVariable* obj) { burst_mode(c, obj, u"Burst Message 2"); }
void VarAttrs_compat_burst_mode_2(const item_context& c, IDDVariable* obj) { burst_mode(c, obj, u"Burst Message 3"); }

// Its valid values are the messages' indexes as the host holds the array at the moment.
void VarAttrs_burst_message_number(const item_context& c, IDDVariable* obj) {
    // Class LOCAL, not DEVICE like the settings it selects among. With the three elements
    // compat_burst_messages defines, 0, 1 and 2 are valid.
    var v(c, obj);
    v.label(u"Burst Message Number");
    v.help(u"");
    v.classes({ClassFlag::LOCAL});
    v.type_index(1, u"compat_burst_messages");
}

// Message 1's level has the same type as those of messages 2 and 3, but it is labelled Burst
// Trigger Level and has an empty help.
void VarAttrs_trigger_level(const item_context& c, IDDVariable* obj) {
    trigger_level(c, obj, u"Burst Trigger Level", u"");
}
void VarAttrs_compat_burst_trig_level_1(const item_context& c, IDDVariable* obj) { message_trigger_level(c, obj); }
void VarAttrs_compat_burst_trig_level_2(const item_context& c, IDDVariable* obj) { message_trigger_level(c, obj); }

// Both messages share one builder for each setting, so a change to a builder or its table reaches
// both.
void VarAttrs_compat_burst_trig_mode_1(const item_context& c, IDDVariable* obj) { trigger_mode(c, obj); }
void VarAttrs_compat_burst_trig_mode_2(const item_context& c, IDDVariable* obj) { trigger_mode(c, obj); }

void VarAttrs_compat_burst_trig_class_1(const item_context& c, IDDVariable* obj) { trigger_class(c, obj); }
void VarAttrs_compat_burst_trig_class_2(const item_context& c, IDDVariable* obj) { trigger_class(c, obj); }

// Both messages get the identical unit list, including the copied custom labels at 240 and 241.
void VarAttrs_compat_burst_trig_units_1(const item_context& c, IDDVariable* obj) { trigger_units(c, obj); }
void VarAttrs_compat_burst_trig_units_2(const item_context& c, IDDVariable* obj) { trigger_units(c, obj); }

}  // namespace t88
