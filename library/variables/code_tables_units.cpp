// Engineering unit codes, grouped by measured quantity (ascending within each group), as the table is sent.
// A row marked "ours" has texts we wrote after the table's own forms: its help, and those language pieces of
// its label other than the "|kt|" piece, which the table's rule fixes. The English label of every row, and
// every text of an unmarked row, are the table's own.
#include "frame/code_table.h"
#include "frame/items.h"
#include "variables/code_table_texts.h"

namespace t88 {

// Rows are grouped by quantity, so codes do not ascend across the whole array; for example,
// temperature codes 32 to 35 come before pressure codes 1 to 14. No code appears twice and no row
// has code 0. Codes 156 to 159, 170 to 234 and 240 to 249 have no row. Labels share the form of an
// untagged first piece followed by tag|text pairs, but rows differ in which pieces they carry:
// rows 114 to 116 have no "|kt|" piece, and row 151 has no help text. Codes 250 to 253 use the
// same shared texts as the other code tables.
constexpr enum_row units_code_rows[] = {
    // Temperature
    {32, u"degC|fr|°C|de|°C|kt|.b.degC.e.",
     u"Degrees Celsius|fr|Degrés Celsius|de|Grad Celsius|kt|.b.Deg .e.serusiusu"},
    {33, u"degF|fr|°F|de|°F|kt|.b.degF.e.",
     u"Degrees Fahrenheit|fr|Degrés Fahrenheit|de|Grad Fahrenheit|kt|.b.Deg .e.fwa-rennhaito"},  // ours
    {34, u"degR|fr|°R|de|°R|kt|.b.degR.e.",
     u"Degrees Rankine|fr|Degrés Rankine|de|Grad Rankine|kt|.b.Deg .e.rannkinn"},  // ours
    {35, u"Kelvin|de|K|kt|.b.Kelvin.e.", u"Kelvin|fr|Kelvin|de|Kelvin|kt|kerubinn"},  // ours
    // Pressure
    {1, u"inH2O|fr|inH20|kt|.b.inH2O.e.",
     u"Inches of Water at 68 Degrees Fahrenheit|fr|Pouces d'eau à 20°C (68°F)|de|Inch Wassersäule bei 20°C (68°F)|kt|innti suityuu .b.at 68 deg .e.fwa-rennhaito"},
    {2, u"inHg|fr|inHg|kt|.b.inHg.e.",
     u"Inches of Mercury at 0 Degrees Celsius|fr|Pouces de mercure à 0°C|de|Inch Quecksilbersäule bei 0°C|kt|innti suiginntyuu .b.at 0 deg .e.serusiusu"},  // ours
    {3, u"ftH2O|kt|.b.ftH2O.e.",
     u"Feet of Water at 68 Degrees Fahrenheit|fr|Pieds d'eau à 20°C (68°F)|de|Fuß Wassersäule bei 20°C (68°F)|kt|fwi-to suityuu .b.at 68 deg .e.fwa-rennhaito"},  // ours
    {4, u"mmH2O|kt|.b.mmH2O.e.",
     u"Millimeters of Water at 68 Degrees Fahrenheit|fr|Millimètres d'eau à 20°C (68°F)|de|Millimeter Wassersäule bei 20°C (68°F)|kt|mirime-ta- suityuu .b.at 68 deg .e.fwa-rennhaito"},  // ours
    {5, u"mmHg|kt|.b.mmHg.e.",
     u"Millimeters of Mercury at 0 Degrees Celsius|fr|Millimètres de mercure à 0°C|de|Millimeter Quecksilbersäule bei 0°C|kt|mirime-ta- suiginntyuu .b.at 0 deg .e.serusiusu"},  // ours
    {6, u"psi|kt|.b.psi.e.",
     u"Pounds Per Square Inch|fr|Livres par pouce carré|de|Pfund pro Quadratinch|kt|ponndo pa- sukuwhea innti"},  // ours
    {7, u"bar|kt|.b.bar.e.", u"Bar|fr|Bar|de|Bar|kt|ba-"},  // ours
    {8, u"mbar|kt|.b.mbar.e.", u"Millibar|fr|Millibar|de|Millibar|kt|miriba-"},  // ours
    {9, u"g/Sqcm|fr|g/cm2|de|g/cm2|kt|.b.g/cm2.e.",
     u"Grams Per Square Centimeter|fr|Grammes par centimètre carré|de|Gramm pro Quadratzentimeter|kt|guramu pa- sukuwhea senntime-ta-"},  // ours
    {10, u"kg/Sqcm|fr|kg/cm2|de|kg/cm2|kt|.b.kg/cm2.e.",
     u"Kilograms Per Square Centimeter|fr|Kilogrammes par centimètre carré|de|Kilogramm pro Quadratzentimeter|kt|kiroguramu pa- sukuwhea senntime-ta-"},  // ours
    {11, u"Pa|de|Pa|kt|.b.Pa.e.", u"Pascals|fr|Pascals|de|Pascal|kt|pasukaru"},  // ours
    {12, u"kPa|fr|kPa|de|kPa|kt|.b.kPa.e.", u"Kilopascals|fr|Kilopascals|de|Kilopascal|kt|kiropasukaru"},  // ours
    {13, u"torr|de|Torr|kt|.b.torr.e.", u"Torr|fr|Torr|de|Torr|kt|to-ru"},  // ours
    {14, u"atm|de|atm|kt|.b.atm.e.", u"Atmospheres|fr|Atmosphères|de|Atmosphären|kt|kiatu"},  // ours
    {145, u"inH2O @60DegF", u"Inches of Water at 60 Degrees Fahrenheit"},
    {237, u"MPa|kt|.b.MPa.e.", u"Megapascals|fr|Mégapascals|de|Megapascal|kt|megapasukaru"},  // ours
    {238, u"inH2O @4DegC|fr|inH20 (4°C)|de|inH2O (4°C)|kt|.b.inH2O @4DegC.e.",
     u"Inches of Water at 4 Degrees Celsius|fr|Pouces d'eau à 4°C|de|Inch Wassersäule bei 4°C|kt|innti suityuu .b.at 4 deg .e.serusiusu"},
    {239, u"mmH2O @4DegC|fr|mmH20 (4°C)|de|mmH2O (4°C)|kt|.b.mmH2O @4DegC.e.",
     u"Millimeters of Water at 4 Degrees Celsius|fr|Millimètres d'eau à 4°C|de|Millimeter Wassersäule bei 4°C|kt|mirime-ta- suityuu .b.at 4 deg .e.serusiusu"},
    // Volumetric flow
    {15, u"Cuft/min|fr|ft3/min|de|ft3/min|kt|.b.ft3/min.e.",
     u"Cubic Feet Per Minute|fr|Pieds cubes par minute|de|Kubikfuß pro Minute|kt|kyu-biltuku fwi-to pa- miniltutu"},
    {16, u"gal/min|de|gal/min|kt|.b.gal/min.e.",
     u"Gallons Per Minute|fr|Gallons par minute|de|Gallonen pro Minute|kt|garonn pa- miniltutu"},  // ours
    {17, u"L/min|fr|l/min|de|l/min|kt|.b.L/min.e.",
     u"Liters Per Minute|fr|Litres par minute|de|Liter pro Minute|kt|riltuta- pa- miniltutu"},  // ours
    {18, u"Impgal/min|fr|gal imp/min|de|Imp.Gal/min|kt|.b.Impgal/min.e.",
     u"Imperial Gallons Per Minute|fr|Gallons impériaux par minute|de|Imperial-Gallonen pro Minute|kt|innperiaru garonn pa- miniltutu"},  // ours
    {19, u"Cum/h|fr|m3/h|de|m3/h|kt|.b.m3/h.e.",
     u"Cubic Meters Per Hour|fr|Mètres cubes par heure|de|Kubikmeter pro Stunde|kt|kyu-biltuku me-ta- pa- awa-"},  // ours
    {22, u"gal/s|de|gal/s|kt|.b.gal/s.e.",
     u"Gallons Per Second|fr|Gallons par seconde|de|Gallonen pro Sekunde|kt|garonn pa- sekanndo"},  // ours
    {23, u"MMgal/d|fr|Mgal/jour|de|Mio gal/Tag|kt|.b.MMgal/d.e.",
     u"Million Gallons Per Day|fr|Millions de gallons par jour|de|Millionen Gallonen pro Tag|kt|hyakumann garonn pa- dei"},  // ours
    {24, u"L/s|fr|l/s|de|l/s|kt|.b.L/s.e.",
     u"Liters Per Second|fr|Litres par seconde|de|Liter pro Sekunde|kt|riltuta- pa- sekanndo"},  // ours
    {25, u"ML/d|fr|Ml/jour|de|Ml/Tag|kt|.b.ML/d.e.",
     u"Million Liters Per Day|fr|Millions de litres par jour|de|Millionen Liter pro Tag|kt|hyakumann riltuta- pa- dei"},  // ours
    {26, u"Cuft/s|fr|ft3/s|de|ft3/s|kt|.b.ft3/s.e.",
     u"Cubic Feet Per Second|fr|Pieds cubes par seconde|de|Kubikfuß pro Sekunde|kt|kyu-biltuku fwi-to pa- sekanndo"},  // ours
    {27, u"Cuft/d|fr|ft3/jour|de|ft3/Tag|kt|.b.ft3/d.e.",
     u"Cubic Feet Per Day|fr|Pieds cubes par jour|de|Kubikfuß pro Tag|kt|kyu-biltuku fwi-to pa- dei"},  // ours
    {28, u"Cum/s|fr|m3/s|de|m3/s|kt|.b.m3/s.e.",
     u"Cubic Meters Per Second|fr|Mètres cubes par seconde|de|Kubikmeter pro Sekunde|kt|kyu-biltuku me-ta- pa- sekanndo"},  // ours
    {29, u"Cum/d|fr|m3/jour|de|m3/Tag|kt|.b.m3/d.e.",
     u"Cubic Meters Per Day|fr|Mètres cubes par jour|de|Kubikmeter pro Tag|kt|kyu-biltuku me-ta- pa- dei"},  // ours
    {30, u"Impgal/h|fr|gal imp/h|de|Imp.Gal/h|kt|.b.Impgal/h.e.",
     u"Imperial Gallons Per Hour|fr|Gallons impériaux par heure|de|Imperial-Gallonen pro Stunde|kt|innperiaru garonn pa- awa-"},  // ours
    {31, u"Impgal/d|fr|gal imp/jour|de|Imp.Gal/Tag|kt|.b.Impgal/d.e.",
     u"Imperial Gallons Per Day|fr|Gallons impériaux par jour|de|Imperial-Gallonen pro Tag|kt|innperiaru garonn pa- dei"},  // ours
    {121, u"NmlCum/h|fr|m3n/h|de|Nm3/h|kt|.b.Nml m3/h.e.",
     u"Normal cubic meters (at 273.15 degrees Kelvin, 101.325 kilopascals) per hour.|fr|Mètres cubes normaux (273,15 °K, 101,325 kPa) par heure.|de|Normkubikmeter (bei 273,15 Kelvin, 101,325 Kilopascal) pro Stunde.|kt|no-maru kyu-biltuku me-ta- (.b.at 273.15 deg .e.kerubinn, 101.325 kiropasukaru) pa- awa-."},
    {122, u"NmlL/h|fr|ln/h|de|Nl/h|kt|.b.NmlL/h.e.",
     u"Normal liters (at 273.15 degrees Kelvin, 101.325 kilo pascals)per hour.|fr|Litres normaux (273,15 °K, 101,325 kPa) par heure.|de|Normliter (bei 273,15 Kelvin, 101,325 Kilopascal) pro Stunde.|kt|no-maru riltuta- (.b.at 273.15 deg .e.kerubinn, 101.325 kiropasukaru) pa- awa-."},
    {123, u"StdCuft/min|fr|Std ft3/min|de|Stdft3/min|kt|.b.Std ft3/min.e.",
     u"Standard cubic feet (at 60 degrees Fahrenheit, 14.696 pounds per square inch) per minute.|fr|Pieds cubes standard (60°F, 14,696 psi) par minute.|de|Standardkubikfuß (bei 60 Grad Fahrenheit, 14,696 psi) pro Minute.|kt|sutannda-do kyu-biltuku fwi-to (.b.at 60 deg .e.fwa-rennhaito, 14.696 .b.psi.e.) pa- miniltutu."},  // ours
    {130, u"Cuft/h|fr|ft3/h|de|ft3/h|kt|.b.ft3/h.e.",
     u"Cubic Feet Per Hour|fr|Pieds cubes par heure|de|Kubikfuß pro Stunde|kt|kyu-biltuku fwi-to pa- awa-"},  // ours
    {131, u"Cum/min|fr|m3/min|de|m3/min|kt|.b.m3/min.e.",
     u"Cubic Meters Per Minute|fr|Mètres cubes par minute|de|Kubikmeter pro Minute|kt|kyu-biltuku me-ta- pa- miniltutu"},  // ours
    {132, u"bbl/s|kt|.b.bbl/s.e.",
     u"Barrels Per Second|fr|Barils par seconde|de|Barrel pro Sekunde|kt|ba-reru pa- sekanndo"},  // ours
    {133, u"bbl/min|kt|.b.bbl/min.e.",
     u"Barrels Per Minute|fr|Barils par minute|de|Barrel pro Minute|kt|ba-reru pa- miniltutu"},  // ours
    {134, u"bbl/h|kt|.b.bbl/h.e.",
     u"Barrels Per Hour|fr|Barils par heure|de|Barrel pro Stunde|kt|ba-reru pa- awa-"},  // ours
    {135, u"bbl/d|fr|bbl/jour|de|bbl/Tag|kt|.b.bbl/d.e.",
     u"Barrels Per Day|fr|Barils par jour|de|Barrel pro Tag|kt|ba-reru pa- dei"},  // ours
    {136, u"gal/h|de|gal/h|kt|.b.gal/h.e.",
     u"Gallons Per Hour|fr|Gallons par heure|de|Gallonen pro Stunde|kt|garonn pa- awa-"},  // ours
    {137, u"Impgal/s|fr|gal imp/s|de|Imp.Gal/s|kt|.b.Impgal/s.e.",
     u"Imperial Gallons Per Second|fr|Gallons impériaux par seconde|de|Imperial-Gallonen pro Sekunde|kt|innperiaru garonn pa- sekanndo"},  // ours
    {138, u"L/h|fr|l/h|de|l/h|kt|.b.L/h.e.",
     u"Liters Per Hour|fr|Litres par heure|de|Liter pro Stunde|kt|riltuta- pa- awa-"},  // ours
    {235, u"gal/d|fr|gal/jour|de|gal/Tag|kt|.b.gal/d.e.",
     u"Gallons Per Day|fr|Gallons par jour|de|Gallonen pro Tag|kt|garonn pa- dei"},  // ours
    // Velocity
    {20, u"ft/s|de|ft/s|kt|.b.ft/s.e.",
     u"Feet Per Second|fr|Pieds par seconde|de|Fuß pro Sekunde|kt|fwi-to pa- sekanndo"},  // ours
    {21, u"m/s|de|m/s|kt|.b.m/s.e.",
     u"Meters Per Second|fr|Mètres par seconde|de|Meter pro Sekunde|kt|me-ta- pa- sekanndo"},  // ours
    {114, u"in/s", u"Inches per Second- Unit for speed.|fr|Pouces par seconde|de|Inch pro Sekunde"},
    {115, u"in/min", u"Inches per minute- Unit for speed.|fr|Pouces par minute|de|Inch pro Minute"},
    {116, u"ft/min", u"Feet per Minute- Unit for speed.|fr|Pieds par minute|de|Fuß pro Minute"},
    {120, u"m/h|de|m/h|kt|.b.m/h.e.",
     u"Meters Per Hour|fr|Mètres par heure|de|Meter pro Stunde|kt|me-ta- pa- awa-"},  // ours
    // Volume
    {40, u"gal|de|gal|kt|.b.gal.e.", u"Gallons|fr|Gallons|de|Gallonen|kt|garonn"},  // ours
    {41, u"L|fr|l|de|l|kt|.b.L.e.", u"Liters|fr|Litres|de|Liter|kt|riltuta-"},  // ours
    {42, u"Impgal|fr|gal imp|de|Imp.Gal|kt|.b.Impgal.e.",
     u"Imperial Gallons|fr|Gallons impériaux|de|Imperial-Gallonen|kt|innperiaru garonn"},  // ours
    {43, u"Cum|fr|m3|de|m3|kt|.b.m3.e.",
     u"Cubic Meters|fr|Mètres cubes|de|Kubikmeter|kt|kyu-biltuku me-ta-"},  // ours
    {46, u"bbl|fr|baril|kt|.b.bbl.e.", u"Barrels|fr|Barils|de|Barrel|kt|ba-reru"},  // ours
    {110, u"bush|fr|boisseau|kt|.b.bush.e.", u"Bushels|fr|Boisseaux|de|Scheffel|kt|bultusyeru"},  // ours
    {111, u"Cuyd|fr|yd3|de|yd3|kt|.b.yd3.e.",
     u"Cubic Yards|fr|Yards cubes|de|Kubikyard|kt|kyu-biltuku ya-do"},  // ours
    {112, u"Cuft|fr|ft3|de|ft3|kt|.b.ft3.e.",
     u"Cubic Feet|fr|Pieds cubes|de|Kubikfuß|kt|kyu-biltuku fwi-to"},  // ours
    {113, u"Cuin|fr|in3|de|in3|kt|.b.in3.e.",
     u"Cubic Inches|fr|Pouces cubes|de|Kubikinch|kt|kyu-biltuku innti"},  // ours
    {124, u"bbl(liq)|fr|baril(liq)|de|bbl(flüss)|kt|.b.bbl(liq).e.",
     u"Liquid barrels (31.5 US gallons).|fr|Barils de liquide (31,5 gallons US)|de|Flüssigkeitsbarrel (31,5 US-Gallonen)|kt|rikiltudo ba-reru (31.5 .b.US .e.garonn)."},  // ours
    {166, u"NmlCum|fr|m3n|de|Nm3|kt|.b.Nml m3.e.",
     u"Normal cubic meters (at 273.15 degrees Kelvin, 101.325 kilopascals).|fr|Mètres cubes normaux (273,15 °K, 101,325 kPa).|de|Normkubikmeter (bei 273,15 Kelvin, 101,325 Kilopascal).|kt|no-maru kyu-biltuku me-ta- (.b.at 273.15 deg .e.kerubinn, 101.325 kiropasukaru)."},  // ours
    {167, u"NmlL|fr|ln|de|Nl|kt|.b.NmlL.e.",
     u"Normal liters (at 273.15 degrees Kelvin, 101.325 kilopascals).|fr|Litres normaux (273,15 °K, 101,325 kPa).|de|Normliter (bei 273,15 Kelvin, 101,325 Kilopascal).|kt|no-maru riltuta- (.b.at 273.15 deg .e.kerubinn, 101.325 kiropasukaru)."},  // ours
    {168, u"StdCuft|fr|Std ft3|de|Stdft3|kt|.b.Std ft3.e.",
     u"Cubic feet (at 32 degrees Fahrenheit, 1 Atmosphere).|fr|Pieds cubes standard (32°F, 1 atm).|de|Cubic feet (bei 32 Grad Fahrenheit, Atmosph.druck.)|kt|kyu-biltuku fwi-to (.b.at 32 deg .e.fwa-rennhaito, 1 .b.atm)..e."},
    {236, u"hL|fr|hl|de|hl|kt|.b.hL.e.", u"Hectoliters|fr|Hectolitres|de|Hektoliter|kt|hekutoriltuta-"},  // ours
    // Length
    {44, u"ft|de|ft|kt|.b.ft.e.", u"Feet|fr|Pieds|de|Fuß|kt|fwi-to"},  // ours
    {45, u"m|de|m|kt|.b.m.e.", u"Meters|fr|Mètres|de|Meter|kt|me-ta-"},  // ours
    {47, u"in|fr|en|de|Zoll|kt|.b.in.e.", u"Inches|fr|Pouces|de|Inch|kt|innti"},
    {48, u"cm|kt|.b.cm.e.", u"Centimeters|fr|Centimètres|de|Zentimeter|kt|senntime-ta-"},  // ours
    {49, u"mm|kt|.b.mm.e.", u"Millimeters|fr|Millimètres|de|Millimeter|kt|mirime-ta-"},  // ours
    // Time
    {50, u"min|de|min|kt|.b.min.e.", u"Minutes|fr|Minutes|de|Minuten|kt|miniltutu"},  // ours
    {51, u"s|kt|.b.s.e.", u"Seconds|fr|Secondes|de|Sekunden|kt|sekanndo"},  // ours
    {52, u"h|de|Std|kt|.b.h.e.", u"Hours|fr|Heures|de|Stunden|kt|awa-"},  // ours
    {53, u"d|fr|jour|de|Tag|kt|.b.d.e.", u"Days|fr|Jours|de|Tage|kt|dei"},  // ours
    // Mass
    {60, u"g|de|g|kt|.b.g.e.", u"Grams|fr|Grammes|de|Gramm|kt|guramu"},  // ours
    {61, u"kg|kt|.b.kg.e.", u"Kilograms|fr|Kilogrammes|de|Kilogramm|kt|kiroguramu"},  // ours
    {62, u"MetTon|fr|t|de|t|kt|.b.MetTon.e.",
     u"Metric Tons|fr|Tonnes métriques|de|Metrische Tonnen|kt|metoriltuku tonn"},  // ours
    {63, u"lb|de|lb|kt|.b.lb.e.", u"Pounds|fr|Livres|de|Pfund|kt|ponndo"},  // ours
    {64, u"STon|fr|tonne courte|de|US-Tonne|kt|.b.STon.e.",
     u"Short Tons|fr|Tonnes courtes|de|Amerikanische Tonnen|kt|syo-to tonn"},  // ours
    {65, u"LTon|de|brit.Tonne|kt|.b.LTon.e.",
     u"Long Tons|fr|Tonnes longues|de|Britische Tonnen|kt|rongu tonn"},  // ours
    {125, u"ounce|fr|once|de|Unze|kt|.b.ounce.e.",
     u"Ounce of weight, on Earth (Avoirdupois).|fr|Once de poids, sur terre (avoirdupoids).|de|Gewichtsunze, auf Erde (Avoirdupois)."},
    // Mass flow
    {70, u"g/s|kt|.b.g/s.e.",
     u"Grams Per Second|fr|Grammes par seconde|de|Gramm pro Sekunde|kt|guramu pa- sekanndo"},  // ours
    {71, u"g/min|de|g/min|kt|.b.g/min.e.",
     u"Grams Per Minute|fr|Grammes par minute|de|Gramm pro Minute|kt|guramu pa- miniltutu"},  // ours
    {72, u"g/h|de|g/h|kt|.b.g/h.e.",
     u"Grams Per Hour|fr|Grammes par heure|de|Gramm pro Stunde|kt|guramu pa- awa-"},  // ours
    {73, u"kg/s|kt|.b.kg/s.e.",
     u"Kilograms Per Second|fr|Kilogrammes par seconde|de|Kilogramm pro Sekunde|kt|kiroguramu pa- sekanndo"},  // ours
    {74, u"kg/min|kt|.b.kg/min.e.",
     u"Kilograms Per Minute|fr|Kilogrammes par minute|de|Kilogramm pro Minute|kt|kiroguramu pa- miniltutu"},  // ours
    {75, u"kg/h|de|kg/h|kt|.b.kg/h.e.",
     u"Kilograms Per Hour|fr|Kilogrammes par heure|de|Kilogramm pro Stunde|kt|kiroguramu pa- awa-"},  // ours
    {76, u"kg/d|fr|kg/jour|de|kg/Tag|kt|.b.kg/d.e.",
     u"Kilograms Per Day|fr|Kilogrammes par jour|de|Kilogramm pro Tag|kt|kiroguramu pa- dei"},  // ours
    {77, u"MetTon/min|fr|t/min|de|t/min|kt|.b.MetTon/min.e.",
     u"Metric Tons Per Minute|fr|Tonnes métriques par minute|de|Metrische Tonnen pro Minute|kt|metoriltuku tonn pa- miniltutu"},  // ours
    {78, u"MetTon/h|fr|t/h|de|t/h|kt|.b.MetTon/h.e.",
     u"Metric Tons Per Hour|fr|Tonnes métriques par heure|de|Metrische Tonnen pro Stunde|kt|metoriltuku tonn pa- awa-"},  // ours
    {79, u"MetTon/d|fr|t/jour|de|t/Tag|kt|.b.MetTon/d.e.",
     u"Metric Tons Per Day|fr|Tonnes métriques par jour|de|Metrische Tonnen pro Tag|kt|metoriltuku tonn pa- dei"},  // ours
    {80, u"lb/s|de|lb/s|kt|.b.lb/s.e.",
     u"Pounds Per Second|fr|Livres par seconde|de|Pfund pro Sekunde|kt|ponndo pa- sekanndo"},  // ours
    {81, u"lb/min|de|lb/min|kt|.b.lb/min.e.",
     u"Pounds Per Minute|fr|Livres par minute|de|Pfund pro Minute|kt|ponndo pa- miniltutu"},  // ours
    {82, u"lb/h|de|lb/h|kt|.b.lb/h.e.",
     u"Pounds Per Hour|fr|Livres par heure|de|Pfund pro Stunde|kt|ponndo pa- awa-"},  // ours
    {83, u"lb/d|fr|lb/jour|de|lb/Tag|kt|.b.lb/d.e.",
     u"Pounds Per Day|fr|Livres par jour|de|Pfund pro Tag|kt|ponndo pa- dei"},  // ours
    {84, u"STon/min|fr|tonne courte/min|de|US-Tonne/min|kt|.b.STon/min.e.",
     u"Short Tons Per Minute|fr|Tonnes courtes par minute|de|Amerikanische Tonnen pro Minute|kt|syo-to tonn pa- miniltutu"},  // ours
    {85, u"STon/h|fr|tonne courte/h|de|US-Tonne/h|kt|.b.STon/h.e.",
     u"Short Tons Per Hour|fr|Tonnes courtes par heure|de|Amerikanische Tonnen pro Stunde|kt|syo-to tonn pa- awa-"},  // ours
    {86, u"STon/d|fr|tonne courte/jour|de|US-Tonne/Tag|kt|.b.STon/d.e.",
     u"Short Tons Per Day|fr|Tonnes courtes par jour|de|Amerikanische Tonnen pro Tag|kt|syo-to tonn pa- dei"},  // ours
    {87, u"LTon/h|de|brit.Tonne/h|kt|.b.LTon/h.e.",
     u"Long Tons Per Hour|fr|Tonnes longues par heure|de|Britische Tonnen pro Stunde|kt|rongu tonn pa- awa-"},  // ours
    {88, u"LTon/d|fr|tonne longue/jour|de|brit.Tonne/Tag|kt|.b.LTon/d.e.",
     u"Long Tons Per Day|fr|Tonnes longues par jour|de|Britische Tonnen pro Tag|kt|rongu tonn pa- dei"},  // ours
    // Mass per volume
    {90, u"SGU|kt|.b.SGU.e.",
     u"Specific Gravity Units|fr|Unités de densité relative|de|Einheiten der relativen Dichte|kt|hizyuu tanni"},  // ours
    {91, u"g/Cucm|fr|g/cm3|de|g/cm3|kt|.b.g/cm3.e.",
     u"Grams Per Cubic Centimeter|fr|Grammes par centimètre cube|de|Gramm pro Kubikzentimeter|kt|guramu pa- kyu-biltuku senntime-ta-"},  // ours
    {92, u"kg/Cum|fr|kg/m3|de|kg/m3|kt|.b.kg/m3.e.",
     u"Kilograms Per Cubic Meter|fr|Kilogrammes par centimètre cube|de|Kilogramm pro Kubikmeter|kt|kiroguramu pa- kyu-biltuku me-ta-"},
    {93, u"lb/gal|fr|lb/gal|de|lb/gal|kt|.b.lb/gal.e.",
     u"Pounds Per Gallon|fr|Livres par gallon|de|Pfund pro Gallone|kt|ponndo pa- garonn"},  // ours
    {94, u"lb/Cuft|fr|lb/ft3|de|lb/ft3|kt|.b.lb/ft3.e.",
     u"Pounds Per Cubic Foot|fr|Livres par pied cube|de|Pfund pro Kubikfuß|kt|ponndo pa- kyu-biltuku fwi-to"},  // ours
    {95, u"g/mL|fr|g/ml|de|g/ml|kt|.b.g/mL.e.",
     u"Grams Per Milliliter|fr|Grammes par millilitre|de|Gramm pro Milliliter|kt|guramu pa- miririltuta-"},  // ours
    {96, u"kg/L|fr|kg/l|de|kg/l|kt|.b.kg/L.e.",
     u"Kilograms Per Liter|fr|Kilogrammes par litre|de|Kilogramm pro Liter|kt|kiroguramu pa- riltuta-"},  // ours
    {97, u"g/L|fr|g/l|de|g/l|kt|.b.g/L.e.",
     u"Grams Per Liter|fr|Grammes par litre|de|Gramm pro Liter|kt|guramu pa- riltuta-"},  // ours
    {98, u"lb/Cuin|fr|lb/in3|de|lb/in3|kt|.b.lb/in3.e.",
     u"Pounds Per Cubic Inch|fr|Livres par pouce cube|de|Pfund pro Kubikinch|kt|ponndo pa- kyu-biltuku innti"},  // ours
    {99, u"STon/Cuyd|fr|tonne courte/yd3|de|US-Tonne/yd3|kt|.b.STon/yd3.e.",
     u"Short Tons Per Cubic Yard|fr|Tonnes courtes par yard cube|de|Amerikanische Tonnen pro Kubikyard|kt|syo-to tonn pa- kyu-biltuku ya-do"},  // ours
    {100, u"degTwad|fr|°Twad|kt|.b.degTwad.e.",
     u"Degrees Twaddell|fr|Degrés Twaddell|de|Grad Twaddell|kt|.b.Deg .e.tuwhadoru"},  // ours
    {102, u"degBaum hv|fr|°Baumé lourd|kt|.b.degBaum hv.e.",
     u"Degrees Baume Heavy|fr|Degrés Baumé lourd|de|Grad Baumé schwer|kt|.b.Deg .e.bo-me zyuu"},  // ours
    {103, u"degBaum lt|fr|°Baumé léger|kt|.b.degBaum lt.e.",
     u"Degrees Baume Light|fr|Degrés Baumé léger|de|Grad Baumé leicht|kt|.b.Deg .e.bo-me kei"},  // ours
    {104, u"degAPI|fr|°API|kt|.b.degAPI.e.",
     u"Degrees API|fr|Degrés API|de|Grad API|kt|.b.Deg .e.e-pi-ai"},  // ours
    {146, u"ug/L", u"Micrograms per Liter"},
    {147, u"ug/Cum", u"Micrograms per Cubic Meter"},
    // Viscosity
    {54, u"cSt|kt|.b.cSt.e.", u"Centistokes|fr|Centistokes|de|Zentistokes|kt|senntisuto-kusu"},  // ours
    {55, u"cP|fr|cP|de|cP|kt|.b.cP.e.", u"Centipoise|fr|Centipoises|de|Zentipoise|kt|senntipoazu"},  // ours
    // Electric potential
    {36, u"mV|kt|.b.mV.e.", u"Millivolts|fr|Millivolts|de|Millivolt|kt|miriboruto"},  // ours
    {58, u"V|fr|V|de|V|kt|.b.V.e.", u"Volts|fr|Volts|de|Volt|kt|boruto"},  // ours
    // Electric current
    {39, u"mA|kt|.b.mA.e.", u"Milliamperes|fr|Milliampères|de|Milliampere|kt|miriannpea"},  // ours
    // Electric resistance
    {37, u"ohm|de|Ohm|kt|.b.ohm.e.", u"Ohms|fr|Ohms|de|Ohm|kt|o-mu"},  // ours
    {163, u"kO|kt|.b.kO.e.", u"Kilo ohms|de|Kiloohm|kt|kiroo-mu"},
    // Energy
    {69, u"Nm", u"Newton meter- Unit for torque.|fr|Newtonmètre|de|Newtonmeter"},
    {89, u"datherm|fr|décatherm|de|Dekatherm|kt|.b.datherm.e.",
     u"Decatherms (1 decatherm = 10 therms).|fr|Décathermes (1 décatherme = 10 thermies).|de|Dekatherm (1 Dekatherm = 10 Therm).|kt|dekasa-mu (1 dekasa-mu = 10 sa-mu)."},  // ours
    {126, u"ft lbf|de|ft lbf|kt|.b.ft lbf.e.",
     u"Foot pound force.|fr|Pied-livre force.|de|Fuß-Pfund-Kraft.|kt|fwi-to ponndo fwo-su."},  // ours
    {128, u"kWh|de|kWh|kt|.b.kWh.e.",
     u"Kilo watt hours.|fr|Kilowattheures.|de|Kilowattstunden.|kt|kirowaltuto awa-."},  // ours
    {162, u"Mcal|de|Mcal|kt|.b.Mcal.e.",
     u"Mega calories.|fr|Mégacalories.|de|Megakalorien.|kt|megakarori-."},  // ours
    {164, u"MJ|de|MJ|kt|.b.MJ.e.", u"Mega joules.|fr|Mégajoules.|de|Megajoule.|kt|megazyu-ru."},  // ours
    {165, u"Btu|de|Btu|kt|.b.Btu.e.", u"British thermal unit.|de|British thermal unit.|kt|igirisu onndo tanni."},
    // Power
    {127, u"kW|de|kW|kt|.b.kW.e.", u"Kilo watts.|fr|Kilowatts.|de|Kilowatt.|kt|kirowaltuto."},  // ours
    {129, u"hp|de|PS|kt|.b.hp.e.",
     u"UK Horsepower (550 ft lbf/s).|fr|Horse-power (0,74570 kw).|de|Pferdestärke (0,74570 kW).|kt|.b.UK .e.bariki (550 .b.ft lbf/s)..e."},
    {140, u"Mcal/h|de|Mcal/h|kt|.b.Mcal/h.e.",
     u"Mega calories per hour.|fr|Mégacalories par heure.|de|Megakalorien pro Stunde.|kt|megakarori- pa- awa-."},  // ours
    {141, u"MJ/h|de|MJ/h|kt|.b.MJ/h.e.",
     u"Mega joules per hour.|fr|Mégajoules par heure.|de|Megajoule pro Stunde.|kt|megazyu-ru pa- awa-."},  // ours
    {142, u"Btu/h|de|Btu/h|kt|.b.Btu/h.e.",
     u"British thermal units per hour.|fr|British thermal units par heure.|de|British thermal units pro Stunde.|kt|igirisu onndo tanni pa- awa-."},  // ours
    // Angular velocity
    {117, u"deg/s|fr|Degrés/s|de|Grad/s",
     u"Degrees per Second- Unit for angular frequency.|fr|Degrés par seconde : unité de fréquence angulaire.|de|Grad pro Sekunde: Einheit für Winkelfrequenz."},
    {118, u"rev/s|fr|t/s|de|1/s",
     u"Revolutions per Second- Unit for rotation.|fr|Rotations par seconde : unité de rotation.|de|Umdrehungen pro Sekunde: Einheit für Rotation."},
    {119, u"rpm|fr|t/min|de|1/min",
     u"Revolutions per Minute- Unit for rotation.|fr|Rotations par minute : unité de rotation.|de|Umdrehungen pro Minute: Einheit für Rotation."},
    // Frequency
    {38, u"Hz|kt|.b.Hz.e.", u"Hertz|fr|Hertz|kt|herutu"},
    // Conductance
    {56, u"uMho|fr|µmho|de|µmho|kt|.b.uMho.e.", u"Micro Mhos|fr|Micromhos|de|Mikromho|kt|maikuro mo-"},  // ours
    // Analytical and other units
    {57, u"%|kt|%", u"Percent|fr|Pour-cent|de|Prozent|kt|pa-sennto"},
    {59, u"pH|kt|.b.pH.e.", u"pH|fr|pH|de|pH-Wert|kt|pi-eltuti"},  // ours
    {66, u"mS/cm|kt|.b.mS/cm.e.",
     u"milli siemens per centimeter|fr|Microsiemens par centimètre|de|Millisiemens pro Zentimeter|kt|mirizi-mennsu pa- senntime-ta-"},
    {67, u"uS/cm|kt|.b.uS/cm.e.",
     u"micro siemens per centimeter|fr|Microsiemens par centimètre|de|Mikrosiemens pro Zentimeter|kt|maikurozi-mennsu pa- senntime-ta-"},  // ours
    {68, u"N", u"Newton- Unit of force."},
    {101, u"degBrix|fr|°Brix|kt|.b.degBrix.e.",
     u"Degrees Brix|fr|Degrés Brix|de|Grad Brix|kt|.b.Deg .e.buriltukusu"},  // ours
    {105, u"% sol-wt|fr|% mat sèche en poids|de|% Festst.-Gewicht|kt|% .b.sol-wt.e.",
     u"Percent Solids Per Weight|fr|Pourcentage de matière sèche en poids|de|Prozent Festkör.n.Gewicht|kt|pa-sennto soriltudo pa- wheito"},
    {106, u"% sol-vol|fr|% mat sèche en volume|de|% Festst.-Volumen|kt|% .b.sol-vol.e.",
     u"Percent Solids Per Volume|fr|Pourcentage de matière sèche en volume|de|Prozent Festkör.n.Volumen|kt|pa-sennto soriltudo pa- boryu-mu"},  // ours
    {107, u"degBall|fr|°Balling|kt|.b.degBall.e.",
     u"Degrees Balling|fr|Degrés Balling|de|Grad Balling|kt|.b.Deg .e.baringu"},  // ours
    {108, u"proof/vol|fr|deg alcool/vol|kt|.b.proof/vol.e.",
     u"Proof Per Volume|fr|Degré d'alcool par volume|de|Proof pro Volumen|kt|.b.proof .e.pa- boryu-mu"},  // ours
    {109, u"proof/mass|fr|deg alcool/masse|kt|.b.proof/mass.e.",
     u"Proof Per Mass|fr|Degré d'alcool par masse|de|Proof pro Masse|kt|.b.proof .e.pa- masu"},  // ours
    {139, u"ppm|de|ppm|kt|.b.ppm.e.",
     u"Parts per million.|fr|Parties par million.|de|Teile pro Million.|kt|hyakumannbunnritu"},  // ours
    {143, u"deg",
     u"Degrees- Unit of angular measurement.|fr|Degré : unité de mesure angulaire.|de|Grad: Einheit für Winkelmessung."},
    {144, u"rad", u"Radian- Unit of angular measurement."},
    {148, u"%Cs", u"Percent Consistency"},
    {149, u"Vol%", u"Volume Percent"},
    {150, u"% Stm Qual|fr|% qualité vapeur|de|% Dampfqualität|kt|% .b.Stm Qual.e.",
     u"Percent Steam Quality|fr|Pourcentage de qualité de vapeur|de|Prozent Dampfqualität|kt|pa-sennto suti-mu kuoriti"},  // ours
    {151, u"ft.in16|fr|ft.en16|kt|.b.ft.in16.e."},
    {152, u"Cuft/lb|fr|ft3/lb|de|ft3/lb|kt|.b.ft3/lb.e.",
     u"Cubic Feet Per Pound|fr|Pieds cubes par livre|de|Kubikfuß pro Pfund|kt|kyu-biltuku fwi-to pa- ponndo"},  // ours
    {153, u"pF|kt|.b.pF.e.", u"Picofarads|fr|Picofarads|de|Pikofarad|kt|pikofwaraltudo"},  // ours
    {154, u"mL/L", u"Mililiters per Liter"},
    {155, u"uL/L", u"Microliters per Liter"},
    {160, u"% plato|fr|% Plato|de|% Plato|kt|% .b.plato.e.",
     u"Percent Plato|fr|Pourcentage Plato|de|Prozent Plato|kt|pa-sennto purato-"},  // ours
    {161, u"%LEL", u"Percent Lower Explosion Level"},
    {169, u"ppb", u"Parts per Billion"},
    // Special codes
    {250, common_label::not_used},
    {251, common_label::none},
    {252, common_label::unknown},
    {253, common_label::special},
};
// Passes the whole array, in its grouped order, to BuildCodeTable with the same context, variable
// and literal 1 that the smaller tables use. The call names the array rather than giving a row
// count, so it needs no change when rows are added or removed above.
void VarAttrs_units_code(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, units_code_rows); }

}  // namespace t88
