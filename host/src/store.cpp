// The property store, the JSON forms of values, the common steps of the operations, and lists.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <utility>

#include "host/objects.h"

namespace host {

using namespace comrt;

// ---- names ------------------------------------------------------------------------------------------------

namespace names {

namespace {
// Returns the entry at v when 0 <= v < N, and null otherwise; an entry may itself be null, so
// callers read null as "no name". With a table of 10 entries, both -1 and 10 give null.
template <std::size_t N>
const char* pick(const std::array<const char*, N>& table, std::int32_t v) {
    return v >= 0 && static_cast<std::size_t>(v) < N ? table[static_cast<std::size_t>(v)] : nullptr;
}
}  // namespace

// Values 0 through 9 map to these texts in order; any other value has no name.
const char* item_kind(std::int32_t v) {
    static constexpr std::array<const char*, 10> t{"VARIABLE", "COMMAND", "MENU",         "EDIT_DISPLAY",    "METHOD",
                                                   "REFRESH",  "UNIT",    "WRITE_AS_ONE", "REFERENCE_ARRAY", "COLLECTION"};
    return pick(t, v);
}
const char* variable_type(std::int32_t v) {
    // Positions 1, 9 and 10 hold null, so those values have no name and write_named writes them as
    // plain numbers.
    static constexpr std::array<const char*, 12> t{"FLOAT", nullptr, "INTEGER", "UNSIGNED_INTEGER",
                                                   "ENUMERATED", "BIT_ENUMERATED", "INDEX", "ASCII",
                                                   "PACKED_ASCII", nullptr, nullptr, "DATE"};
    return pick(t, v);
}
// The table is a temporary passed by const reference, so it lives for the whole call to pick.
const char* handling_flag(std::int32_t v) { return pick(std::array<const char*, 2>{"WRITE", "READ"}, v); }
const char* class_flag(std::int32_t v) {
    // Positions with no spelled-out name carry placeholder texts of the form class_flag_N, so
    // every value from 0 to 12 has a name.
    static constexpr std::array<const char*, 13> t{
        "class_flag_0", "class_flag_1", "class_flag_2", "class_flag_3",  "ANALOG_OUTPUT", "class_flag_5", "class_flag_6",
        "HART",         "DEVICE",       "DYNAMIC",      "DIAGNOSTIC",    "class_flag_11", "LOCAL"};
    return pick(t, v);
}
const char* command_operation(std::int32_t v) { return pick(std::array<const char*, 3>{"READ", "WRITE", "COMMAND"}, v); }
const char* response_code_type(std::int32_t v) {
    static constexpr std::array<const char*, 7> t{"SUCCESS",    "DATA_ENTRY_WARNING", "MISC_WARNING", "DATA_ENTRY_ERROR",
                                                  "MODE_ERROR", "PROCESS_ERROR",      "MISC_ERROR"};
    return pick(t, v);
}
const char* data_item_kind(std::int32_t v) {
    return pick(std::array<const char*, 2>{"DATA_ITEM_CONSTANT", "DATA_ITEM_REFERENCE"}, v);
}
const char* menu_item_qualifier(std::int32_t v) { return pick(std::array<const char*, 2>{"DISPLAY_VALUE", "READ_ONLY"}, v); }
const char* status_class_flag(std::int32_t v) {
    // The named values are sparse, so a switch is used here instead of a table with gaps.
    switch (v) {
    case 0: return "status_class_0";
    case 5: return "status_class_5";
    case 9: return "status_class_9";
    case 13: return "status_class_13";
    case 15: return "status_class_15";
    default: return nullptr;
    }
}
// Only 0 and 2 are named; every other value gives null.
const char* output_class_kind(std::int32_t v) { return v == 0 ? "DV" : v == 2 ? "AO" : nullptr; }
const char* output_class_flag(std::int32_t v) {
    return pick(std::array<const char*, 2>{"output_class_flag_0", "output_class_flag_1"}, v);
}

}  // namespace names

// ---- JSON -------------------------------------------------------------------------------------------------

std::string hresult_text(HRESULT hr) {
    // Sixteen bytes hold "0x", eight hex digits and the terminator. The cast to unsigned makes a
    // negative failure code print as eight hex digits instead of with a minus sign.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

// Gives the words for a known code followed by its hex form in parentheses, or only the hex form
// for any code not in the table.
std::string failure_text(HRESULT hr) {
    // The failures a request or a method run ends with: the body's own arithmetic and conversions, and the
    // host calls it makes.
    static constexpr std::pair<HRESULT, const char*> words[] = {
        {DISP_E_DIVBYZERO, "division by zero"},
        {DISP_E_OVERFLOW, "overflow"},
        {DISP_E_TYPEMISMATCH, "type mismatch"},
        {DISP_E_BADINDEX, "index out of range"},
        {DISP_E_MEMBERNOTFOUND, "member not found"},
        {DISP_E_PARAMNOTFOUND, "parameter not found"},
        {DISP_E_UNKNOWNNAME, "unknown name"},
        {DISP_E_BADPARAMCOUNT, "wrong number of parameters"},
        {DISP_E_ARRAYISLOCKED, "array is locked"},
        {E_OUTOFMEMORY, "out of memory"},
        {E_INVALIDARG, "invalid argument"},
        {E_POINTER, "null pointer"},
        {E_NOINTERFACE, "interface not supported"},
        {E_NOTIMPL, "not implemented"},
        {E_ABORT, "aborted"},
        {E_UNEXPECTED, "unexpected failure"},
        {E_FAIL, "unspecified failure"},
    };
    // The scan is linear and stops at the first match; the table has no duplicate codes.
    for (const auto& [code, text] : words)
        if (code == hr) return std::string(text) + " (" + hresult_text(hr) + ")";
    return hresult_text(hr);
}

namespace {

// A null pointer is written as JSON null. An object of this host writes its own JSON form. Any
// other COM object is written as a placeholder string.
void write_unknown(json_writer& w, IUnknown* p) {
    if (!p) return w.null();
    if (const object* o = object_of(p)) return o->write_json_value(w);
    w.string(std::string_view("(foreign object)"));
}

// Either the namer or the name it returns may be null; in both cases the number itself is written.
void write_named(json_writer& w, std::int32_t v, namer names) {
    const char* name = names ? names(v) : nullptr;
    if (name) w.string(std::string_view(name));
    else w.integer(v);
}

}  // namespace

// VT_EMPTY is written as a bare null. Every other type is written as an object with one key, the
// type's vartype_name, holding the value.
void write_json(json_writer& w, const VARIANT& v) {
    if (v.vt == VT_EMPTY) return w.null();
    w.begin_object();
    // VariantCopyInd follows the reference into a fresh variant. On success the referenced value
    // is nested under "BYREF". On failure only the type name is written, with null.
    if (v.vt & VT_BYREF) {
        variant value;
        if (succeeded(VariantCopyInd(&value, &v))) {
            w.key("BYREF");
            write_json(w, value);
        } else {
            w.key(vartype_name(v.vt));
            w.null();
        }
        return w.end_object();
    }
    w.key(vartype_name(v.vt));
    // Only the first dimension's bounds are read. With a null parray, lo stays 0 and hi stays -1,
    // so the loop never runs and an empty array is written.
    if (v.vt & VT_ARRAY) {
        w.begin_array();
        LONG lo = 0, hi = -1;
        if (v.parray) SafeArrayGetLBound(v.parray, 1, &lo), SafeArrayGetUBound(v.parray, 1, &hi);
        for (LONG i = lo; i <= hi; ++i) {
            variant e;
            VARTYPE et = v.vt & VT_TYPEMASK;
            // Elements of type VARIANT are copied whole. Every other type is read into the union,
            // a BSTR into bstrVal and the rest at lVal's address, which all numeric union members
            // share.
            if (et == VT_VARIANT) {
                if (failed(SafeArrayGetElement(v.parray, &i, &e))) break;
            } else {
                e.vt = et;
                if (failed(SafeArrayGetElement(v.parray, &i, et == VT_BSTR ? static_cast<void*>(&e.bstrVal)
                                                                          : static_cast<void*>(&e.lVal)))) {
                    // After a failed read, e stops claiming type et, since no value of that type
                    // was written into it. The break ends the array with the elements written so
                    // far.
                    e.vt = VT_EMPTY;
                    break;
                }
            }
            write_json(w, e);
        }
        w.end_array();
        return w.end_object();
    }
    switch (v.vt) {
    case VT_I2: w.integer(v.iVal); break;
    case VT_I4: w.integer(v.lVal); break;
    case VT_I1: w.integer(v.cVal); break;
    case VT_UI1: w.integer(v.bVal); break;
    case VT_UI2: w.integer(v.uiVal); break;
    case VT_UI4: w.integer(v.ulVal); break;
    case VT_I8: w.integer(v.llVal); break;
    // An unsigned 64-bit value can exceed the signed range, so it goes through unsigned_integer.
    case VT_UI8: w.unsigned_integer(v.ullVal); break;
    case VT_ERROR: w.integer(v.scode); break;
    case VT_R4: w.number(v.fltVal); break;
    case VT_R8: w.number(v.dblVal); break;
    // Any nonzero VARIANT_BOOL counts as true.
    case VT_BOOL: w.boolean(v.boolVal != 0); break;
    case VT_BSTR: w.string(bstr_view(v.bstrVal)); break;
    case VT_DISPATCH:
    case VT_UNKNOWN: write_unknown(w, v.punkVal); break;
    default: w.null(); break;  // VT_NULL and what has no JSON form
    }
    w.end_object();
}

// Each alternative of value has its own form. Integers go through the namer, a variant uses the
// VARIANT writer, and the remaining alternative, the object pointer, goes through write_unknown.
void write_json(json_writer& w, const value& v, namer names) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::u16string>) w.string(std::u16string_view(x));
            else if constexpr (std::is_same_v<T, std::int32_t>) write_named(w, x, names);
            else if constexpr (std::is_same_v<T, bool>) w.boolean(x);
            else if constexpr (std::is_same_v<T, variant>) write_json(w, static_cast<const VARIANT&>(x));
            else write_unknown(w, x.get());
        },
        v);
}

// ---- property names ---------------------------------------------------------------------------------------

namespace {

// Equal texts, compared by words: names are short, and a library call costs more than the comparison.
bool same_text(std::string_view a, std::string_view b) {
    // Texts of different lengths are unequal before any bytes are read. memcpy loads the words, so
    // the texts need no alignment.
    std::size_t n = a.size();
    if (n != b.size()) return false;
    auto word = [](const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    auto half = [](const char* p) {
        std::uint32_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8) {
        // Whole words, then the last word (overlapping the one before).
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            if (word(x + i) != word(y + i)) return false;
        // For n = 13 the loop compares bytes 0 to 7 and stops, since 16 > 13. This last word
        // covers bytes 5 to 12, taking in the leftover tail.
        return word(x + n - 8) == word(y + n - 8);
    }
    // For n from 4 to 7, two four-byte halves cover every byte, overlapping when needed. For n = 6
    // they cover bytes 0 to 3 and 2 to 5.
    if (n >= 4) return half(x) == half(y) && half(x + n - 4) == half(y + n - 4);
    // Texts shorter than four bytes, including empty ones, are compared byte by byte.
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

}  // namespace

namespace {

// Names come mostly as literals, the same address each time: a small cache by address answers them
// without hashing the text (the text is compared all the same, as another string may have taken the
// address since).
struct cached_name {
    // at is the address of the text last interned through this entry, and name is the interned
    // pointer it gave.
    const char* at = nullptr;
    property_name name = nullptr;
};
// Each address maps to exactly one entry, so two names that collide just overwrite each other; a
// miss only costs a table lookup.
cached_name name_cache[512];

cached_name& cache_entry(std::string_view name) {
    // The shift drops the low address bits, which vary little between literals, before taking the
    // slot modulo 512.
    return name_cache[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % std::size(name_cache)];
}

// The table itself, for a name the cache does not hold; kept apart so that the common path stays light.
[[gnu::noinline]] property_name intern_in_table(std::string_view name) {
    // Node-based: the texts never move, and the keys view them.
    static auto* texts = new std::deque<std::string>;
    // Both containers are created on first use and never deleted. Interned pointers therefore stay
    // valid for the life of the program.
    static auto* table = new std::unordered_map<std::string_view, property_name>;
    property_name found;
    if (auto it = table->find(name); it != table->end()) {
        found = it->second;
    } else {
        // emplace_back on a deque never moves the elements already stored. The views used as keys,
        // and the pointers handed out, keep pointing at the same texts.
        const std::string& text = texts->emplace_back(name);
        // The key views the stored copy, not the caller's text, which may not outlive the call.
        table->emplace(text, &text);
        found = &text;
    }
    // The cache records the caller's address, so the next call with the same literal is answered
    // from the cache.
    cache_entry(name) = {name.data(), found};
    return found;
}

}  // namespace

// Equal texts always give the same pointer, so stores can compare names by pointer. A cache hit
// needs the same address, a filled entry and equal text.
property_name intern(std::string_view name) {
    const cached_name& c = cache_entry(name);
    if (c.at == name.data() && c.name && same_text(*c.name, name)) return c.name;
    return intern_in_table(name);
}

// ---- property store ---------------------------------------------------------------------------------------

namespace {

// One switch shared by every store, set through keep_only_structure.
bool structure_only = false;

// Whether a store keeps the value while only the structure is kept.
bool dropped(std::string_view name, const value& v) {
    // Object values are always kept. With the switch on, other values are kept only for these six
    // names.
    if (!structure_only || std::holds_alternative<com_ptr<IUnknown>>(v)) return false;
    static constexpr std::string_view read_back[] = {"Name", "Kind", "Index", "Number", "Type", "Size"};
    return std::find(std::begin(read_back), std::end(read_back), name) == std::end(read_back);
}

}  // namespace

void property_store::keep_only_structure(bool on) { structure_only = on; }

// Names are compared by interned pointer, with a linear scan over the few slots.
property_store::slot* property_store::find(property_name n) {
    for (slot& s : slots_)
        if (s.name == n) return &s;
    return nullptr;
}
const property_store::slot* property_store::find(std::string_view name) const {
    // Looking up by text interns it, so even a failed lookup adds the name to the table.
    return const_cast<property_store*>(this)->find(intern(name));
}
// Most objects hold a few properties: room for them from the start spares the first moves.
property_store::slot& property_store::add(property_name name, namer names, value&& single) {
    // The first add reserves initial_slots, so the first few adds need no reallocation.
    if (slots_.empty()) slots_.reserve(initial_slots);
    return slots_.emplace_back(name, names, std::move(single), std::vector<entry>());
}

// Every call that gets past dropped counts as a change, even one that replaces a value. Null names
// leave the slot's earlier namer in place.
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
    // Clearing the keyed values makes the slot a single-value slot again, which is what get
    // expects.
    s->keyed.clear();
    s->single = std::move(v);
}

// A new slot starts with an empty single value and one keyed entry.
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
    // The first key added to a slot that held a single value clears that value, so a slot never
    // answers both get and entries.
    bool was_single = s->keyed.empty();
    s->keyed.emplace_back(key, std::move(v));
    if (was_single) s->single = value();  // the single value gives way to the values by key
}

void property_store::erase(std::string_view name) {
    // The change is counted even when no slot has this name.
    ++changes_;
    property_name n = intern(name);
    std::erase_if(slots_, [&](const slot& s) { return s.name == n; });
}

void property_store::erase_all_but(std::initializer_list<std::string_view> kept) {
    ++changes_;
    std::erase_if(slots_, [&](const slot& s) {
        // Kept names are matched by text, not by interned pointer, so literals need not be
        // interned first.
        return std::none_of(kept.begin(), kept.end(), [&](std::string_view k) { return *s.name == k; });
    });
}

bool property_store::contains(std::string_view name) const { return find(name) != nullptr; }

// A slot holding values by key answers null here, even though contains reports it.
const value* property_store::get(std::string_view name) const {
    const slot* s = find(name);
    return s && s->keyed.empty() ? &s->single : nullptr;
}

// A single-value slot has no entries, so it answers null for every key.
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

// Names come out in insertion order, since adds append and erase_if keeps the order of the rest.
std::vector<std::string> property_store::names() const {
    std::vector<std::string> r;
    for (auto& s : slots_) r.push_back(*s.name);
    return r;
}

namer property_store::names_of(std::string_view name) const {
    const slot* s = find(name);
    return s ? s->names : nullptr;
}

// The result is null when the property is missing, is keyed, or holds something other than text.
const std::u16string* property_store::text(std::string_view name) const {
    const value* v = get(name);
    return v ? std::get_if<std::u16string>(v) : nullptr;
}

// The result is empty under the same conditions, or when the value is not an integer.
std::optional<std::int32_t> property_store::integer(std::string_view name) const {
    const value* v = get(name);
    const std::int32_t* i = v ? std::get_if<std::int32_t>(v) : nullptr;
    return i ? std::optional<std::int32_t>(*i) : std::nullopt;
}

// The pointer is borrowed: the store keeps the reference.
IUnknown* property_store::object(std::string_view name) const {
    const value* v = get(name);
    auto* p = v ? std::get_if<com_ptr<IUnknown>>(v) : nullptr;
    return p ? p->get() : nullptr;
}

// A single value is written through the slot's namer. If every keyed value is a truth value, the
// slot becomes one object of flags; for example, entries (1, true) and (7, false) with class_flag
// as namer give {"class_flag_1": true, "HART": false}.
void property_store::write_slot(json_writer& w, const slot& s) {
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
    // Keys are written through the namer, but values are written without it.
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

// The slot whose name equals skip is left out of the members written.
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

// When the property is missing, nothing is written and false is returned, so the caller must write
// something in its place.
bool property_store::write_property(json_writer& w, std::string_view name) const {
    const slot* s = find(name);
    if (s) write_slot(w, *s);
    return s != nullptr;
}

// ---- object -----------------------------------------------------------------------------------------------


HRESULT object::store(std::string_view name, BSTR text) {
    // The change runs inside guarded, and its HRESULT is what the caller gets.
    return guarded([&] { props().set(name, std::u16string(bstr_view(text))); });
}
// A null pointer returns E_POINTER and leaves the store unchanged.
HRESULT object::store(std::string_view name, BSTR* text) { return text ? store(name, *text) : E_POINTER; }
HRESULT object::store(std::string_view name, std::int32_t v, namer names) {
    return guarded([&] { props().set(name, v, names); });
}
HRESULT object::store(std::string_view name, const LONG* v, namer names) { return v ? store(name, *v, names) : E_POINTER; }
// The short is widened to 32 bits and stored like any other integer.
HRESULT object::store(std::string_view name, const SHORT* v, namer names) {
    return v ? store(name, std::int32_t{*v}, names) : E_POINTER;
}
// Any value other than VARIANT_FALSE is stored as true.
HRESULT object::store(std::string_view name, boolean v) {
    return guarded([&] { props().set(name, v.value != VARIANT_FALSE); });
}
HRESULT object::store(std::string_view name, const VARIANT* v) {
    if (!v) return E_POINTER;
    return guarded([&] {
        variant copy;
        // VariantCopyInd stores the referenced value in place of a by-reference VARIANT, and any
        // failure of the copy is passed to check.
        check(VariantCopyInd(&copy, v));
        props().set(name, std::move(copy));
    });
}
HRESULT object::store(std::string_view name, const LONG* key, const VARIANT* v) {
    if (!key || !v) return E_POINTER;
    return guarded([&] {
        variant copy;
        check(VariantCopyInd(&copy, v));
        props().set_at(name, *key, std::move(copy));
    });
}
// Truth values stored by index make this slot write as one object of flags.
HRESULT object::store_flag(std::string_view name, const LONG* index, VARIANT_BOOL v, namer names) {
    if (!index) return E_POINTER;
    return guarded([&] { props().set_at(name, *index, v != VARIANT_FALSE, names); });
}
HRESULT object::store_object(std::string_view name, IUnknown* p) {
    return guarded([&] { props().set(name, com_ptr<IUnknown>::copy(p)); });
}
HRESULT object::store_object(std::string_view name, std::int32_t key, IUnknown* p) {
    return guarded([&] { props().set_at(name, key, com_ptr<IUnknown>::copy(p)); });
}
// The result is cleared before the lookup. A missing or non-text property gives an empty text.
HRESULT object::answer(std::string_view name, BSTR* result) const {
    if (!result) return E_POINTER;
    *result = nullptr;
    const std::u16string* t = props().text(name);
    return guarded([&] { *result = bstr(t ? std::u16string_view(*t) : std::u16string_view()).detach(); });
}
HRESULT object::answer_as(IUnknown* p, const IID& iid, void** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    // A null p gives S_OK with *result left null.
    return p ? p->QueryInterface(iid, result) : S_OK;
}

// ---- lists ------------------------------------------------------------------------------------------------

object* list_base::element(std::size_t i) const {
    // at throws for an index past the end. Elements that are not objects give null.
    const variant& v = elements_.at(i);
    return v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN ? object_of(v.punkVal) : nullptr;
}

void list_base::write_json(json_writer& w) const {
    w.begin_array();
    for (auto& e : elements_) {
        // Object elements are written directly through write_unknown, not wrapped under a type
        // key.
        if (e.vt == VT_DISPATCH || e.vt == VT_UNKNOWN) write_unknown(w, e.punkVal);
        else host::write_json(w, e);
    }
    w.end_array();
}

// before and after are 1-based positions, and at most one may be nonzero. With three elements,
// before = 1 inserts at index 0, after = 1 at index 1, and after = 9 is clamped to index 3, the
// end. Both zero appends.
HRESULT list_base::insert(IDispatch* element, const LONG* before, const LONG* after) {
    if (!before || !after) return E_POINTER;
    if (*before < 0 || *after < 0 || (*before && *after)) return E_INVALIDARG;
    if (!element) return E_POINTER;
    std::size_t at = elements_.size();
    if (*before) at = std::min<std::size_t>(static_cast<std::size_t>(*before) - 1, at);
    if (*after) at = std::min<std::size_t>(static_cast<std::size_t>(*after), at);
    return guarded([&] {
        variant v;
        v.vt = VT_DISPATCH;
        v.pdispVal = element;
        // The list's variant holds its own reference to the element.
        element->AddRef();
        ++changes_;
        elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(at), std::move(v));
    });
}

HRESULT list_base::append(IDispatch* element) {
    // Zero for both positions makes insert append at the end.
    static constexpr LONG none = 0;
    return insert(element, &none, &none);
}

HRESULT list_base::append(const VARIANT* v) {
    if (!v) return E_POINTER;
    return guarded([&] {
        variant copy;
        // The value is copied, with references followed, so later changes to the caller's VARIANT
        // do not reach the list.
        check(VariantCopyInd(&copy, v));
        ++changes_;
        elements_.push_back(std::move(copy));
    });
}

HRESULT list_base::enumerate(VARIANT* result) const {
    // The result is initialized first, so a failure leaves it empty.
    VariantInit(result);
    IEnumVARIANT* e = nullptr;
    HRESULT hr = CreateVariantEnumerator(elements_.data(), static_cast<ULONG>(elements_.size()), &e);
    if (failed(hr)) return hr;
    // The enumerator is handed back as VT_UNKNOWN, holding the reference that
    // CreateVariantEnumerator returned.
    result->vt = VT_UNKNOWN;
    result->punkVal = e;
    return S_OK;
}

}  // namespace host
