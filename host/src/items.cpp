// Item references, and what every item has in common: its reference, its JSON and the session that claimed it.
#include "classes.h"

namespace host {

using namespace comrt;
using namespace hostapi;

// ---- DDItemRef --------------------------------------------------------------------------------------------

HRESULT item_ref::get_Name(BSTR* result) {
    if (auto hr = call("IDDItemRef.get_Name"); failed(hr)) return hr;
    return answer("Name", result);
}

// kind() gives -1 when Init has not stored a Kind.
HRESULT item_ref::get_Kind(LONG* result) {
    if (auto hr = call("IDDItemRef.get_Kind"); failed(hr)) return hr;
    if (!result) return E_POINTER;
    *result = kind();
    return S_OK;
}

// Both values go into the property store, which name(), name_view() and kind() read back.
HRESULT item_ref::Init(BSTR* Name, LONG* Kind) {
    if (auto hr = call("IDDItemRef.Init", Name, Kind); failed(hr)) return hr;
    if (!Name || !Kind) return E_POINTER;
    return guarded([&] {
        props().set("Name", std::u16string(bstr_view(*Name)));
        props().set("Kind", std::int32_t{*Kind}, names::item_kind);
    });
}

std::u16string item_ref::name() const {
    const std::u16string* n = props().text("Name");
    return n ? *n : std::u16string();
}

// The view refers to the stored text, not to a copy; before Init it is empty.
std::u16string_view item_ref::name_view() const {
    const std::u16string* n = props().text("Name");
    return n ? std::u16string_view(*n) : std::u16string_view();
}

// -1 stands for "no Kind stored" and has no name in item_kind.
std::int32_t item_ref::kind() const { return props().integer("Kind").value_or(-1); }

void item_ref::write_json(json_writer& w) const {
    w.begin_object();
    write_members(w);
    w.end_object();
}

// Before Init both members are null. A kind with no name, such as 42, is written as the number.
void item_ref::write_members(json_writer& w) const {
    w.key("name");
    if (initialised()) w.string(name_view());
    else w.null();
    w.key("kind");
    if (!initialised()) w.null();
    else if (const char* k = names::item_kind(kind())) w.string(std::string_view(k));
    else w.integer(kind());
}

// Gives, for example, "Temp/VARIABLE", or "Temp/42" for an unnamed kind, and "?/?" before Init.
std::string item_ref::trace_text() const {
    if (!initialised()) return "?/?";
    const char* k = names::item_kind(kind());
    return to_utf8(name()) + '/' + (k ? std::string(k) : std::to_string(kind()));
}

// ---- items ------------------------------------------------------------------------------------------------

const item_ref* item::ref() const { return object_as<item_ref>(props().object("ItemRef")); }

// An item without an ItemRef has an empty name and kind -1 (see kind below).
std::u16string item::name() const {
    const item_ref* r = ref();
    return r ? r->name() : std::u16string();
}

std::u16string_view item::name_view() const {
    const item_ref* r = ref();
    return r ? r->name_view() : std::u16string_view();
}

std::int32_t item::kind() const {
    const item_ref* r = ref();
    return r ? r->kind() : -1;
}

void item::write_json_value(json_writer& w) const {
    w.begin_object();
    write_identity(w);
    w.end_object();
}

// With a reference, only its name and kind are written. Without one, name and kind are null and
// the class name is added, so the JSON still tells what the object is.
void item::write_identity(json_writer& w) const {
    if (const item_ref* r = ref()) return r->write_members(w);
    w.key("name");
    w.null();
    w.key("kind");
    w.null();
    w.key("class");
    w.string(std::string_view(class_name()));
}

void item::write_members(json_writer& w) const {
    write_identity(w);
    props().write_members(w, "ItemRef");
}

void item::write_json(json_writer& w) const {
    w.begin_object();
    write_members(w);
    w.end_object();
}

std::string item::trace_text() const {
    const item_ref* r = ref();
    return r ? r->trace_text() : std::string(class_name());
}

// ---- the session of an item -------------------------------------------------------------------------------

session_hooks* item::session() const noexcept {
    // The lock pairs with claim(), so the link is not read while it is being replaced. The result
    // is null when the item is unclaimed or the link has no hooks.
    std::lock_guard held(claiming_);
    return session_ ? session_->hooks() : nullptr;
}

// Refuses only when a different link already holds the item and that link's hooks() is still
// non-null. Claiming again with the same link, or over a link whose hooks are gone, succeeds and
// replaces it. item_table::Add undoes its entry and returns E_INVALIDARG on a refusal.
bool item::claim(const std::shared_ptr<const session_link>& session) noexcept {
    std::lock_guard held(claiming_);
    if (session_ && session_ != session && session_->hooks()) return false;
    session_ = session;
    return true;
}

// ---- class table ------------------------------------------------------------------------------------------

std::span<const class_entry> reference_classes() {
    // Maps CLSID_DDItemRef to the factory that creates an item_ref.
    static const class_entry entries[] = {{CLSID_DDItemRef, "DDItemRef", create_instance<item_ref>}};
    return entries;
}

}  // namespace host
