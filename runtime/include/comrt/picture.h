// Picture objects made from a module's icon resources.
#pragma once

#include "comrt/implements.h"

namespace comrt {

struct IPictureDisp : IDispatch {
    using base_interface = IDispatch;
    static constexpr IID iid = guid("{5503F596-E527-4767-8230-E021D387232A}");
    virtual HRESULT get_Type(SHORT* result) = 0;            // 3: icon
    virtual HRESULT get_ImageCount(LONG* result) = 0;       // images of the icon group
    virtual HRESULT GetImageSize(LONG image, LONG* width, LONG* height) = 0;
    virtual HRESULT GetImageColours(LONG image, LONG* result) = 0;
    virtual HRESULT GetPixel(LONG image, LONG x, LONG y, ULONG* rgb) = 0;  // 0x00RRGGBB
};

inline constexpr SHORT PICTYPE_ICON = 3;

}  // namespace comrt
