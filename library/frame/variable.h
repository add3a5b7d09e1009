// The variable attribute builder: one call per block or step, in the order the description gives them.
// The builder owns every host-call sequence; a variable function only passes its data.
//
//     void VarAttrs_percentRange(const item_context& c, IDDVariable* obj) {
//         var v(c, obj);
//         v.label(u"Percent of range|de|...");
//         v.help(u"...");
//         v.classes({ClassFlag::class_flag_2, ClassFlag::DYNAMIC});
//         v.handling(read_only);
//         v.type_float();
//         v.display_format(u".3f");
//         v.constant_unit(u"%|kt|%");
//     }
#pragma once

#include <initializer_list>
#include <span>

#include "frame/references.h"

namespace t88 {

// The handling a variable sets after both flags were cleared: READ alone, READ then WRITE, or WRITE alone.
using handling_flags = std::initializer_list<HandlingFlag>;
inline constexpr std::initializer_list<HandlingFlag> read_only = {HandlingFlag::READ};
inline constexpr std::initializer_list<HandlingFlag> read_write = {HandlingFlag::READ, HandlingFlag::WRITE};
inline constexpr std::initializer_list<HandlingFlag> write_only = {HandlingFlag::WRITE};

// An output class of a status bit: its kind and the values of its output-class flags 0 and 1.
struct output_class {
    OutputClassKind kind;
    bool flag0;
    bool flag1;
};

// The status class of a bit: its flags (set in ascending order) and its output classes.
struct status_class {
    std::span<const StatusClassFlag> flags;
    std::span<const output_class> outputs{};
};

class var {
public:
    var(const item_context& ctx, IDDVariable* obj) : ctx_(ctx), obj_(obj) {}

    // LABEL, HELP, CONSTANT_UNIT: one call each.
    void label(text t);
    void help(text t);
    void constant_unit(text t);

    // CLASS: all thirteen flags cleared, then each of the variable's classes set, in the order given.
    void classes(std::initializer_list<ClassFlag> flags);

    // HANDLING: both flags cleared (WRITE, then READ), then the variable's own set.
    void handling(handling_flags flags);
    // A handling that depends on a condition, evaluated once after the reset.
    template <class Condition>
    void handling_when(Condition&& condition, handling_flags when_true, handling_flags otherwise) {
        ResetHandlingFlags();
        set_handling(condition() ? when_true : otherwise);
    }

    // TYPE, steps 1 to 4 of each type: the type code, the size and, for arithmetic types, the numeric defaults.
    void type_float();
    void type_integer(SHORT size);
    void type_unsigned(SHORT size);
    void type_enumerated(SHORT size, LONG highest_value);
    void type_bit_enumerated(SHORT size, LONG highest_mask);
    void type_index(SHORT size, text indexed_array);  // with its valid values
    void type_ascii(SHORT characters);
    void type_packed_ascii(SHORT characters);
    void type_date(SHORT size);

    // TYPE, the description's own type attributes.
    void display_format(text format);
    void edit_format(text format);
    void scaling_factor(const variant& factor);
    void min_value(const variant& value);
    void max_value(const variant& value);

    // Enumeration values, in the description's order.
    void enum_value(LONG value, text label, text help = u"");   // its own label
    void copy_enum_label(LONG value, text table);                // the table's label of the same value
    void copy_label_from_value(LONG value, text source);        // the source variable's current value, bars made "¦"

    // Bits, in the description's order.
    void bit_value(LONG mask, text label, text help = u"", const status_class* status = nullptr);
    void copy_bit_label(LONG mask, text table, const status_class* status = nullptr);

    const item_context& context() const { return ctx_; }

    // The frame's two reset routines.
    void ResetClassFlags(IDDClassFlags* flags);
    void ResetHandlingFlags();

private:
    void set_handling(handling_flags flags);
    com_ptr<IDDTypeInfo> type_info();
    void new_type_info();
    void put_type(VariableType type);
    void put_size(SHORT size);
    void SetNumericDefaults();
    void CollectIndexValues(text indexed_array);
    bstr copied_label(LONG value, text table);
    void store_enum_value(LONG value, IDDEnumValue* entry);
    void finish_bit(LONG mask, IDDBitEnumValue* bit, text help, const status_class* status);

    item_context ctx_;  // two pointers: a copy, so that a builder may outlive the expression that made it
    IDDVariable* obj_;
};

}  // namespace t88
