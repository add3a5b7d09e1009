// What a session's objects hold at one moment, and the way back to it.
//
// Fault-injection tests run one operation many times on one session, each time with another host call
// failing. Between two runs, restore() takes back whatever the run wrote into the objects that existed at the
// snapshot (properties, list elements, items added to the table, reports), so that every run starts from the
// same objects, and the objects a run made are released with what referred to them. The current values of
// variables, the simulated device and method runs are not part of it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/objects.h"

namespace host {

class session;

class snapshot {
public:
    // Every host object reachable from the session's item table, reference lists, reporter, kernel and
    // component model.
    explicit snapshot(const session& s);
    snapshot(const snapshot&) = delete;
    snapshot& operator=(const snapshot&) = delete;

    // Puts back what changed since; cost in proportion to the objects held, with copies only of the changed.
    void restore();
    // The objects held whose reference count differs from the snapshot's time (after restore(): references
    // someone took and kept), as "DDVariable x2 (was 1)"; empty when none.
    std::vector<std::string> references_kept() const;
    std::size_t objects() const { return saved_.size(); }

private:
    struct saved_object {
        object* target;
        comrt::com_ptr<comrt::IUnknown> keep;
        comrt::ULONG references;  // with `keep`
        property_store props;
        list_base* list;
        std::vector<comrt::variant> elements;
        std::uint64_t list_changes;
    };
    void save(object* o);

    std::vector<saved_object> saved_;
    std::map<const object*, std::size_t> index_;
    item_table* table_;
    std::vector<comrt::com_ptr<hostapi::IDDItem>> entries_;
    item_positions by_name_;
    std::uint64_t table_changes_;
    error_reporter* reporter_;
    std::vector<std::u16string> messages_;
    std::uint64_t reporter_changes_;
};

}  // namespace host
