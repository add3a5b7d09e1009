#include "host/session.h"

#include <algorithm>

#include "host/values.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

// A refusal names the library, the call and its result code: a file with the right entry points may still not
// be this library.
template <class I>
com_ptr<I> create_from(module* m, const std::string& path, const CLSID& clsid, const char* class_name) {
    auto refused = [&](const char* call, HRESULT hr) {
        return load_error(hr, path, std::string(call) + " for " + class_name + " answered " +
                                        failure_text(failure_answered(hr)));
    };
    SetErrorText({});
    com_ptr<IClassFactory> factory;
    if (HRESULT hr = ModuleGetClassObject(m, clsid, IClassFactory::iid, factory.put_void()); failed(hr))
        throw refused("DllGetClassObject", hr);
    if (!factory) throw refused("DllGetClassObject", E_POINTER);
    com_ptr<I> object;
    if (HRESULT hr = factory->CreateInstance(nullptr, I::iid, object.put_void()); failed(hr))
        throw refused("IClassFactory.CreateInstance", hr);
    if (!object) throw refused("IClassFactory.CreateInstance", E_POINTER);
    return object;
}

template <class I>
using attribute_operation = HRESULT (IDDDataModel::*)(IDDKernel*, IDDComponentModel*, BSTR*, I**, I**);

// One attribute request. `Obj` is an in-out reference: the library may release the one it receives and
// store another (the same object) in its place, which is then ours to release.
template <class I>
HRESULT request(IDDDataModel* model, IDDKernel* kernel, IDDComponentModel* components, item& it,
                attribute_operation<I> op) {
    com_ptr<I> obj;
    HRESULT hr = it.identity()->QueryInterface(I::iid, obj.put_void());
    if (failed(hr)) return hr;
    return guarded([&] {
        bstr name(it.name_view());
        BSTR raw_name = name.get();
        I* slot = obj.detach();
        com_ptr<I> result;
        hr = (model->*op)(kernel, components, &raw_name, &slot, result.put());
        com_ptr<I>::attach(slot).reset();
        check(hr);
    });
}

// The host's own type lookups under way, for as long as one lasts.
class lookup_scope {
public:
    explicit lookup_scope(int& depth) : depth_(depth) { ++depth_; }
    ~lookup_scope() { --depth_; }
    lookup_scope(const lookup_scope&) = delete;
    lookup_scope& operator=(const lookup_scope&) = delete;

private:
    int& depth_;
};

// Where the library's reads of current values are noted, for as long as it lasts; then where they were.
class reads_noted {
public:
    reads_noted(std::vector<std::u16string>*& where, std::vector<std::u16string>* in)
        : where_(where), outer_(std::exchange(where, in)) {}
    ~reads_noted() { where_ = outer_; }
    reads_noted(const reads_noted&) = delete;
    reads_noted& operator=(const reads_noted&) = delete;

private:
    std::vector<std::u16string>*& where_;
    std::vector<std::u16string>* outer_;
};

}  // namespace

session::session(const std::string& library_path) {
    register_classes();
    try {
        std::string reason;
        if (HRESULT hr = LoadModule(library_path.c_str(), &module_, &reason); failed(hr))
            throw load_error(hr, library_path, reason.empty() ? "cannot be loaded" : reason);
        info_ = create_from<IKernelInformation>(module_, library_path, CLSID_KernelInformation, "KernelInformation");
        model_ = create_from<IDDDataModel>(module_, library_path, CLSID_DDDataModel, "DDDataModel");
        link_ = std::make_shared<session_link>(static_cast<session_hooks*>(this));
        items_ = make_object<item_table>(link_);
        reporter_ = make_object<error_reporter>();
        component_model_ = make_object<host::component_model>(items_, reporter_);
        kernel_ = make_object<host::kernel>(items_);
        command_list_ = make_object<item_ref_list>();
        relation_list_ = make_object<item_ref_list>();
    } catch (...) {
        release();
        throw;
    }
    component_model_->serve_method_runs(this);
}

session::~session() { release(); }

void session::release() noexcept {
    if (link_) link_->cut();
    if (component_model_) component_model_->serve_method_runs(nullptr);
    runs_.clear();
    commands_.clear();
    unit_relations_.clear();
    unit_relation_items_.reset();
    failures_.clear();
    computed_.clear();
    asked_in_last_request_.clear();
    looked_up_.clear();
    values_.clear();
    if (items_) items_->clear();
    if (command_list_) command_list_->clear();
    if (relation_list_) relation_list_->clear();
    if (reporter_) reporter_->clear();
    kernel_.reset();
    component_model_.reset();
    command_list_.reset();
    relation_list_.reset();
    reporter_.reset();
    items_.reset();
    model_.reset();
    info_.reset();
    if (module_) UnloadModule(std::exchange(module_, nullptr));
    revoke_classes();
}

HRESULT session::register_all() {
    using init = HRESULT (IDDDataModel::*)(IDDComponentModel*, IDDItemRefList*, IDDItemRefList*);
    static constexpr std::pair<init, const char*> order[] = {
        {&IDDDataModel::InitVariables, "InitVariables"},       {&IDDDataModel::InitCommands, "InitCommands"},
        {&IDDDataModel::InitCollections, "InitCollections"},   {&IDDDataModel::InitMenus, "InitMenus"},
        {&IDDDataModel::InitEditDisplays, "InitEditDisplays"}, {&IDDDataModel::InitMethods, "InitMethods"},
        {&IDDDataModel::InitRelations, "InitRelations"},       {&IDDDataModel::InitArrays, "InitArrays"}};
    failed_registration_ = "";
    SetErrorText({});
    for (auto [op, name] : order)
        if (HRESULT hr = (model_.get()->*op)(component_model_.get(), command_list_.get(), relation_list_.get());
            failed(hr)) {
            failed_registration_ = name;
            return hr;
        }
    commands_known_ = false;
    commands_.clear();
    unit_relations_.clear();
    unit_relation_items_.reset();
    return S_OK;
}

item* session::find(std::string_view name) const { return items_->find(to_utf16(name)); }

HRESULT session::compute(std::string_view name) {
    item* it = find(name);
    return it ? compute(*it) : E_INVALIDARG;
}

HRESULT session::compute(item& it) {
    SetErrorText({});
    in_request_ = true;
    computed_ = {&it};
    std::uint64_t reports = reporter_->received();
    HRESULT hr = ask(it);
    asked_in_last_request_ = std::move(computed_);
    computed_.clear();
    in_request_ = false;
    if (failed(hr)) failures_.insert_or_assign(&it, failure_answered(hr));
    else failures_.erase(&it);
    if (succeeded(hr)) computed_cleanly(it, reports);
    return hr;
}

HRESULT session::compute_all() {
    HRESULT first = S_OK;
    in_pass_ = true;
    fresh_.clear();
    try {
        for (item* it : items_->items())
            if (HRESULT hr = compute(*it); failed(hr) && succeeded(first)) first = hr;
    } catch (...) {
        in_pass_ = false;
        fresh_.clear();
        throw;
    }
    in_pass_ = false;
    fresh_.clear();
    return first;
}

// Computing an item again gives the same attributes as long as nothing it reads changed: the current values
// (the generation) and the item itself (its count of changes). A computation that failed or reported an
// error is never taken as fresh, so that asking again fails or reports again as it did.
bool session::is_fresh(const item& it) const {
    auto f = fresh_.find(&it);
    return f != fresh_.end() && f->second.changes == it.props().changes() && f->second.values == values_generation_;
}

void session::computed_cleanly(const item& it, std::uint64_t reports_before) {
    if (!in_pass_) return;
    if (reporter_->received() != reports_before) {
        fresh_.erase(&it);
        return;
    }
    fresh_.insert_or_assign(&it, fresh{it.props().changes(), values_generation_});
}

// The attribute operation of the item's kind. The host's own type lookups compute items under the values of
// that moment and read them at once: such a computation starts its item afresh, and so does the next request
// of an item that one left, so that no attribute a lookup wrote under other values shows as the request's.
HRESULT session::ask(item& it) {
    if (own_lookups_ > 0) {
        looked_up_.insert(&it);
        it.start_afresh();
    } else if (looked_up_.erase(&it)) {
        it.start_afresh();
    }
    it.before_request();
    std::optional<property_store::structure_only> measuring;
    if (structure_only_) measuring.emplace();
    auto* m = model_.get();
    auto* k = kernel_.get();
    auto* c = component_model_.get();
    switch (static_cast<ItemKind>(it.kind())) {
    case ItemKind::VARIABLE: return request(m, k, c, it, &IDDDataModel::ComputeVarAttrs);
    case ItemKind::COMMAND: return request(m, k, c, it, &IDDDataModel::ComputeCmdAttrs);
    case ItemKind::MENU: return request(m, k, c, it, &IDDDataModel::ComputeMenuAttrs);
    case ItemKind::METHOD: return request(m, k, c, it, &IDDDataModel::ComputeMethodAttrs);
    case ItemKind::REFRESH: return request(m, k, c, it, &IDDDataModel::ComputeRefreshSpecifier);
    case ItemKind::UNIT: return request(m, k, c, it, &IDDDataModel::ComputeUnitSpecifier);
    case ItemKind::REFERENCE_ARRAY: return request(m, k, c, it, &IDDDataModel::ComputeArrayAttrs);
    case ItemKind::COLLECTION: return request(m, k, c, it, &IDDDataModel::ComputeCollectionAttrs);
    default: return E_NOTIMPL;  // the host has no objects of edit displays and write-as-one relations
    }
}

// Within a request of the session, each item is computed once; outside one (a caller driving the library
// itself), every time it is needed. An item being computed is never asked for again meanwhile.
void session::ensure_computed(item& it) noexcept {
    try {
        if (!on_demand_ || (in_pass_ && is_fresh(it)) || !computed_.insert(&it).second) return;
        nested scope;
        const char* k = names::item_kind(it.kind());
        if (detail::tracing()) note("compute " + std::string(k ? k : "?") + ' ' + to_utf8(it.name_view()));
        std::uint64_t reports = reporter_->received();
        HRESULT hr = ask(it);
        if (failed(hr) && detail::tracing()) note("compute failed: " + failure_text(failure_answered(hr)));
        else computed_cleanly(it, reports);
        if (!in_request_) computed_.erase(&it);
    } catch (...) {
        // The kernel then answers from what the item holds.
    }
}

void session::set_value(std::string_view name, const VARIANT& v) {
    variant copy;
    check(VariantCopyInd(&copy, &v));
    std::u16string key = to_utf16(name);
    value_changed_.insert_or_assign(key, ++values_generation_);
    values_.insert_or_assign(std::move(key), std::move(copy));
}

void session::clear_value(std::string_view name) {
    std::u16string key = to_utf16(name);
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    value_changed_.insert_or_assign(std::move(key), ++values_generation_);
}

variant session::value(std::string_view name) const { return held(to_utf16(name)); }

variant session::held(std::u16string_view variable) const {
    auto it = values_.find(variable);
    return it == values_.end() ? variant() : it->second;
}

// The device reads and writes the session's current values.
struct session::device_view final : simulated_device::values {
    explicit device_view(session& s) : s(s) {}
    variant get(std::u16string_view v) override { return s.value(v); }
    void put(std::u16string_view v, const VARIANT& x) override { s.assign(v, x); }
    std::u16string member_of(std::u16string_view array, const VARIANT& index, std::u16string_view name) override {
        nested own_work;
        item* a = s.items_->find(array, value_of(ItemKind::REFERENCE_ARRAY));
        if (!a) return {};
        s.compute(*a);
        item* c = s.kernel_->element(*a, index);
        if (!c) return {};
        s.compute(*c);
        item* m = s.kernel_->member(*c, name);
        return m ? m->name() : std::u16string();
    }
    session& s;
};

void session::connect() {
    // The device as its values make it: what it derives from them comes first.
    device_view host(*this);
    device_.settle(host);
    for (const auto& [name, v] : device_.held())
        if (items_->find(name, value_of(ItemKind::VARIABLE))) set_value(to_utf8(name), v);
}

void session::current_value(const item& variable, VARIANT* result) noexcept {
    try {
        if (values_read_) values_read_->emplace_back(variable.name_view());
        auto it = values_.find(variable.name_view());
        if (it != values_.end()) VariantCopy(result, &it->second);
    } catch (...) {
        // No value then.
    }
}

failure session::failure_of(const item& it) const {
    auto f = failures_.find(&it);
    return f == failures_.end() ? failure{} : f->second;
}

std::vector<std::string> session::reports() const {
    std::vector<std::string> r;
    for (auto& m : reporter_->messages()) r.push_back(to_utf8(m));
    return r;
}

void session::write_identity(json_writer& w) const {
    IKernelInformation* info = info_.get();
    auto error = [&](HRESULT hr) {
        w.begin_object();
        w.key("error");
        w.string(failure_text({hr}));
        w.end_object();
    };
    auto text = [&](const char* key, auto get) {
        bstr s;
        HRESULT hr = get(s.put());
        w.key(key);
        if (failed(hr)) error(hr);
        else w.string(s.view());
    };
    auto picture = [&](const char* key, HRESULT (IKernelInformation::*get)(IPictureDisp**)) {
        com_ptr<IPictureDisp> p;
        HRESULT hr = (info->*get)(p.put());
        w.key(key);
        if (failed(hr) || !p) return error(failed(hr) ? hr : E_POINTER);
        LONG count = 0;
        p->get_ImageCount(&count);
        w.begin_object();
        w.key("images");
        w.begin_array();
        for (LONG i = 0; i < count; ++i) {
            LONG width = 0, height = 0, colours = 0;
            p->GetImageSize(i, &width, &height);
            p->GetImageColours(i, &colours);
            w.begin_object();
            w.key("width");
            w.integer(width);
            w.key("height");
            w.integer(height);
            w.key("colours");
            w.integer(colours);
            w.end_object();
        }
        w.end_array();
        w.end_object();
    };
    w.begin_object();
    picture("ManufacturerIcon", &IKernelInformation::get_ManufacturerIcon);
    text("ManufacturerName", [&](BSTR* r) { return info->get_ManufacturerName(r); });
    picture("DeviceIcon", &IKernelInformation::get_DeviceIcon);
    text("DeviceName", [&](BSTR* r) { return info->get_DeviceName(r); });
    text("DeviceDescription", [&](BSTR* r) { return info->get_DeviceDescription(r); });
    text("ExternalHelpFile", [&](BSTR* r) { return info->get_ExternalHelpFile(r); });
    w.key("StdMenuEntry");
    w.begin_object();
    for (LONG id = 1; id <= 12; ++id) {
        std::string key = std::to_string(id);
        text(key.c_str(), [&](BSTR* r) { return info->get_StdMenuEntry(id, r); });
    }
    w.end_object();
    text("ExtMenuEntry", [&](BSTR* r) { return info->get_ExtMenuEntry(0, r); });
    text("ServerPath", [&](BSTR* r) { return info->get_ServerPath(r); });
    text("ServerName", [&](BSTR* r) { return info->get_ServerName(r); });
    text("GetLocalVersion", [&](BSTR* r) { return info->get_GetLocalVersion(r); });
    w.end_object();
}

void session::write_dump(json_writer& w, const std::function<void(json_writer&)>& more) const {
    w.begin_object();
    w.key("identity");
    write_identity(w);
    w.key("items");
    w.begin_array();
    for (auto& e : items_->entries()) {
        item* it = object_as<item>(e.get());
        if (!it) continue;
        w.begin_object();
        it->write_members(w);
        if (auto f = failures_.find(it); f != failures_.end()) {
            w.key("error");
            w.string(failure_text(f->second));
        }
        w.end_object();
    }
    w.end_array();
    w.key("reports");
    reporter_->write_json(w);
    if (more) more(w);
    w.end_object();
}

// ---- method runs ----------------------------------------------------------------------------------------------

HRESULT session::run_method(std::string_view name, method_operator& user, bool in_abort) {
    item* it = items_->find(to_utf16(name), value_of(ItemKind::METHOD));
    com_ptr<IDDItem> obj;
    run_failure_ = {it ? it->identity()->QueryInterface(IDDItem::iid, obj.put_void()) : E_INVALIDARG};
    if (failed(run_failure_.code)) return run_failure_.code;
    runs_.clear();
    user_ = &user;
    SetErrorText({});
    HRESULT hr = guarded([&] {
        bstr method_name(it->name());
        BSTR raw_name = method_name.get();
        IDDItem* raw_obj = obj.get();
        VARIANT_BOOL flag = in_abort ? VARIANT_TRUE : VARIANT_FALSE;
        check(model_->ExecuteMethodBody(kernel_.get(), component_model_.get(), &raw_name, &raw_obj, &flag));
    });
    user_ = nullptr;
    if (failed(hr)) run_failure_ = failure_answered(hr);
    return hr;
}

// Outside run_method nobody answers: a prompt then fails.
method_operator& session::user() {
    if (!user_) throw hresult_error(E_FAIL);
    return *user_;
}

variant session::value(std::u16string_view variable) { return held(variable); }

void session::assign(std::u16string_view variable, const VARIANT& v) { set_value(to_utf8(variable), v); }

item* session::command_numbered(std::int32_t number) {
    if (!commands_known_) {
        nested own_work;
        for (item* it : items_->items()) {
            if (it->kind() != value_of(ItemKind::COMMAND)) continue;
            if (!it->props().integer("Number")) compute(*it);
            if (auto n = it->props().integer("Number")) commands_.emplace(*n, it);
        }
        commands_known_ = true;
    }
    auto it = commands_.find(number);
    return it == commands_.end() ? nullptr : it->second;
}

bool session::has_command(std::int32_t number, std::optional<std::int32_t> transaction) {
    item* command = command_numbered(number);
    if (!command || !transaction) return command != nullptr;
    nested own_work;
    compute(*command);
    auto* transactions = object_as<list_base>(command->props().object("Transactions"));
    for (std::size_t i = 0; transactions && i < transactions->size(); ++i)
        if (const object* t = transactions->element(i); t && t->props().integer("Number") == *transaction) return true;
    return false;
}

// The command as the library describes it at this moment, then the device.
BYTE session::perform(std::int32_t command, std::optional<std::int32_t> transaction) {
    item* attributes = command_numbered(command);
    if (attributes) {
        nested own_work;
        note("compute COMMAND " + to_utf8(attributes->name()) + " for the device");
        // What a failed computation left is no command to send: the send fails as the computation did.
        check(compute(*attributes));
    }
    device_view host(*this);
    return device_.perform(command, attributes, transaction, host);
}

// The text of the command's response code, with all its language pieces.
std::u16string session::response_text(std::int32_t command, std::int32_t code) {
    if (const object* rc = described_code(command_numbered(command), code))
        if (const std::u16string* text = rc->props().text("Description")) return *text;
    return to_utf16("command " + std::to_string(command) + ": response code " + std::to_string(code));
}

value_type session::type_of(std::u16string_view name) { return value_type(describe(variable(name), language_)); }

value_type session::type_with_unit(std::u16string_view name) {
    const item* v = variable(name);
    value_description d = describe(v, language_);
    if (v) d.unit = unit_of(*v);
    return value_type(std::move(d));
}

// The variable's own unit, else the current value of the units variable of a unit relation it depends on.
std::string session::unit_of(const item& v) {
    if (const std::u16string* constant = v.props().text("ConstantUnit")) return in_language(*constant, language_);
    if (!unit_relation_items_) {
        unit_relation_items_.emplace();
        for (item* it : items_->items())
            if (it->kind() == value_of(ItemKind::UNIT)) unit_relation_items_->push_back(it);
    }
    for (item* it : *unit_relation_items_) {
        const unit_relation_reading& relation = read_unit_relation(*it);
        const auto& dependents = relation.dependents;
        if (relation.units.empty() ||
            std::find(dependents.begin(), dependents.end(), v.name_view()) == dependents.end())
            continue;
        std::u16string units = relation.units;  // the reading may go when the units variable is computed
        return type_of(units).readable(value(std::u16string_view(units)));
    }
    return {};
}

// A unit relation reads current values only through the variables it and the items it asks about read; its
// dependents and units variable stand as long as those values do.
const session::unit_relation_reading& session::read_unit_relation(item& relation) {
    auto known = unit_relations_.find(&relation);
    if (known != unit_relations_.end() && known->second.lasting &&
        !changed_since(known->second.read, known->second.values))
        return known->second;
    unit_relation_reading r;
    HRESULT hr = S_OK;
    {
        nested own_work;
        lookup_scope looking_up(own_lookups_);
        reads_noted reads(values_read_, &r.read);
        hr = compute(relation);
    }
    r.values = values_generation_;
    auto* dependents = object_as<list_base>(relation.props().object("Dependents"));
    for (std::size_t i = 0; dependents && i < dependents->size(); ++i) {
        object* e = dependents->element(i);
        if (item_ref* d = e ? e->as_item_ref() : nullptr) r.dependents.push_back(d->name());
    }
    if (auto* units = object_as<item_ref>(relation.props().object("UnitVariable"))) r.units = units->name();
    // Only a whole computation, each item it asked about computed in it, has read every value it depends on.
    r.lasting = succeeded(hr) && on_demand_ && !in_pass_;
    return unit_relations_.insert_or_assign(&relation, std::move(r)).first->second;
}

bool session::changed_since(const std::vector<std::u16string>& names, std::uint64_t generation) const {
    return std::any_of(names.begin(), names.end(), [&](const std::u16string& name) {
        auto changed = value_changed_.find(name);
        return changed != value_changed_.end() && changed->second > generation;
    });
}

// Variables are numbered from 1 in registration order.
SHORT session::variable_id(std::u16string_view variable) {
    SHORT id = 0;
    for (item* it : items_->items()) {
        if (it->kind() != value_of(ItemKind::VARIABLE)) continue;
        ++id;
        if (it->name() == variable) return id;
    }
    return 0;
}

std::u16string session::variable_name(SHORT id) {
    SHORT n = 0;
    for (item* it : items_->items())
        if (it->kind() == value_of(ItemKind::VARIABLE) && ++n == id) return it->name();
    return {};
}

// Computed afresh (the host's own work), with the array an INDEX variable indexes unless the variable's request
// computed it already.
const item* session::variable(std::u16string_view name) {
    item* v = items_->find(name, value_of(ItemKind::VARIABLE));
    if (!v) return nullptr;
    nested own_work;
    lookup_scope looking_up(own_lookups_);
    compute(*v);
    if (const object* type = object_of(v->props().object("TypeInfo")))
        if (auto* array = object_as<item>(type->props().object("IndexedArray"));
            array && !asked_in_last_request_.contains(array))
            compute(*array);
    return v;
}

void session::started(builtins& run) { runs_.push_back(com_ptr<builtins>::copy(&run)); }

}  // namespace host
