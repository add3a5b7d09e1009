// Manufacturer, device type and configuration variables of the identification replies.
#include "frame/coded_variable.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ClassFlag;
// A short alias for the type used by every builder here except device flags, which uses
// BIT_ENUMERATED.
constexpr VariableType enumerated = VariableType::ENUMERATED;

// The manufacturer's code serves as both the manufacturer and the distributor.
constexpr own_value quarndale[] = {{231, u"Quarndale"}};
// 18453 exceeds 255, which is why the device type is given two bytes. It is the only value listed
// for the device type.
constexpr own_value t88_type[] = {{18453, u"T88"}};

}  // namespace

// The manufacturer and the distributor both list code 231 from `quarndale` under their own labels.
// They differ in label, help and class: HART here, DEVICE for the distributor.
void VarAttrs_manufacturer_id(const item_context& c, IDDVariable* obj) {
    // The label and help are each one string. The English text comes first, with no marker, and
    // other languages follow after the markers |fr|, |de| and |kt|.
    BuildCodedVariable(
        c, obj,
        {u"Manufacturer|fr|Fabricant|de|Hersteller|kt|me-ka-",
         u"Manufacturer Identification Code- References a specific manufacturer, which is usually a company name, "
         u"that is responsible for the manufacture of this Field Device."
         u"|fr|Code d'identification de fabricant- Désigne un fabricant particulier. C'est généralement le nom de "
         u"l'entreprise responsable de la fabrication de l'instrument."
         u"|de|Herstellerkennzeichen- kennzeichnet eindeutig den Hersteller des Feldgerätes. Ueblicherweise der "
         u"Name der Firma, die das entsprechende Feldgerät herstellt."
         u"|kt|me-ka- sikibetu ko-do - tuuzyou kaisyameiwo siyousi, fwi-rudodebaisuno seizouzyouno sekininnsyawo "
         u"meikakunisimasu.",
         {HART}, read_only, enumerated, 2},
        quarndale);
}

// This is the same one-value list as the manufacturer, but with its own texts and the DEVICE
// class.
void VarAttrs_private_label_distributor(const item_context& c, IDDVariable* obj) {
    BuildCodedVariable(
        c, obj,
        {u"Distributor|fr|Distributeur|de|Vertreiber|kt|dhisutoribyu-ta-",
         u"Private Label Distributor- References the company that is responsible for the distribution of this "
         u"Field Device to customers."
         u"|fr|Distributeur- Référence de la société responsable de la distribution de l'instrument."
         u"|de|Vertreiberkennzeichen- kennzeichnet die Firma, die kundenseitig für das betreffende Feldgerät "
         u"zuständig ist."
         u"|kt|puraibe-to raberu dhisutoribyu-ta- - fwi-rudodebaisunitaisuru sekininnwo akirakanisurutameno "
         u"me-ka-meiwo yu-za-ni sirasemasu.",
         {DEVICE}, read_only, enumerated, 2},
        quarndale);
}

// The device type has the same shape as the manufacturer: HART class, read only, two bytes and a
// single value with its own label.
void VarAttrs_device_type(const item_context& c, IDDVariable* obj) {
    BuildCodedVariable(
        c, obj,
        {u"Model|fr|Type d'instrument|de|Gerätetyp|kt|moderu",
         u"Model- References the type of Field Device, usually an advertised model number, that is unique to a "
         u"single manufacturer."
         u"|fr|Modèle- Désigne le type d'instrument. C'est généralement une désignation de modèle propre à un "
         u"fabricant."
         u"|de|Gerätetyp- Typ des Feldgerätes, üblicherweise eine bekannte Typenbezeichnung, die von einem "
         u"Hersteller allein verwendet wird."
         u"|kt|moderu - fwi-rudodebaisuno taipuwo arawasi, me-ka-gotoni dokuzinikimerareta nannba-de tuuzyou "
         u"debaisuno syoukaini siyousimasu.",
         {HART}, read_only, enumerated, 2},
        t88_type);
}

// This is the only variable in this file that is read_write; every other one is read_only except
// the loop current mode.
void VarAttrs_write_protect(const item_context& c, IDDVariable* obj) {
    // The labels for codes 0 and 1 are copied from `write_protect_code` instead of being written
    // here.
    BuildCopyingVariable(
        c, obj,
        {u"Write protect|fr|Protect en écrit|de|Schreibgeschützt|kt|kakikomikinnsi",
         u"Write Protect Mode- Indicates whether variables can be written to the Field Device, or whether commands "
         u"that cause actions, to be performed in the Field Device, can or cannot occur. Depending on the Field "
         u"Device, this is a mode that is controllable by the user, either via the Field Device hardware or the "
         u"HART Protocol."
         u"|fr|Mode de protection en écriture- Indique si des variables ou des commandes peuvent être transmises à "
         u"l'instrument. Selon l'instrument, la protection en écriture peut être activée ou désactivée par "
         u"l'utilisateur au niveau de l'électronique de l'instrument ou à l'aide du protocole HART."
         u"|de|Schreibschutz- bei aktiviertem Schreibschutz akzeptiert das Feldgerät keine Aenderung seiner "
         u"Konfiguration, bzw. beschränkt die Durchführung von Befehlen. Abhängig vom entsprechenden Feldgerät kann "
         u"der Schreibschutz vom Anwender kontrolliert werden, entweder über das Gerät selbst bzw. HART Protokoll."
         u"|kt|kakikomikinnsi mo-do - fwi-rudodebaisuni kakikomiwo okonaltutabaai mataha akusyonnkomanndowo "
         u"okonaltutabaaini kanouka hukanouwo hyouzisimasu. koreha komyunike-ta mataha debaisuha-dowheade "
         u"kanntannni seltuteisurukotogadekimasu.",
         {DEVICE}, read_write, enumerated, 1},
        u"write_protect_code", {0, 1});
}

// Code 5 is skipped: labels are copied for 0 to 4 and for 6 only.
void VarAttrs_physical_signaling_code(const item_context& c, IDDVariable* obj) {
    BuildCopyingVariable(
        c, obj,
        {u"Physicl signl code|fr|Code signal phys|de|Code phys.Sign.|kt|fwizikaru sigunaru ko-do",
         u"Physical Signaling Code- The Physical Signaling Code describes the type of Physical Layer that has been "
         u"implemented in the hardware that is responsible for the HART Communication port."
         u"|fr|Code de signalisation physique- Le code de signalisation physique décrit le type de couche physique "
         u"mis en oeuvre pour le port de communication HART."
         u"|de|Code physikal.Signal- dieser Code beschreibt den Typ der im Gerät vorgesehenen phys. "
         u"Uebertragungsschicht f. HART Kommunikations- Anschluß."
         u"|kt|fwizikaru sigunaruko-do - fwizikaru sigunaru ko-doha .b.HART .e.komyunike-syonn po-tono "
         u"ha-dowheani taisite ataerareteiru fwizikaru reiya-no taipuwo hyouzisiteimasu.",
         {DEVICE}, read_only, enumerated, 1},
        u"physical_signaling_codes", {0, 1, 2, 3, 4, 6});
}

// The classes are DEVICE and DIAGNOSTIC, and only value 0 gets a copied label. Its label lists the
// languages as de before fr, unlike the other strings in this file.
void VarAttrs_operatingMode(const item_context& c, IDDVariable* obj) {
    BuildCopyingVariable(
        c, obj,
        {u"Operate mode 1|de|Betriebsart 1|fr|Mode fonct 1|kt|sousa mo-do1",
         u"Field Device Specific Operating Mode 1- A possible mode of operation in Field Device."
         u"|fr|Mode de fonctionnement 1 de l'instrument- Mode de fonctionnement possible de l'instrument."
         u"|de|Feldgerätespezifische Betriebsart 1- Eine Betriebsart des Feldgerätes."
         u"|kt|fwi-rudodebaisu supesifwiltuku opere-thinngu mo-do1 - gennzaino fwi-rudodebaisuno "
         u"opere-syonnmo-do.",
         {DEVICE, DIAGNOSTIC}, read_only, enumerated, 1},
        u"operating_mode_code", {0});
}

// Uses no_handling and the ANALOG_OUTPUT class alone. The label and help are English only, with no
// language markers.
void VarAttrs_loop_current_mode(const item_context& c, IDDVariable* obj) {
    BuildCopyingVariable(
        c, obj,
        {u"Loop current mode",
         u"Loop Current Mode- Indicates whether the loop current is active or fixed (i.e., the device is in "
         u"multi-drop)",
         {ANALOG_OUTPUT}, no_handling, enumerated, 1},
        u"loop_current_mode_codes", {0, 1});
}

// BIT_ENUMERATED, so each listed value is a single bit: 0x01 to 0x08, then 0x40 and 0x80. Labels
// are not copied for bits 0x10 and 0x20. The label has no kt part, and the help has only fr and
// de.
void VarAttrs_device_flags(const item_context& c, IDDVariable* obj) {
    BuildCopyingVariable(
        c, obj,
        {u"Dev flags|fr|Fanions instrument|de|Gerätekennzeichen|kt|debaisu sirusi",
         u"Field Device Flags- Describes special features of the Field Device that affect the Data Link Layer."
         u"|fr|Fanions d'instrument- Décrivent des particularités de l'instrument touchant à la couche liaison de "
         u"données."
         u"|de|Gerätekennzeichen- beschreibt spezielle Bauart des Feldgerätes, die die Datenübertrag.schicht "
         u"betrifft.",
         {DEVICE}, read_only, VariableType::BIT_ENUMERATED, 1},
        u"flag_assignment", {0x01, 0x02, 0x04, 0x08, 0x40, 0x80});
}

// The help is empty and the label is English only. The twelve copied codes fall into two groups: 1
// to 4, and 129 and above.
void VarAttrs_device_profile(const item_context& c, IDDVariable* obj) {
    BuildCopyingVariable(c, obj, {u"Device Profile", u"", {DEVICE}, read_only, enumerated, 1},
                         u"device_profile_codes", {1, 2, 3, 4, 129, 130, 131, 132, 140, 141, 142, 144});
}

}  // namespace t88
