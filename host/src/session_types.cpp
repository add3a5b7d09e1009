// The value types of a session's variables as the library describes them now, with the units that unit relations
// give them; what a unit relation gave is kept while the values it read stand.
#include "host/session.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/calls.h"
#include "host/lists.h"
#include "host/values.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

// The host's own type lookups under way, for as long as one lasts.
class lookup_scope {
public:
    explicit lookup_scope(int& depth) : depth_(depth) { ++depth_; }
    ~lookup_scope() { --depth_; }
    lookup_scope(const lookup_scope&) = delete;
    lookup_scope& operator=(const lookup_scope&) = delete;

private:
    int& depth_;
};

// Where the library's reads of current values are noted, for as long as it lasts; then where they were.
class reads_noted {
public:
    reads_noted(std::vector<std::u16string>*& where, std::vector<std::u16string>* in)
        : where_(where), outer_(std::exchange(where, in)) {}
    ~reads_noted() { where_ = outer_; }
    reads_noted(const reads_noted&) = delete;
    reads_noted& operator=(const reads_noted&) = delete;

private:
    std::vector<std::u16string>*& where_;
    std::vector<std::u16string>* outer_;
};

}  // namespace

value_type session::type_of(std::u16string_view name) { return value_type(describe(variable(name), language_)); }

value_type session::type_with_unit(std::u16string_view name) {
    const item* v = variable(name);
    value_description d = describe(v, language_);
    if (v) d.unit = unit_of(*v);
    return value_type(std::move(d));
}

// The variable's own unit, else the current value of the units variable of a unit relation it depends on.
std::string session::unit_of(const item& v) {
    if (const std::u16string* constant = v.props().text("ConstantUnit")) return in_language(*constant, language_);
    if (!unit_relation_items_) {
        unit_relation_items_.emplace();
        for (item* it : items_->items())
            if (it->kind() == value_of(ItemKind::UNIT)) unit_relation_items_->push_back(it);
    }
    for (item* it : *unit_relation_items_) {
        const unit_relation_reading& relation = read_unit_relation(*it);
        const auto& dependents = relation.dependents;
        if (relation.units.empty() ||
            std::find(dependents.begin(), dependents.end(), v.name_view()) == dependents.end())
            continue;
        std::u16string units = relation.units;  // the reading may go when the units variable is computed
        return type_of(units).readable(value(std::u16string_view(units)));
    }
    return {};
}

// A unit relation reads current values only through the variables it and the items it asks about read; its
// dependents and units variable stand as long as those values do.
const session::unit_relation_reading& session::read_unit_relation(item& relation) {
    auto known = unit_relations_.find(&relation);
    if (known != unit_relations_.end() && known->second.lasting &&
        !changed_since(known->second.read, known->second.values))
        return known->second;
    unit_relation_reading r;
    HRESULT hr = S_OK;
    {
        nested own_work;
        lookup_scope looking_up(own_lookups_);
        reads_noted reads(values_read_, &r.read);
        hr = compute(relation);
    }
    r.values = values_generation_;
    auto* dependents = object_as<list_base>(relation.props().object("Dependents"));
    for (std::size_t i = 0; dependents && i < dependents->size(); ++i) {
        object* e = dependents->element(i);
        if (item_ref* d = e ? e->as_item_ref() : nullptr) r.dependents.push_back(d->name());
    }
    if (auto* units = object_as<item_ref>(relation.props().object("UnitVariable"))) r.units = units->name();
    // Only a whole computation, each item it asked about computed in it, has read every value it depends on.
    r.lasting = succeeded(hr) && on_demand_ && !in_pass_;
    return unit_relations_.insert_or_assign(&relation, std::move(r)).first->second;
}

bool session::changed_since(const std::vector<std::u16string>& names, std::uint64_t generation) const {
    return std::any_of(names.begin(), names.end(), [&](const std::u16string& name) {
        auto changed = value_changed_.find(name);
        return changed != value_changed_.end() && changed->second > generation;
    });
}

// Computed afresh (the host's own work), with the array an INDEX variable indexes unless the variable's request
// computed it already.
const item* session::variable(std::u16string_view name) {
    item* v = items_->find(name, value_of(ItemKind::VARIABLE));
    if (!v) return nullptr;
    nested own_work;
    lookup_scope looking_up(own_lookups_);
    compute(*v);
    if (const object* type = object_of(v->props().object("TypeInfo")))
        if (auto* array = object_as<item>(type->props().object("IndexedArray"));
            array && !asked_in_last_request_.contains(array))
            compute(*array);
    return v;
}

}  // namespace host
