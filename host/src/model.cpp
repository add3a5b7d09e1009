// The objects the host hands the library: item table, error reporter, item reference lists, component
// model and kernel; the class table of the host classes; the session of an item.
#include "classes.h"
#include "host/builtins.h"

#include <algorithm>
#include <mutex>

namespace host {

using namespace comrt;
using namespace hostapi;

// ---- class table ------------------------------------------------------------------------------------------

namespace {

// The areas are joined in this fixed order and duplicates are kept. class_name_of therefore
// answers with the first entry that has a matching CLSID.
std::vector<class_entry> all_classes() {
    std::vector<class_entry> r;
    for (auto area : {reference_classes(), variable_classes(), collection_classes(), command_classes(), menu_classes(),
                      method_classes()})
        r.insert(r.end(), area.begin(), area.end());
    return r;
}

// Built once, on the first call. Initialising a function-local static is thread-safe in C++.
const std::vector<class_entry>& classes() {
    static const std::vector<class_entry> table = all_classes();
    return table;
}

// Sessions on several threads register and revoke at once: the count and what it guards change under one lock.
std::mutex registration;
// Counts the register_classes calls not yet matched by revoke_classes.
int registrations = 0;

}  // namespace

// Only the first of overlapping registrations registers the classes; later ones only add to the
// count. The creation hook is installed after every class is registered.
void register_classes() {
    std::lock_guard held(registration);
    if (registrations++ > 0) return;
    for (auto& c : classes()) RegisterClass(c.clsid, c.create);
    SetCreationHook([](REFCLSID clsid, REFIID) { return creation(clsid); });
}

// A revoke with nothing registered does nothing. The last revoke undoes register_classes in
// reverse order: the hook goes first, then the classes.
void revoke_classes() {
    std::lock_guard held(registration);
    if (registrations == 0 || --registrations > 0) return;
    SetCreationHook(nullptr);
    for (auto& c : classes()) RevokeClass(c.clsid);
}

// Collection is answered before the table is searched. A CLSID found nowhere answers nullptr.
const char* class_name_of(const CLSID& clsid) {
    if (clsid == hostapi::CLSID_Collection) return "Collection";
    for (auto& c : classes())
        if (c.clsid == clsid) return c.name;
    return nullptr;
}

// ---- the session of an item -------------------------------------------------------------------------------

session_hooks* item::session() const noexcept {
    // This is null when the item has no session, or when its link no longer has hooks.
    std::lock_guard held(claiming_);
    return session_ ? session_->hooks() : nullptr;
}

// The claim is refused only when a different link still holds the item and that link still has
// hooks. When there is no holder, the same link, or a link whose hooks are gone, the claim takes
// over and answers true.
bool item::claim(const std::shared_ptr<const session_link>& session) noexcept {
    std::lock_guard held(claiming_);
    if (session_ && session_ != session && session_->hooks()) return false;
    session_ = session;
    return true;
}

// ---- item table -------------------------------------------------------------------------------------------

HRESULT item_table::Find(IDDItemRef** Ref, IDispatch** result) {
    // The result is nulled before the lookup, so an item that is not found answers S_OK with a
    // null result. The lookup needs both the name and the kind of the reference. QueryInterface
    // gives the caller its own reference.
    if (auto hr = call("IDDItemTable.Find", Ref); failed(hr)) return hr;
    if (!Ref || !result) return E_POINTER;
    *result = nullptr;
    return guarded([&] {
        const item_ref* r = object_as<item_ref>(*Ref);
        if (item* it = r ? find(r->name_view(), r->kind()) : nullptr)
            check(it->identity()->QueryInterface(IDDItem::iid, reinterpret_cast<void**>(result)));
    });
}

// An item that is not a host object is stored, but it is not indexed by name and not claimed. The
// name-based find overloads therefore never see it.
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
            // A refused item leaves the table as it was: the entry is removed and neither the
            // change count nor the name index moves.
            entries_.pop_back();
            refused = true;
            return;
        }
        ++changes_;
        if (it) {
            auto at = by_name_.find(it->name_view());
            // Each name maps to the positions of its entries in order of adding, so the newest
            // entry comes last.
            if (at == by_name_.end()) at = by_name_.emplace(it->name(), std::vector<std::size_t>{}).first;
            at->second.push_back(entries_.size() - 1);
        }
    });
    return refused ? E_INVALIDARG : hr;
}

// Entries that are not host objects are skipped.
std::vector<item*> item_table::items() const {
    std::vector<item*> r;
    for (auto& e : entries_)
        if (auto* it = object_as<item>(e.get())) r.push_back(it);
    return r;
}

item* item_table::find(std::u16string_view name) const {
    auto it = by_name_.find(name);
    // Answers the newest item of that name: with "x" added at positions 0 and 3, the answer is the
    // entry at 3.
    return it == by_name_.end() ? nullptr : object_as<item>(entries_[it->second.back()].get());
}

item* item_table::find(std::u16string_view name, std::int32_t kind) const {
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return nullptr;
    // Searches newest first, so among several items with the same name and kind the most recently
    // added one wins.
    for (auto i = it->second.rbegin(); i != it->second.rend(); ++i) {
        auto* found = object_as<item>(entries_[*i].get());
        if (found && found->kind() == kind) return found;
    }
    return nullptr;
}

void item_table::clear() {
    ++changes_;
    by_name_.clear();
    // Moving the entries into a local delays their release until the function returns. By then the
    // name index and entries_ are both empty, so any code that runs while an entry is released
    // sees an empty table. The clear after the move is needed because a moved-from vector is only
    // valid, not necessarily empty.
    auto entries = std::move(entries_);  // released after the table is consistent again
    entries_.clear();
}

// Entries that are not host objects are left out of the output.
void item_table::write_json(json_writer& w) const {
    w.begin_array();
    for (auto& e : entries_)
        if (auto* it = object_as<item>(e.get())) it->write_json(w);
    w.end_array();
}

// ---- error reporter ---------------------------------------------------------------------------------------

HRESULT error_reporter::ReportError(BSTR* Message) {
    // received_ counts every report, including reports made while depth() is above zero. heard_
    // keeps one entry per distinct message, carrying the count at its latest report. messages_,
    // and with it the JSON output, gets a report only at depth zero. After reports A, B, A:
    // received_ is 3, A holds last=3 and B holds last=2.
    if (auto hr = call("IDDErrorReporter.ReportError", Message); failed(hr)) return hr;
    if (!Message) return E_POINTER;
    ++received_;
    return guarded([&] {
        std::u16string_view message = bstr_view(*Message);
        auto known = std::find_if(heard_.begin(), heard_.end(), [&](const heard& h) { return h.message == message; });
        if (known != heard_.end()) known->last = received_;
        else heard_.push_back({std::u16string(message), received_});
        if (depth() > 0) return;
        ++changes_;
        messages_.emplace_back(message);
    });
}

// The comparison is strict: received_since(2) after reports A, B, A answers only A. Messages come
// in the order they were first heard.
std::vector<std::u16string> error_reporter::received_since(std::uint64_t since) const {
    std::vector<std::u16string> r;
    for (const heard& h : heard_)
        if (h.last > since) r.push_back(h.message);
    return r;
}

void error_reporter::write_json(json_writer& w) const {
    w.begin_array();
    for (auto& m : messages_) w.string(std::u16string_view(m));
    w.end_array();
}

// ---- item reference lists ---------------------------------------------------------------------------------

HRESULT item_ref_list::Add(IDDItemRef** Ref, LONG* Before, LONG* After) {
    if (auto hr = call("IDDItemRefList.Add", Ref, Before, After); failed(hr)) return hr;
    return Ref ? insert(*Ref, Before, After) : E_POINTER;
}

// ---- component model --------------------------------------------------------------------------------------

component_model::component_model(com_ptr<item_table> items, com_ptr<error_reporter> reporter)
    : items_(std::move(items)), reporter_(std::move(reporter)) {}

// The result is nulled before the method-host check. Without a method host, a null Name therefore
// answers E_NOTIMPL rather than E_POINTER. The method host is told about the run before detach
// hands the run's reference to the caller.
HRESULT component_model::GetBuiltins(IDDItem** Obj, BSTR* Name, IDispatch** result) {
    if (auto hr = call("IDDComponentModel.GetBuiltins", Obj, Name); failed(hr)) return hr;
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!method_host_) return E_NOTIMPL;
    if (!Name) return E_POINTER;
    return guarded([&] {
        auto run = make_object<builtins>(*method_host_, std::u16string(bstr_view(*Name)));
        method_host_->started(*run);
        *result = static_cast<IDDBuiltins*>(run.detach());
    });
}

HRESULT component_model::get_Items(IDDItemTable** result) {
    if (auto hr = call("IDDComponentModel.get_Items"); failed(hr)) return hr;
    // The same item table is handed out on every call.
    return give(static_cast<IDDItemTable*>(items_.get()), result);
}

HRESULT component_model::get_ErrorReporter(IDDErrorReporter** result) {
    if (auto hr = call("IDDComponentModel.get_ErrorReporter"); failed(hr)) return hr;
    return give(static_cast<IDDErrorReporter*>(reporter_.get()), result);
}

// ---- kernel -----------------------------------------------------------------------------------------------

kernel::kernel(com_ptr<item_table> items) : items_(std::move(items)) {}

// Each caller passes the interface it needs. A reference that is not a host item_ref, or that
// matches no item of that kind, answers S_OK with a null result.
HRESULT kernel::resolve(IDDItemRef** Ref, ItemKind kind, const IID& view, IDispatch** result) const {
    if (!Ref || !result) return E_POINTER;
    *result = nullptr;
    return guarded([&] {
        const item_ref* r = object_as<item_ref>(*Ref);
        // The typed view, handed out as the IDispatch it derives from.
        if (item* it = r ? items_->find(r->name_view(), value_of(kind)) : nullptr)
            check(it->identity()->QueryInterface(view, reinterpret_cast<void**>(result)));
    });
}

HRESULT kernel::ResolveVariable(IDDItemRef** Ref, IDispatch** result) {
    if (auto hr = call("IDDKernel.ResolveVariable", Ref); failed(hr)) return hr;
    return resolve(Ref, ItemKind::VARIABLE, IDDVariable::iid, result);
}

HRESULT kernel::ResolveReferenceArray(IDDItemRef** Ref, IDispatch** result) {
    if (auto hr = call("IDDKernel.ResolveReferenceArray", Ref); failed(hr)) return hr;
    // Once the array is found, it is computed through its session right away, so its elements are
    // ready when the library asks for them. Without a session, the array is handed out as it
    // stands.
    HRESULT hr = resolve(Ref, ItemKind::REFERENCE_ARRAY, IDDReferenceArray::iid, result);
    // The library reads the array's elements next (index values, element steps).
    if (succeeded(hr) && *result)
        if (auto* it = object_as<item>(*result))
            if (auto* session = it->session()) session->ensure_computed(*it);
    return hr;
}

HRESULT kernel::ResolveMethod(IDDItemRef** Ref, IDispatch** result) {
    if (auto hr = call("IDDKernel.ResolveMethod", Ref); failed(hr)) return hr;
    return resolve(Ref, ItemKind::METHOD, IDDMethod::iid, result);
}

// An array that is not a host object answers S_OK with a null result. Otherwise the array is
// computed through its session before its elements are searched.
HRESULT kernel::GetElement(IDDReferenceArray** Array, VARIANT* Index, IDDItem** result) {
    if (auto hr = call("IDDKernel.GetElement", Array, Index); failed(hr)) return hr;
    if (!Array || !Index || !result) return E_POINTER;
    *result = nullptr;
    auto* array = object_as<item>(*Array);
    if (!array) return S_OK;
    return guarded([&] {
        if (auto* session = array->session()) session->ensure_computed(*array);
        if (item* found = element(*array, *Index))
            check(found->identity()->QueryInterface(IDDItem::iid, reinterpret_cast<void**>(result)));
    });
}

// Copying with VariantCopyInd lets a by-reference BSTR name match too. An object that is not a
// host collection answers S_OK with a null result.
HRESULT kernel::GetMember(IDDCollection** Collection, VARIANT* MemberName, IDDItem** result) {
    if (auto hr = call("IDDKernel.GetMember", Collection, MemberName); failed(hr)) return hr;
    if (!Collection || !MemberName || !result) return E_POINTER;
    *result = nullptr;
    auto* collection = object_as<item>(*Collection);
    if (!collection) return S_OK;
    return guarded([&] {
        variant name;
        check(VariantCopyInd(&name, MemberName));
        if (name.vt != VT_BSTR) return;  // no member bears another kind of name
        if (auto* session = collection->session()) session->ensure_computed(*collection);
        if (item* found = member(*collection, bstr_view(name.bstrVal)))
            check(found->identity()->QueryInterface(IDDItem::iid, reinterpret_cast<void**>(result)));
    });
}

// Answers null when there is no element or member, when it has no host item_ref under "Reference",
// or when the table has no item with that name and kind.
item* kernel::target(const object* element_or_member) const {
    const item_ref* r = element_or_member ? object_as<item_ref>(element_or_member->props().object("Reference")) : nullptr;
    return r ? items_->find(r->name_view(), r->kind()) : nullptr;
}

// The first element whose index equals the value, compared as the runtime compares VARIANTs.
item* kernel::element(item& array, const VARIANT& index) const {
    // Elements without an integer Index are skipped. Each stored index is wrapped as a SHORT
    // before VarCmp compares it, so a VT_I4 of 5 matches an element whose Index is 5.
    auto* list = object_as<list_base>(array.props().object("Elements"));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const object* e = list->element(i);
        auto n = e ? e->props().integer("Index") : std::nullopt;
        if (!n) continue;
        variant mine(static_cast<SHORT>(*n));
        if (VarCmp(&index, &mine) == VARCMP_EQ) return target(e);
    }
    return nullptr;
}

// The first member of that name, matched exactly.
item* kernel::member(item& collection, std::u16string_view name) const {
    // The name must match exactly and case counts. The first matching member in list order wins.
    auto* list = object_as<list_base>(collection.props().object("Members"));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const object* m = list->element(i);
        const std::u16string* n = m ? m->props().text("Name") : nullptr;
        if (n && *n == name) return target(m);
    }
    return nullptr;
}

}  // namespace host
