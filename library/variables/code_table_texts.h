// Labels that several code tables share, written once.
#pragma once

#include "frame/references.h"

namespace t88::common_label {

// The four codes that close the unit, transfer function, material, alarm selection and write protection tables.
inline constexpr text not_used = u"Not used|fr|Non utilisé|de|Nicht verwendet|kt|siyousinai";
inline constexpr text none = u"None|fr|Néant|de|Kein|kt|nasi";
inline constexpr text unknown = u"Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn";
inline constexpr text special = u"Spcl|fr|Spécial|de|Sonder|kt|supesyaru";
// Reserved codes, without a "|kt|" piece.
inline constexpr text reserved = u"Reserved|fr|Réservé|de|reserviert";

}  // namespace t88::common_label
