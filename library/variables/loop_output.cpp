// The analog output loop: its current, its alarm type, its channel flags, and the collection of the three.
#include "frame/coded_variable.h"
#include "frame/items.h"
#include "frame/structures.h"
#include "frame/variable.h"
#include "variables/analog_input_texts.h"

namespace t88 {

namespace {

// Shared by the ALARM_CODE member below and by VarAttrs_loop_alarm_code, so the collection and the
// variable show the same help. The English text comes first and untagged, and each "|fr|", "|de|"
// and "|kt|" tag starts the text for another language.
constexpr text loop_alarm_code_help =
    u"Analog Output Alarm Type- Defines how the Analog Output will respond when the Field Device detects that "
    u"the Analog Output may not be tracking the associated Field Device Variable. NOTE- The Digital Value "
    u"representation may not be determinate."
    u"|fr|Type d'alarme de sortie analogique- Définit la façon dont se comporte la sortie analogique quand "
    u"l'instrument détecte qu'il n'est pas certain que la sortie analogique suive la variable d'instrument "
    u"correspondante. NOTA- La représentation numérique peut être indéterminée."
    u"|de|Analogausgang Alarmart- bestimmt das Verhalten des Analogausgangs, wenn das Feldgerät feststellt, "
    u"daß der Analogausgang möglicherweise nicht mehr in Uebereinstimmung mit der Variablen des Feldgeräts "
    u"ist. ANMERKUNG- Der digitale Wert kann unbestimmt sein."
    u"|kt|.b.AO .e.ara-mutaipu (anarogusyuturyoku ara-mutaipu) - anarogusyuturyokuga fwi-rudodebaisu "
    u"bariaburuni tuizyuudekinaitokini anarogusyuturyokuwo dousuruka teigisimasu. .b.Note - .e.dezitaruti "
    u"hyouziniha eikyousimasenn.";

// The ANALOG_CHANNEL_FLAGS member and VarAttrs_loop_flags both use this label and the help below,
// so the two stay identical.
constexpr text loop_flags_label = u"Channel flags";
constexpr text loop_flags_help = u"Analog Channel Flags- Defines the characteristics of the Analog Channel.";

// Each entry gives a member name, the variable it links, and then the label and help shown for
// that member in the collection. These texts can differ from the linked variable's own: ALARM_CODE
// shows "Alrm typ", while its variable is labelled "AO Alrm typ".
constexpr collection_member analog_io_members[] = {
    {u"ANALOG_VALUE", variable_link(u"loopCurrent"), u"Loop current",
     u"Analog Output Value- Value that tracks the Digital Value representation, under normal operating modes."
     u"|fr|Valeur de sortie analogique- Valeur qui suit la représentation numérique dans les modes de "
     u"fonctionnement normaux."
     u"|de|Wert Analogausgang- Wert der direkt der digitalen Variable folgt, unter normalen Betriebsbedingungen."
     u"|kt|.b.AO (.e.anarogusyuturyokuti) - no-maru opere-thinngu mo-dodeno dezitarutide hyouzisimasu."},
    {u"ALARM_CODE", variable_link(u"loop_alarm_code"),
     u"Alrm typ|fr|Type alarme|de|Alarmart|kt|ara-mutaipu", loop_alarm_code_help},
    {u"ANALOG_CHANNEL_FLAGS", variable_link(u"loop_flags"), loop_flags_label, loop_flags_help},
};

}  // namespace

void VarAttrs_loopCurrent(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"Loop current");
    v.help(u"Loop Current- loop current value as perceived by the device.");
    v.classes({ClassFlag::ANALOG_OUTPUT, ClassFlag::DYNAMIC});
    v.handling(read_only);
    v.type_float();
    // Display has no width, while editing pads to eight characters, both with three decimals. For
    // example, 4.2 displays as "4.200" and edits as "   4.200".
    v.display_format(u".3f");
    v.edit_format(u"8.3f");
    // The unit is fixed here instead of coming from a unit relation, unlike ao_value, which gets
    // its mA from ao_units through UnitSpecifier_ao_relation.
    v.constant_unit(u"mA|kt|.b.mA.e.");
}

void VarAttrs_loop_alarm_code(const item_context& c, IDDVariable* obj) {
    // Unlike loop_flags, this variable is read_write. Its texts, class, handling and enumerated
    // type are given inline, followed by the name alarm_selection_code and the values 0 and 1.
    BuildCopyingVariable(c, obj,
                         {u"AO Alrm typ|fr|Type al SA|de|An.ausg.Alarmtyp|kt|.b.AO .e.ara-mutaipu",
                          loop_alarm_code_help, {ClassFlag::ANALOG_OUTPUT}, read_write, VariableType::ENUMERATED, 1},
                         u"alarm_selection_code", {0, 1});
}

void VarAttrs_loop_flags(const item_context& c, IDDVariable* obj) {
    // Same builder as the alarm type, but read_only and bit-enumerated, with the single value 0x01
    // and the name analog_channel_flags.
    BuildCopyingVariable(c, obj,
                         {loop_flags_label, loop_flags_help, {ClassFlag::ANALOG_OUTPUT}, read_only,
                          VariableType::BIT_ENUMERATED, 1},
                         u"analog_channel_flags", {0x01});
}

void CollectionAttrs_analog_io(const item_context& c, IDDCollection* obj) {
    // The label and help come from the analog input texts, so this output collection carries that
    // title; only the member list belongs to this file.
    BuildCollectionAttrs(c, obj, {analog_input_label, analog_input_help, analog_io_members});
}

}  // namespace t88
