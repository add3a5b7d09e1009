// The label and help of the analog input, which the analog channel collection and the range collection of
// the primary variable both carry.
#pragma once

#include "frame/references.h"

namespace t88 {

inline constexpr text analog_input_label = u"AI|fr|Entrée analogique|de|Analogeingang|kt|.b.AI.e.";
inline constexpr text analog_input_help =
    u"Analog Input- Takes a process input that has engineering units and may perform the following operations to "
    u"that input: scale to create a percent range, apply a transfer function, ..."
    u"|fr|Entrée analogique- Prend une grandeur d'entrée avec des unités physiques et peut effectuer les "
    u"opérations suivantes sur cette grandeur d'entrée : mise à l'échelle pour créer une étendue de mesure en "
    u"pourcentage, appliquer une fonction de transfert ..."
    u"|de|Analogeingang- Nimmt einen Prozeßeingang mit phys.Einheit und kann folgende Operationen durchführen: "
    u"skalieren um einen Prozentbereich darzustellen, Uebertrag.funkt. anwenden, ...";

}  // namespace t88
