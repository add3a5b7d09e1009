// The placeholder variables, one per kind of value a device-variable member holds, for the members of device
// variables that have no variable of their own; and the collection that names nothing but placeholders.
#include "frame/items.h"
#include "frame/structures.h"
#include "frame/variable.h"
#include "variables/device_variable_members.h"

namespace t88 {

namespace {

// Every placeholder is a read-only device value; only its type differs.
var placeholder_head(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.classes({ClassFlag::DEVICE});
    v.handling(read_only);
    return v;
}

void unsigned_placeholder(const item_context& c, IDDVariable* obj, SHORT size) {
    placeholder_head(c, obj).type_unsigned(size);
}

constexpr text code = u"dummy_variable";
constexpr text value = u"dummy_variable_float";

constexpr auto scratch_members = standard_members({
    value, code, code, code, code, code, code, value, value, value, value,
    u"dummy_variable_time_int", code, u"dummy_variable_unsigned_3",
});

}  // namespace

void VarAttrs_dummy_variable(const item_context& c, IDDVariable* obj) { unsigned_placeholder(c, obj, 1); }

void VarAttrs_dummy_variable_float(const item_context& c, IDDVariable* obj) {
    placeholder_head(c, obj).type_float();
}

void VarAttrs_dummy_variable_unsigned_3(const item_context& c, IDDVariable* obj) { unsigned_placeholder(c, obj, 3); }

void VarAttrs_dummy_variable_time_int(const item_context& c, IDDVariable* obj) { unsigned_placeholder(c, obj, 4); }

void CollectionAttrs_scratchData(const item_context& c, IDDCollection* obj) {
    BuildCollectionAttrs(c, obj, {u"Scratch Data", std::nullopt, scratch_members});
}

}  // namespace t88
