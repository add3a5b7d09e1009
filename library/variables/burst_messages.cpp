// The three burst messages in one shape: a collection of each message's settings under the same member
// names, the arrays that reach a message's collection and its slot array by message index, and the relations
// that make each message's trigger unit the unit of its trigger level.
#include "frame/items.h"
#include "frame/sources.h"
#include "frame/structures.h"

namespace t88 {

namespace {

// A message's settings, in member order.
struct message_settings {
    // Initialised by position, so the field order must match the order of the names in message_1
    // to message_3 and the member list built below.
    text command_number;
    text update_period;
    text max_update_period;
    text burst_mode;
    text trigger_mode;
    text classification;
    text unit;
    text trigger_level;
};

using message_members = std::array<collection_member, 8>;

// Always eight members in this fixed order, each tying a member name to the variable named in the
// matching field.
constexpr message_members members_of(const message_settings& m) {
    return {{
        {u"COMMAND_NUMBER", variable_link(m.command_number)},
        {u"UPDATE_PERIOD", variable_link(m.update_period)},
        {u"MAX_UPDATE_PERIOD", variable_link(m.max_update_period)},
        {u"BURST_MODE_SELECT", variable_link(m.burst_mode)},
        {u"BURST_TRIGGER_MODE", variable_link(m.trigger_mode)},
        {u"BURST_CLASSIFICATION", variable_link(m.classification)},
        {u"BURST_UNIT", variable_link(m.unit)},
        {u"TRIGGER_LEVEL", variable_link(m.trigger_level)},
    }};
}

// Message 1 mixes the families: its trigger tables and its burst mode carry other names than the rest.
constexpr message_members message_1 = members_of({u"burst_command_number", u"update_period_int",
                                                  u"max_update_period_int", u"compat_burst_mode_0",
                                                  u"burst_message_trigger_mode", u"burst_trigger_classification",
                                                  u"burst_trigger_units", u"trigger_level"});
// Message 2 uses the compat_ names with suffix _1; message 3 below uses _2.
constexpr message_members message_2 = members_of({u"compat_burst_cmd_1", u"compat_update_per_int_1",
                                                  u"compat_max_update_per_int_1", u"compat_burst_mode_1",
                                                  u"compat_burst_trig_mode_1", u"compat_burst_trig_class_1",
                                                  u"compat_burst_trig_units_1", u"compat_burst_trig_level_1"});
constexpr message_members message_3 = members_of({u"compat_burst_cmd_2", u"compat_update_per_int_2",
                                                  u"compat_max_update_per_int_2", u"compat_burst_mode_2",
                                                  u"compat_burst_trig_mode_2", u"compat_burst_trig_class_2",
                                                  u"compat_burst_trig_units_2", u"compat_burst_trig_level_2"});

// Index 0 reaches compat_burst_msg_0, which holds message_1's members, so array index n is message
// n + 1.
constexpr array_element messages[] = {
    {0, collection_link(u"compat_burst_msg_0")},
    {1, collection_link(u"compat_burst_msg_1")},
    {2, collection_link(u"compat_burst_msg_2")},
};
// Uses the same indexes as messages, so one message index reaches both a message's settings and
// its slot array.
constexpr array_element slot_arrays[] = {
    {0, array_link(u"compat_burst_vars_0")},
    {1, array_link(u"compat_burst_vars_1")},
    {2, array_link(u"compat_burst_vars_2")},
};

// compat_burst_messages[message].BURST_UNIT governs compat_burst_messages[message].TRIGGER_LEVEL; the unit
// expression stands at `line`, column 30, the level on the next line, column 34.
struct trigger_relation {
    item_link unit;
    // A one-element array, so it can be handed on as the list of items the unit governs.
    item_link level[1];
};

constexpr trigger_relation trigger_units_of(SHORT message, SHORT line) {
    return {runtime_link(runtime_ref(u"compat_burst_messages", sources::in_hart7(line, 30), at(message),
                                     member(u"BURST_UNIT"))),
            {runtime_link(runtime_ref(u"compat_burst_messages", sources::in_hart7(SHORT(line + 1), 34), at(message),
                                      member(u"TRIGGER_LEVEL")))}};
}

// The three relations stand five lines apart, at 2430, 2435 and 2440, for message indexes 0, 1 and
// 2.
constexpr trigger_relation trigger0 = trigger_units_of(0, 2430);
constexpr trigger_relation trigger1 = trigger_units_of(1, 2435);
constexpr trigger_relation trigger2 = trigger_units_of(2, 2440);

}  // namespace

// Only the member list is given; the two leading fields stay empty.
void CollectionAttrs_compat_burst_msg_0(const item_context& c, IDDCollection* obj) {
    BuildCollectionAttrs(c, obj, {std::nullopt, std::nullopt, message_1});
}
void CollectionAttrs_compat_burst_msg_1(const item_context& c, IDDCollection* obj) {
    BuildCollectionAttrs(c, obj, {std::nullopt, std::nullopt, message_2});
}
void CollectionAttrs_compat_burst_msg_2(const item_context& c, IDDCollection* obj) {
    BuildCollectionAttrs(c, obj, {std::nullopt, std::nullopt, message_3});
}

// The element lists are fixed, so each array always has exactly three elements, indexes 0 to 2.
void ArrayAttrs_compat_burst_messages(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, messages});
}
void ArrayAttrs_compat_burst_vars(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, slot_arrays});
}

// Each specifier ties one message's BURST_UNIT to that message's TRIGGER_LEVEL, through runtime
// references into compat_burst_messages at the index fixed in its relation.
void UnitSpecifier_burst_trigger0_units_relation(const item_context& c, IDDUnitRelation* obj) {
    BuildUnitSpecifier(c, obj, {trigger0.unit, trigger0.level});
}
void UnitSpecifier_burst_trigger1_units_relation(const item_context& c, IDDUnitRelation* obj) {
    BuildUnitSpecifier(c, obj, {trigger1.unit, trigger1.level});
}
void UnitSpecifier_burst_trigger2_units_relation(const item_context& c, IDDUnitRelation* obj) {
    BuildUnitSpecifier(c, obj, {trigger2.unit, trigger2.level});
}

}  // namespace t88
