// The field device status byte that every command reply carries after the response code.
#include "frame/items.h"
#include "frame/variable.h"

namespace t88 {

namespace {

using enum StatusClassFlag;

// Each process-related bit carries status_class_15 alone, and the notice and event groups each add
// one further flag to it, so all three flag sets share status_class_15.
constexpr StatusClassFlag process_flags[] = {status_class_15};
constexpr StatusClassFlag notice_flags[] = {status_class_13, status_class_15};
constexpr StatusClassFlag event_flags[] = {status_class_5, status_class_15};

// Each list holds a single output_class: an output kind followed by two booleans. Out-of-limits
// and saturation both use false, true, while the fixed output uses true, false.
constexpr output_class dv_out_of_limits[] = {{OutputClassKind::DV, false, true}};
constexpr output_class ao_saturated[] = {{OutputClassKind::AO, false, true}};
constexpr output_class ao_fixed[] = {{OutputClassKind::AO, true, false}};

// Each status class pairs a flag set with an output list. variable_out_of_limits is shared by bits
// 0x01 and 0x02, so both out-of-limits bits classify the same way.
constexpr status_class variable_out_of_limits{process_flags, dv_out_of_limits};
constexpr status_class output_saturated{process_flags, ao_saturated};
constexpr status_class output_fixed{process_flags, ao_fixed};
// notice and device_event take a flag set only, with no output list. notice serves bits 0x10 and
// 0x80, and device_event serves bits 0x20 and 0x40.
constexpr status_class notice{notice_flags};
constexpr status_class device_event{event_flags};

}  // namespace

void VarAttrs_device_status(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"Device status");
    // Every translation sits in one string: the English text comes first with no marker, and each
    // further language follows its own |fr|, |de| or |kt| marker.
    v.help(u"Field Device Status- Data indicating that the Field Device has detected condition(s) in the Field Device "
           u"relating to: its hardware / the validity of a variable / its operating status / an internal process."
           u"|fr|Etat d'instrument- Données indiquant que l'instrument a détecté, à son niveau, une ou plusieurs "
           u"conditions relatives à son module électronique / à la validité d'une variable / à son état de "
           u"fonctionnement / à un processus interne."
           u"|de|Status Feldgerät- Daten die anzeigen, daß das Feldgerät Zustandsveränderungen festgestellt hat in "
           u"Verbindung mit: seinen Bauteilen /die Zulässigkeit von Variablen /seiner Arbeitsweise /ein interner "
           u"Prozeß."
           u"|kt|fwi-rudodebaisu sute-tasu - fwi-rudodebaisuno ha-dowhea / bariaburuno zyoutai / opere-thinngu "
           u"sute-tasu / naibusyorinitaisite kennsyutusareta konndhisyonnwo hyouzisimasu.");
    // Unlike the message counters, this variable also carries the DIAGNOSTIC class.
    v.classes({ClassFlag::HART, ClassFlag::DYNAMIC, ClassFlag::DIAGNOSTIC});
    v.handling(read_only);
    // One byte wide. Each of its eight bits, from 0x01 to 0x80, gets a bit_value below.
    v.type_bit_enumerated(1, 0x80);
    // The arguments are the bit mask, the multilingual description, an empty help and the status
    // class the bit belongs to.
    v.bit_value(0x01,
                u"Process applied to the primary variable is outside the operating limits of the field device"
                u"|fr|Variable primaire hors limites"
                u"|de|Prozeß der Hauptvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
                u"|kt|purosesuno itizinyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu",
                u"", &variable_out_of_limits);
    v.bit_value(0x02,
                u"Process applied to the non-primary variable is outside the operating limits of the field device"
                u"|fr|Variable non primaire hors lim."
                u"|de|Prozeß der Nebenvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
                u"|kt|purosesuno itiziigainonyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu",
                u"", &variable_out_of_limits);
    // These two bits have English text only, with no language markers.
    v.bit_value(0x04, u"PV Analog Channel Saturated", u"", &output_saturated);
    v.bit_value(0x08, u"PV Analog Channel Fixed", u"", &output_fixed);
    v.bit_value(0x10,
                u"Field device has more status available"
                u"|fr|Il y a d'autres infos d'état"
                u"|de|Feldgerät hat mehr Statusinformationen"
                u"|kt|fwi-rudodebaisuniha madasute-tasuga nokoltuteimasu",
                u"", &notice);
    v.bit_value(0x20,
                u"A reset or self test of the field device has occurred, or power has been removed and reapplied"
                u"|fr|Démarrage initial"
                u"|de|Feldgerät Kaltstart oder Selbsttest erfolgt, bzw.Energiezufuhr war unterbrochen"
                u"|kt|fwi-rudodebaisuwo riseltutomataha seruhutesutosuruka, denngennwo irenaositekudasai",
                u"", &device_event);
    // This description has no |kt| entry, unlike the other translated bits.
    v.bit_value(0x40,
                u"A modification has been made to the configuration of the field device"
                u"|fr|La configuration a changé"
                u"|de|Feldgerät Konfiguration wurde verändert",
                u"", &device_event);
    // The malfunction bit is grouped with notice, not with device_event, even though it sits next
    // to the two event bits.
    v.bit_value(0x80,
                u"Field device has malfunctioned due to a hardware error or failure"
                u"|fr|Mauvais fonctionnement instr."
                u"|de|Fehlfunktion Feldgerät: Gerätefehler oder Ausfall"
                u"|kt|fwi-rudodebaisuha ha-dowheaera- mataha kosyounotame seizyounidousasimasenn",
                u"", &notice);
}

}  // namespace t88
