// Methods: the item, and the status buffer of a method run.
#include "classes.h"
#include "host/byte_array.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

// Method item: the label and help texts are kept as properties once the call trace step succeeds.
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

}  // namespace

// ---- byte array -------------------------------------------------------------------------------------------

HRESULT byte_array::put_Size(SHORT Size) {
    // The trace step runs before the range check, so a negative size is traced and then refused.
    // Growing fills only the missing slots with 0 and keeps the existing ones. Shrinking erases
    // nothing: setting the size to 4, then 2, then 4 again brings bytes 2 and 3 back with their
    // old values. In between, byte() and get_Item hide them.
    if (auto hr = call("IDDByteArray.put_Size", Size); failed(hr)) return hr;
    if (Size < 0) return E_INVALIDARG;
    return guarded([&] {
        props().set("Size", std::int32_t{Size});
        for (std::int32_t i = 0; i < Size; ++i)
            if (!props().get_at("Bytes", i)) props().set_at("Bytes", i, std::int32_t{0});
    });
}

HRESULT byte_array::get_Item(SHORT Index, BYTE* result) {
    if (auto hr = call("IDDByteArray.get_Item", Index); failed(hr)) return hr;
    if (!result) return E_POINTER;
    // The index is checked against the current Size, not against how many bytes are stored.
    if (Index < 0 || Index >= size()) return DISP_E_BADINDEX;
    *result = byte(Index);
    return S_OK;
}

// An array whose size was never set has size 0.
std::int32_t byte_array::size() const { return props().integer("Size").value_or(0); }

// Any index outside 0 to size-1, any missing slot and any non-integer slot all read as 0.
BYTE byte_array::byte(std::int32_t index) const {
    const value* v = index >= 0 && index < size() ? props().get_at("Bytes", index) : nullptr;
    const std::int32_t* b = v ? std::get_if<std::int32_t>(v) : nullptr;
    return static_cast<BYTE>(b ? *b : 0);
}

// Only stores inside the current size; this never grows the array.
bool byte_array::set_byte(std::int32_t index, BYTE value) {
    if (index < 0 || index >= size()) return false;
    props().set_at("Bytes", index, std::int32_t{value});
    return true;
}

// Both classes join the class table through all_classes.
std::span<const class_entry> method_classes() {
    static const class_entry entries[] = {
        {CLSID_DDMethod, "DDMethod", create_instance<method>},
        {CLSID_DDByteArray, "DDByteArray", create_instance<byte_array>},
    };
    return entries;
}

}  // namespace host
