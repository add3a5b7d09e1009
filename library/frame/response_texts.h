// The response-code texts that carry translations. Each is one fixed string wherever a command lists it,
// whatever value and type the command gives it. Texts in English alone stand in the commands' own tables,
// but for the few that many commands list.
#pragma once

#include "frame/references.h"

namespace t88::response_text {

// Each translated text is one UTF-16 string. It holds the English text, then a '|', a tag, a '|'
// and that tag's text for fr, de and kt in turn, so this one has six '|' separators. The u prefix
// lets é, ä and ß stand as single char16_t units.
inline constexpr text no_specific_error =
    u"No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn";
inline constexpr text invalid_selection =
    u"Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu";
inline constexpr text value_too_high =
    u"Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu";
inline constexpr text value_too_low =
    u"Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu";
// Every text from here to access_restricted keeps the same four segments in the same order,
// whatever its length.
inline constexpr text too_few_data_bytes =
    u"Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes empfang|kt|tadasiku tuusinnsaremasenndesita";
inline constexpr text field_device_specific_error =
    u"Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler|kt|fwi-rudodebaisu era-";
inline constexpr text write_protect_mode =
    u"In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do";
// Each text is a u16string_view over a string literal, so it names static storage and can be held
// without copying.
inline constexpr text set_to_nearest_value =
    u"Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf nächstmögl.Wert gesetzt|kt|tikai ataini seltutosimasu";
inline constexpr text update_in_progress =
    u"Update In progress|fr|Mise à jour en cours|de|Aktualis.in Arbeit|kt|altupude-to ziltukoutyuudesu";
inline constexpr text update_fail =
    u"Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita";
inline constexpr text applied_process_too_high =
    u"Applied process too high|fr|Entrée appliquée trop haute|de|Anwendungsprozeß zu hoch|kt|nyuuryokutiga takasugimasu";
// The markers .b. and .e. inside the last segment are part of the constant; nothing in this header
// strips or interprets them.
inline constexpr text lower_range_value_too_high =
    u"Lower range value too high|fr|Val basse éch trop haute|de|Meßanfang zu hoch|kt|.b.Lower .e.rennzino ataiga takasugimasu";
inline constexpr text not_in_fixed_current_mode =
    u"Not in fixed current mode|fr|Pas en mode courant constant|de|Stromausg.ni.auf Festwert|kt|kotei dennryuumo-doni naltuteimasenn";
inline constexpr text applied_process_too_low =
    u"Applied process too low|fr|Entrée appliquée trop basse|de|Anwendungsprozeß z.tief|kt|nyuuryokutiga hikusugimasu";
inline constexpr text lower_range_value_too_low =
    u"Lower range value too low|fr|Val basse éch trop basse|de|Meßanfang zu niedrig|kt|.b.Lower .e.rennzino ataiga hikusugimasu";
inline constexpr text excess_correction =
    u"Excess correction|fr|Correction excessive|de|Korrektur zu groß|kt|hoseidekimasenn";
inline constexpr text multidrop_mode =
    u"In multidrop mode|fr|En mode multipoint|de|Multikommunikat.|kt|marutidoroltupu mo-doni naltuteimasu";
inline constexpr text invalid_device_variable_code =
    u"Invalid field device variable code|fr|Mauvais code variable d'instrument|de|Ungült.Code:Feldgeräte Variable|kt|mukouna fwi-rudodebaisuno koumokuko-dodesu";
inline constexpr text upper_range_value_too_high =
    u"Upper range value too high|fr|Valeur haute éch trop haute|de|Meßende zu hoch|kt|.b.Upper .e.rennzino ataiga takasugimasu";
inline constexpr text invalid_unit =
    u"Invalid unit|fr|Mauvaise unité|de|Ungült.phys.Einh|kt|mukouna tannidesu";
inline constexpr text upper_range_value_too_low =
    u"Upper range value too low|fr|Valeur haute éch trop basse|de|Meßende zu niedrig|kt|.b.Upper .e.rennzino ataiga hikusugimasu";
// Spaces occur inside segments, so only '|' separates the parts. No segment here contains a '|' of
// its own.
inline constexpr text range_values_out_of_limits =
    u"Lower range value and upper range value out of limits|fr|Valeurs haute et basse éch hors limites|de|Meßanfang und -ende außerhalb Meßgrenzen|kt|.b.Lower .e.rennzino ataito .b.Upper .e.rennzino ataiga rimiltutowo koeteimasu";
// This is the longest text here. Its segments are kept whole, unlike the abbreviated German of
// entries such as value_too_low.
inline constexpr text lower_range_pushed_upper_range =
    u"New lower range value pushed upper range value over upper sensor limit|fr|La nouv valeur basse éch repousse la valeur haute éch au-delà du maxi de gamme|de|Neuer Meßanfang hat Meßende über die obere Meßbereichsgrenze geschoben|kt|atarasii .b.Lower .e.rennzino atainiyori .b.Upper .e.rennzino ataiga sennsa-rimiltutowo koemasita";
inline constexpr text span_too_small =
    u"Span too small|fr|Etendue de mesure réglée trop petite|de|Meßsp.zu klein|kt|supannwo hirogetekudasai";
// This is the last translated text; the two below have English alone.
inline constexpr text access_restricted =
    u"Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu";


// English alone.
inline constexpr text busy = u"Busy";
// With no '|', busy and invalid_span each consist of a single English segment.
inline constexpr text invalid_span = u"Invalid span";

}  // namespace t88::response_text
