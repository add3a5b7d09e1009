// The two names a host can find the device by: the tag (packed, 8 characters) and the long tag (32).
// Neither has a handling attribute.
#include "frame/items.h"
#include "frame/variable.h"

namespace t88 {

// The short tag uses the packed ASCII type with room for 8 characters, while the long tag below
// uses plain ASCII of 32. The help texts state those limits, so a change to either size should be
// matched in its help.
void VarAttrs_tag(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    // The label and help follow the marked-section form: an unmarked first text, then |fr|, |de|
    // and |kt| sections. The long tag carries only the unmarked section.
    v.label(u"Tag|fr|Référence|de|Instr.kennzeichen|kt|tagu");
    v.help(u"Tag- Text that is associated with the Field Device installation. This text can be used by the user in any way. A recommended use is as a unique label to a plant that correlates to a Field Device label: a plant drawing, or on a Control System. This variable is also used as a type of data link layer address handle.|fr|Référence- Texte associé à l'instrument. L'utilisateur peut se servir de ce texte comme il l'entend. Il est recommandé de l'utiliser pour faire référence à un plan d'installation ou à un système de régulation. Cette variable est également utilisée comme pointeur de type d'adresse au niveau de la couche liaison de données.|de|Instrumentenkennz.- Text in Verbindung mit der Installation des Feldgerätes. Die Verwendung ist frei. Eine empfohlene Verwendung ist die für die eindeutige Kennzeichnung als Instrumentkennzeichen für das Feldgerät: in Zeichnungen oder im Prozeßleitsystem Diese Variable wird auch verwendet als Adresse zur Datenverknüpfung.|kt|tagu - fwi-rudodebaisuno seltutini riyousareru tekisutonokotodesu. konotekisutoha yu-za-no ziyuuni tukaukotogadekimasu. tuuzyouha fwi-rudodebaisuni kannrennsita puranntode yuiitunoraberuwo siyousimasu: purannto dumennmataha konntoro-rusisutemuni siyousareteiruraberu. mata konohyouziha de-tarinnkureiya-no adoresukannrinimo siyousiteimasu.");
    v.classes({ClassFlag::DEVICE});
    v.type_packed_ascii(8);
}

void VarAttrs_longTag(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"Long tag");
    // This help defines the long tag by reference to Tag, so the short tag's help serves for both.
    v.help(u"Long Tag- Functions exactly like Tag except the size is larger (max of 32 ISO Latin 1 characters).");
    // Both tags have the DEVICE class only, without DYNAMIC, unlike the measured values elsewhere.
    v.classes({ClassFlag::DEVICE});
    v.type_ascii(32);
}

}  // namespace t88
