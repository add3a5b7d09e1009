// Alarm selection, write protection, physical signalling, flag assignment, operating mode and analog
// output numbering codes.
#include "frame/code_table.h"
#include "frame/items.h"
#include "variables/code_table_texts.h"

namespace t88 {

// Codes 0, 1 and 239 have their own label and a help text. Codes 250 to 253 reuse the shared
// common_label texts, the same four used by the write protection and unit tables. Each string
// packs its language pieces as an untagged first piece followed by tag|text pairs.
constexpr enum_row alarm_selection_code_rows[] = {
    {0, u"Hi|fr|Haut|de|Hoch", u"High|fr|Haut|de|Hoch|kt|hai"},
    {1, u"Lo|fr|Bas|de|Tief", u"Low|fr|Bas|de|Tief|kt|ro-"},
    {239, u"Hold last out valu|fr|Figer der val sortie|de|L.Wert Ausg.geh.|kt|saisinn ho-rudoti",
     u"Hold Last Output Value|fr|Conserver la dernière valeur de sortie|de|Letzt.Wert Ausg.gehalt|kt|saigono syuturyokutiwo ho-rudo"},
    {250, common_label::not_used},
    {251, common_label::none},
    {252, common_label::unknown},
    {253, common_label::special},
};
void VarAttrs_alarm_selection_code(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, alarm_selection_code_rows); }

// Only 0 and 1 are real choices, and 250 to 253 are the shared special codes. The second string in
// rows 0 and 1 is a longer help text with its own set of language pieces.
constexpr enum_row write_protect_code_rows[] = {
    {0, u"No|fr|Non|de|Nein|kt|.b.No.e.",
     u"Not Write Protected|fr|Non protégé en écriture|de|Nicht schreibgesch.|kt|kakikomikinnsini naltuteimasenn"},
    {1, u"Yes|fr|Oui|de|Ja|kt|.b.Yes.e.",
     u"Write Protected|fr|Protégé en écriture|de|Schreibgeschützt|kt|kakikomikinnsi desu"},
    {250, common_label::not_used},
    {251, common_label::none},
    {252, common_label::unknown},
    {253, common_label::special},
};
void VarAttrs_write_protect_code(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, write_protect_code_rows); }

// Code 5 has no row, and the special code here is 6 rather than the 253 used by the other tables
// in this file. Rows 3 and 4 are the only ones with a help string, and rows 2 and 4 lack some of
// the language pieces that the other rows carry.
constexpr enum_row physical_signaling_codes_rows[] = {
    {0, u"Bell 202 current|fr|Courant Bell 202|de|Bell 202 Strom|kt|.b.Bell 202 .e.dennryuu"},
    {1, u"Bell 202 voltage|fr|Tension Bell 202|de|Bell 202 Spannung|kt|.b.Bell 202 .e.dennatu"},
    {2, u"RS-485|fr|RS 485|kt|.b.RS-485.e."},
    {3, u"RS-232|fr|RS 232|de|RS-232|kt|.b.RS-232.e.",
     u"Standards designation.|fr|Désignation standard.|de|Standard Schnittstelle.|kt|hyouzyunn meisyou"},
    {4, u"Wireless", u"WirelessHART Device"},
    {6, common_label::special},
};
void VarAttrs_physical_signaling_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, physical_signaling_codes_rows); }

// Device flag masks, held as plain enumeration values.
constexpr enum_row flag_assignment_rows[] = {
    {1, u"Multisnsr dev|fr|App multicapteur|de|Mehrsensorengerät|kt|marutisennsa- debaisu",
     u"Multi Sensor Field Device|fr|Instrument multicapteur|de|Mehrfachsensor Feldgerät|kt|marutisennsa- fwi-rudodebaisu"},
    {2, u"Command #39, EEPROM cntrl, required|fr|Cde 39, EEPROM req|de|Befehl #39, EEPROM Steuerung benöt.|kt|komanndo #39, .b.EEPROM .e.konntoro-ru, rikuesuto"},
    {4, u"Protocol bridge dev|fr|Conv protocole|de|Ger.z.Protokollums.|kt|purotokoru buriltuzi debaisu"},
    {8, u"IEEE 802.15.4 2.4GHz DSSS with O-QPSK Modulation"},
    {64, u"PSK capable device"},
    {128, u"PSK w/ Loop current disabled"},
};
// The values are single bits 1, 2, 4, 8, 64 and 128, and bits 16 and 32 have no row. A flag byte
// such as 65 (64 plus 1) therefore matches no row as a whole, though its bits 64 and 1 each do.
void VarAttrs_flag_assignment(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, flag_assignment_rows); }

// Every row, code 0 and codes 250 to 253, uses the shared reserved text, so this table names no
// operating mode of its own.
constexpr enum_row operating_mode_code_rows[] = {
    {0, common_label::reserved},
    {250, common_label::reserved},
    {251, common_label::reserved},
    {252, common_label::reserved},
    {253, common_label::reserved},
};
void VarAttrs_operating_mode_code(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, operating_mode_code_rows); }

// Codes 0 to 4 number the analog outputs in order. Each row pairs a short label with a longer help
// text, and neither has any language pieces.
constexpr enum_row analog_output_numbers_code_rows[] = {
    {0, u"Primary", u"Primary Analog Channel"},
    {1, u"Secondary", u"Secondary Analog Channel"},
    {2, u"Tertiary", u"Tertiary Analog Channel"},
    {3, u"Quaternary", u"Quaternary Analog Channel"},
    {4, u"Quinary", u"Quinary Analog Channel"},
};
void VarAttrs_analog_output_numbers_code(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, analog_output_numbers_code_rows); }

}  // namespace t88
