// The pressure units of the engineering unit codes, with the labels and helps that the pressure unit
// variables show. The trim units and the burst trigger units hold the same rows, so the rows live here once.
#pragma once

#include "frame/code_table.h"

namespace t88 {

// Each row is a code, its label and its help. Labels and helps may carry language tags after the
// English text, though codes 145 to 179 have English only. The codes are sparse, jumping from 14
// to 145 and skipping 175, so only these rows get labels.
inline constexpr enum_row PressureUnitTable[] = {
    {1, u"inH2O",
     u"Inches of Water at 68 Degrees Fahrenheit|fr|Pouces d'eau à 20°C (68°F)|de|Inch Wassersäule bei 20°C (68°F)"
     u"|kt|innti suityuu .b.at 68 deg .e.fwa-rennhaito"},
    {2, u"inHg",
     u"Inches of Mercury at 0 Degrees Celsius|fr|Pouces de mercure à 0°C|de|Inch Quecksilbersäule bei 0°C"
     u"|kt|innti suiginntyuu .b.at 0 deg .e.serusiusu"},
    {3, u"ftH2O",
     u"Feet of Water at 68 Degrees Fahrenheit|fr|Pieds d'eau à 20°C (68°F)|de|Fuß Wassersäule bei 20°C (68°F)"
     u"|kt|fwi-to suityuu .b.at 68 deg .e.fwa-rennhaito"},
    {4, u"mmH2O",
     u"Millimeters of Water at 68 Degrees Fahrenheit|fr|Millimètres d'eau à 20°C (68°F)"
     u"|de|Millimeter Wassersäule bei 20°C (68°F)|kt|mirime-ta- suityuu .b.at 68 deg .e.fwa-rennhaito"},
    {5, u"mmHg",
     u"Millimeters of Mercury at 0 Degrees Celsius|fr|Millimètres de mercure à 0°C"
     u"|de|Millimeter Quecksilbersäule bei 0°C|kt|mirime-ta- suiginntyuu .b.at 0 deg .e.serusiusu"},
    {6, u"psi",
     u"Pounds Per Square Inch|fr|Livres par pouce carré|de|Pfund per Quadratinch|kt|ponndo pa- sukuwhea innti"},
    {7, u"bar", u"Bars|fr|Bars|de|bar|kt|ba-ru"},
    {8, u"mbar", u"Millibars|fr|Millibars|de|Millibar|kt|miriba-ru"},
    {9, u"g/Sqcm",
     u"Grams Per Square Centimeter|fr|Grammes par centimètre carré|de|Gramm pro Quadratzentimeter"
     u"|kt|guramu pa- sukuwhea senntime-ta-"},
    {10, u"kg/Sqcm",
     u"Kilograms Per Square Centimeter|fr|Kilogrammes par centimètre carré|de|Kilogramm pro Quadratzentimeter"
     u"|kt|kiroguramu pa- sukuwhea senntime-ta-"},
    {11, u"Pa", u"Pascals|fr|Pascals|de|Pascal|kt|pasukaru"},
    {12, u"kPa", u"Kilopascals|fr|Kilopascals|de|Kilopascal|kt|kiropasukaru"},
    {13, u"torr", u"Torr @ 0 Degrees Celsius|fr|torrs à 0°C|de|Torr bei 0°C|kt|to-ru .b.at 0 deg .e.serusiusu"},
    {14, u"atm", u"Atmospheres|fr|Atmosphères|de|Atmosphären|kt|syuui"},
    {145, u"inH2O @60degF", u"Inches of Water at 60 Degrees Fahrenheit"},
    {170, u"cmH2O @4degC", u"Centimeters of water at 4 degrees C"},
    {171, u"mH2O @4degC", u"Meters of water at 4 degrees C"},
    {172, u"cmHg @0degC", u"Centimeters of mercury at 0 degrees C"},
    {173, u"lb/ft2", u"Pounds per square foot"},
    {174, u"hPa", u"HectoPascal"},
    {176, u"kg/m2", u"Kilograms per square meter"},
    {177, u"ftH2O @4degC", u"Feet of water at 4 degrees C"},
    {178, u"ftH2O @60degF", u"Feet of water at 60 degrees F"},
    {179, u"mHg @0degC", u"Meters of mercury at 0 degrees C"},
    {237, u"MPa|kt|.b.MPa.e.", u"Megapascals|fr|Mégapascals|de|Megapascal|kt|megapasukaru"},
    {238, u"inH2O @4DegC|fr|inH20 (4°C)|de|inH2O (4°C)|kt|.b.inH2O @4DegC.e.",
     u"Inches of Water at 4 Degrees Celsius|fr|Pouces d'eau à 4°C|de|Inch Wassersäule bei 4°C"
     u"|kt|innti suityuu .b.at 4 deg .e.serusiusu"},
    {239, u"mmH2O @4DegC|fr|mmH20 (4°C)|de|mmH2O (4°C)|kt|.b.mmH2O @4DegC.e.",
     u"Millimeters of Water at 4 Degrees Celsius|fr|Millimètres d'eau à 4°C|de|Millimeter Wassersäule bei 4°C"
     u"|kt|mirime-ta- suityuu .b.at 4 deg .e.serusiusu"},
};

// The type block of a variable whose values are the pressure units: every row under its code.
inline void pressure_unit_type(var& v) {
    // The first argument is 1, and the second is highest_value of the table. This is the same
    // place where single_unit passes its one code and the trim support passes 3.
    v.type_enumerated(1, highest_value(PressureUnitTable));
    // Every row is added in table order with its label and help. Removing a row here removes that
    // unit from the pressure, alert and trim unit variables alike.
    for (const enum_row& r : PressureUnitTable) v.enum_value(r.value, r.label, r.help);
}

}  // namespace t88
