// The device's free texts and identity data: the message, the descriptor, the date, the final assembly
// number and the polling address. None has a handling attribute; only the polling address is HART-class.
#include "frame/items.h"
#include "frame/variable.h"

namespace t88 {

// Unlike the other four texts in this file, the polling address carries the HART class and a range
// limit.
void VarAttrs_polling_address(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    // The label packs all four languages into one string, using the same |fr|, |de|, |kt| markers
    // as the help.
    v.label(u"Poll addr|fr|Adresse|de|Aufrufadresse|kt|po-ru adoresu");
    v.help(u"Polling Address- Address used by the Host to identify a Field Device, and changeable by the User to control: the Multidrop Mode for Analog Output 1), and the Analog Output Fixed Mode of Analog Output 1).|fr|Adresse- Adresse utilisée par l'hôte pour identifier un instrument et modifiable par l'utilisateur pour mettre la sortie analogique 1 en mode multipoint avec courant constant.|de|Aufrufadresse- durch das Abfragemedium verwendete Adresse zur eindeutigen Identifizierung des Feldgerätes, vom Anwender änderbar: Betriebsart Multikommunikation für Analogausgang 1, und Analogausgang 1 auf Festwert.|kt|po-ru adoresu - adoresuha hosutoniyoru fwi-rudodebaisuno sikibetuya, marutidoroltupumo-do oyobi anarogusyuturyoku koteimo-dono anarogusyuturyoku1no konntoro-runi siyousaremasu.");
    v.classes({ClassFlag::HART});
    // One byte wide, as the three-byte case below shows the argument to be a byte count. A byte
    // could hold up to 255, but max_value narrows it.
    v.type_unsigned(1);
    // Caps the address at 63, so that with an unsigned byte the valid addresses are 0 to 63. A
    // value of 64 exceeds this limit.
    v.max_value(variant(SHORT(63)));
}

void VarAttrs_message(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"Message"
            u"|fr|Message"
            u"|de|Nachricht"
            u"|kt|meltuse-zi");
    v.help(u"Message- Text that is associated with the Field Device. This text can be used by the user in any way. There is no recommended use."
           u"|fr|Message- Texte associé à l'instrument. L'utilisateur peut se servir de ce texte comme il l'entend. Il n'y a pas d'utilisation particulière recommandée."
           u"|de|Nachricht- freier Text gespeichert im Feldgerät. Die Verwendung ist frei. Es gibt keine Anwendungsempfehlung."
           u"|kt|meltuse-zi - fwi-rudodebaisuni kannsuru tekisutowo kirokudekimasu. konotekisutoha ziyuuni tukaukotogadekimasu. koreha supeltukuniha eikyousimasenn.");
    // DEVICE class rather than HART, as for the descriptor, date and final assembly number.
    v.classes({ClassFlag::DEVICE});
    // The length given to the packed-ASCII type is 32 here, twice the 16 given to the descriptor.
    v.type_packed_ascii(32);
}

void VarAttrs_descriptor(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"Descriptor"
            u"|fr|Descripteur"
            u"|de|Beschreibung"
            u"|kt|kizyutu");
    v.help(u"Descriptor- Text that is associated with the Field Device. This text can be used by the user in any way. There is no specific recommended use."
           u"|fr|Descripteur- Texte associé à l'instrument. L'utilisateur peut se servir de ce texte comme il l'entend. Il n'y a pas d'utilisation particulière recommandée."
           u"|de|Beschreibung- freier Text gespeichert im Feldgerät. Die Verwendung ist frei. Es gibt keine Anwendungsempfehlung."
           u"|kt|kizyutu - fwi-rudodebaisuni kannsuru tekisutowo kirokudekimasu. konotekisutoha ziyuuni tukaukotogadekimasu. koreha supeltukuniha eikyousimasenn.");
    v.classes({ClassFlag::DEVICE});
    // Half the message's length, with the same free-use help.
    v.type_packed_ascii(16);
}

void VarAttrs_date(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"Date"
            u"|fr|Date"
            u"|de|Datum"
            u"|kt|hiduke");
    v.help(u"Date- Gregorian calendar date that is stored in the Field Device. This date can be used by the user in any way. There is no specific recommended use."
           u"|fr|Date- Date du calendrier grégorien enregistrée dans la mémoire de l'instrument. L'utilisateur peut se servir de cette date comme il l'entend. Il n'y a pas d'utilisation particulière recommandée."
           u"|de|Datum- ein Datum im Format des gregorianischen Kalenders kann im Feldgerät gespeichert werden. Die Verwendung ist frei. Es gibt keine Anwendungsempfehlung."
           u"|kt|hiduke - fwi-rudodebaisuni guregoriann karennda- nohidukewo kirokudekimasu. konohidukeha ziyuuni tukaukotogadekimasu. koreha supeltukuniha eikyousimasenn.");
    v.classes({ClassFlag::DEVICE});
    // Given the same size, 3, as the final assembly number, but as a date type rather than an
    // unsigned one.
    v.type_date(3);
}

void VarAttrs_final_assembly_number(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"Final asmbly num"
            u"|fr|Numéro ens final"
            u"|de|Werknummer"
            u"|kt|seizoubanngou");
    v.help(u"Final Assembly Number- Number that is used for identification purposes, and is associated with the overall Field Device."
           u"|fr|Numéro d'ensemble final- Numéro d'identification associé à l'ensemble de l'instrument."
           u"|de|Werknummer- Nummer die eindeutig das komplette Feldgerät identifiziert."
           u"|kt|seizoubanngou - fwi-rudodebaisuwo kakuninnya syougousurutokini siyousuru nannba-desu.");
    v.classes({ClassFlag::DEVICE});
    // Three bytes wide, so that its values run from 0 to 0xFFFFFF.
    v.type_unsigned(3);
    // The limit is given as LONG, whereas the polling address gives its limit as SHORT. 0xFFFFFF
    // is 16777215.
    v.max_value(variant(LONG(0xFFFFFF)));  // the largest of three bytes
    // A width of 8 matches the eight decimal digits of the largest value, 16777215.
    v.edit_format(u"8u");
}

}  // namespace t88
