// The status buffer of a method run.
#pragma once

#include <cstdint>

#include "host/objects.h"

namespace host {

// DDByteArray. The bytes are properties of the object ("Size", "Bytes" by position).
class byte_array final : public com_object<byte_array, object, hostapi::IDDByteArray> {
public:
    static constexpr const char* interface_name = "IDDByteArray";
    const char* class_name() const override { return "DDByteArray"; }

    comrt::HRESULT put_Size(comrt::SHORT Size) override;
    comrt::HRESULT get_Item(comrt::SHORT Index, comrt::BYTE* result) override;  // DISP_E_BADINDEX out of range

    std::int32_t size() const;
    comrt::BYTE byte(std::int32_t index) const;  // 0 out of range
    // The host's own write; false when the index is out of range.
    bool set_byte(std::int32_t index, comrt::BYTE value);
};

}  // namespace host
