// The property store.
#include "host/property_store.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "stored_value_forms.h"

namespace host {

using namespace comrt;

namespace {

// Whether a structure_only scope is open on this thread.
constinit thread_local bool structure_only_here = false;

// Whether a store keeps the value while only the structure is kept.
bool dropped(std::string_view name, const value& v) {
    // Outside a structure_only scope nothing is dropped, and an object value is always kept.
    // Inside one, only the names listed here keep their values: set("Number", 3) is stored, while
    // set("Label", ...) returns before anything changes.
    if (!structure_only_here || std::holds_alternative<com_ptr<IUnknown>>(v)) return false;
    static constexpr std::string_view read_back[] = {"Name", "Kind", "Index", "Number", "Type", "Size"};
    return std::find(std::begin(read_back), std::end(read_back), name) == std::end(read_back);
}

}  // namespace

// The scope saves the flag it found and sets it, and the destructor puts the saved flag back. When
// an inner scope ends, an outer scope that is still open stays in effect.
property_store::structure_only::structure_only() : outer_(std::exchange(structure_only_here, true)) {}
property_store::structure_only::~structure_only() { structure_only_here = outer_; }

// Each name text is held once by intern, so comparing the pointers stands in for comparing the
// texts. The search is linear over the few slots an object holds.
property_store::slot* property_store::find(property_name n) {
    for (slot& s : slots_)
        if (s.name == n) return &s;
    return nullptr;
}
// The text is interned first so that the pointer search can be reused. The mutable overload only
// reads the slots.
const property_store::slot* property_store::find(std::string_view name) const {
    return const_cast<property_store*>(this)->find(intern(name));
}
// Most objects hold a few properties: room for them from the start spares the first moves.
property_store::slot& property_store::add(property_name name, namer names, value&& single) {
    if (slots_.empty()) slots_.reserve(initial_slots);
    return slots_.emplace_back(name, names, std::move(single), std::vector<entry>());
}

// Every set that is not dropped counts as a change, even when it stores an equal value. A namer is
// only replaced when one is given, so a null namer keeps the earlier one.
void property_store::set(std::string_view name, value v, namer names) {
    if (dropped(name, v)) return;
    ++changes_;
    property_name n = intern(name);
    slot* s = find(n);
    if (!s) {
        add(n, names, std::move(v));
        return;
    }
    if (names) s->names = names;
    // A slot holds either a single value or values by key, never both. Clearing the keyed values
    // is what lets get() see the new single value.
    s->keyed.clear();
    s->single = std::move(v);
}

// A new slot starts with an empty single value and one entry for the key. The rules for counting
// changes and replacing the namer are the same as in set.
void property_store::set_at(std::string_view name, std::int32_t key, value v, namer key_names) {
    if (dropped(name, v)) return;
    ++changes_;
    property_name n = intern(name);
    slot* s = find(n);
    if (!s) {
        std::vector<entry> keyed;
        keyed.emplace_back(key, std::move(v));
        add(n, key_names, value()).keyed = std::move(keyed);
        return;
    }
    if (key_names) s->names = key_names;
    auto it = std::find_if(s->keyed.begin(), s->keyed.end(), [&](const entry& e) { return e.first == key; });
    if (it != s->keyed.end()) {
        it->second = std::move(v);  // in place: the key keeps its position
        return;
    }
    bool was_single = s->keyed.empty();
    s->keyed.emplace_back(key, std::move(v));
    if (was_single) s->single = value();  // the single value gives way to the values by key
}

// Slots are kept by comparing their name texts with each kept name. The change count rises even
// when no slot is removed.
void property_store::erase_all_but(std::initializer_list<std::string_view> kept) {
    ++changes_;
    std::erase_if(slots_, [&](const slot& s) {
        return std::none_of(kept.begin(), kept.end(), [&](std::string_view k) { return *s.name == k; });
    });
}

bool property_store::contains(std::string_view name) const { return find(name) != nullptr; }

// A keyed slot answers null here. As a result, text, integer and object also answer null for a
// property held by key.
const value* property_store::get(std::string_view name) const {
    const slot* s = find(name);
    return s && s->keyed.empty() ? &s->single : nullptr;
}

// Only the keyed values are searched, so a property held as a single value is not found by any
// key.
const value* property_store::get_at(std::string_view name, std::int32_t key) const {
    const slot* s = find(name);
    if (!s) return nullptr;
    for (auto& e : s->keyed)
        if (e.first == key) return &e.second;
    return nullptr;
}

const std::vector<property_store::entry>* property_store::entries(std::string_view name) const {
    const slot* s = find(name);
    return s && !s->keyed.empty() ? &s->keyed : nullptr;
}

std::vector<std::string> property_store::names() const {
    std::vector<std::string> r;
    for (auto& s : slots_) r.push_back(*s.name);
    return r;
}

namer property_store::names_of(std::string_view name) const {
    const slot* s = find(name);
    return s ? s->names : nullptr;
}

const std::u16string* property_store::text(std::string_view name) const {
    const value* v = get(name);
    return v ? std::get_if<std::u16string>(v) : nullptr;
}

std::optional<std::int32_t> property_store::integer(std::string_view name) const {
    const value* v = get(name);
    const std::int32_t* i = v ? std::get_if<std::int32_t>(v) : nullptr;
    return i ? std::optional<std::int32_t>(*i) : std::nullopt;
}

IUnknown* property_store::object(std::string_view name) const {
    const value* v = get(name);
    auto* p = v ? std::get_if<com_ptr<IUnknown>>(v) : nullptr;
    return p ? p->get() : nullptr;
}

void property_store::write_slot(json_writer& w, const slot& s) {
    // Take keys 1 and 4 holding true and false, with a namer that names only 1 as "Read". The slot
    // is written as {"Read": true, "4": false}.
    if (s.keyed.empty()) return host::write_json(w, s.single, s.names);
    // Truth values by key show as one object of flags; anything else as a list of keys and values.
    bool flags = std::all_of(s.keyed.begin(), s.keyed.end(),
                             [](const entry& e) { return std::holds_alternative<bool>(e.second); });
    if (flags) {
        w.begin_object();
        for (auto& [key, v] : s.keyed) {
            const char* name = s.names ? s.names(key) : nullptr;
            if (name) w.key(name);
            else w.key(std::to_string(key));
            w.boolean(std::get<bool>(v));
        }
        return w.end_object();
    }
    // Any non-bool entry turns the whole slot into a list of {"key", "value"} objects. The key is
    // written through the slot's namer; the value is written without one.
    w.begin_array();
    for (auto& [key, v] : s.keyed) {
        w.begin_object();
        w.key("key");
        write_named(w, key, s.names);
        w.key("value");
        host::write_json(w, v);
        w.end_object();
    }
    w.end_array();
}

// A slot whose name equals `skip` is left out, so a caller can write that member in its own way.
void property_store::write_members(json_writer& w, std::string_view skip) const {
    for (auto& s : slots_) {
        if (*s.name == skip) continue;
        w.key(*s.name);
        write_slot(w, s);
    }
}

void property_store::write_json(json_writer& w) const {
    w.begin_object();
    write_members(w);
    w.end_object();
}

// When the property is missing, nothing is written and the result is false. The caller then
// decides what stands in its place.
bool property_store::write_property(json_writer& w, std::string_view name) const {
    const slot* s = find(name);
    if (s) write_slot(w, *s);
    return s != nullptr;
}

}  // namespace host
