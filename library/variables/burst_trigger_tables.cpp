// The trigger unit, classification and mode of burst message 1 and the burst mode selection: value sets
// whose labels are, all or in part, copied at every request from the code tables.
#include "frame/coded_variable.h"
#include "frame/items.h"
#include "frame/variable.h"
#include "variables/burst_trigger_classes.h"

namespace t88 {

namespace {

constexpr VariableType enumerated = VariableType::ENUMERATED;

// Every unit of the unit table but its ounce, foot-pound force, kilowatt, kilowatt-hour and horsepower
// codes (125 to 129).
constexpr value_run trigger_units[] = {{1, 124}, {130, 155}, {160, 169}, {235, 239}, {250, 253}};

constexpr value_run trigger_modes[] = {{0, 4}};

}  // namespace

void VarAttrs_burst_trigger_units(const item_context& c, IDDVariable* obj) {
    BuildCopyingVariable(c, obj, {u"Burst Trigger Units", u"", {ClassFlag::class_flag_1}, no_handling, enumerated, 1},
                         u"units_code", trigger_units);
}

void VarAttrs_burst_trigger_classification(const item_context& c, IDDVariable* obj) {
    BuildCopyingVariable(c, obj, {u"Burst Trigger Class", u"", {ClassFlag::class_flag_1}, no_handling, enumerated, 1},
                         u"device_variable_classification_codes", trigger_classifications);
}

void VarAttrs_burst_message_trigger_mode(const item_context& c, IDDVariable* obj) {
    BuildCopyingVariable(c, obj, {u"Burst Msg Trigger Mode", u"", {ClassFlag::HART}, no_handling, enumerated, 1},
                         u"burst_message_trigger_mode_codes", trigger_modes);
}

// "Off" comes from the control code table; the three enabled modes carry texts of their own.
void VarAttrs_burst_mode_select(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"Burst mode|fr|Mode rafale|de|Burst-Betriebsart|kt|ba-sutomo-do");
    v.help(u"Burst Mode Select- Selects the mode for the Burst Mode functionality. If Burst is enabled the Field "
           u"Device will generate HART messages on the Link without individual requests from the Host.|fr|Sélection "
           u"de mode rafale- Sélection du mode rafale. Si le mode rafale est activé, l'instrument transmettra sur la "
           u"liaison des messages HART sans y être invité par l'hôte.|de|Burst-Betriebsart- aktiviert die "
           u"Burst-Betriebsart. Bei aktivierter Burst-Betriebsart sendet das Feldgerät HART Informationen aus, ohne "
           u"Anforderung vom Abfragemedium.|kt|ba-sutomo-do senntaku - ba-sutomo-do kinouno senntakumo-dodesu. "
           u"ba-sutowosenntakusitabaai rinnkusaretahosutoga youkyuusinakutemo fwi-rudodebaisuha .b.HART.e.no "
           u"meltuse-ziwo sousinnsimasu.");
    v.classes({ClassFlag::HART});
    v.type_enumerated(1, 3);
    v.copy_enum_label(0, u"burst_mode_control_code");
    v.enum_value(1, u"Wired HART Enabled", u"Enabled on Wired HART device connection only");
    v.enum_value(2, u"Wireless HART Enabled", u"Enabled on WirelessHART device connection only");
    v.enum_value(3, u"Both Wired and WirelessHart Enabled", u"Enabled on both Wired and WirelessHART connections");
}

}  // namespace t88
