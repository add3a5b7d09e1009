// The lock code and lock state, the response code that opens every reply, and the communication status.
#include "frame/coded_variable.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ClassFlag;

// The lock state shares the help of the lock code word for word.
constexpr text lock_help =
    u"Lock Device Code- Indicates whether the device has been placed in a locked position to prevent any changes "
    u"from being made manually or from another master.";

// These response codes carry their labels here instead of copying them. Codes such as 1 and 8 to
// 15 are not listed. Codes 0 to 16 have fr, de and kt parts, while 32 and above are English only.
constexpr own_value response_codes[] = {
    {0, u"Success|fr|Succès|de|Erfolg|kt|seikou"},
    {2, u"Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"},
    {3, u"Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"},
    {4, u"Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"},
    {5, u"Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes empfang"
        u"|kt|tadasiku tuusinnsaremasenndesita"},
    {6, u"Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler"
        u"|kt|fwi-rudodebaisu era-"},
    {7, u"In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"},
    {16, u"Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"},
    {32, u"Busy"},
    {33, u"Delayed response initiated"},
    {34, u"Delayed response running"},
    {35, u"Delayed response dead"},
    {36, u"Delayed response conflict"},
    {64, u"Command not implemented"},
};

// Both status classes reach every communication error value through the one shared `comm_error`
// object.
constexpr StatusClassFlag comm_error_flags[] = {StatusClassFlag::status_class_0, StatusClassFlag::status_class_9};
// A constexpr object at namespace scope has static storage, so the pointers taken to it in
// `comm_errors` stay valid for the whole program.
constexpr status_class comm_error{comm_error_flags};

// Each bit value has empty help and points to `comm_error`. Bits 0x01, 0x04 and 0x80 are not
// listed. The two parity entries have no kt part.
constexpr own_value comm_errors[] = {
    {0x02, u"Buffer overflow|fr|Débordement tampon|de|Pufferüberlauf|kt|baltufwa- o-ba-huro-", u"", &comm_error},
    {0x08, u"Longitudinal parity error|fr|Erreur parité longitudinale|de|Längsparitätsfehler", u"", &comm_error},
    {0x10, u"Framing error|fr|Erreur trame|de|Formfehler|kt|hure-mu era-", u"", &comm_error},
    {0x20, u"Overrun error|fr|Erreur cadence|de|Ueberlauffehler|kt|o-ba-rann era-", u"", &comm_error},
    {0x40, u"Vertical parity error|fr|Erreur parité verticale|de|Vertikalparitätsfehl", u"", &comm_error},
};

}  // namespace

// Write only, with labels copied for codes 0 to 3. The status variable below is read only and
// bit-enumerated, and both variables share `lock_help`.
void VarAttrs_lock_device_code(const item_context& c, IDDVariable* obj) {
    BuildCopyingVariable(c, obj, {u"Lock dev code", lock_help, {DEVICE}, write_only, VariableType::ENUMERATED, 1},
                         u"lock_device_codes", {0, 1, 2, 3});
}

// Bit-enumerated over the five bits 0x01 to 0x10, each with a label copied from
// `lock_device_status_codes`; for example, 0x03 carries the first two bits.
void VarAttrs_lock_device_status_code(const item_context& c, IDDVariable* obj) {
    BuildCopyingVariable(c, obj,
                         {u"Lock dev status", lock_help, {DEVICE}, read_only, VariableType::BIT_ENUMERATED, 1},
                         u"lock_device_status_codes", {0x01, 0x02, 0x04, 0x08, 0x10});
}

// The classes are HART and DIAGNOSTIC. The help ends after its de part, while the code labels
// below 32 carry a kt part.
void VarAttrs_response_code(const item_context& c, IDDVariable* obj) {
    // Labels come from `response_codes` itself, so a new response code is added there, not to a
    // copied table.
    BuildCodedVariable(
        c, obj,
        {u"Response code",
         u"Command Specific Response Code- Data that is returned in the Field Device response, that indicates the "
         u"relative success of the Command sent in the Host request. This information may relate to the Data of "
         u"the Host request or to the command itself."
         u"|fr|Code de réponse propre à la commande- Information contenue dans la réponse de l'instrument "
         u"indiquant le succès relatif de la commande contenue dans la requête de l'hôte. Cette information peut "
         u"se rapporter aux données de la requête de l'hôte ou à la commande elle-même."
         u"|de|Befehlspezifischer Antwortcode- Daten, die in der Antwort des Feldgerätes enthalten sind. Dies "
         u"zeigt den Erfolg der vom Abfragemedium gestellten Anforderung. Die Daten können sich auf die "
         u"Anforderung beziehen, oder auf den Befehl selbst.",
         {HART, DIAGNOSTIC}, read_only, VariableType::ENUMERATED, 1},
        response_codes);
}

// Uses three classes: HART, DYNAMIC and DIAGNOSTIC. The value is one bit-enumerated byte, so it
// can hold several of the listed error bits at once; for example, 0x12 is a buffer overflow (0x02)
// plus a framing error (0x10).
void VarAttrs_comm_status(const item_context& c, IDDVariable* obj) {
    BuildCodedVariable(
        c, obj,
        {u"Communication status",
         u"Communications Error Summary- The Field Device has detected the following error condition while "
         u"attempting to receive the Host request. Therefore the Command was not accepted, and the Host request "
         u"caused no change to occur in the Field Device."
         u"|fr|Compte rendu d'erreur de communication- L'instrument a détecté l'erreur suivante en tentant de "
         u"recevoir la requête de l'hôte. La commande n'a donc pas été prise en compte et la requête de l'hôte "
         u"n'a eu aucun effet sur l'instrument."
         u"|de|Summe Kommunikationsfehler- Das Feldgerät hat die folgenden Fehlerzustände festgestellt während "
         u"des Versuchs die Anforderungen vom Abfragemedium zu empfangen. Deshalb wurden die Befehle nicht "
         u"durchgeführt und die Daten im Feldgerät blieben unverändert."
         u"|kt|tuusinn era- naiyou - hosutonoyoukyuunitaisi fwi-rudodebaisuga tuginoyouna zyoutainotoki "
         u"era-ninarimasu. komanndowo uketorenaitoki, hosutono youkyuunitasi fwi-rudodebaisuga "
         u"hennkoudekinairibaaai.",
         {HART, DYNAMIC, DIAGNOSTIC}, read_only, VariableType::BIT_ENUMERATED, 1},
        comm_errors);
}

}  // namespace t88
