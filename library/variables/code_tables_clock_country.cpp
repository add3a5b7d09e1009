// Clock, unit-system, device profile, country and master mode codes.
#include "frame/code_table.h"
#include "frame/items.h"

namespace t88 {

// Defines clock, unit-system, device profile, country and master mode code tables. Each is a
// constexpr row array handed to BuildCodeTable. Country codes are the only rows built with 2 where
// every other table here passes 1.
constexpr enum_row time_set_codes_rows[] = {
    {0, u"Read receive time"},
    {1, u"Write date and time"},
};
void VarAttrs_time_set_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, time_set_codes_rows); }

// Only codes 1 and 2 have rows; no row stands for 0.
constexpr enum_row real_time_clock_flag_codes_rows[] = {
    {1, u"Non-Volatile Clock",
     u"When set the device contains a battery-backed clock. In this case, the clock does not need to be reset if there is a power failure."},
    {2, u"Clock Uninitialized",
     u"The real-time clock has never been set with the date and time. For example, the clock is volatile and power was removed from and restored to the device."},
};
void VarAttrs_real_time_clock_flag_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, real_time_clock_flag_codes_rows); }

constexpr enum_row si_control_codes_rows[] = {
    {0, u"None", u"No restrictions"},
    {1, u"SI Only", u"Restricted to SI Unit codes only"},
};
void VarAttrs_si_control_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, si_control_codes_rows); }

// The WirelessHART rows 129 to 132 repeat codes 1 to 4 with 128 added; 133 to 139, 143 and codes
// above 144 have no row.
constexpr enum_row device_profile_codes_rows[] = {
    {1, u"Process automation device"},
    {2, u"Discrete device"},
    {3, u"Hybrid:Process automation+discrete"},
    {4, u"I/O System"},
    {129, u"WirelessHART Process automation device"},
    {130, u"WirelessHART Discrete device"},
    {131, u"WirelessHART Process automation+discrete"},
    {132, u"WirelessHART Gateway"},
    {140, u"WirelessHART Access point"},
    {141, u"WirelessHART Process adapter"},
    {142, u"WirelessHART Discrete adapter"},
    {144, u"WirelessHART enabled handheld/portable maintenance tool"},
};
void VarAttrs_device_profile_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, device_profile_codes_rows); }

// Two ASCII letters as one 16-bit value (first letter high); the rows are not in numeric order.
constexpr enum_row country_code_codes_rows[] = {
    {21843, u"US", u"United States of America"},
    {19024, u"JP", u"Japan"},
    {17477, u"DE", u"Germany"},
    {18002, u"FR", u"France"},
    {17747, u"ES", u"Spain"},
    {21077, u"RU", u"Russian Federation"},
    {17230, u"CN", u"People's Republic of China"},
};
// Worked example: "US" is 'U' (85) times 256 plus 'S' (83), which gives 21843. This is the only
// table in these files passed 2 rather than 1.
void VarAttrs_country_code_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 2, country_code_codes_rows); }

// Only codes 0 and 1 have rows.
constexpr enum_row master_mode_code_rows[] = {
    {0, u"Secondary", u"Secondary Master"},
    {1, u"Primary", u"Primary Master"},
};
void VarAttrs_master_mode_code(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, master_mode_code_rows); }

}  // namespace t88
