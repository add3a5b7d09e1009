// KernelInformation: who the device is. Every answer is a constant but the icons, which come from the
// library's own resources, and the folder, which the runtime reports.
#include <array>

#include "frame/server.h"
#include "resources/resources.h"

namespace t88 {

namespace {

// The menus behind the host's standard menu entries 1 to 12; any other entry has none.
constexpr std::array<std::u16string_view, 12> standard_menus = {
    u"upload_variables",
    u"upload_variables",
    u"root_menu",
    u"__DDC__process_variables",
    u"__DDC__process_variables",
    u"__DDC__status_display",
    u"", u"", u"", u"", u"", u"",
};

// Every text answer goes through here: result is cleared first, then given a new BSTR copy of the
// value, detached for the caller.
HRESULT text(std::u16string_view value, BSTR* result) {
    if (!result) return comrt::E_POINTER;
    *result = nullptr;
    return comrt::guarded([&] { *result = bstr(value).detach(); });
}

// Holds no state: each property returns the same constant, icon or folder on every call.
class kernel_information final
    : public comrt::implements<kernel_information, _KernelInformation, IKernelInformation>,
      server_object {
public:
    HRESULT get_ManufacturerIcon(comrt::IPictureDisp** result) override { return icon(resources::manufacturer_icon, result); }
    HRESULT get_ManufacturerName(BSTR* result) override { return text(u"QUARNDALE", result); }
    HRESULT get_DeviceIcon(comrt::IPictureDisp** result) override { return icon(resources::device_icon, result); }
    HRESULT get_DeviceName(BSTR* result) override { return text(u"T88 V02.02", result); }
    HRESULT get_DeviceDescription(BSTR* result) override { return text(u"Pressure()", result); }
    HRESULT get_ExternalHelpFile(BSTR* result) override { return text(u"", result); }
    HRESULT get_StdMenuEntry(LONG MenuId, BSTR* result) override {
        // Ids 1 to 12 map to indices 0 to 11: id 3 gives root_menu, id 7 the empty text; 0,
        // negatives and 13 or more give the empty text without indexing the array.
        bool known = MenuId >= 1 && MenuId <= static_cast<LONG>(standard_menus.size());
        return text(known ? standard_menus[static_cast<std::size_t>(MenuId - 1)] : u"", result);
    }
    // No extended menus: every entry name is empty, and the description call returns S_OK without
    // writing its outputs.
    HRESULT get_ExtMenuEntry(LONG, BSTR* result) override { return text(u"", result); }
    HRESULT GetExtMenuDescription(LONG, LONG*, BSTR*, BSTR*) override { return comrt::S_OK; }
    HRESULT get_ServerPath(BSTR* result) override {
        if (!result) return comrt::E_POINTER;
        *result = nullptr;
        // The folder is the one holding this library's own file, found through module_address.
        return comrt::GetModuleFolder(module_address(), result);
    }
    HRESULT get_ServerName(BSTR* result) override { return text(u"DDCQRVH48150202.dll", result); }
    HRESULT get_GetLocalVersion(BSTR* result) override { return text(u" 1.4.181.1", result); }

private:
    // Icons are loaded by resource group from this library's file, after the null check and
    // clearing of result that every answer here shares.
    static HRESULT icon(int group, comrt::IPictureDisp** result) {
        if (!result) return comrt::E_POINTER;
        *result = nullptr;
        return comrt::LoadIconPicture(module_address(), group, result);
    }
};

}  // namespace

// Makes a new kernel_information and asks it for the requested interface, with the failing result
// passed through check inside the guard.
HRESULT CreateKernelInformation(const comrt::IID& riid, void** ppv) {
    return comrt::guarded([&] { check(comrt::make_object<kernel_information>()->QueryInterface(riid, ppv)); });
}

}  // namespace t88
