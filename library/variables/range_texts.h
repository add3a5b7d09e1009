// Helps of the range variables, which the range collection of the primary variable repeats for its members.
#pragma once

#include "frame/references.h"

namespace t88 {

// Passed as the help of the percent-of-range variable in range.cpp. Like every text here, it is
// one literal built from adjacent pieces: an unmarked first section, then sections each opened by
// a |fr|, |de| or |kt| marker. Each marker must stay exactly as written to keep its section apart
// from the one before.
inline constexpr text percent_range_help =
    u"Percent of Range- Variable that tracks the Digital Value representation with respect to the range "
    u"defined by the Lower Range Value and Upper Range Value, for normal operating modes. The units of this "
    u"variable are always in percent."
    u"|fr|Pourcentage d'échelle- Variable qui, dans les modes de fonctionnement normaux, suit la "
    u"représentation numérique sur l'étendue de mesure définie par les valeurs haute et basse de l'échelle. "
    u"Cette variable est toujours exprimée en pourcentage."
    u"|de|Prozent Meßspanne- Variable, die den dig. Wert darstellt mit Bezug zur Meßspanne, die durch "
    u"Meßanfang und Meßende bestimmt ist. Für normale Betriebsbedinungen. Die Einheit ist immer Prozent."
    u"|kt|%rennzi - no-maru opere-thinngu mo-dodeno .b.Lower/Upper .e.rennzitiniyoru dezitaruti hyouzidesu. "
    u"tanniha tuneni pa-senntodesu.";

inline constexpr text transfer_function_label = u"Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu";
// Help of the transfer-function variable. It says the function acts on the analog output and the
// percent of range but not on the digital value. The variable it describes is an enumeration of
// Linear and Square Root that is writable only while primary_variable_code equals 0.
inline constexpr text transfer_function_help =
    u"Transfer Function- Defines the transformation function that will be applied from the Field Device "
    u"Variable to the Analog Output, and Percent Range. The Transfer Function does not affect the Digital "
    u"Value representation."
    u"|fr|Fonction de transfert- Relation entre la variable d'instrument et la sortie analogique ou le "
    u"pourcentage de l'échelle. La fonction de transfert est sans effet sur la représentation numérique."
    u"|de|Uebertragungsfunktion- bestimmt die Umrechnungsfunktion im Feldgerät zum analogen Ausgang und "
    u"Prozentwert der Meßspanne. Die Uebertragungsfunktion beeinflußt den digitalen Wert nicht."
    u"|kt|dennsou taipu - fwi-rudodebaisuno anarogusyuturyokuto pa-senntorennzino dennsou taipuwo "
    u"teigisimasu. koreha dezitaruti hyouziniha eikyousimasenn.";

// Help of the upper range value, handed in by VarAttrs_upperRange_value through range_value. That
// helper gives both range values the same float type and formats, so only this text and the label
// tell the two apart.
inline constexpr text upper_range_value_help =
    u"Upper Range Value- Defines the operational endpoint from which the Analog Value, and the 100% point of "
    u"the Percent Range are derived. In addition, the Upper Range Value defines an operational endpoint which "
    u"the alarms associated with the Analog Value, and the alarms associated with the Digital Value "
    u"representation are derived."
    u"|fr|Valeur haute échelle- Valeur extrême par rapport à laquelle la valeur analogique, le point 100% de "
    u"l'échelle et les alarmes correspondantes sont définis."
    u"|de|Meßende- bestimmt den Endpunkt für das analoge Ausgangssignal und den 100% Punkt des entsprechenden "
    u"Prozentbereiches. Zusätzlich bestimmt das Meßende einen Arbeits-Endpunkt von dem die Alarme für den "
    u"Analogausgang, als auch für den entsprechenden digitalen Wert erlangt werden."
    u"|kt|.b.URV (.e.altupa- rennzi baryu-) - anarogusyuturyokunitaisuru opere-syonnzyouno "
    u"enndopoinntonokotode pa-sennto rennzino 100%ni soutousimasu.";

// Help of the lower range value, the 0% counterpart of the text above. Its language sections come
// in the same order as the upper help's, and the wording is parallel in each language.
inline constexpr text lower_range_value_help =
    u"Lower Range Value- Defines the operational endpoint from which the Analog Value, and the 0% point of "
    u"the Percent Range are derived. In addition, the Lower Range Value defines an operational endpoint which "
    u"the alarms associated with the Analog Value, and the alarms associated with the Digital Value "
    u"representation are derived."
    u"|fr|Valeur basse échelle- Valeur extrême par rapport à laquelle la valeur analogique, le point 0% de "
    u"l'échelle et les alarmes correspondantes sont définis."
    u"|de|Meßanfang- bestimmt den Anfangspunkt für das analoge Ausgangssignal und den 0% Punkt des "
    u"entsprechenden Prozentbereiches. Zusätzlich bestimmt der Meßanfang einen Arbeits-Endpunkt von dem die "
    u"Alarme für den Analogausgang, als auch für den entsprechenden digitalen Wert erlangt werden."
    u"|kt|.b.LRV (.e.roua- rennzi baryu-) - anarogusyuturyokunitaisuru opere-syonnzyouno enndopoinntonokotode "
    u"pa-sennto rennzino 0%ni soutousimasu.";

}  // namespace t88
