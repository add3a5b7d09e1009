// Collections, reference arrays and relations: items made of links to other items. Each item function is a
// single call of one of these builders with the item's data.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "frame/references.h"

namespace t88 {

struct collection_member {
    text name;           // the upper-case member name run-time references select by
    item_link item;
    text description{};  // "" where the description gives none
    text help{};
};

struct array_element {
    SHORT index;
    item_link item;
    text description{};
    text help{};
};

struct collection_data {
    std::optional<text> label;
    std::optional<text> help;
    std::span<const collection_member> members;
};

struct array_data {
    std::optional<text> label;
    std::span<const array_element> elements;
};

// A relation side names a variable, statically or through a run-time reference.
struct unit_relation_data {
    item_link unit_variable;
    std::span<const item_link> dependents;
};

struct refresh_relation_data {
    std::span<const item_link> watched;    // left of the colon
    std::span<const item_link> refreshed;  // right of the colon
};

// Elements that name variables, numbered from 0 in list order, without texts.
template <std::size_t N>
constexpr std::array<array_element, N> numbered(const text (&variables)[N]) {
    std::array<array_element, N> elements{};
    for (std::size_t i = 0; i < N; ++i) elements[i] = {static_cast<SHORT>(i), variable_link(variables[i])};
    return elements;
}

void BuildCollectionAttrs(const item_context& ctx, IDDCollection* obj, const collection_data& data);
void BuildArrayAttrs(const item_context& ctx, IDDReferenceArray* obj, const array_data& data);
void BuildUnitSpecifier(const item_context& ctx, IDDUnitRelation* obj, const unit_relation_data& data);
void BuildRefreshSpecifier(const item_context& ctx, IDDRefreshRelation* obj, const refresh_relation_data& data);

}  // namespace t88
