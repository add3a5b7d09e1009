// A session's life: the library loaded and its two classes created, its items registered, and all of it released
// again.
#include "host/session.h"

#include <memory>
#include <string>
#include <utility>

#include "host/class_table.h"
#include "host/failure_text.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

// A refusal names the library, the call and its result code: a file with the right entry points may still not
// be this library.
template <class I>
com_ptr<I> create_from(module* m, const std::string& path, const CLSID& clsid, const char* class_name) {
    // A refusal reads, for example, "DllGetClassObject for KernelInformation answered <text>". It
    // is raised as a load_error carrying the library path and the result code.
    auto refused = [&](const char* call, HRESULT hr) {
        return load_error(hr, path, std::string(call) + " for " + class_name + " answered " +
                                        failure_text(failure_answered(hr)));
    };
    SetErrorText({});
    com_ptr<IClassFactory> factory;
    if (HRESULT hr = ModuleGetClassObject(m, clsid, IClassFactory::iid, factory.put_void()); failed(hr))
        throw refused("DllGetClassObject", hr);
    // A success code that hands back no object is still a refusal, reported as E_POINTER.
    if (!factory) throw refused("DllGetClassObject", E_POINTER);
    com_ptr<I> object;
    if (HRESULT hr = factory->CreateInstance(nullptr, I::iid, object.put_void()); failed(hr))
        throw refused("IClassFactory.CreateInstance", hr);
    if (!object) throw refused("IClassFactory.CreateInstance", E_POINTER);
    return object;
}

}  // namespace

// The classes are registered before loading. Any throw during loading or creation runs release()
// and then rethrows. release() checks each member before using it, so a partly built session is
// taken apart correctly.
session::session(const std::string& library_path) {
    register_classes();
    try {
        std::string reason;
        if (HRESULT hr = LoadModule(library_path.c_str(), &module_, &reason); failed(hr))
            throw load_error(hr, library_path, reason.empty() ? failure_text(failure_answered(hr)) : reason);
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
    // Method runs are served only after every object exists. A failed construction therefore never
    // leaves the component model pointing at this session.
    component_model_->serve_method_runs(this);
}

session::~session() { release(); }

// Steps run in order. The link is cut and method runs are no longer served. The caches are
// cleared, then the objects' contents, and only then the objects themselves.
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
    // The module is unloaded only after every object created from it has been released. The
    // exchange leaves module_ null, so a later release does not unload it a second time.
    if (module_) UnloadModule(std::exchange(module_, nullptr));
    revoke_classes();
}

// The Init operations run in a fixed order, each given the same component model and lists. The
// first failure stores its name in failed_registration_ and returns its code, and later operations
// are not called. After a success, the command numbers and unit relations are forgotten so that
// they are rebuilt from the new registrations.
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

// The name is converted to UTF-16 for the item table. This needs items_, which only a fully
// constructed session has.
item* session::find(std::string_view name) const { return items_->find(to_utf16(name)); }

}  // namespace host
