// Burst mode control, burst message trigger mode and event notification control codes.
#include "frame/code_table.h"
#include "frame/items.h"
#include "variables/code_table_texts.h"

namespace t88 {

// Defines three burst-related code tables as rows of a code, a label and an optional help, each
// built by BuildCodeTable with 1. Code 0 here has no help text; codes 4 to 249 have no row, and
// 250 to 253 share the reserved label, which has no kt piece.
constexpr enum_row burst_mode_control_code_rows[] = {
    {0, u"Off|fr|Arrêt|de|Aus|kt|.b.Off.e."},
    {1, u"Enable on token-passing data link layer only"},
    {2, u"Enable on TDMA data link layer only"},
    {3, u"Enable on both TDMA and token-passing data link layer"},
    {250, common_label::reserved},
    {251, common_label::reserved},
    {252, common_label::reserved},
    {253, common_label::reserved},
};
// burst_mode_select copies this table's label for code 0 as its "Off" value, so editing row 0
// changes that variable as well.
void VarAttrs_burst_mode_control_code(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, burst_mode_control_code_rows); }

// Every row carries a help text. burst_message_trigger_mode copies labels over the run 0 to 4,
// which covers all five rows.
constexpr enum_row burst_message_trigger_mode_codes_rows[] = {
    {0, u"Continuous", u"The Burst Message is published continuously at (worst case) the Minimum Update Period."},
    {1, u"Window",
     u"The Burst Message is triggered when the source value deviates more than the specified trigger value"},
    {2, u"Rising", u"The Burst Message is triggered when source value Rises Above the specified trigger value."},
    {3, u"Falling",
     u"The Burst Message is triggered when the source value Falls Below the specified trigger value."},
    {4, u"On-change", u"The Burst Message is triggered when any value in the message changes."},
};
// The labels here are this table's own, not the texts in trigger_modes.
void VarAttrs_burst_message_trigger_mode_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, burst_message_trigger_mode_codes_rows); }

// Same codes 0 to 3 as the burst mode control table, with no reserved rows.
constexpr enum_row event_nofication_control_codes_rows[] = {
    {0, u"Off"},
    {1, u"Enable event notification on token-passing data link layer"},
    {2, u"Enable event notification on TDMA data link layer"},
    {3, u"Enable event notification on TDMA and token-passing data link layer"},
};
// Built with 1, like the other two tables.
void VarAttrs_event_nofication_control_codes(const item_context& c, IDDVariable* obj) { BuildCodeTable(c, obj, 1, event_nofication_control_codes_rows); }

}  // namespace t88
