// A session's attribute requests: each item computed once per request, on demand when the library asks about it,
// afresh in a pass only when it or the values it read changed; and why an item's last request failed.
#include "host/session.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "host/calls.h"
#include "host/enum_names.h"
#include "host/failure_text.h"
#include "host/property_store.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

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

}  // namespace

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

failure session::failure_of(const item& it) const {
    auto f = failures_.find(&it);
    return f == failures_.end() ? failure{} : f->second;
}

}  // namespace host
