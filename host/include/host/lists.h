// The lists the library fills: elements in order, enumerated as automation collections are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "comrt/comrt.h"
#include "host/calls.h"
#include "host/json_writer.h"
#include "host/object.h"
#include "hostapi/hostapi.h"

namespace host {

class snapshot;  // the tests' (tests/support/snapshot.h), which takes a session back to a moment

// The elements of a list in order: objects as VT_DISPATCH, plain values as they came.
class list_base : public object {
public:
    const std::vector<comrt::variant>& elements() const { return elements_; }
    std::size_t size() const { return elements_.size(); }
    // The host object of element i (0-based); null for a plain value or a foreign object.
    object* element(std::size_t i) const;
    void clear() {
        ++changes_;
        elements_.clear();
    }
    void write_json(json_writer& w) const override;  // an array
    list_base* as_list() override { return this; }

protected:
    // Before k (> 0) inserts ahead of element k, After k behind element k; both 0 appends; positions past
    // the end append; negative positions, and both given, are E_INVALIDARG.
    comrt::HRESULT insert(comrt::IDispatch* element, const comrt::LONG* before, const comrt::LONG* after);
    comrt::HRESULT append(comrt::IDispatch* element);
    comrt::HRESULT append(const comrt::VARIANT* v);
    // The answer to IDispatch::Invoke(DISPID_NEWENUM): an IEnumVARIANT over the elements, as VT_UNKNOWN.
    comrt::HRESULT enumerate(comrt::VARIANT* result) const;

private:
    friend class snapshot;
    std::vector<comrt::variant> elements_;
    std::uint64_t changes_ = 0;
};

// A list class: answers the enumerator through IDispatch::Invoke, as automation collections do.
template <class D, class I>
class list_object : public com_object<D, list_base, I> {
public:
    comrt::HRESULT Invoke(comrt::DISPID id, comrt::REFIID, comrt::LCID, std::uint16_t, comrt::DISPPARAMS*,
                          comrt::VARIANT* result, comrt::EXCEPINFO*, std::uint32_t*) override {
        if (id != comrt::DISPID_NEWENUM) return comrt::DISP_E_MEMBERNOTFOUND;
        if (auto hr = call(qualified{D::interface_name, "_NewEnum"}); comrt::failed(hr)) return hr;
        if (!result) return comrt::E_POINTER;
        return this->enumerate(result);
    }
};

// CommandList and RelationList.
class item_ref_list final : public list_object<item_ref_list, hostapi::IDDItemRefList> {
public:
    static constexpr const char* interface_name = "IDDItemRefList";
    const char* class_name() const override { return "ItemRefList"; }

    comrt::HRESULT Add(hostapi::IDDItemRef** Ref, comrt::LONG* Before, comrt::LONG* After) override;
};

}  // namespace host
