// The component model's table of registered items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "comrt/comrt.h"
#include "host/items.h"
#include "host/json_writer.h"
#include "host/object.h"
#include "host/session_link.h"
#include "hostapi/hostapi.h"

namespace host {

class snapshot;  // the tests' (tests/support/snapshot.h), which takes a session back to a moment

// Positions of items by name, hashed: looked up by a view, without a copy of the name.
struct u16_hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const noexcept { return std::hash<std::u16string_view>{}(s); }
};
using item_positions = std::unordered_map<std::u16string, std::vector<std::size_t>, u16_hash, std::equal_to<>>;

// The component model's table of registered items: in order of Add, and by name.
class item_table final : public com_object<item_table, object, hostapi::IDDItemTable> {
public:
    static constexpr const char* interface_name = "IDDItemTable";
    const char* class_name() const override { return "ItemTable"; }

    // The items added become the session's (none: a table of no session, whose items answer no value).
    explicit item_table(std::shared_ptr<const session_link> session = nullptr) : session_(std::move(session)) {}

    // The generic view of the item of that name and kind (the latest added); null when none.
    comrt::HRESULT Find(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override;
    // E_INVALIDARG for an item of another session that has not ended (a table of no session included): the item
    // stays that session's, and this table takes nothing.
    comrt::HRESULT Add(hostapi::IDDItem** Item) override;

    // Every item added, in order; an item added twice stands twice.
    const std::vector<comrt::com_ptr<hostapi::IDDItem>>& entries() const { return entries_; }
    std::vector<item*> items() const;
    // The latest item added under the name (and kind); null when none.
    item* find(std::u16string_view name) const;
    item* find(std::u16string_view name, std::int32_t kind) const;
    void clear();
    void write_json(json_writer& w) const override;  // the items, in order

private:
    friend class snapshot;
    std::vector<comrt::com_ptr<hostapi::IDDItem>> entries_;
    item_positions by_name_;
    std::uint64_t changes_ = 0;
    std::shared_ptr<const session_link> session_;
};

}  // namespace host
