// The properties of one host object, as the library wrote them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "comrt/comrt.h"
#include "host/enum_names.h"
#include "host/json_writer.h"
#include "host/property_names.h"
#include "host/stored_values.h"

namespace host {

// The properties of one object, in the order they were first written, each by its name without the
// put_/putref_/get_ prefix. A property holds one value, or values by key (flags by index, limits by index,
// enumeration entries by value) in the order their keys were first written.
class property_store {
public:
    using entry = std::pair<std::int32_t, value>;

    void set(std::string_view name, value v, namer names = nullptr);
    void set_at(std::string_view name, std::int32_t key, value v, namer key_names = nullptr);
    // Every property but those named; the ones kept keep their order.
    void erase_all_but(std::initializer_list<std::string_view> kept);

    bool contains(std::string_view name) const;
    const value* get(std::string_view name) const;
    const value* get_at(std::string_view name, std::int32_t key) const;
    // Keyed entries, in the order of their first keys; null when the property has none.
    const std::vector<entry>* entries(std::string_view name) const;
    std::vector<std::string> names() const;
    // The names of the property's values or keys; null when none were given.
    namer names_of(std::string_view name) const;

    // Typed reads: null (or nothing) when the property is missing or of another type.
    const std::u16string* text(std::string_view name) const;
    std::optional<std::int32_t> integer(std::string_view name) const;
    comrt::IUnknown* object(std::string_view name) const;

    // {"Label": "...", "Handling": {"READ": true, "WRITE": false}, "MinValue": [{"key": 0, "value": {"I2": 7}}]}
    void write_json(json_writer& w) const;
    nlohmann::ordered_json to_json() const;
    // The members of that object but `skip`, without the braces.
    void write_members(json_writer& w, std::string_view skip = {}) const;
    // The value of one property as a member shows it; false (nothing written) when the property is missing.
    bool write_property(json_writer& w, std::string_view name) const;

    // Grows with every change; a copy of the store carries it along.
    std::uint64_t changes() const { return changes_; }

    // For measuring the library apart from the host: while one is open on a thread, the stores written on that
    // thread drop the plain values written to them (texts, numbers, truth values, VARIANTs), except those the host
    // reads back to resolve items (names, kinds, indexes, numbers, types and sizes). Objects are kept, so that the
    // library finds what it created and takes the same path. A session opens one around its requests when it is
    // told to (session::keep_only_structure).
    class structure_only {
    public:
        structure_only();
        ~structure_only();
        structure_only(const structure_only&) = delete;
        structure_only& operator=(const structure_only&) = delete;

    private:
        bool outer_;
    };

private:
    // A property holds its values by key when it has any, else its one value (never neither: a slot is
    // added with its first value).
    struct slot {
        property_name name;
        namer names = nullptr;
        value single;
        std::vector<entry> keyed;
    };
    static constexpr std::size_t initial_slots = 3;
    slot* find(property_name name);
    const slot* find(std::string_view name) const;
    slot& add(property_name name, namer names, value&& single);
    static void write_slot(json_writer& w, const slot& s);

    std::vector<slot> slots_;
    std::uint64_t changes_ = 0;
};

}  // namespace host
