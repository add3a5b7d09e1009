// Item references, and what every registered item has.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "comrt/comrt.h"
#include "host/json_writer.h"
#include "host/object.h"
#include "host/session_link.h"
#include "hostapi/hostapi.h"

namespace host {

// DDItemRef: an item name and its ItemKind.
class item_ref final : public com_object<item_ref, object, hostapi::IDDItemRef> {
public:
    static constexpr const char* interface_name = "IDDItemRef";
    const char* class_name() const override { return "DDItemRef"; }

    comrt::HRESULT get_Name(comrt::BSTR* result) override;
    comrt::HRESULT get_Kind(comrt::LONG* result) override;
    comrt::HRESULT Init(comrt::BSTR* Name, comrt::LONG* Kind) override;

    bool initialised() const { return props().contains("Kind"); }
    std::u16string name() const;  // "" before Init
    std::u16string_view name_view() const;  // the same, valid while the name stays
    std::int32_t kind() const;    // -1 before Init
    void write_json(json_writer& w) const override;  // {"name": ..., "kind": "VARIABLE"}
    void write_members(json_writer& w) const;         // the same without the braces
    std::string trace_text() const override;  // loopCurrent/VARIABLE
    item_ref* as_item_ref() override { return this; }
};

// What every registered item has: its own reference and a generic view.
class item : public object {
public:
    // The session whose item table holds the item: what it asks for current values and computing. Null before
    // a session's table takes it in, and once that session has ended.
    session_hooks* session() const noexcept;
    // The reference that registration gave the item (property "ItemRef"); null before.
    const item_ref* ref() const;
    std::u16string name() const;  // "" without a reference
    std::u16string_view name_view() const;  // the same, valid while the name stays
    std::int32_t kind() const;    // -1 without a reference
    // Called by the session before each attribute request it makes (a command empties its transactions).
    virtual void before_request() {}
    // Drops what earlier requests wrote; the reference registration gave stays (and a command's transaction list).
    virtual void start_afresh() { props().erase_all_but({"ItemRef"}); }

    void write_json(json_writer& w) const override;        // {"name", "kind", every other property}
    void write_json_value(json_writer& w) const override;  // {"name", "kind"}
    // The members of write_json, without the braces.
    virtual void write_members(json_writer& w) const;
    std::string trace_text() const override;  // as its reference
    item* as_item() override { return this; }

private:
    // "name" and "kind" as the reference writes them; without a reference, null and the item's "class".
    void write_identity(json_writer& w) const;

    // Makes the item the session's (null: none's) unless another session that lives holds it; false then. At
    // once: of sessions on several threads claiming it, one takes it, and one that ends meanwhile holds it still
    // or no longer.
    bool claim(const std::shared_ptr<const session_link>& session) noexcept;

    friend class item_table;  // claims its items
    mutable std::mutex claiming_;  // guards session_: sessions on other threads claim the item
    std::shared_ptr<const session_link> session_;
};

}  // namespace host
