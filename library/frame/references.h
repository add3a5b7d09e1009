// Current values, conditions, item references resolved at run time, and the reports of references that do
// not resolve. Nothing here keeps anything between requests: every read and every step asks the host again.
#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include "frame/frame.h"

namespace t88 {

using text = std::u16string_view;

// ---- lookups by name -----------------------------------------------------------------------------------

// A new DDItemRef for the name, then IDDKernel.ResolveVariable / ResolveReferenceArray with it. A kernel that
// finds nothing (success, no object) fails the request with E_POINTER.
com_ptr<IDDVariable> ResolveVariable(const item_context& ctx, text variable);
com_ptr<IDDReferenceArray> ResolveArray(const item_context& ctx, text array);

// ---- current values and conditions -------------------------------------------------------------------

// The current value of a variable: a new DDItemRef, IDDKernel.ResolveVariable, IDDVariable.get_Value.
variant ReadVariableValue(const item_context& ctx, text variable);

// The outcome of a comparison by the runtime's VARIANT rules: NULL is neither true nor false.
enum class truth : std::uint8_t { no, yes, null };

enum class comparison : std::uint8_t { equal, greater, less };

// Compares a value (left) with a 16-bit constant (right). A value that cannot be compared at all (an object)
// fails the request with DISP_E_TYPEMISMATCH.
truth compare(const VARIANT& value, comparison op, SHORT constant);

// One operand of a condition: reads the variable now and compares its value.
inline truth equals(const item_context& ctx, text variable, SHORT constant) {
    return compare(ReadVariableValue(ctx, variable), comparison::equal, constant);
}
inline truth greater(const item_context& ctx, text variable, SHORT constant) {
    return compare(ReadVariableValue(ctx, variable), comparison::greater, constant);
}
inline truth less(const item_context& ctx, text variable, SHORT constant) {
    return compare(ReadVariableValue(ctx, variable), comparison::less, constant);
}

// OR of comparisons that have all been evaluated already, in order (a braced list evaluates left to right):
// true when any is true, else NULL when any is NULL, else false.
truth any_of(std::initializer_list<truth> operands);

// Whether a condition holds: only a true one does.
constexpr bool holds(truth t) { return t == truth::yes; }

// A SELECT case test on a selector value read once.
inline bool selects(const VARIANT& selector, SHORT constant) {
    return holds(compare(selector, comparison::equal, constant));
}

// ---- source positions and reports --------------------------------------------------------------------

// Where a reference stands in the description's sources; reports carry it.
struct source_position {
    text path;
    SHORT line;
    SHORT column;
};

// "path:LLLL,CCC: text": the line right-aligned in four characters, the column in three.
std::u16string reference_message(const source_position& at, text message);

// Hands one message to the component model's error reporter, fetched afresh for this report.
void ReportReferenceError(const item_context& ctx, text message);

inline constexpr text evaluates_to_nothing = u"reference evaluates to Nothing";
inline constexpr text must_be_variable = u"reference must evaluate to variable";
inline constexpr text must_be_variables = u"reference must evaluate to variables";
inline constexpr text must_be_menu_entry = u"reference must evaluate to variables, menus, edit displays, or methods ";
inline constexpr text must_be_collections = u"reference must evaluate to collections";
inline constexpr text must_be_Variable = u"reference must evaluate to Variable";

// ---- static references -------------------------------------------------------------------------------

// A new DDItemRef initialised with the name and kind.
com_ptr<IDDItemRef> NewItemRef(text name, ItemKind kind);

// ---- run-time references -----------------------------------------------------------------------------

// One step of a run-time reference: [constant], [index variable] or .MEMBER. A step may carry a column of
// its own for its check (the element step of a reference with two member steps does).
struct reference_step {
    enum class form : std::uint8_t { constant_index, variable_index, member } kind;
    SHORT constant = 0;
    text name{};
    SHORT column = 0;  // 0: the reference's own column
};

constexpr reference_step at(SHORT constant, SHORT column = 0) {
    return {reference_step::form::constant_index, constant, {}, column};
}
constexpr reference_step at(text index_variable, SHORT column = 0) {
    return {reference_step::form::variable_index, 0, index_variable, column};
}
constexpr reference_step member(text name) { return {reference_step::form::member, 0, name, 0}; }

struct runtime_reference {
    text array;
    std::array<reference_step, 3> steps{};
    std::uint8_t count = 0;
    source_position where{};

    // The position of one step's check.
    constexpr source_position position_of(const reference_step& s) const {
        return {where.path, where.line, s.column ? s.column : where.column};
    }
};

// array[steps...], reported at `where`.
template <class... Steps>
constexpr runtime_reference runtime_ref(text array, source_position where, Steps... steps) {
    static_assert(sizeof...(Steps) >= 1 && sizeof...(Steps) <= 3);
    return {array, {steps...}, static_cast<std::uint8_t>(sizeof...(Steps)), where};
}

// The kind test that the place of a reference imposes on the item it reaches.
enum class ReferenceCheck : std::uint8_t { NONE, VARIABLE, VARIABLES, MENU_ENTRY };

struct resolved_item {
    com_ptr<IDDItem> item;     // the item the last step reached, or none
    com_ptr<IDDItemRef> ref;   // with a kind test: the item's reference when its kind was accepted
};

// Resolves a run-time reference step by step through the kernel, reporting each check that fails.
resolved_item ResolveItemReference(const item_context& ctx, const runtime_reference& r, ReferenceCheck check);

// The method-body form of array[index variable].MEMBER: the name of the variable reached, or "!Nothing!".
// `element` is the position of the collection test, `whole` that of the member checks.
std::u16string ResolveReferenceName(const item_context& ctx, IDDBuiltins* builtins, text array, text index_variable,
                                    text member_name, const source_position& element, const source_position& whole);

// ---- links: how members, elements and relation sides name their item ---------------------------------

struct item_link {
    text name{};
    ItemKind kind = ItemKind::VARIABLE;
    runtime_reference runtime{};
    bool is_runtime = false;
};

constexpr item_link variable_link(text name) { return {name, ItemKind::VARIABLE, {}, false}; }
constexpr item_link collection_link(text name) { return {name, ItemKind::COLLECTION, {}, false}; }
constexpr item_link array_link(text name) { return {name, ItemKind::REFERENCE_ARRAY, {}, false}; }
constexpr item_link runtime_link(runtime_reference r) { return {{}, ItemKind::VARIABLE, r, true}; }

}  // namespace t88
