// The plain numbers of the identification reply: preambles, revisions, device identifier, the highest
// device-variable code and the configuration change counter. They differ only in data.
#include <optional>

#include "frame/items.h"
#include "frame/variable.h"

namespace t88 {

namespace {

using enum ClassFlag;

// Describes one read-only unsigned identification variable, and build turns each instance into
// attributes. min and max stay empty unless the aggregate lists them, and build sets a limit only
// when one is present.
struct identity_number {
    text label;
    text help;
    std::initializer_list<ClassFlag> classes;
    // The byte count handed to type_unsigned; the entries here use 1, 2 and 3.
    SHORT size;
    // Aggregate order matters: the fifth value is min and the sixth is max. So
    // universal_revision's 7 is a minimum only, while response_preambles' 5 and 20 are its minimum
    // and maximum.
    std::optional<SHORT> min{};
    std::optional<SHORT> max{};
};

// The same romanised Japanese texts serve both preamble counts.
#define PREAMBLES_KT_LABEL u"|kt|puriannburusuu"
// Appended by string-literal concatenation to each preamble label and help, so both end with the
// same |kt| section. The macros are undefined after their last use so the names go no further.
#define PREAMBLES_KT_HELP \
    u"|kt|puriannburusuu - hosutono youkyuunitaisi fwi-rudodebaisuga taioudekiru puriannburuno kazudesu."

// Fields in order are label, help, classes and size. This entry gives no min or max, so build
// leaves both limits unset.
constexpr identity_number request_preambles{
    u"Num req preams|fr|Nbr préamb requis|de|Anz.ben.Einleit." PREAMBLES_KT_LABEL,
    u"Number of Request Preambles- Number of Preambles required from the Host request by the Field Device."
    u"|fr|Nombre de préambules de requête- Nombre de préambules que l'instrument s'attend à recevoir dans la "
    u"requête de l'hôte."
    u"|de|Anzahl der ben. Einleitungen- Vom Abfragemedium verlangte Anzahl der Einleitungen vom Feldgerät."
    PREAMBLES_KT_HELP,
    {HART}, 1};

// The trailing 7 fills min only, so build calls min_value with 7 and never calls max_value.
constexpr identity_number universal_revision{
    u"Universal rev|fr|Indice universel|de|Universal Rev.|kt|yuniba-saru rebizyonn",
    u"Universal Revision- Revision of the Universal Device Description, that the Field Device conforms to."
    u"|fr|Indice universel- Indice de révision de la description d'appareil universelle de l'instrument."
    u"|de|Universal Revision- Revisionsstand der allgemeinen Gerätebeschreibung, der das Feldgerät entspricht."
    u"|kt|yuniba-saru rebizyonn - fwi-rudodebaisuwo tekigousaseru yuniba-saru debaisu "
    u"dhisukuripusyonnno rebizyonndesu.",
    {HART}, 1, 7};

constexpr identity_number transmitter_revision{
    u"Fld dev rev|fr|Indice instrument|de|Feldgeräte Rev.|kt|fwi-rudodebaisu rebizyonn",
    u"Field Device Revision- Revision of the Field Device Specific Device Description, that the Field Device "
    u"conforms to."
    u"|fr|Indice d'instrument- Indice de révision de la description d'appareil spécifique de l'instrument."
    u"|de|Felgerät Revision- Revisionsstand der Feldgeräte- spezifischen Beschreibung, der das Feldgerät "
    u"entspricht."
    u"|kt|fwi-rudodebaisu rebizyonn - fwi-rudodebaisuwo tekigousaseru fwi-rudodebaisu supesifwiltuku debaisu "
    u"dhisukuripusyonnno rebizyonndesu.",
    {HART}, 1};

constexpr identity_number software_revision{
    u"Software rev|fr|Indice logiciel|de|Software Rev.|kt|sohutowhea rebizyonn",
    u"Field Device Software Revision- This revision corresponds to the software or firmware, that is embedded in "
    u"the Field Device."
    u"|fr|Indice logiciel- Indice de révision du logiciel ou du micrologiciel interne à l'instrument."
    u"|de|Software Revision Feldgerät- Revisionsstand der Software oder Firmware, die im Feldgerät vorhanden ist."
    u"|kt|fwi-rudodebaisu sohutowhea rebizyonn - koreha sohutowheamataha fwa-muwheano rebizyonnnokotode, "
    u"fwi-rudodebaisuni kakikomareteimasu.",
    {DEVICE}, 1};

constexpr identity_number hardware_revision{
    u"Hardware rev|fr|Indice matériel|de|Hardware Rev.|kt|ha-dowhea rebizyonn",
    u"Hardware Revision- Revision that corresponds to the electronics hardware of the Field Device."
    u"|fr|Indice matériel- Indice de révision du module électronique de l'instrument."
    u"|de|Hardware Revision- Revisionsstand der Elektronikbauteile des Feldgerätes."
    u"|kt|ha-dowhea rebizyonn - fwi-rudodebaisuno erekutoronikusu ha-dowheano rebizyonndesu.",
    {DEVICE}, 1};

// Size 3 is the widest of these numbers. Like every entry here it becomes read-only through build,
// which agrees with its help saying the host user cannot modify it.
constexpr identity_number device_id{
    u"Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e.",
    u"Field Device Identification- Uniquely identifies the Field Device when combined with the Manufacturer "
    u"Identification and Device Type. Therefore, this variable cannot be modified by the Host user."
    u"|fr|Code d'identification d'instrument- Associé au code d'identification du fabricant et au type "
    u"d'instrument, identifie de façon unique l'instrument. Cette variable ne peut donc pas être modifiée par "
    u"l'utilisateur."
    u"|de|Gerätebezeichnung- eindeutige Identifizierung des Feldgerätes in Kombination mit dem Herstellernamen "
    u"und Gerätetyp. Daher vom Anwender des Abfragemediums nicht veränderbar."
    u"|kt|debaisu .b.ID .e.- fwi-rudodebaisunosikibetuniha me-ka-meisyou oyobi debaisu taipuno kumiawasede "
    u"okonaimasu. koreha yu-za-de hennkousurukotohadekimasenn.",
    {DEVICE}, 3};

// Two trailing values, min 5 and max 20; this is the only entry with both limits.
constexpr identity_number response_preambles{
    u"Num resp preams|fr|Nbre préamb req|de|Anz.Antw.Einl." PREAMBLES_KT_LABEL,
    u"Number of Response Preambles- Number of Preambles to be sent in the response message from the Field Device "
    u"to the Host."
    u"|fr|Nombre de préambules de réponse- Nombre de préambules dans la réponse transmise à l'hôte par "
    u"l'instrument."
    u"|de|Anzahl der Antwort-Einleitungen- Notwendige Anzahl der Einleitungen, die das Feldgerät in Antwort auf "
    u"die Anforderung vom Abfragemedium senden muß."
    PREAMBLES_KT_HELP,
    {HART}, 1, 5, 20};

// The label and help have no language sections, unlike the earlier entries; the same holds for
// config_change_counter.
constexpr identity_number max_num_device_variables{
    u"Max dev vars",
    u"Maxium Number of Device Variables- This indicates the last Device Variable code that a host application "
    u"should expect to be found in the field device (e.g., when identifying the Device Variables using Command "
    u"54).",
    {DEVICE}, 1};

// Size 2 and the DYNAMIC class; this is the only entry marked dynamic.
constexpr identity_number config_change_counter{
    u"Cfg chng count",
    u"Configuration Change Counter- This indicates the number of times the devices configuration or calibration "
    u"has been changed by a host application or from a local operator interface.",
    {DEVICE, DYNAMIC}, 2};

#undef PREAMBLES_KT_LABEL
#undef PREAMBLES_KT_HELP

// Copies each field into its attribute in turn. The handling is read_only whatever the entry says,
// and each optional limit is wrapped in variant only when it is present.
void build(const item_context& c, IDDVariable* obj, const identity_number& n) {
    var v(c, obj);
    v.label(n.label);
    v.help(n.help);
    v.classes(n.classes);
    v.handling(read_only);
    v.type_unsigned(n.size);
    // The test is on presence, not on value, so a limit of 0 would still be set.
    if (n.min) v.min_value(variant(*n.min));
    if (n.max) v.max_value(variant(*n.max));
}

}  // namespace

// Each exported entry point only selects its constant, so a new number needs one identity_number
// and a one-line wrapper.
void VarAttrs_request_preambles(const item_context& c, IDDVariable* obj) { build(c, obj, request_preambles); }
void VarAttrs_universal_revision(const item_context& c, IDDVariable* obj) { build(c, obj, universal_revision); }
void VarAttrs_transmitter_revision(const item_context& c, IDDVariable* obj) { build(c, obj, transmitter_revision); }
void VarAttrs_software_revision(const item_context& c, IDDVariable* obj) { build(c, obj, software_revision); }
void VarAttrs_hardware_revision(const item_context& c, IDDVariable* obj) { build(c, obj, hardware_revision); }
void VarAttrs_device_id(const item_context& c, IDDVariable* obj) { build(c, obj, device_id); }
void VarAttrs_response_preambles(const item_context& c, IDDVariable* obj) { build(c, obj, response_preambles); }
void VarAttrs_max_num_device_variables(const item_context& c, IDDVariable* obj) {
    build(c, obj, max_num_device_variables);
}
void VarAttrs_config_change_counter(const item_context& c, IDDVariable* obj) {
    build(c, obj, config_change_counter);
}

}  // namespace t88
