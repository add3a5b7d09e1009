// The device that a method run's commands go to.
#include "host/method_run.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

// The variables that the reference items of one list of a transaction name, in list order.
template <class F>
void for_each_variable(const object& transaction, std::string_view list_name, F&& f) {
    auto* list = object_as<list_base>(transaction.props().object(list_name));
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const object* d = list->element(i);
        if (!d || d->props().integer("Kind") != value_of(DataItemKind::DATA_ITEM_REFERENCE)) continue;
        if (auto* ref = object_as<item_ref>(d->props().object("Reference")))
            if (ref->kind() == value_of(ItemKind::VARIABLE)) f(ref->name());
    }
}

}  // namespace

void simulated_device::set(std::u16string_view variable, const VARIANT& v) {
    variant copy;
    check(VariantCopyInd(&copy, &v));
    values_.insert_or_assign(std::u16string(variable), std::move(copy));
}

variant simulated_device::value(std::u16string_view variable) const {
    auto it = values_.find(variable);
    return it == values_.end() ? variant() : it->second;
}

void simulated_device::respond(std::int32_t command, BYTE code) { codes_[command] = code; }

BYTE simulated_device::response_code(std::int32_t command) const {
    auto it = codes_.find(command);
    return it == codes_.end() ? BYTE{0} : it->second;
}

BYTE simulated_device::perform(std::int32_t command, const item* attributes, std::optional<std::int32_t> transaction,
                               values& host) {
    performed_.push_back(command);
    auto* transactions = attributes ? object_as<list_base>(attributes->props().object("Transactions")) : nullptr;
    const object* chosen = nullptr;
    for (std::size_t i = 0; transactions && i < transactions->size() && !chosen; ++i) {
        const object* t = transactions->element(i);
        if (t && (!transaction || t->props().integer("Number") == *transaction)) chosen = t;
    }
    if (chosen) {
        for_each_variable(*chosen, "Request", [&](const std::u16string& name) {
            variant v = host.get(name);
            if (v.vt != VT_EMPTY) set(name, v);
        });
        for_each_variable(*chosen, "Reply", [&](const std::u16string& name) {
            auto it = values_.find(name);
            if (it != values_.end()) host.put(name, it->second);
        });
    }
    return response_code(command);
}

void simulated_device::clear() {
    values_.clear();
    codes_.clear();
    performed_.clear();
}

}  // namespace host
