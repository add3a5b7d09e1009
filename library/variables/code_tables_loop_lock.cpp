// Loop current mode, lock device and physical layer codes.
#include "frame/code_table.h"
#include "frame/items.h"

namespace t88 {

// Only codes 0 and 1 carry text; any other value has no row in this table.
constexpr enum_row loop_current_mode_codes_rows[] = {
    {0, u"Disabled"},
    {1, u"Enabled"},
};
// Passes the context, the variable being set up, the literal 1 and the rows above to
// BuildCodeTable, the same call that every table in this file makes.
void VarAttrs_loop_current_mode_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, loop_current_mode_codes_rows); }

constexpr enum_row lock_device_codes_rows[] = {
    {0, u"Unlock"},
    {1, u"Temporary lock"},
    {2, u"Permanent lock"},
    {3, u"Lock all"},
};
void VarAttrs_lock_device_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, lock_device_codes_rows); }

constexpr enum_row physical_layer_type_codes_rows[] = {
    {0, u"Asynchronous (FSK)"},
    {1, u"Synchronous (PSK)"},
};
void VarAttrs_physical_layer_type_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, physical_layer_type_codes_rows); }

// Status bit masks, held as plain enumeration values.
constexpr enum_row lock_device_status_codes_rows[] = {
    {1, u"Device is locked"},
    {2, u"Lock is permanent"},
    {4, u"Locked by primary master"},
    {8, u"Configuration cannot be changed"},
    {16, u"Locked by gateway"},
};
// Each row is a single power of two, so a combined status such as 5 (1 plus 4) matches no row as a
// whole; only its two bits, 1 and 4, have text.
void VarAttrs_lock_device_status_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, lock_device_status_codes_rows); }

}  // namespace t88
