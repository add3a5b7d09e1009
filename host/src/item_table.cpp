// The component model's table of registered items: in order of Add, and by name; the items it takes become its
// session's.
#include "host/item_table.h"

#include <utility>

#include "host/calls.h"

namespace host {

using namespace comrt;
using namespace hostapi;

HRESULT item_table::Find(IDDItemRef** Ref, IDispatch** result) {
    if (auto hr = call("IDDItemTable.Find", Ref); failed(hr)) return hr;
    if (!Ref || !result) return E_POINTER;
    *result = nullptr;
    return guarded([&] {
        const item_ref* r = object_as<item_ref>(*Ref);
        if (item* it = r ? find(r->name_view(), r->kind()) : nullptr)
            check(it->identity()->QueryInterface(IDDItem::iid, reinterpret_cast<void**>(result)));
    });
}

HRESULT item_table::Add(IDDItem** Item) {
    if (auto hr = call("IDDItemTable.Add", Item); failed(hr)) return hr;
    if (!Item || !*Item) return E_POINTER;
    item* it = object_as<item>(*Item);
    bool refused = false;
    HRESULT hr = guarded([&] {
        entries_.push_back(com_ptr<IDDItem>::copy(*Item));
        // An item answers from one session: another session's, still alive, keeps it. Claimed once there is room
        // for it, so that a claim made is kept.
        if (it && !it->claim(session_)) {
            entries_.pop_back();
            refused = true;
            return;
        }
        ++changes_;
        if (it) {
            auto at = by_name_.find(it->name_view());
            if (at == by_name_.end()) at = by_name_.emplace(it->name(), std::vector<std::size_t>{}).first;
            at->second.push_back(entries_.size() - 1);
        }
    });
    return refused ? E_INVALIDARG : hr;
}

std::vector<item*> item_table::items() const {
    std::vector<item*> r;
    for (auto& e : entries_)
        if (auto* it = object_as<item>(e.get())) r.push_back(it);
    return r;
}

item* item_table::find(std::u16string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : object_as<item>(entries_[it->second.back()].get());
}

item* item_table::find(std::u16string_view name, std::int32_t kind) const {
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return nullptr;
    for (auto i = it->second.rbegin(); i != it->second.rend(); ++i) {
        auto* found = object_as<item>(entries_[*i].get());
        if (found && found->kind() == kind) return found;
    }
    return nullptr;
}

void item_table::clear() {
    ++changes_;
    by_name_.clear();
    auto entries = std::move(entries_);  // released after the table is consistent again
    entries_.clear();
}

void item_table::write_json(json_writer& w) const {
    w.begin_array();
    for (auto& e : entries_)
        if (auto* it = object_as<item>(e.get())) it->write_json(w);
    w.end_array();
}

}  // namespace host
