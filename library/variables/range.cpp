// The range of the primary variable: percent of range, transfer function, upper and lower range value.
#include "frame/items.h"
#include "frame/variable.h"
#include "variables/format_rules.h"
#include "variables/range_texts.h"

namespace t88 {

namespace {

// The range values differ only in their texts; their formats follow whatever the primary variable is now,
// each format from an evaluation of its own.
void range_value(const item_context& c, IDDVariable* obj, text label, text help) {
    var v(c, obj);
    v.label(label);
    v.help(help);
    v.classes({ClassFlag::class_flag_2});
    v.type_float();
    v.display_format(SelectRangeValueFormat(c));
    v.edit_format(SelectRangeValueFormat(c));
}

}  // namespace

void VarAttrs_percentRange(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"PV % rnge|fr|% échelle VP|de|PV % Meßspanne|kt|.b.PV %.e.rennzi");
    v.help(percent_range_help);
    v.classes({ClassFlag::class_flag_2, ClassFlag::DYNAMIC});
    v.handling(read_only);
    v.type_float();
    v.display_format(u".3f");
    v.constant_unit(u"%|kt|%");
}

// Writable only while the primary variable is the pressure.
void VarAttrs_transfer_function(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(transfer_function_label);
    v.help(transfer_function_help);
    v.classes({ClassFlag::class_flag_2});
    v.handling_when([&] { return holds(equals(c, u"primary_variable_code", 0)); }, read_write, read_only);
    v.type_enumerated(1, 1);
    v.enum_value(1, u"Square Root");
    v.enum_value(0, u"Linear");
}

void VarAttrs_upperRange_value(const item_context& c, IDDVariable* obj) {
    range_value(c, obj, u"PV URV|fr|VHE VP|de|PV Meßende|kt|.b.PV URL.e.", upper_range_value_help);
}

void VarAttrs_lowerRange_value(const item_context& c, IDDVariable* obj) {
    range_value(c, obj, u"PV LRV|fr|VBE VP|de|PV Meßanfang|kt|.b.PV LRV.e.", lower_range_value_help);
}

}  // namespace t88
