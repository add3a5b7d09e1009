// Code tables: label-less ENUMERATED variables of class LOCAL whose rows other variables copy labels from.
// Each table is data; one routine writes every table the same way.
#pragma once

#include <span>

#include "frame/variable.h"

namespace t88 {

struct enum_row {
    LONG value;
    text label;
    text help{};  // "" where the row has none
};

// The highest value among the rows (not the last row's): what the type description receives first.
constexpr LONG highest_value(std::span<const enum_row> rows) {
    LONG highest = rows.empty() ? 0 : rows[0].value;
    for (const enum_row& r : rows)
        if (r.value > highest) highest = r.value;
    return highest;
}

// CLASS LOCAL alone, TYPE ENUMERATED of `size` bytes with its highest value, then every row in table order.
void BuildCodeTable(const item_context& ctx, IDDVariable* obj, SHORT size, std::span<const enum_row> rows);

}  // namespace t88
