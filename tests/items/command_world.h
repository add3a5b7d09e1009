// A device-variable world that a test shapes freely: which elements `deviceVariables` has and what each
// collection's members name. A kernel over the session answers element and member lookups from it and
// passes everything else to the session's own kernel; it records and counts its calls as the host's kernel
// does, so traces and fault injection see them.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "comrt/comrt.h"
#include "host/calls.h"
#include "host/objects.h"
#include "host/session.h"
#include "hostapi/hostapi.h"

namespace item_testing {

// collection name -> member name -> registered item that the member names
using members = std::map<std::u16string, std::u16string, std::less<>>;

struct device_world {
    std::map<int, std::u16string> elements;           // deviceVariables: index -> collection
    std::map<std::u16string, members, std::less<>> collections;

    // As the description builds it: five device variables, each collection with the members the commands
    // reach.
    static device_world described() {
        device_world w;
        w.elements = {{0, u"devPressure"},
                      {1, u"devTemperature"},
                      {2, u"devScaled"},
                      {244, u"devPercentRange"},
                      {245, u"devAO"}};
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

    comrt::HRESULT ResolveVariable(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        return session_.kernel()->ResolveVariable(Ref, result);
    }
    comrt::HRESULT ResolveReferenceArray(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        return session_.kernel()->ResolveReferenceArray(Ref, result);
    }
    comrt::HRESULT GetElement(hostapi::IDDReferenceArray** Array, comrt::VARIANT* Index,
                              hostapi::IDDItem** result) override {
        if (auto hr = host::call("IDDKernel.GetElement", Array, Index); comrt::failed(hr)) return hr;
        *result = nullptr;
        for (const auto& [index, collection] : world_.elements) {
            comrt::variant k(comrt::LONG{index});
            if (comrt::VarCmp(Index, &k) == comrt::VARCMP_EQ) return generic(collection, result);
        }
        return comrt::S_OK;
    }
    comrt::HRESULT GetMember(hostapi::IDDCollection** Collection, comrt::VARIANT* MemberName,
                             hostapi::IDDItem** result) override {
        if (auto hr = host::call("IDDKernel.GetMember", Collection, MemberName); comrt::failed(hr)) return hr;
        *result = nullptr;
        auto* c = host::object_as<host::item>(*Collection);
        auto found = c ? world_.collections.find(c->name()) : world_.collections.end();
        if (found == world_.collections.end()) return comrt::S_OK;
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

// One attribute request for a command, with the world's kernel in place of the session's; the command's
// transaction list is emptied first, as the session does, unless `empty_first` is false.
inline comrt::HRESULT compute_command(host::session& s, hostapi::IDDKernel* kernel, std::u16string_view name,
                                      bool empty_first = true) {
    host::item* it = s.items().find(name);
    if (!it) return comrt::E_INVALIDARG;
    if (empty_first) it->before_request();
    return comrt::guarded([&] {
        comrt::com_ptr<hostapi::IDDCommand> obj;
        comrt::check(it->identity()->QueryInterface(hostapi::IDDCommand::iid, obj.put_void()));
        comrt::bstr n(name);
        comrt::BSTR raw = n.get();
        hostapi::IDDCommand* slot = obj.detach();
        comrt::com_ptr<hostapi::IDDCommand> result;
        comrt::HRESULT hr = s.data_model()->ComputeCmdAttrs(kernel, s.component_model(), &raw, &slot, result.put());
        comrt::com_ptr<hostapi::IDDCommand>::attach(slot).reset();
        comrt::check(hr);
    });
}

}  // namespace item_testing
