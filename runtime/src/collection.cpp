#include "comrt/collection.h"

#include <cmath>
#include <optional>
#include <vector>

#include "comrt/classes.h"
#include "comrt/text.h"

namespace comrt {

namespace {

// Keys compare as texts without regard to case, by the simple case folding of each character.
bool same_key(std::u16string_view a, std::u16string_view b) {
    const char16_t *p = a.data(), *p_end = p + a.size(), *q = b.data(), *q_end = q + b.size();
    while (p != p_end && q != q_end)
        if (fold_case(next_code_point(p, p_end)) != fold_case(next_code_point(q, q_end))) return false;
    return p == p_end && q == q_end;
}

// A fraction rounds to the nearest whole number, a half to the even one, as the runtime's conversions round.
double half_to_even(double x) {
    double r = std::round(x);  // halves away from zero
    return std::fabs(x - std::trunc(x)) == 0.5 ? 2 * std::round(x / 2) : r;
}

class variant_enumerator final : public implements<variant_enumerator, IEnumVARIANT> {
public:
    explicit variant_enumerator(std::vector<variant> values, std::size_t pos = 0)
        : values_(std::move(values)), pos_(pos) {}

    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override {
        if (!rgVar && celt) return E_POINTER;
        ULONG n = 0;
        for (; n < celt && pos_ < values_.size(); ++n, ++pos_) {
            VariantInit(&rgVar[n]);
            HRESULT hr = VariantCopy(&rgVar[n], &values_[pos_]);
            if (failed(hr)) {
                for (ULONG k = 0; k < n; ++k) VariantClear(&rgVar[k]);
                return hr;
            }
        }
        if (pCeltFetched) *pCeltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override {
        std::size_t left = values_.size() - pos_;
        pos_ += celt < left ? celt : left;
        return celt <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        return guarded([&] { *ppEnum = make_object<variant_enumerator>(values_, pos_).detach(); });
    }

private:
    std::vector<variant> values_;
    std::size_t pos_;
};

class collection final : public implements<collection, ICollection> {
public:
    // The result is an out parameter: whatever it holds on the way in is not ours to free.
    HRESULT Item(VARIANT* index, VARIANT* result) override {
        if (!result) return E_POINTER;
        VariantInit(result);
        if (!index) return E_POINTER;
        return guarded([&] {
            std::size_t pos = find(*index);
            check(VariantCopy(result, &items_[pos].value));
        });
    }
    // Before and After name an item by position or key, as Item does; at most one of them may be given.
    HRESULT Add(VARIANT* item, VARIANT* key, VARIANT* before, VARIANT* after) override {
        if (!item) return E_POINTER;
        return guarded([&] {
            entry e;
            check(VariantCopyInd(&e.value, item));  // a by-reference item is stored by value
            if (!omitted(key)) {
                variant k;
                check(VariantCopyInd(&k, key));
                if (k.vt != VT_BSTR) throw hresult_error(DISP_E_TYPEMISMATCH);
                e.key = std::u16string(bstr_view(k.bstrVal));
                for (auto& x : items_)
                    if (x.key && same_key(*x.key, *e.key)) throw hresult_error(E_INVALIDARG);  // keys are unique
            }
            std::size_t at = items_.size();
            if (!omitted(before) && !omitted(after)) throw hresult_error(E_INVALIDARG);
            if (!omitted(before)) at = find(*before);
            if (!omitted(after)) at = find(*after) + 1;
            items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(e));
        });
    }
    HRESULT Count(LONG* result) override {
        if (!result) return E_POINTER;
        *result = static_cast<LONG>(items_.size());
        return S_OK;
    }
    HRESULT Remove(VARIANT* index) override {
        if (!index) return E_POINTER;
        return guarded([&] { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(find(*index))); });
    }
    HRESULT _NewEnum(IUnknown** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        return guarded([&] {
            std::vector<variant> values;
            values.reserve(items_.size());
            for (auto& e : items_) values.push_back(e.value);
            *result = make_object<variant_enumerator>(std::move(values)).detach();
        });
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, std::uint16_t, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   std::uint32_t*) override {
        if (id != DISPID_NEWENUM) return DISP_E_MEMBERNOTFOUND;
        if (!result) return E_POINTER;
        IUnknown* e = nullptr;
        HRESULT hr = _NewEnum(&e);
        if (failed(hr)) return hr;
        VariantInit(result);
        result->vt = VT_UNKNOWN;
        result->punkVal = e;
        return S_OK;
    }

private:
    struct entry {
        variant value;
        std::optional<std::u16string> key;
    };

    // An argument left out: none given, EMPTY, or the error value a caller passes for a missing one; directly
    // or through one reference (a deeper one is no argument left out, and VariantCopyInd refuses it).
    static bool omitted(const VARIANT* v) {
        if (v && v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
        return !v || v->vt == VT_EMPTY || v->vt == VT_ERROR;
    }

    // Index by 1-based position (any number; a fraction rounds half to even) or by key (a string, in any case).
    std::size_t find(const VARIANT& index) const {
        variant i;
        check(VariantCopyInd(&i, &index));
        if (i.vt == VT_BSTR) {
            for (std::size_t k = 0; k < items_.size(); ++k)
                if (items_[k].key && same_key(*items_[k].key, bstr_view(i.bstrVal))) return k;
            throw hresult_error(E_INVALIDARG);
        }
        double pos;
        switch (i.vt) {
        case VT_I1: pos = i.cVal; break;
        case VT_UI1: pos = i.bVal; break;
        case VT_I2: pos = i.iVal; break;
        case VT_UI2: pos = i.uiVal; break;
        case VT_I4: pos = i.lVal; break;
        case VT_UI4: pos = i.ulVal; break;
        case VT_I8: pos = static_cast<double>(i.llVal); break;
        case VT_UI8: pos = static_cast<double>(i.ullVal); break;
        case VT_R4: pos = half_to_even(i.fltVal); break;
        case VT_R8: pos = half_to_even(i.dblVal); break;
        default: throw hresult_error(DISP_E_TYPEMISMATCH);
        }
        // NaN is no position either: every comparison with it is false.
        if (!(pos >= 1 && pos <= static_cast<double>(items_.size()))) throw hresult_error(DISP_E_BADINDEX);
        return static_cast<std::size_t>(pos) - 1;
    }

    std::vector<entry> items_;
};

// The runtime serves the standard collection class itself.
const bool registered = [] {
    RegisterClass(CLSID_Collection, [](REFIID riid, void** ppv) -> HRESULT {
        return guarded([&] {
            auto c = make_object<collection>();
            check(c->QueryInterface(riid, ppv));
        });
    });
    return true;
}();

}  // namespace

HRESULT CreateVariantEnumerator(const VARIANT* values, ULONG count, IEnumVARIANT** result) {
    if (!result || (!values && count)) return E_POINTER;
    *result = nullptr;
    return guarded([&] {
        std::vector<variant> copy;
        copy.reserve(count);
        for (ULONG i = 0; i < count; ++i) copy.emplace_back(values[i]);
        *result = make_object<variant_enumerator>(std::move(copy)).detach();
    });
}

HRESULT GetEnumerator(IDispatch* collection, IEnumVARIANT** result) {
    if (!collection || !result) return E_POINTER;
    *result = nullptr;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    variant v;
    HRESULT hr = collection->Invoke(DISPID_NEWENUM, IID{}, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &v,
                                    nullptr, nullptr);
    if (failed(hr)) return hr;
    if ((v.vt != VT_UNKNOWN && v.vt != VT_DISPATCH) || !v.punkVal) return E_NOINTERFACE;
    return v.punkVal->QueryInterface(IEnumVARIANT::iid, reinterpret_cast<void**>(result));
}

}  // namespace comrt
