// Status byte codes: extended device status, analog channel flags and standardized status 0 to 3.
// Bit masks are held as plain enumeration values, one row per bit.
#include "frame/code_table.h"
#include "frame/items.h"
#include "variables/code_table_texts.h"

namespace t88 {

// Only bits 1, 2 and 4 have rows, so any higher bit set in the byte has no text here.
constexpr enum_row extended_device_status_codes_rows[] = {
    {1, u"Maintenance required"},
    {2, u"Device variable alert"},
    {4, u"Critical Power Failure"},
};
void VarAttrs_extended_device_status_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, extended_device_status_codes_rows); }

// This table uses the values 0 and 1 instead of bit masks, so value 0 has its own text, unlike in
// the bit tables around it.
constexpr enum_row analog_channel_flags_rows[] = {
    {0, u"Analog Input Channel"},
    {1, u"Analog Output Channel"},
};
void VarAttrs_analog_channel_flags(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, analog_channel_flags_rows); }

// Bits 1, 2, 4 and 8 name the secondary through quinary channels, and no row names the primary
// channel. A value of 3 therefore combines the secondary and tertiary rows.
constexpr enum_row analog_channel_saturated_codes_rows[] = {
    {1, u"Secondary Analog Channel Saturated"},
    {2, u"Tertiary Analog Channel Saturated"},
    {4, u"Quaternary Analog Channel Saturated"},
    {8, u"Quinary Analog Channel Saturated"},
};
void VarAttrs_analog_channel_saturated_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, analog_channel_saturated_codes_rows); }

// This table has the same bit layout as the saturated table above, so a given bit names the same
// channel in both tables.
constexpr enum_row analog_channel_fixed_codes_rows[] = {
    {1, u"Secondary Analog Channel Fixed"},
    {2, u"Tertiary Analog Channel Fixed"},
    {4, u"Quaternary Analog Channel Fixed"},
    {8, u"Quinary Analog Channel Fixed"},
};
void VarAttrs_analog_channel_fixed_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, analog_channel_fixed_codes_rows); }

// Seven bits, 1 through 64, each have a label and a help text, and bit 128 has no row. A status of
// 9 (8 plus 1) combines the watchdog reset row and the simulation active row.
constexpr enum_row standardized_status_0_codes_rows[] = {
    {1, u"Simulation active",
     u"The device is in simulation mode and the level output is not representative of the process."},
    {2, u"Non-Volatile memory failure",
     u"The Non-Volatile memory check is invalid or maybe corrupt, or the battery of a battery-backed memory has failed."},
    {4, u"Volatile memory error", u"The RAM memory check is invalid or maybe corrupt"},
    {8, u"Watchdog reset executed", u"A watchdog reset has been performed"},
    {16, u"Voltage conditions out of range", u"A voltage condition is outside its allowable range"},
    {32, u"Environmental conditions out of range",
     u"An internal or environmental condition is beyond acceptable limits."},
    {64, u"Electronic failure", u"A hardware problem not related to the sensor has been detected."},
};
void VarAttrs_standardized_status_0_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, standardized_status_0_codes_rows); }

// Only bit 1 has a row, and it uses the shared reserved text, so no bit of this byte has a meaning
// of its own here.
constexpr enum_row standardized_status_1_codes_rows[] = {
    {1, common_label::reserved},
};
void VarAttrs_standardized_status_1_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, standardized_status_1_codes_rows); }

// Only bits 1 and 2 have rows; every other bit of this byte has no text.
constexpr enum_row standardized_status_2_codes_rows[] = {
    {1, u"Subdevice list changed"},
    {2, u"Duplicate master detected"},
};
void VarAttrs_standardized_status_2_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, standardized_status_2_codes_rows); }

// Bits 1, 4 and 8 have rows and bit 2 has none. Only bit 1 carries a help text.
constexpr enum_row standardized_status_3_codes_rows[] = {
    {1, u"Capacity Denied",
     u"The device was unable to acquire the communication bandwidth required to support the Burst Messaging specified"},
    {4, u"Bandwidth allocation pending"},
    {8, u"Block transfer pending"},
};
void VarAttrs_standardized_status_3_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, standardized_status_3_codes_rows); }

}  // namespace t88
