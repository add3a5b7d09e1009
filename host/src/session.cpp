#include "host/session.h"

#include "classes.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

template <class I>
com_ptr<I> create_from(module* m, const CLSID& clsid) {
    com_ptr<IClassFactory> factory;
    check(ModuleGetClassObject(m, clsid, IClassFactory::iid, factory.put_void()));
    check_pointer(factory.get());
    com_ptr<I> object;
    check(factory->CreateInstance(nullptr, I::iid, object.put_void()));
    check_pointer(object.get());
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
        bstr name(it.name());
        BSTR raw_name = name.get();
        I* slot = obj.detach();
        com_ptr<I> result;
        hr = (model->*op)(kernel, components, &raw_name, &slot, result.put());
        com_ptr<I>::attach(slot).reset();
        check(hr);
    });
}

}  // namespace

session::session(const std::string& library_path) {
    register_classes();
    try {
        check(LoadModule(library_path.c_str(), &module_));
        info_ = create_from<IKernelInformation>(module_, CLSID_KernelInformation);
        model_ = create_from<IDDDataModel>(module_, CLSID_DDDataModel);
        items_ = make_object<item_table>();
        reporter_ = make_object<error_reporter>();
        component_model_ = make_object<host::component_model>(items_, reporter_);
        kernel_ = make_object<host::kernel>(items_);
        command_list_ = make_object<item_ref_list>();
        relation_list_ = make_object<item_ref_list>();
    } catch (...) {
        release();
        throw;
    }
    set_session_hooks(this);
}

session::~session() { release(); }

void session::release() noexcept {
    if (current_session_hooks() == this) set_session_hooks(nullptr);
    failures_.clear();
    computed_.clear();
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
    static constexpr init order[] = {&IDDDataModel::InitVariables, &IDDDataModel::InitCommands,
                                     &IDDDataModel::InitCollections, &IDDDataModel::InitMenus,
                                     &IDDDataModel::InitEditDisplays, &IDDDataModel::InitMethods,
                                     &IDDDataModel::InitRelations, &IDDDataModel::InitArrays};
    for (init op : order)
        if (HRESULT hr = (model_.get()->*op)(component_model_.get(), command_list_.get(), relation_list_.get());
            failed(hr))
            return hr;
    return S_OK;
}

item* session::find(std::string_view name) const { return items_->find(to_utf16(name)); }

HRESULT session::compute(std::string_view name) {
    item* it = find(name);
    return it ? compute(*it) : E_INVALIDARG;
}

HRESULT session::compute(item& it) {
    in_request_ = true;
    computed_ = {&it};
    HRESULT hr = ask(it);
    computed_.clear();
    in_request_ = false;
    if (failed(hr)) failures_[&it] = hr;
    else failures_.erase(&it);
    return hr;
}

HRESULT session::compute_all() {
    HRESULT first = S_OK;
    for (item* it : items_->items())
        if (HRESULT hr = compute(*it); failed(hr) && succeeded(first)) first = hr;
    return first;
}

// The attribute operation of the item's kind.
HRESULT session::ask(item& it) {
    it.before_request();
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
        if (!on_demand_ || !computed_.insert(&it).second) return;
        nested scope;
        const char* k = names::item_kind(it.kind());
        note("compute " + std::string(k ? k : "?") + ' ' + to_utf8(it.name()));
        HRESULT hr = ask(it);
        if (failed(hr)) note("compute failed: " + hresult_text(hr));
        if (!in_request_) computed_.erase(&it);
    } catch (...) {
        // The kernel then answers from what the item holds.
    }
}

void session::set_value(std::string_view name, const VARIANT& v) {
    variant copy;
    check(VariantCopyInd(&copy, &v));
    values_.insert_or_assign(to_utf16(name), std::move(copy));
}

void session::clear_value(std::string_view name) {
    auto it = values_.find(to_utf16(name));
    if (it != values_.end()) values_.erase(it);
}

variant session::value(std::string_view name) const {
    auto it = values_.find(to_utf16(name));
    return it == values_.end() ? variant() : it->second;
}

void session::current_value(const item& variable, VARIANT* result) noexcept {
    try {
        auto it = values_.find(variable.name());
        if (it != values_.end()) VariantCopy(result, &it->second);
    } catch (...) {
        // No value then.
    }
}

std::vector<std::string> session::reports() const {
    std::vector<std::string> r;
    for (auto& m : reporter_->messages()) r.push_back(to_utf8(m));
    return r;
}

nlohmann::json session::identity() const {
    nlohmann::json j = nlohmann::json::object();
    IKernelInformation* info = info_.get();
    auto text = [&](const char* key, auto get) {
        bstr s;
        HRESULT hr = get(s.put());
        j[key] = failed(hr) ? nlohmann::json{{"error", hresult_text(hr)}} : nlohmann::json(s.utf8());
    };
    auto picture = [&](const char* key, HRESULT (IKernelInformation::*get)(IPictureDisp**)) {
        com_ptr<IPictureDisp> p;
        HRESULT hr = (info->*get)(p.put());
        if (failed(hr) || !p) {
            j[key] = {{"error", hresult_text(failed(hr) ? hr : E_POINTER)}};
            return;
        }
        LONG count = 0;
        p->get_ImageCount(&count);
        nlohmann::json images = nlohmann::json::array();
        for (LONG i = 0; i < count; ++i) {
            LONG w = 0, h = 0, colours = 0;
            p->GetImageSize(i, &w, &h);
            p->GetImageColours(i, &colours);
            images.push_back({{"width", w}, {"height", h}, {"colours", colours}});
        }
        j[key] = {{"images", images}};
    };
    picture("ManufacturerIcon", &IKernelInformation::get_ManufacturerIcon);
    text("ManufacturerName", [&](BSTR* r) { return info->get_ManufacturerName(r); });
    picture("DeviceIcon", &IKernelInformation::get_DeviceIcon);
    text("DeviceName", [&](BSTR* r) { return info->get_DeviceName(r); });
    text("DeviceDescription", [&](BSTR* r) { return info->get_DeviceDescription(r); });
    text("ExternalHelpFile", [&](BSTR* r) { return info->get_ExternalHelpFile(r); });
    nlohmann::json menus = nlohmann::json::object();
    for (LONG id = 1; id <= 12; ++id) {
        bstr s;
        HRESULT hr = info->get_StdMenuEntry(id, s.put());
        menus[std::to_string(id)] = failed(hr) ? nlohmann::json{{"error", hresult_text(hr)}} : nlohmann::json(s.utf8());
    }
    j["StdMenuEntry"] = menus;
    text("ExtMenuEntry", [&](BSTR* r) { return info->get_ExtMenuEntry(0, r); });
    text("ServerPath", [&](BSTR* r) { return info->get_ServerPath(r); });
    text("ServerName", [&](BSTR* r) { return info->get_ServerName(r); });
    text("GetLocalVersion", [&](BSTR* r) { return info->get_GetLocalVersion(r); });
    return j;
}

nlohmann::json session::dump() const {
    nlohmann::json items = nlohmann::json::array();
    for (item* it : items_->items()) {
        nlohmann::json x = it->to_json();
        if (auto f = failures_.find(it); f != failures_.end()) x["error"] = hresult_text(f->second);
        items.push_back(std::move(x));
    }
    return {{"identity", identity()}, {"items", std::move(items)}, {"reports", reports()}};
}

}  // namespace host
