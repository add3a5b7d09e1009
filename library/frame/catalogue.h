// The item catalogue expanded into one table per kind, in registration order, with each item's function
// (null where it is not written yet), and a name lookup that gives the same answer as comparing the name
// with every entry in order, at the cost of a binary search over an index sorted at compile time.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "frame/items.h"

namespace t88::catalogue {

template <class Fn>
struct entry {
    std::u16string_view name;
    Fn* fn;
};

struct method_entry {
    std::u16string_view name;
    method_attrs_fn* attrs;
    method_body_fn* body;
};

struct relation_entry {
    std::u16string_view name;
    ItemKind kind;
    unit_specifier_fn* unit;
    refresh_specifier_fn* refresh;
};

inline constexpr entry<var_attrs_fn> variables[] = {
#define DD_VARIABLE(name) {u"" #name, &VarAttrs_##name},
#include "frame/catalogue.def"
};
inline constexpr entry<cmd_attrs_fn> commands[] = {
#define DD_COMMAND(name) {u"" #name, &CmdAttrs_##name},
#include "frame/catalogue.def"
};
inline constexpr entry<menu_attrs_fn> menus[] = {
#define DD_MENU(name) {u"" #name, &MenuAttrs_##name},
#include "frame/catalogue.def"
};
inline constexpr method_entry methods[] = {
#define DD_METHOD(name) {u"" #name, &MethodAttrs_##name, &MethodBody_##name},
#include "frame/catalogue.def"
};
// Unit and refresh relations in their one interleaved registration sequence.
inline constexpr relation_entry relations[] = {
#define DD_RELATION_UNIT(name) {u"" #name, ItemKind::UNIT, &UnitSpecifier_##name, nullptr},
#define DD_RELATION_REFRESH(name) {u"" #name, ItemKind::REFRESH, nullptr, &RefreshSpecifier_##name},
#define DD_RELATION(kind, name) DD_RELATION_##kind(name)
#include "frame/catalogue.def"
#undef DD_RELATION_UNIT
#undef DD_RELATION_REFRESH
};
inline constexpr entry<array_attrs_fn> arrays[] = {
#define DD_ARRAY(name) {u"" #name, &ArrayAttrs_##name},
#include "frame/catalogue.def"
};
inline constexpr entry<collection_attrs_fn> collections[] = {
#define DD_COLLECTION(name) {u"" #name, &CollectionAttrs_##name},
#include "frame/catalogue.def"
};

static_assert(std::size(variables) == 294);
static_assert(std::size(commands) == 87);
static_assert(std::size(menus) == 75);
static_assert(std::size(methods) == 34);
static_assert(std::size(relations) == 14);
static_assert(std::size(arrays) == 15);
static_assert(std::size(collections) == 17);

// Positions of a table's entries, sorted by name (code unit order).
template <const auto& table>
inline constexpr auto sorted_index = [] {
    constexpr std::size_t n = std::size(table);
    std::array<std::uint16_t, n> index{};
    for (std::size_t i = 0; i < n; ++i) index[i] = static_cast<std::uint16_t>(i);
    std::sort(index.begin(), index.end(), [](auto a, auto b) { return table[a].name < table[b].name; });
    for (std::size_t i = 1; i < n; ++i)
        if (table[index[i - 1]].name == table[index[i]].name) throw "item names must be unique within a kind";
    return index;
}();

// The entry whose name equals `name` exactly (same length, same UTF-16 code units), or null.
template <const auto& table>
auto* find(std::u16string_view name) {
    constexpr auto& index = sorted_index<table>;
    auto it = std::lower_bound(index.begin(), index.end(), name,
                               [](std::uint16_t i, std::u16string_view n) { return table[i].name < n; });
    using result = decltype(&table[0]);
    return it != index.end() && table[*it].name == name ? &table[*it] : result{nullptr};
}

}  // namespace t88::catalogue
