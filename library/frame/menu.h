// The menu builder. A menu has a label and an ordered list of entries; every request writes the label again,
// replaces the entry list by a new one and appends every entry anew. Most menus are one call of
// BuildMenuAttrs with a constant table:
//
//     constexpr menu_entry readings[] = {
//         {variable_link(u"loopCurrent"), display_read_only},
//         {variable_link(u"percentRange"), display_read_only},
//     };
//     void MenuAttrs_analog_output_readings_hh_menu(const item_context& c, IDDMenu* obj) {
//         BuildMenuAttrs(c, obj, {u"Readings", readings});
//     }
//
// A menu with conditional entries uses the builder step by step:
//
//     menu m(c, obj);
//     m.label(u"...");                 // label, then the new entry list
//     m.entries(first_entries);
//     m.entry_if_else([&] { return equals(c, u"switch", 0); }, {menu_link(u"a")}, {menu_link(u"b")});
//     m.entry({menu_link(u"last")});
#pragma once

#include <concepts>
#include <span>

#include "frame/references.h"
#include "frame/sources.h"

namespace t88 {

// The qualifier flags an entry sets (each only ever to True, DISPLAY_VALUE before READ_ONLY); READ_ONLY
// never stands without DISPLAY_VALUE.
enum class entry_qualifiers : std::uint8_t { none, display_value, display_read_only };
inline constexpr entry_qualifiers display_value = entry_qualifiers::display_value;
inline constexpr entry_qualifiers display_read_only = entry_qualifiers::display_read_only;

constexpr item_link menu_link(text name) { return {name, ItemKind::MENU, {}, false}; }
constexpr item_link method_link(text name) { return {name, ItemKind::METHOD, {}, false}; }

// One entry: a variable, menu or method by name (a new reference per request), or a run-time reference
// whose item, when of a kind a menu can show, lends the entry its own reference.
struct menu_entry {
    item_link item;
    entry_qualifiers qualifiers = entry_qualifiers::none;
};

// deviceVariables[primary_variable_code].MEMBER, written at `line` (column 48) of the menu source file: the
// run-time entry of the menus, always with both qualifiers.
constexpr menu_entry primary_variable_entry(SHORT line, text member_name) {
    return {runtime_link(runtime_ref(u"deviceVariables", sources::in_menu_basic(line, 48),
                                     at(u"primary_variable_code"), member(member_name))),
            display_read_only};
}

struct menu_data {
    text label;
    std::span<const menu_entry> entries;
};

class menu {
public:
    menu(const item_context& ctx, IDDMenu* obj) : ctx_(ctx), obj_(obj) {}

    // The label, then a new, empty entry list that replaces the menu's old one.
    void label(text t);

    // Appends one entry at the end of the menu's list (fetched afresh for each).
    void entry(const menu_entry& e);
    void entries(std::span<const menu_entry> es);

    // IF/ELSE around two single entries: each side evaluates the condition afresh, the THEN side adding its
    // entry when it holds, the ELSE side when it does not. A value that changes between the two readings
    // gives both entries or neither.
    template <std::invocable Condition>
    void entry_if_else(Condition&& condition, const menu_entry& then_entry, const menu_entry& else_entry) {
        if (holds(condition())) entry(then_entry);
        if (!holds(condition())) entry(else_entry);
    }

private:
    com_ptr<IDDItemRef> reference_of(const item_link& item);
    void put_qualifier(IDDMenuItem* e, MenuItemQualifier q);

    item_context ctx_;  // two pointers: a copy, so that a builder may outlive the expression that made it
    IDDMenu* obj_;
};

// A menu without conditions: its label and its entries in order.
void BuildMenuAttrs(const item_context& ctx, IDDMenu* obj, const menu_data& data);

}  // namespace t88
