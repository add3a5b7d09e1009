// Methods: the item, and the byte array that holds a method's character-array local.
#include "classes.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

class method final : public item_object<method, IDDMethod> {
public:
    static constexpr const char* interface_name = "IDDMethod";
    const char* class_name() const override { return "DDMethod"; }

    HRESULT put_Label(BSTR Text) override {
        if (auto hr = call("IDDMethod.put_Label", Text); failed(hr)) return hr;
        return store("Label", Text);
    }
    HRESULT put_Help(BSTR Text) override {
        if (auto hr = call("IDDMethod.put_Help", Text); failed(hr)) return hr;
        return store("Help", Text);
    }
};

// The bytes live in the property store as "Bytes": one UI1 per byte, by position.
class byte_array final : public com_object<byte_array, object, IDDByteArray> {
public:
    static constexpr const char* interface_name = "IDDByteArray";
    const char* class_name() const override { return "DDByteArray"; }

    HRESULT put_Size(SHORT Size) override {
        if (auto hr = call("IDDByteArray.put_Size", Size); failed(hr)) return hr;
        if (Size < 0) return E_INVALIDARG;
        return guarded([&] {
            props().set("Size", std::int32_t{Size});
            for (std::int32_t i = 0; i < Size; ++i)
                if (!props().get_at("Bytes", i)) props().set_at("Bytes", i, std::int32_t{0});
        });
    }
    // Out of range: DISP_E_BADINDEX.
    HRESULT get_Item(SHORT Index, BYTE* result) override {
        if (auto hr = call("IDDByteArray.get_Item", Index); failed(hr)) return hr;
        if (!result) return E_POINTER;
        if (Index < 0 || Index >= props().integer("Size").value_or(0)) return DISP_E_BADINDEX;
        const value* v = props().get_at("Bytes", Index);
        *result = static_cast<BYTE>(v ? std::get<std::int32_t>(*v) : 0);
        return S_OK;
    }
};

}  // namespace

std::span<const class_entry> method_classes() {
    static const class_entry entries[] = {
        {CLSID_DDMethod, "DDMethod", create_instance<method>},
        {CLSID_DDByteArray, "DDByteArray", create_instance<byte_array>},
    };
    return entries;
}

}  // namespace host
