// A world of device variables that a test shapes freely: which elements the reference arrays have and what
// each collection's members name. A kernel over the session answers element and member lookups of that world
// and passes every other call to the session's own kernel; it records and counts its lookups as the host's
// kernel does, so traces and fault injection see them. Run-time references then run against the world, not
// against however far the items of the device variables are built.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "comrt/comrt.h"
#include "host/calls.h"
#include "host/objects.h"
#include "host/session.h"
#include "hostapi/hostapi.h"

namespace item_testing {

// A collection's members: member name -> the registered item it names.
using members = std::map<std::u16string, std::u16string, std::less<>>;

struct device_world {
    std::map<std::u16string, std::map<int, std::u16string>, std::less<>> arrays;  // array: index -> collection
    std::map<std::u16string, members, std::less<>> collections;

    std::map<int, std::u16string>& device_variables() { return arrays.at(u"deviceVariables"); }

    // As the description builds it: five device variables, reached through the arrays of device variables, of
    // mappable variables and of possible primary variables; each collection with the members the commands and
    // the range reach.
    static device_world described() {
        const std::map<int, std::u16string> all = {
            {0, u"devPressure"}, {1, u"devTemperature"}, {2, u"devScaled"}, {244, u"devPercentRange"}, {245, u"devAO"}};
        device_world w;
        w.arrays = {{u"pvVariables", {{0, u"devPressure"}, {2, u"devScaled"}}},
                    {u"mappableVariables", all},
                    {u"deviceVariables", all}};
        auto device_variable = [](std::u16string classification, std::u16string units, std::u16string value,
                                  std::u16string prefix) {
            return members{{u"CLASSIFICATION", std::move(classification)},
                           {u"DIGITAL_UNITS", std::move(units)},
                           {u"DIGITAL_VALUE", std::move(value)},
                           {u"DATA_QUALITY", prefix + u"_data_quality"},
                           {u"LIMIT_STATUS", prefix + u"_limit_status"},
                           {u"DEVICE_FAMILY_STATUS", prefix + u"_family_status"}};
        };
        w.collections = {
            {u"devPressure", device_variable(u"pressure_classification", u"pressure_units", u"pressure_value",
                                             u"pressure")},
            {u"devTemperature", device_variable(u"temperature_classification", u"temperature_units",
                                                u"temperature_value", u"temperature")},
            {u"devScaled", device_variable(u"scaled_classification", u"scaled_variable_units", u"scaled_value",
                                           u"scaled")},
            {u"devPercentRange", device_variable(u"dummy_variable", u"percent_range_units", u"percentRange",
                                                 u"percent_range")},
            {u"devAO", device_variable(u"dummy_variable", u"ao_units", u"ao_value", u"ao")},
        };
        return w;
    }
};

class world_kernel final : public comrt::implements<world_kernel, hostapi::IDDKernel> {
public:
    world_kernel(host::session& s, device_world w) : session_(s), world_(std::move(w)) {}

    device_world& world() { return world_; }
    // Called with the variable's name before each variable lookup (a read, or a copied label's table).
    std::function<void(const std::u16string&)> before_variable;

    comrt::HRESULT ResolveVariable(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        if (before_variable && Ref && *Ref)
            if (auto* r = host::object_as<host::item_ref>(*Ref)) before_variable(r->name());
        return session_.kernel()->ResolveVariable(Ref, result);
    }
    comrt::HRESULT ResolveReferenceArray(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        return session_.kernel()->ResolveReferenceArray(Ref, result);
    }
    comrt::HRESULT GetElement(hostapi::IDDReferenceArray** Array, comrt::VARIANT* Index,
                              hostapi::IDDItem** result) override {
        auto* array = Array ? host::object_as<host::item>(*Array) : nullptr;
        auto found = array ? world_.arrays.find(array->name()) : world_.arrays.end();
        if (found == world_.arrays.end()) return session_.kernel()->GetElement(Array, Index, result);
        if (auto hr = host::call("IDDKernel.GetElement", Array, Index); comrt::failed(hr)) return hr;
        *result = nullptr;
        for (const auto& [index, collection] : found->second) {
            comrt::variant k(comrt::LONG{index});
            if (comrt::VarCmp(Index, &k) == comrt::VARCMP_EQ) return generic(collection, result);
        }
        return comrt::S_OK;
    }
    comrt::HRESULT GetMember(hostapi::IDDCollection** Collection, comrt::VARIANT* MemberName,
                             hostapi::IDDItem** result) override {
        auto* collection = Collection ? host::object_as<host::item>(*Collection) : nullptr;
        auto found = collection ? world_.collections.find(collection->name()) : world_.collections.end();
        if (found == world_.collections.end()) return session_.kernel()->GetMember(Collection, MemberName, result);
        if (auto hr = host::call("IDDKernel.GetMember", Collection, MemberName); comrt::failed(hr)) return hr;
        *result = nullptr;
        auto m = found->second.find(comrt::bstr_view(MemberName->bstrVal));
        return m == found->second.end() ? comrt::S_OK : generic(m->second, result);
    }
    comrt::HRESULT ResolveMethod(hostapi::IDDItemRef**, comrt::IDispatch**) override { return comrt::E_NOTIMPL; }

private:
    comrt::HRESULT generic(const std::u16string& name, hostapi::IDDItem** result) {
        host::item* it = session_.items().find(name);
        if (!it) return comrt::E_UNEXPECTED;  // the world names an item the library did not register
        return it->identity()->QueryInterface(hostapi::IDDItem::iid, reinterpret_cast<void**>(result));
    }

    host::session& session_;
    device_world world_;
};

template <class I>
using attribute_operation = comrt::HRESULT (hostapi::IDDDataModel::*)(hostapi::IDDKernel*,
                                                                      hostapi::IDDComponentModel*, comrt::BSTR*,
                                                                      I**, I**);

template <class I>
comrt::HRESULT request_with(host::session& s, hostapi::IDDKernel* kernel, host::item& it, attribute_operation<I> op,
                            bool ready_first) {
    if (ready_first) it.before_request();
    return comrt::guarded([&] {
        comrt::com_ptr<I> obj;
        comrt::check(it.identity()->QueryInterface(I::iid, obj.put_void()));
        comrt::bstr name(it.name());
        comrt::BSTR raw = name.get();
        I* slot = obj.detach();
        comrt::com_ptr<I> result;
        comrt::HRESULT hr = (s.data_model()->*op)(kernel, s.component_model(), &raw, &slot, result.put());
        comrt::com_ptr<I>::attach(slot).reset();
        comrt::check(hr);
    });
}

// One attribute request for the item, with `kernel` in place of the session's. The item is readied first as
// the session does (a command's transaction list emptied), unless `ready_first` is false.
inline comrt::HRESULT compute_with(host::session& s, hostapi::IDDKernel* kernel, std::string_view name,
                                   bool ready_first = true) {
    host::item* it = s.find(name);
    if (!it) return comrt::E_INVALIDARG;
    using hostapi::IDDDataModel;
    auto ask = [&](auto operation) { return request_with(s, kernel, *it, operation, ready_first); };
    switch (static_cast<hostapi::ItemKind>(it->kind())) {
    case hostapi::ItemKind::VARIABLE: return ask(&IDDDataModel::ComputeVarAttrs);
    case hostapi::ItemKind::COMMAND: return ask(&IDDDataModel::ComputeCmdAttrs);
    case hostapi::ItemKind::COLLECTION: return ask(&IDDDataModel::ComputeCollectionAttrs);
    case hostapi::ItemKind::REFERENCE_ARRAY: return ask(&IDDDataModel::ComputeArrayAttrs);
    case hostapi::ItemKind::UNIT: return ask(&IDDDataModel::ComputeUnitSpecifier);
    case hostapi::ItemKind::REFRESH: return ask(&IDDDataModel::ComputeRefreshSpecifier);
    default: return comrt::E_NOTIMPL;
    }
}

}  // namespace item_testing
