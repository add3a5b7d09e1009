/*
 * Writes enumerated and bit-enumerated variables from constant data. A shared head writer sets the
 * label, help, classes, handling and type, then each builder appends its values, either with their
 * own labels or as labels copied from a named table. Each builder works out the highest value
 * before writing the head, because the type description takes it first; an empty list gives 0.
 */
#include "frame/coded_variable.h"

#include <algorithm>

namespace t88 {

namespace {

void write_head(var& v, const coded_head& head, LONG highest) {
    v.label(head.label);
    // Only without_help skips the help; the other two orders write it even when it is empty.
    if (head.order != head_order::without_help) v.help(head.help);
    // One handling step, placed before or after the classes by the order; an empty set writes
    // nothing.
    auto handling = [&] {
        if (head.handling.size() != 0) v.handling(head.handling);
    };
    if (head.order == head_order::handling_first) handling();
    v.classes(head.classes);
    if (head.order != head_order::handling_first) handling();
    if (head.type == VariableType::BIT_ENUMERATED)
        v.type_bit_enumerated(head.size, highest);
    else
        v.type_enumerated(head.size, highest);
}

}  // namespace

void BuildCodedVariable(const item_context& ctx, IDDVariable* obj, const coded_head& head,
                        std::span<const own_value> values) {
    LONG highest = values.empty() ? 0 : std::ranges::max(values, {}, &own_value::value).value;
    var v(ctx, obj);
    write_head(v, head, highest);
    for (const own_value& e : values) {
        if (head.type == VariableType::BIT_ENUMERATED)
            v.bit_value(e.value, e.label, e.help, e.status);
        else
            v.enum_value(e.value, e.label, e.help);
    }
}

void BuildCopyingVariable(const item_context& ctx, IDDVariable* obj, const coded_head& head, text table,
                          std::initializer_list<LONG> values) {
    var v(ctx, obj);
    write_head(v, head, values.size() == 0 ? 0 : std::ranges::max(values));
    for (LONG value : values) {
        if (head.type == VariableType::BIT_ENUMERATED)
            v.copy_bit_label(value, table);
        else
            v.copy_enum_label(value, table);
    }
}

void BuildCopyingVariable(const item_context& ctx, IDDVariable* obj, const coded_head& head, text table,
                          std::span<const value_run> runs) {
    var v(ctx, obj);
    // Each run ascends, so its last is its highest, and the greatest last is the highest value:
    // runs {1,3} and {10,12} give 12.
    write_head(v, head, runs.empty() ? 0 : std::ranges::max(runs, {}, &value_run::last).last);
    for (const value_run& r : runs)
        for (LONG value = r.first; value <= r.last; ++value) v.copy_enum_label(value, table);
}

}  // namespace t88
