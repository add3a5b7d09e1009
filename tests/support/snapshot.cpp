/*
 * Implements snapshot: the constructor copies the item table's entries, name index and change
 * counter and the reporter's messages and counter, then saves every host object reachable from
 * them, with a held reference each. restore() compares each change counter with its saved value
 * and puts back only what differs. references_kept() compares reference counts against those taken
 * once all copies were made.
 */
#include "snapshot.h"

#include "host/session.h"

namespace host {

using namespace comrt;

namespace {

// AddRef then Release returns the count as it stood, leaving it unchanged.
comrt::ULONG references_of(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

object* host_object(const VARIANT& v) {
    return v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN ? object_of(v.punkVal) : nullptr;
}

}  // namespace

snapshot::snapshot(const session& s)
    : table_(&s.items()),
      entries_(s.items().entries_),
      by_name_(s.items().by_name_),
      table_changes_(s.items().changes_),
      reporter_(&s.reporter()),
      messages_(s.reporter().messages_),
      reporter_changes_(s.reporter().changes_) {
    save(table_);
    save(reporter_);
    save(&s.commands());
    save(&s.relations());
    save(object_of(s.kernel()));
    save(object_of(s.component_model()));
    for (auto& e : entries_) save(object_of(e.get()));
    // Reference counts last: the copies above hold references too.
    for (auto& o : saved_) o.references = references_of(o.keep.get());
}

// Depth first over properties and list elements.
void snapshot::save(object* o) {
    // Null or already saved objects end the walk, so shared objects and cycles are saved once.
    if (!o || index_.contains(o)) return;
    index_.emplace(o, saved_.size());
    auto* list = dynamic_cast<list_base*>(o);
    // Only list objects get elements and a list change count; others keep an empty vector and 0.
    saved_.push_back({o, com_ptr<IUnknown>::copy(o->identity()), 0, o->props(), list,
                      list ? list->elements_ : std::vector<variant>{}, list ? list->changes_ : 0});
    // Children are gathered first and saved after the loop: saving inside it would push to saved_
    // and invalidate `props`.
    std::vector<object*> next;
    const property_store& props = saved_.back().props;
    for (const std::string& name : props.names()) {
        auto visit = [&](const value& v) {
            if (auto* p = std::get_if<com_ptr<IUnknown>>(&v)) next.push_back(object_of(p->get()));
            else if (auto* x = std::get_if<variant>(&v)) next.push_back(host_object(*x));
        };
        if (const value* v = props.get(name)) visit(*v);
        else if (auto* entries = props.entries(name))
            for (auto& e : *entries) visit(e.second);
    }
    if (list)
        for (auto& e : list->elements_) next.push_back(host_object(e));
    for (object* n : next) save(n);
}

void snapshot::restore() {
    if (table_->changes_ != table_changes_) {
        table_->by_name_ = by_name_;
        // The run's entries move into `dropped` and are released at the block's end, after the
        // table already holds the saved ones.
        auto dropped = std::exchange(table_->entries_, entries_);
        table_->changes_ = table_changes_;
    }
    if (reporter_->changes_ != reporter_changes_) {
        reporter_->messages_ = messages_;
        reporter_->changes_ = reporter_changes_;
    }
    for (auto& o : saved_) {
        // Copies only when the change counter moved since the snapshot.
        if (o.target->props().changes() != o.props.changes()) {
            auto dropped = std::exchange(o.target->props(), o.props);
        }
        if (o.list && o.list->changes_ != o.list_changes) {
            auto dropped = std::exchange(o.list->elements_, o.elements);
            o.list->changes_ = o.list_changes;
        }
    }
}

std::vector<std::string> snapshot::references_kept() const {
    std::vector<std::string> r;
    // Each mismatch reads as class name, current count, saved count.
    for (auto& o : saved_)
        if (comrt::ULONG n = references_of(o.keep.get()); n != o.references)
            r.push_back(std::string(o.target->class_name()) + " x" + std::to_string(n) + " (was " +
                        std::to_string(o.references) + ")");
    return r;
}

}  // namespace host
