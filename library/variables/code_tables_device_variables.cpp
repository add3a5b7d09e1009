// Device-variable codes: write code, family, classification, trim points, capture mode, the special
// device-variable codes and the three fields of a device variable's status byte.
#include "frame/code_table.h"
#include "frame/items.h"
#include "variables/code_table_texts.h"

namespace t88 {

// Defines device-variable code tables, each a constexpr row array of code and label handed to
// BuildCodeTable with 1. Some labels carry fr and de pieces after "|" separators, and others only
// the first text. The classification table also feeds the burst trigger classification, which
// copies its labels over the runs 0 and 64 to 91.
constexpr enum_row write_device_variable_codes_rows[] = {
    {0, u"Normal"},
    {1, u"Fixed value"},
};
void VarAttrs_write_device_variable_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, write_device_variable_codes_rows); }

// Family codes start at 4, and codes 15 to 249 have no row. Code 250 uses the shared "Not used"
// label, which has a kt piece.
constexpr enum_row device_variable_family_codes_rows[] = {
    {4, u"Temperature"},
    {5, u"Pressure"},
    {6, u"Valve Actuator"},
    {7, u"Simple PID"},
    {8, u"pH"},
    {9, u"Conductivity"},
    {10, u"Totalizer"},
    {11, u"Level"},
    {12, u"Vortex flow"},
    {13, u"Mag flow"},
    {14, u"Coriolis flow"},
    {250, common_label::not_used},
};
void VarAttrs_device_variable_family_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, device_variable_family_codes_rows); }

// Code 0 is followed directly by 64, and 1 to 63 have no row. Rows 92 to 96 exist here but fall
// outside the runs burst_trigger_classification copies, so they are not offered as trigger
// classes.
constexpr enum_row device_variable_classification_codes_rows[] = {
    {0, u"Device variable not classified|de|Gerätevariable nicht klassifiziert"},
    {64, u"Temperature|fr|Température|de|Temperatur"},
    {65, u"Pressure|fr|Pression|de|Druck"},
    {66, u"Volumetric flow|de|Volumenfluss"},
    {67, u"Velocity|fr|Vitesse|de|Geschwindigkeit"},
    {68, u"Volume|de|Volumen"},
    {69, u"Length|de|Länge"},
    {70, u"Time|de|Zeit"},
    {71, u"Mass|de|Masse"},
    {72, u"Mass flow|de|Massenfluss"},
    {73, u"Mass per volume|de|Masse pro Volumen"},
    {74, u"Viscosity|de|Viskosität"},
    {75, u"Angular velocity|de|Winkelgeschwindigkeit"},
    {76, u"Area|de|Bereich"},
    {77, u"Energy (work)|de|Energie (Arbeit)"},
    {78, u"Force|de|Kraft"},
    {79, u"Power|de|Leistung"},
    {80, u"Frequency|fr|Fréquence|de|Frequenz"},
    {81, u"Analytical"},
    {82, u"Capacitance|de|Kapazität"},
    {83, u"Emf"},
    {84, u"Current"},
    {85, u"Resistance|de|Widerstand"},
    {86, u"Angle|de|Winkel"},
    {87, u"Conductance|de|Leitfähigkeit"},
    {88, u"Volume per volume"},
    {89, u"Volume per mass"},
    {90, u"Concentration"},
    {91, u"Valve actuator"},
    {92, u"Level"},
    {93, u"Vortex flow"},
    {94, u"Mag flow"},
    {95, u"Coriolis flow"},
    {96, u"Acceleration"},
};
// Changing a label in rows 0 or 64 to 91 changes the matching burst trigger classification label
// too.
void VarAttrs_device_variable_classification_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, device_variable_classification_codes_rows); }

constexpr enum_row trim_point_codes_rows[] = {
    {0, u"Trim not supported"},
    {1, u"Lower trim point supported"},
    {2, u"Upper trim point supported"},
    {3, u"Lower and Upper trim point supported"},
};
void VarAttrs_trim_point_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, trim_point_codes_rows); }

// Codes 1 and 2 differ only in where capture takes its data from.
constexpr enum_row capture_mode_codes_rows[] = {
    {0, u"Disabled"},
    {1, u"Enabled - Capture from specified field device"},
    {2, u"Enabled - Capture from burst messages"},
};
void VarAttrs_capture_mode_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, capture_mode_codes_rows); }

// Only the special codes 243 to 249 have rows; ordinary device-variable numbers below 243 have no
// label here.
constexpr enum_row device_variable_code_codes_rows[] = {
    {243, u"Battery life"},
    {244, u"Percent range"},
    {245, u"Loop current"},
    {246, u"Primary variable"},
    {247, u"Secondary variable"},
    {248, u"Tertiary variable"},
    {249, u"Quaternary variable"},
};
void VarAttrs_device_variable_code_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, device_variable_code_codes_rows); }

// Status-byte fields hold their own value (0 to 3), not the byte pattern of the field.
constexpr enum_row process_data_status_rows[] = {
    {0, u"Bad"},
    {1, u"Poor accuracy"},
    {2, u"Manual / Fixed"},
    {3, u"Good"},
};
void VarAttrs_process_data_status(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, process_data_status_rows); }

// Like process_data_status, this field is stored as its own value 0 to 3.
constexpr enum_row limit_status_rows[] = {
    {0, u"Not limited"},
    {1, u"Low limited"},
    {2, u"High limited"},
    {3, u"Constant"},
};
void VarAttrs_limit_status(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, limit_status_rows); }

// Only code 8 has a row, so any other value of this field has no label.
constexpr enum_row device_family_status_rows[] = {
    {8, u"More device family status available"},
};
void VarAttrs_device_family_status(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, device_family_status_rows); }

}  // namespace t88
