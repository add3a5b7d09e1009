/*
 * Writes a code table: class LOCAL alone, an enumerated type with its highest row value, then
 * every row in order.
 */
#include "frame/code_table.h"

namespace t88 {

void BuildCodeTable(const item_context& ctx, IDDVariable* obj, SHORT size, std::span<const enum_row> rows) {
    var v(ctx, obj);
    v.classes({ClassFlag::LOCAL});
    v.type_enumerated(size, highest_value(rows));
    for (const enum_row& r : rows) v.enum_value(r.value, r.label, r.help);
}

}  // namespace t88
