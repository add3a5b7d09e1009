// Enumerated and bit-enumerated variables whose attributes are pure data: label, help, classes, handling,
// type and values, written in that order. The values carry their own labels, or copy them from a code table
// at every request.
#pragma once

#include <initializer_list>
#include <span>

#include "frame/variable.h"

namespace t88 {

// Where a variable's head departs from label, help, classes, handling: it writes no help at all (not even an
// empty one), or it sets its handling before its classes.
enum class head_order : std::uint8_t { usual, without_help, handling_first };

// The head of such a variable. An empty handling means the variable has no handling block at all: neither
// flag is touched.
struct coded_head {
    text label;
    text help;
    std::initializer_list<ClassFlag> classes;
    handling_flags handling;
    VariableType type;  // ENUMERATED or BIT_ENUMERATED
    SHORT size;
    head_order order = head_order::usual;
};

inline constexpr handling_flags no_handling = {};

// A value (or bit mask) with a label of its own. Only bits have a status class.
struct own_value {
    LONG value;
    text label;
    text help{};
    const status_class* status = nullptr;
};

// Values with their own labels, in the order given. The highest value (or mask) of each list is what the
// type description receives before the first value.
void BuildCodedVariable(const item_context& ctx, IDDVariable* obj, const coded_head& head,
                        std::span<const own_value> values);

// Values (or bits, looked up by their mask) whose labels are copied from `table`, in the order given.
void BuildCopyingVariable(const item_context& ctx, IDDVariable* obj, const coded_head& head, text table,
                          std::initializer_list<LONG> values);

// Consecutive values first to last, both included.
struct value_run {
    LONG first;
    LONG last;
};

// Enumeration values in runs, each value's label copied from `table`; the runs in the order given, each
// ascending. A long table reads as its runs rather than as every number.
void BuildCopyingVariable(const item_context& ctx, IDDVariable* obj, const coded_head& head, text table,
                          std::span<const value_run> runs);

}  // namespace t88
