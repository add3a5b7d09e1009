// The library's resources: the two icons, the string table, the version block, the type library and the
// interface identifier resources. The runtime reads them by type and name.
#include "resources/resources.h"

#include <array>
#include <cstdint>

#include "hostapi/library_ids.h"

namespace t88::resources {

namespace {

using comrt::icon_image;

// The standard 16-colour palette.
constexpr std::uint32_t palette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Packs rows of palette digits (one hex digit a pixel) into 4-bit pixels, two a byte.
template <std::size_t W, std::size_t H>
constexpr std::array<std::uint8_t, W * H / 2> pack(const char (&rows)[W * H + 1]) {
    // The rows parameter takes exactly W*H characters plus the terminator, so a picture literal
    // with a row too long or too short does not compile. out is value-initialised and then filled
    // with W*H/2 bytes: 512 for a 32x32 picture, 128 for a 16x16 one.
    std::array<std::uint8_t, W * H / 2> out{};
    // Maps '0'–'9' to 0–9 and uppercase 'A'–'F' to 10–15. Only uppercase letters give palette
    // indexes, since a lowercase 'a' would give 42.
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    // Steps two pixels at a time, and the left pixel goes into the high nibble. The pair "04"
    // packs to 0x04 and "F4" to 0xF4.
    for (std::size_t i = 0; i < W * H; i += 2)
        out[i / 2] = static_cast<std::uint8_t>(digit(rows[i]) << 4 | digit(rows[i + 1]));
    // Each result is kept in a namespace-scope constexpr variable below, so the bytes an icon
    // record points at last as long as the library.
    return out;
}

// The manufacturer's mark.
constexpr auto maker32 = pack<32, 32>(
    "00000000000000000000000000000000"
    "04444444444444444444444444444440"
    "04444444444444444444444444444440"
    "04444444444444444444444444444440"
    "044444444444FFFFFFFF444444444440"
    "0444444444FFFFFFFFFFFF4444444440"
    "04444444FFFFFFFFFFFFFFFF44444440"
    "0444444FFFFFFFFFFFFFFFFFF4444440"
    "044444FFFFFFFF4444FFFFFFFF444440"
    "044444FFFFFF44444444FFFFFF444440"
    "04444FFFFFF4444444444FFFFFF44440"
    "04444FFFFF444444444444FFFFF44440"
    "0444FFFFF44444444444444FFFFF4440"
    "0444FFFFF44444444444444FFFFF4440"
    "0444FFFF4444444444444444FFFF4440"
    "0444FFFF4444444444444444FFFF4440"
    "0444FFFF4444444444444444FFFF4440"
    "0444FFFF4444444444444444FFFF4440"
    "0444FFFFF44444444444444FFFFF4440"
    "0444FFFFF4444444444BB44FFFFF4440"
    "04444FFFFF4444444444BBFFFFF44440"
    "04444FFFFFF4444444444BBFFFF44440"
    "044444FFFFFF44444444FFBBFF444440"
    "044444FFFFFFFF4444FFFFFBBF444440"
    "0444444FFFFFFFFFFFFFFFFFBB444440"
    "04444444FFFFFFFFFFFFFFFF4BB44440"
    "0444444444FFFFFFFFFFFF4444444440"
    "044444444444FFFFFFFF444444444440"
    "04444444444444444444444444444440"
    "04444444444444444444444444444440"
    "04444444444444444444444444444440"
    "00000000000000000000000000000000");
// The 16x16 counterpart of maker32; the two become icons 1 and 2 and are grouped under one group
// resource.
constexpr auto maker16 = pack<16, 16>(
    "0000000000000000"
    "0444444444444440"
    "04444FFFFFF44440"
    "0444FFFFFFFF4440"
    "044FFF4444FFF440"
    "04FFF444444FFF40"
    "04FF44444444FF40"
    "04FF44444444FF40"
    "04FF44444444FF40"
    "04FF44444BB4FF40"
    "04FFF44444BBFF40"
    "044FFF4444FBB440"
    "0444FFFFFFFF4440"
    "04444FFFFFF44440"
    "0444444444444440"
    "0000000000000000");

// A pressure gauge on its process connection.
constexpr auto device32 = pack<32, 32>(
    "66666666666666666666666666666666"
    "66666666666666666666666666666666"
    "66666666666666666666666666666666"
    "66666666666688888888666666666666"
    "66666666668888888888886666666666"
    "666666666888FFFFFFFF888666666666"
    "6666666688FFFFFFFFFFFF8866666666"
    "666666688FFFFFFFFFFFFFF886666666"
    "666666888FFFFFFFFFFF9FF888666666"
    "66666688FFFFFFFFFFF99FFF88666666"
    "66666688FFFFFFFFFF9FFFFF88666666"
    "6666688FFFFFFFFFFF9FFFFFF8866666"
    "6666688FFFFFFFFF99FFFFFFF8866666"
    "6666688FFFFFFFFF0FFFFFFFF8866666"
    "6666688FFFFFFFFFFFFFFFFFF8866666"
    "6666688FFFFFFFFFFFFFFFFFF8866666"
    "66666688FFFFFFFFFFFFFFFF88666666"
    "66666688FFFFFFFFFFFFFFFF88666666"
    "666666888FFFFFFFFFFFFFF888666666"
    "6666666888FFFFFFFFFFFF8886666666"
    "66666666888FFFFFFFFFF88866666666"
    "666666666888FFFFFFFF888666666666"
    "66666666668888888888886666666666"
    "66666666666677777778666666666666"
    "66666666666677777776666666666666"
    "66666666666677777776666666666666"
    "66666666666677777776666666666666"
    "66666666666677777776666666666666"
    "66666666666677777776666666666666"
    "66666666666677777776666666666666"
    "66666666666677777776666666666666"
    "66666666666666666666666666666666");
// The 16x16 counterpart of device32; it becomes icon 4, beside icon 3 in the device group.
constexpr auto device16 = pack<16, 16>(
    "6666666666666666"
    "6666668888666666"
    "6666688FF8866666"
    "66668FFFFFF86666"
    "6668FFFFFF9F8666"
    "6668FFFFF9FF8666"
    "6668FFFF0FFF8666"
    "6668FFFFFFFF8666"
    "6668FFFFFFFF8666"
    "66688FFFFFF88666"
    "666688FFFF886666"
    "6666677777866666"
    "6666677777666666"
    "6666677777666666"
    "6666677777666666"
    "6666666666666666");

// The digit in each name is the RT_ICON id the table below gives that image. All four images share
// the one palette and point into the packed arrays above.
constexpr icon_image icon1{32, 32, 16, palette, maker32.data()};
constexpr icon_image icon2{16, 16, 16, palette, maker16.data()};
constexpr icon_image icon3{32, 32, 16, palette, device32.data()};
constexpr icon_image icon4{16, 16, 16, palette, device16.data()};
// The ids a group lists must match RT_ICON entries in the table, and the 2 in each group below
// equals the length of its list.
constexpr int maker_icons[] = {1, 2};
constexpr int device_icons[] = {3, 4};
// Registered under manufacturer_icon (100) and device_icon (101) from resources.h; those names are
// how the runtime finds each pair.
constexpr comrt::icon_group maker_group{maker_icons, 2};
constexpr comrt::icon_group device_group{device_icons, 2};

// String resource 1000. Its table entry subtracts one char16_t from the size, so the terminator is
// not part of the resource.
constexpr char16_t string1000[] = u"QRVHART";

constexpr comrt::version_string version_strings[] = {
    {u"CompanyName", u"Veltrin"},
    {u"ProductName", u"T88 V02.02"},
    {u"FileVersion", u"1.04.0181"},
    {u"ProductVersion", u"1.4.181.1"},
    {u"InternalName", u"DDCQRVH48150202"},
    {u"OriginalFilename", u"DDCQRVH48150202.dll"},
    {u"OLESelfRegister", u""},
};
// std::size keeps the row count in step with version_strings, so adding a row needs no other
// change.
constexpr comrt::version_info version{
    {1, 4, 181, 1}, {1, 4, 0, 181}, 2, 0x40004, 0, comrt::LANG_EN_US, 1200, version_strings, std::size(version_strings),
};

// A 32-bit length, 16, then the identifier as its 16-byte structure.
struct iid_resource {
    // Always 16, the byte size of the identifier that follows.
    std::uint32_t length;
    comrt::GUID iid;
};
// Guards the layout of 4 bytes of length and 16 of identifier with no padding, since sizeof is
// what the table records as the resource's size.
static_assert(sizeof(iid_resource) == 20);
// Both identifiers come from hostapi/library_ids.h, and each is stored behind the length 16.
constexpr iid_resource iid_data_model{16, hostapi::IID_DDDataModelDefault};
constexpr iid_resource iid_kernel_information{16, hostapi::IID_KernelInformationDefault};

// The type library, described in the runtime's text form: the library, what it imports, and its four
// type descriptions in order.
constexpr char typelib[] =
    "library DDCQRVH48150202 {5E1D7C20-3B44-4A8F-9D02-6C71B0E3A915} 1.0 lcid=0x0409\n"
    "importlib STDOLE2.TLB 2.0\n"
    "importlib DDCHartComps.dll {5E86A626-92F9-11D4-80F3-00E0291221F9} 0.24\n"
    "dispinterface _KernelInformation {7D90B3E4-2C61-4F5A-B8E2-05A4D16C9F37} 1.0 hidden,dual,nonextensible,oleautomation base=IDispatch\n"
    "coclass KernelInformation {0B6F2D91-7E35-4C08-A1D4-92E5F3C7B604} 1.0 creatable default=_KernelInformation implements=IKernelInformation\n"
    "dispinterface _DDDataModel {9C2E47A1-D053-4B19-86FA-E2B7305D14C8} 1.0 hidden,dual,nonextensible,oleautomation base=IDispatch\n"
    "coclass DDDataModel {E3A05C72-19D8-4B6E-8F41-3D27C9A0E851} 1.0 creatable default=_DDDataModel implements=IDDDataModel\n";

// Custom types are named by string and standard ones by comrt constants. The type library and the
// two identifiers are language-neutral; every other entry is US English. The type library's size
// drops its terminating NUL.
constexpr comrt::resource entries[] = {
    {"TYPELIB", 1, comrt::LANG_NEUTRAL, typelib, sizeof typelib - 1},
    {"_IID_DDDATAMODEL", 1, comrt::LANG_NEUTRAL, &iid_data_model, sizeof iid_data_model},
    {"_IID_KERNELINFORMATION", 1, comrt::LANG_NEUTRAL, &iid_kernel_information, sizeof iid_kernel_information},
    {comrt::RT_ICON, 1, comrt::LANG_EN_US, &icon1, sizeof icon1},
    {comrt::RT_ICON, 2, comrt::LANG_EN_US, &icon2, sizeof icon2},
    {comrt::RT_ICON, 3, comrt::LANG_EN_US, &icon3, sizeof icon3},
    {comrt::RT_ICON, 4, comrt::LANG_EN_US, &icon4, sizeof icon4},
    {comrt::RT_GROUP_ICON, manufacturer_icon, comrt::LANG_EN_US, &maker_group, sizeof maker_group},
    {comrt::RT_GROUP_ICON, device_icon, comrt::LANG_EN_US, &device_group, sizeof device_group},
    {comrt::RT_STRING, 1000, comrt::LANG_EN_US, string1000, sizeof string1000 - sizeof(char16_t)},
    {comrt::RT_VERSION, 1, comrt::LANG_EN_US, &version, sizeof version},
};

}  // namespace

const comrt::resource_table table{entries, std::size(entries)};

}  // namespace t88::resources
