// The device-variable slots of the burst messages: eight slot codes per message, the seven unreferenced
// slot codes named after message 1, and the slot arrays of messages 1 to 3. Slots 0 to 3 of messages 2
// and 3 (and the unreferenced slots 1 to 3) are writable only while their message bursts command 9 or 33.
#include "frame/items.h"
#include "frame/structures.h"
#include "frame/variable.h"

namespace t88 {

namespace {

// Builds the attributes of the device-variable slot variables of burst messages 1 to 3, and of the
// three reference arrays that list them. Every VarAttrs entry point picks one row of a constexpr
// slot_code table and hands it to BuildSlotCode. BuildSlotCode applies the row's label, help and
// class, and types the slot as an index into the row's array. For some rows it also adds a
// read/write rule driven by a command variable. The ArrayAttrs entry points build the arrays from
// numbered name lists. Nothing is shared between calls but these tables.
constexpr text burst_variables = u"burstVariables";
// The help of every slot of messages 2 and 3 and of the unreferenced slots; message 1's rows carry
// their own help instead.
constexpr text slot_help = u"Variable assignment for burst mode.";

// Where the handling block stands against the type block, for a slot that has one.
enum class handling_place : std::uint8_t { none, before_type, after_type };

// One row describes one slot variable. indexed_array names the array whose elements the slot's
// value selects. A row whose handling is none leaves command empty, and BuildSlotCode never reads
// it.
struct slot_code {
    text label;
    text help;
    ClassFlag cls;
    text indexed_array;
    text command{};  // the message's command variable, for a slot with handling
    handling_place handling = handling_place::none;
};

// A plain slot: shared help, DEVICE class, no handling. Its value indexes burstVariables unless
// another array is given.
constexpr slot_code message_slot(text label, text indexed_array = burst_variables) {
    return {label, slot_help, ClassFlag::DEVICE, indexed_array};
}

// READ and WRITE while the message's command is 9 or 33, READ alone otherwise; the command is read once
// for each comparison.
constexpr slot_code conditional_slot(text label, text command, handling_place place,
                                     text indexed_array = burst_variables) {
    // The braces fill the fields in declaration order, so command must stay declared before
    // handling in slot_code for this to compile as meant.
    return {label, slot_help, ClassFlag::DEVICE, indexed_array, command, place};
}

// The order of calls is label, help, classes, then the type index. The handling rule goes in just
// before or just after the type index, as the row asks, or not at all. The rule is read/write when
// the command variable equals 9 or 33 and read-only otherwise. For example, with
// burst_command_number at 33 the unreferenced slots 1 to 3 are writable, and at 3 they are
// read-only.
void BuildSlotCode(const item_context& c, IDDVariable* obj, const slot_code& s) {
    var v(c, obj);
    v.label(s.label);
    v.help(s.help);
    v.classes({s.cls});
    // The lambda only packages the handling call so it can sit at either of two points; building
    // it does nothing by itself.
    auto handling = [&] {
        v.handling_when([&] { return holds(any_of({equals(c, s.command, 9), equals(c, s.command, 33)})); },
                        read_write, read_only);
    };
    // At most one of the two calls below runs, because handling holds a single place.
    if (s.handling == handling_place::before_type) handling();
    // The slot's value becomes an index into the row's array: burstVariables for most rows,
    // deviceVariables for message 2's first slot.
    v.type_index(1, s.indexed_array);
    if (s.handling == handling_place::after_type) handling();
}

// Message 1: its own texts and class.
constexpr slot_code burst_variable_code[] = {
    {u"Burst var 1 is", u"Burst Variable Slot 1- Device variable code assigned to slot 1 to be read in burst mode.",
     ClassFlag::HART, burst_variables},
    {u"Burst var 2 is", u"Burst Variable Slot 2- Device variable code assigned to slot 2 to be read in burst mode.",
     ClassFlag::HART, burst_variables},
    {u"Burst var 3 is", u"Burst Variable Slot 3- Device variable code assigned to slot 3 to be read in burst mode.",
     ClassFlag::HART, burst_variables},
    {u"Burst var 4 is", u"Burst Variable Slot 4- Device variable code assigned to slot 4 to be read in burst mode.",
     ClassFlag::HART, burst_variables},
    {u"Burst var 5 is", u"Burst Variable Slot 5- Device variable code assigned to slot 5 to be read in burst mode.",
     ClassFlag::HART, burst_variables},
    {u"Burst var 6 is", u"Burst Variable Slot 6- Device variable code assigned to slot 6 to be read in burst mode.",
     ClassFlag::HART, burst_variables},
    {u"Burst var 7 is", u"Burst Variable Slot 7- Device variable code assigned to slot 7 to be read in burst mode.",
     ClassFlag::HART, burst_variables},
    {u"Burst var 8 is", u"Burst Variable Slot 8- Device variable code assigned to slot 8 to be read in burst mode.",
     ClassFlag::HART, burst_variables},
};

// Named after message 1's slots 1 to 7, reached by nothing; the first three write their handling first.
constexpr text message_1 = u"burst_command_number";
// Entries 0 to 2 depend on burst_command_number and put their handling before the type. Entries 3
// to 6 are plain. Entries 0 and 3 share the label "Second Variable".
constexpr slot_code unreferenced[] = {
    conditional_slot(u"Second Variable", message_1, handling_place::before_type),
    conditional_slot(u"Third Variable", message_1, handling_place::before_type),
    conditional_slot(u"Fourth Variable", message_1, handling_place::before_type),
    message_slot(u"Second Variable"),
    message_slot(u"Burst Variable Code"),
    message_slot(u"Burst Variable Code"),
    message_slot(u"Burst Variable Code"),
};

// Messages 2 and 3 share their texts. Message 2's first slot offers the device variables alone, while
// message 3's first slot offers every burst variable.
constexpr text message_2 = u"compat_burst_cmd_1";
// The command variable that gates slots 0 to 3 of message 3, as message_2 does for message 2.
constexpr text message_3 = u"compat_burst_cmd_2";
// Slots 0 to 3 are conditional on compat_burst_cmd_1 with their handling after the type. Slots 4
// to 7 reuse message 1's labels and carry no handling.
constexpr slot_code message_2_slots[] = {
    conditional_slot(u"1st and Trigger Var", message_2, handling_place::after_type, u"deviceVariables"),
    conditional_slot(u"Second Variable", message_2, handling_place::after_type),
    conditional_slot(u"Third Variable", message_2, handling_place::after_type),
    conditional_slot(u"Fourth Variable", message_2, handling_place::after_type),
    message_slot(u"Burst var 5 is"),
    message_slot(u"Burst var 6 is"),
    message_slot(u"Burst var 7 is"),
    message_slot(u"Burst var 8 is"),
};
// Same layout as message_2_slots, except that slot 0 keeps the default burstVariables array.
constexpr slot_code message_3_slots[] = {
    conditional_slot(u"1st and Trigger Var", message_3, handling_place::after_type),
    conditional_slot(u"Second Variable", message_3, handling_place::after_type),
    conditional_slot(u"Third Variable", message_3, handling_place::after_type),
    conditional_slot(u"Fourth Variable", message_3, handling_place::after_type),
    message_slot(u"Burst var 5 is"),
    message_slot(u"Burst var 6 is"),
    message_slot(u"Burst var 7 is"),
    message_slot(u"Burst var 8 is"),
};

// The names of each message's slots, in slot order; this order is what numbered receives for the
// matching array.
constexpr text message_1_slot_names[] = {
    u"burst_variable_code_1", u"burst_variable_code_2", u"burst_variable_code_3", u"burst_variable_code_4",
    u"burst_variable_code_5", u"burst_variable_code_6", u"burst_variable_code_7", u"burst_variable_code_8",
};
constexpr text message_2_slot_names[] = {
    u"compat_burst_vars_0_1", u"compat_burst_vars_1_1", u"compat_burst_vars_2_1", u"compat_burst_vars_3_1",
    u"compat_burst_vars_4_1", u"compat_burst_vars_5_1", u"compat_burst_vars_6_1", u"compat_burst_vars_7_1",
};
constexpr text message_3_slot_names[] = {
    u"compat_burst_vars_0_2", u"compat_burst_vars_1_2", u"compat_burst_vars_2_2", u"compat_burst_vars_3_2",
    u"compat_burst_vars_4_2", u"compat_burst_vars_5_2", u"compat_burst_vars_6_2", u"compat_burst_vars_7_2",
};
// Built at compile time from the name lists above, one for each ArrayAttrs entry point.
constexpr auto message_1_array = numbered(message_1_slot_names);
constexpr auto message_2_array = numbered(message_2_slot_names);
constexpr auto message_3_array = numbered(message_3_slot_names);

}  // namespace

// Slot N of message 1 takes row N-1; burst_variable_code_5, for example, uses
// burst_variable_code[4].
void VarAttrs_burst_variable_code_1(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, burst_variable_code[0]); }
void VarAttrs_burst_variable_code_2(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, burst_variable_code[1]); }
void VarAttrs_burst_variable_code_3(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, burst_variable_code[2]); }
void VarAttrs_burst_variable_code_4(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, burst_variable_code[3]); }
void VarAttrs_burst_variable_code_5(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, burst_variable_code[4]); }
void VarAttrs_burst_variable_code_6(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, burst_variable_code[5]); }
void VarAttrs_burst_variable_code_7(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, burst_variable_code[6]); }
void VarAttrs_burst_variable_code_8(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, burst_variable_code[7]); }

// compat_burst_vars_N_0 takes unreferenced[N-1], so N runs from 1 to 7 and there is no 0_0 entry
// point.
void VarAttrs_compat_burst_vars_1_0(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, unreferenced[0]); }
void VarAttrs_compat_burst_vars_2_0(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, unreferenced[1]); }
void VarAttrs_compat_burst_vars_3_0(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, unreferenced[2]); }
void VarAttrs_compat_burst_vars_4_0(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, unreferenced[3]); }
void VarAttrs_compat_burst_vars_5_0(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, unreferenced[4]); }
void VarAttrs_compat_burst_vars_6_0(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, unreferenced[5]); }
void VarAttrs_compat_burst_vars_7_0(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, unreferenced[6]); }

// compat_burst_vars_N_1 takes message_2_slots[N], N from 0 to 7; slot 3, for example, is the last
// one gated by compat_burst_cmd_1.
void VarAttrs_compat_burst_vars_0_1(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_2_slots[0]); }
void VarAttrs_compat_burst_vars_1_1(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_2_slots[1]); }
void VarAttrs_compat_burst_vars_2_1(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_2_slots[2]); }
void VarAttrs_compat_burst_vars_3_1(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_2_slots[3]); }
void VarAttrs_compat_burst_vars_4_1(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_2_slots[4]); }
void VarAttrs_compat_burst_vars_5_1(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_2_slots[5]); }
void VarAttrs_compat_burst_vars_6_1(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_2_slots[6]); }
void VarAttrs_compat_burst_vars_7_1(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_2_slots[7]); }

// compat_burst_vars_N_2 takes message_3_slots[N], in the same order as message 2.
void VarAttrs_compat_burst_vars_0_2(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_3_slots[0]); }
void VarAttrs_compat_burst_vars_1_2(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_3_slots[1]); }
void VarAttrs_compat_burst_vars_2_2(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_3_slots[2]); }
void VarAttrs_compat_burst_vars_3_2(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_3_slots[3]); }
void VarAttrs_compat_burst_vars_4_2(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_3_slots[4]); }
void VarAttrs_compat_burst_vars_5_2(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_3_slots[5]); }
void VarAttrs_compat_burst_vars_6_2(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_3_slots[6]); }
void VarAttrs_compat_burst_vars_7_2(const item_context& c, IDDVariable* obj) { BuildSlotCode(c, obj, message_3_slots[7]); }

// The array named compat_burst_vars_0 lists message 1's burst_variable_code_1 to _8, not
// compat_burst_vars_N_0 variables.
void ArrayAttrs_compat_burst_vars_0(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, message_1_array});
}
// Message 2's array, over compat_burst_vars_0_1 to 7_1.
void ArrayAttrs_compat_burst_vars_1(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, message_2_array});
}
// Message 3's array, over compat_burst_vars_0_2 to 7_2.
void ArrayAttrs_compat_burst_vars_2(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {std::nullopt, message_3_array});
}

}  // namespace t88
