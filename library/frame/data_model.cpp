// DDDataModel: registration, the attribute requests routed by item name to the item's function, method
// runs, and the fixed answers. The class holds no data; every request carries what it needs.
#include "frame/catalogue.h"
#include "frame/method_runtime.h"
#include "frame/registration.h"
#include "frame/server.h"

namespace t88 {

namespace {

// The item function of `table` named by the request, or null when the name matches no item or the item's
// function is not written yet (the host's object is then left untouched; no error).
template <const auto& table>
auto* attrs_of(BSTR* Name) {
    // The lookup uses the name's text only; a null e->fn for a written entry is passed on as null
    // too.
    auto* e = catalogue::find<table>(comrt::bstr_view(*Name));
    return e ? e->fn : nullptr;
}

// One attribute request: run the item's function on the host's object, then hand the same object back.
// A request whose name matches a written item but whose Obj holds no object fails with E_POINTER.
template <class I, class Fn>
HRESULT attribute_request(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, I** Obj, I** result,
                          Fn* (*lookup)(BSTR*)) {
    // result is checked and cleared before Name and Obj, so an E_POINTER for either of those still
    // leaves a null result.
    if (!result) return comrt::E_POINTER;
    *result = nullptr;
    if (!Name || !Obj) return comrt::E_POINTER;
    return comrt::guarded([&] {
        // The frame holds its own references to kernel and model for the whole request, as
        // item_context expects.
        auto kernel = com_ptr<IDDKernel>::copy(Kernel);
        auto model = com_ptr<IDDComponentModel>::copy(ComponentModel);
        // The name is copied into a string this request owns, and the lookup receives a pointer to
        // that copy, not to the caller's BSTR.
        bstr name(comrt::bstr_view(*Name));
        BSTR raw = name.get();
        // check_pointer tests *Obj only when a function was found; the function writes its
        // attributes into the host's object in place.
        if (Fn* fn = lookup(&raw)) fn(item_context{kernel.get(), model.get()}, check_pointer(*Obj));
        *result = com_ptr<I>::copy(*Obj).detach();
    });
}

// The item kinds of which the description has no items: the object goes back untouched.
template <class I>
HRESULT empty_request(BSTR* Name, I** Obj, I** result) {
    // Edit displays and write-as-one relations come here; the pointer checks match
    // attribute_request, and no lookup is made.
    if (!result) return comrt::E_POINTER;
    *result = nullptr;
    if (!Name || !Obj) return comrt::E_POINTER;
    *result = com_ptr<I>::copy(*Obj).detach();
    return comrt::S_OK;
}

// The routine is a template argument so that each Init method is one line; the three references
// taken for the call keep the host's objects alive while it runs.
template <void (*routine)(const registration_args&)>
HRESULT registration(IDDComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) {
    return comrt::guarded([&] {
        auto model = com_ptr<IDDComponentModel>::copy(ComponentModel);
        auto commands = com_ptr<IDDItemRefList>::copy(CommandList);
        auto relations = com_ptr<IDDItemRefList>::copy(RelationList);
        routine({model.get(), commands.get(), relations.get()});
    });
}

class data_model final : public comrt::implements<data_model, _DDDataModel, IDDDataModel>, server_object {
public:
    HRESULT GetCompilerAttrs(_Collection** result) override {
        if (!result) return comrt::E_POINTER;
        *result = nullptr;
        // The compiler attributes are always a new, empty collection.
        return comrt::guarded([&] { *result = comrt::create<_Collection>(comrt::CLSID_Collection).detach(); });
    }

    HRESULT InitVariables(IDDComponentModel* m, IDDItemRefList* c, IDDItemRefList* r) override {
        return registration<RegisterVariables>(m, c, r);
    }
    HRESULT InitCommands(IDDComponentModel* m, IDDItemRefList* c, IDDItemRefList* r) override {
        return registration<RegisterCommands>(m, c, r);
    }
    HRESULT InitCollections(IDDComponentModel* m, IDDItemRefList* c, IDDItemRefList* r) override {
        return registration<RegisterCollections>(m, c, r);
    }
    HRESULT InitMenus(IDDComponentModel* m, IDDItemRefList* c, IDDItemRefList* r) override {
        return registration<RegisterMenus>(m, c, r);
    }
    HRESULT InitEditDisplays(IDDComponentModel* m, IDDItemRefList* c, IDDItemRefList* r) override {
        return registration<RegisterEditDisplays>(m, c, r);
    }
    HRESULT InitMethods(IDDComponentModel* m, IDDItemRefList* c, IDDItemRefList* r) override {
        return registration<RegisterMethods>(m, c, r);
    }
    HRESULT InitRelations(IDDComponentModel* m, IDDItemRefList* c, IDDItemRefList* r) override {
        return registration<RegisterRelations>(m, c, r);
    }
    HRESULT InitArrays(IDDComponentModel* m, IDDItemRefList* c, IDDItemRefList* r) override {
        return registration<RegisterArrays>(m, c, r);
    }

    // Arrays, commands, collections, menus and variables take the fn field of their catalogue
    // entry; methods and relations go through the static helpers below, which pick one field of a
    // richer entry.
    HRESULT ComputeArrayAttrs(IDDKernel* k, IDDComponentModel* m, BSTR* n, IDDReferenceArray** o,
                              IDDReferenceArray** r) override {
        return attribute_request(k, m, n, o, r, &attrs_of<catalogue::arrays>);
    }
    HRESULT ComputeCmdAttrs(IDDKernel* k, IDDComponentModel* m, BSTR* n, IDDCommand** o, IDDCommand** r) override {
        return attribute_request(k, m, n, o, r, &attrs_of<catalogue::commands>);
    }
    HRESULT ComputeCollectionAttrs(IDDKernel* k, IDDComponentModel* m, BSTR* n, IDDCollection** o,
                                   IDDCollection** r) override {
        return attribute_request(k, m, n, o, r, &attrs_of<catalogue::collections>);
    }
    HRESULT ComputeEditDisplayAttrs(IDDKernel*, IDDComponentModel*, BSTR* n, IDDEditDisplay** o,
                                    IDDEditDisplay** r) override {
        return empty_request(n, o, r);
    }
    HRESULT ComputeMenuAttrs(IDDKernel* k, IDDComponentModel* m, BSTR* n, IDDMenu** o, IDDMenu** r) override {
        return attribute_request(k, m, n, o, r, &attrs_of<catalogue::menus>);
    }
    HRESULT ComputeMethodAttrs(IDDKernel* k, IDDComponentModel* m, BSTR* n, IDDMethod** o, IDDMethod** r) override {
        // Only the method's attribute function runs here; its body runs through ExecuteMethodBody.
        return attribute_request(k, m, n, o, r, &method_attrs_of);
    }
    HRESULT ComputeRefreshSpecifier(IDDKernel* k, IDDComponentModel* m, BSTR* n, IDDRefreshRelation** o,
                                    IDDRefreshRelation** r) override {
        // Refresh and unit specifiers share catalogue::relations; each entry has a refresh and a
        // unit field, and a null field leaves the object untouched.
        return attribute_request(k, m, n, o, r, &refresh_specifier_of);
    }
    HRESULT ComputeUnitSpecifier(IDDKernel* k, IDDComponentModel* m, BSTR* n, IDDUnitRelation** o,
                                 IDDUnitRelation** r) override {
        return attribute_request(k, m, n, o, r, &unit_specifier_of);
    }
    HRESULT ComputeVarAttrs(IDDKernel* k, IDDComponentModel* m, BSTR* n, IDDVariable** o, IDDVariable** r) override {
        return attribute_request(k, m, n, o, r, &attrs_of<catalogue::variables>);
    }
    HRESULT ComputeWriteAsOneSpecifier(IDDKernel*, IDDComponentModel*, BSTR* n, IDDWriteAsOneRelation** o,
                                       IDDWriteAsOneRelation** r) override {
        return empty_request(n, o, r);
    }

    HRESULT ExecuteMethodBody(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDItem** Obj,
                              VARIANT_BOOL* InAbort) override {
        // There is no result to clear here; a missing Name, Obj or InAbort gives E_POINTER before
        // any work.
        if (!Name || !Obj || !InAbort) return comrt::E_POINTER;
        return comrt::guarded([&] {
            auto kernel = com_ptr<IDDKernel>::copy(Kernel);
            auto model = com_ptr<IDDComponentModel>::copy(ComponentModel);
            DispatchMethodBody(item_context{kernel.get(), model.get()}, Name, Obj, InAbort);
        });
    }

    // No item computes a validity: every method and variable is valid.
    HRESULT ComputeMethodValidity(IDDKernel*, IDDComponentModel*, BSTR*, IDDMethod**, VARIANT_BOOL* result) override {
        return valid(result);
    }
    HRESULT ComputeVarType(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj,
                           IDDVariable** result) override {
        // The type comes from the same item function as the full attributes, so the host receives
        // every attribute, not the type alone.
        return ComputeVarAttrs(Kernel, ComponentModel, Name, Obj, result);
    }
    HRESULT ComputeVarValidity(IDDKernel*, IDDComponentModel*, BSTR*, IDDVariable**, VARIANT_BOOL* result) override {
        return valid(result);
    }

private:
    // Shared by both validity requests: always True, E_POINTER only for a null result.
    static HRESULT valid(VARIANT_BOOL* result) {
        if (!result) return comrt::E_POINTER;
        *result = comrt::VARIANT_TRUE;
        return comrt::S_OK;
    }
    // The attrs field of a method entry; its body field is what DispatchMethodBody runs.
    static method_attrs_fn* method_attrs_of(BSTR* Name) {
        auto* e = catalogue::find<catalogue::methods>(comrt::bstr_view(*Name));
        return e ? e->attrs : nullptr;
    }
    static unit_specifier_fn* unit_specifier_of(BSTR* Name) {
        auto* e = catalogue::find<catalogue::relations>(comrt::bstr_view(*Name));
        return e ? e->unit : nullptr;
    }
    static refresh_specifier_fn* refresh_specifier_of(BSTR* Name) {
        auto* e = catalogue::find<catalogue::relations>(comrt::bstr_view(*Name));
        return e ? e->refresh : nullptr;
    }
};

}  // namespace

// Looks the method up by a copy of its name; an unknown method, or one whose body is null, returns
// with nothing done.
void DispatchMethodBody(const item_context& ctx, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    bstr name(comrt::bstr_view(*Name));
    auto* e = catalogue::find<catalogue::methods>(name.view());
    if (!e || !e->body) return;
    // Only method_run_ended is caught here; any other exception passes up to the caller, which in
    // ExecuteMethodBody is the guard.
    try {
        // The caller's own Name and InAbort go to the body; a body also starts its abort methods
        // through this dispatcher, so it may be re-entered.
        e->body(ctx, Name, Obj, InAbort);
    } catch (const method_run_ended&) {
        // An aborted run whose abort methods have run ends normally.
    }
}

// Makes a new data_model and asks it for the requested interface; a failing QueryInterface result
// goes through check inside the guard.
HRESULT CreateDataModel(const comrt::IID& riid, void** ppv) {
    return comrt::guarded([&] { check(comrt::make_object<data_model>()->QueryInterface(riid, ppv)); });
}

}  // namespace t88
