/*
 * Exercises the built library as a host sees it once the runtime has loaded it: the entry points
 * it exports, the classes its factory serves, when it may be unloaded, the constants, menus and
 * icons its kernel-information object answers, the resources it carries and its self-registration.
 * Each test makes its own loaded_library, which unloads at the end of its scope, so objects made
 * from it live in inner blocks or are released before then. Unloading is allowed only while no
 * object and no factory lock is outstanding.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "library_fixture.h"

using namespace comrt;
using namespace hostapi;
using testing_support::loaded_library;

namespace {

// Calls the BSTR getter `op` on `k` through the member pointer, expects S_OK, and returns a
// std::u16string built from the view, so the text outlives `s`, which is released when it leaves
// scope.
std::u16string text(HRESULT (IKernelInformation::*op)(BSTR*), IKernelInformation* k) {
    bstr s;
    EXPECT_EQ((k->*op)(s.put()), S_OK);
    return std::u16string(s.view());
}

}  // namespace

TEST(Library, ExportsExactlyTheFourEntryPoints) {
    loaded_library lib;
    std::vector<std::string> names;
    ASSERT_EQ(ModuleExports(lib.module, &names), S_OK);
    // Sorted so that the comparison does not depend on the order in which the module lists its
    // exports.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                               "DllUnregisterServer"}));
}

TEST(Library, ClassFactoryServesItsTwoClassesOnly) {
    loaded_library lib;
    // `p` starts non-null so that the test can see the refused call set it to nullptr.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(ModuleGetClassObject(lib.module, CLSID_DDItemRef, IClassFactory::iid, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    auto k = lib.create<IKernelInformation>(CLSID_KernelInformation);
    auto d = lib.create<IDDDataModel>(CLSID_DDDataModel);
    // Each class answers its default interface, IDispatch and IUnknown as well.
    EXPECT_TRUE(k.try_as<_KernelInformation>());
    EXPECT_TRUE(d.try_as<_DDDataModel>());
    // Each class answers only its own interfaces: the kernel-information object refuses the data
    // model's.
    EXPECT_FALSE(k.try_as<IDDDataModel>());
}

TEST(Library, MayBeUnloadedOnlyWhenNoObjectOrLockIsOutstanding) {
    loaded_library lib;
    // S_OK means the library may be unloaded now; S_FALSE means something still holds it. Here the
    // count goes from nothing, to one live object, to one factory lock, and back to nothing each
    // time.
    EXPECT_EQ(ModuleCanUnloadNow(lib.module), S_OK);
    {
        auto k = lib.create<IKernelInformation>(CLSID_KernelInformation);
        EXPECT_EQ(ModuleCanUnloadNow(lib.module), S_FALSE);
    }
    EXPECT_EQ(ModuleCanUnloadNow(lib.module), S_OK);
    com_ptr<IClassFactory> f;
    ASSERT_EQ(ModuleGetClassObject(lib.module, CLSID_DDDataModel, IClassFactory::iid, f.put_void()), S_OK);
    // LockServer(1) takes a lock and LockServer(0) releases one.
    f->LockServer(1);
    EXPECT_EQ(ModuleCanUnloadNow(lib.module), S_FALSE);
    f->LockServer(0);
    EXPECT_EQ(ModuleCanUnloadNow(lib.module), S_OK);
}

// An unlock that no lock matches is refused and counts nothing off: not the object still alive, nor a lock
// taken later.
TEST(Library, AnUnmatchedUnlockNeverLetsTheLibraryGo) {
    loaded_library lib;
    com_ptr<IClassFactory> f;
    ASSERT_EQ(ModuleGetClassObject(lib.module, CLSID_DDDataModel, IClassFactory::iid, f.put_void()), S_OK);
    {
        auto d = lib.create<IDDDataModel>(CLSID_DDDataModel);
        // No lock is held, so the unlock is refused with E_UNEXPECTED, and the live object `d`
        // still keeps the library loaded.
        EXPECT_EQ(f->LockServer(0), E_UNEXPECTED);
        EXPECT_EQ(ModuleCanUnloadNow(lib.module), S_FALSE) << "an object is alive";
    }
    EXPECT_EQ(ModuleCanUnloadNow(lib.module), S_OK);
    EXPECT_EQ(f->LockServer(0), E_UNEXPECTED);
    EXPECT_EQ(f->LockServer(1), S_OK);
    // The lock outlives the factory through which it was taken.
    f = nullptr;
    EXPECT_EQ(ModuleCanUnloadNow(lib.module), S_FALSE) << "a lock is held";
    ASSERT_EQ(ModuleGetClassObject(lib.module, CLSID_KernelInformation, IClassFactory::iid, f.put_void()), S_OK);
    // A lock taken through the data model's factory is released through the kernel-information
    // factory's, so the lock count belongs to the library, not to one factory. A second unlock
    // then finds nothing to release.
    EXPECT_EQ(f->LockServer(0), S_OK);
    EXPECT_EQ(f->LockServer(0), E_UNEXPECTED);
    f = nullptr;
    EXPECT_EQ(ModuleCanUnloadNow(lib.module), S_OK);
}

// Two loads of one file in a process: the one unloaded first takes nothing from the other, whose classes and
// resources answer as before.
TEST(Library, ALoadOutlivesAnotherLoadOfTheFileUnloaded) {
    loaded_library lib;
    {
        // A second load of the same file, unloaded at the end of this block, before `lib` is used.
        loaded_library other;
        ASSERT_TRUE(other.module);
    }
    auto k = lib.create<IKernelInformation>(CLSID_KernelInformation);
    com_ptr<IPictureDisp> icon;
    // Fetching an icon reads the library's resources, which must still answer after the other load
    // is gone.
    EXPECT_EQ(k->get_DeviceIcon(icon.put()), S_OK);
}

TEST(KernelInformation, AnswersItsConstants) {
    loaded_library lib;
    auto k = lib.create<IKernelInformation>(CLSID_KernelInformation);
    EXPECT_EQ(text(&IKernelInformation::get_ManufacturerName, k.get()), u"QUARNDALE");
    EXPECT_EQ(text(&IKernelInformation::get_DeviceName, k.get()), u"T88 V02.02");
    EXPECT_EQ(text(&IKernelInformation::get_DeviceDescription, k.get()), u"Pressure()");
    EXPECT_EQ(text(&IKernelInformation::get_ExternalHelpFile, k.get()), u"");
    EXPECT_EQ(text(&IKernelInformation::get_ServerName, k.get()), u"DDCQRVH48150202.dll");
    EXPECT_EQ(text(&IKernelInformation::get_GetLocalVersion, k.get()), u" 1.4.181.1");
}

TEST(KernelInformation, StandardMenuTableAndItsEdges) {
    loaded_library lib;
    auto k = lib.create<IKernelInformation>(CLSID_KernelInformation);
    // Ids 1 to 6 name standard menus. Ids 7 to 12, 0, negatives and both 32-bit extremes give an
    // empty name, and S_OK all the same. Every id gives an empty extended entry.
    const std::pair<LONG, std::u16string_view> cases[] = {
        {1, u"upload_variables"}, {2, u"upload_variables"}, {3, u"root_menu"},
        {4, u"__DDC__process_variables"}, {5, u"__DDC__process_variables"}, {6, u"__DDC__status_display"},
        {7, u""}, {12, u""}, {0, u""}, {13, u""}, {-1, u""}, {INT32_MIN, u""}, {INT32_MAX, u""},
    };
    for (auto [id, name] : cases) {
        bstr s;
        ASSERT_EQ(k->get_StdMenuEntry(id, s.put()), S_OK) << id;
        EXPECT_EQ(s.view(), name) << id;
        bstr ext;
        ASSERT_EQ(k->get_ExtMenuEntry(id, ext.put()), S_OK) << id;
        EXPECT_EQ(ext.view(), u"") << id;
    }
}

TEST(KernelInformation, ExtMenuDescriptionLeavesTheCallersValues) {
    loaded_library lib;
    auto k = lib.create<IKernelInformation>(CLSID_KernelInformation);
    // These values are set beforehand so that the test can show the call leaves all three
    // unchanged.
    LONG app = 17;
    bstr name(u"mine"), description(u"also mine");
    BSTR n = name.get(), d = description.get();
    EXPECT_EQ(k->GetExtMenuDescription(3, &app, &n, &d), S_OK);
    EXPECT_EQ(app, 17);
    EXPECT_EQ(n, name.get());
    EXPECT_EQ(d, description.get());
}

TEST(KernelInformation, OutPointersAreChecked) {
    loaded_library lib;
    auto k = lib.create<IKernelInformation>(CLSID_KernelInformation);
    EXPECT_EQ(k->get_DeviceName(nullptr), E_POINTER);
    EXPECT_EQ(k->get_DeviceIcon(nullptr), E_POINTER);
    EXPECT_EQ(k->get_ServerPath(nullptr), E_POINTER);
    EXPECT_EQ(k->get_StdMenuEntry(1, nullptr), E_POINTER);
}

TEST(KernelInformation, IconsAreNewPicturesOfTwoSixteenColourImages) {
    loaded_library lib;
    auto k = lib.create<IKernelInformation>(CLSID_KernelInformation);
    // Snapshot of the runtime's live objects, compared after the three pictures are released, to
    // show the icons leave nothing behind.
    long before = live_objects();
    {
        com_ptr<IPictureDisp> a, b, m;
        ASSERT_EQ(k->get_DeviceIcon(a.put()), S_OK);
        ASSERT_EQ(k->get_DeviceIcon(b.put()), S_OK);
        ASSERT_EQ(k->get_ManufacturerIcon(m.put()), S_OK);
        // Each call makes a new picture object, even for the same icon.
        EXPECT_NE(a.get(), b.get());
        for (auto* p : {a.get(), m.get()}) {
            SHORT type = 0;
            LONG count = 0;
            ASSERT_EQ(p->get_Type(&type), S_OK);
            EXPECT_EQ(type, PICTYPE_ICON);
            ASSERT_EQ(p->get_ImageCount(&count), S_OK);
            ASSERT_EQ(count, 2);
            // Image 0 is 32 by 32 and image 1 is 16 by 16, both with 16 colours.
            const LONG sizes[] = {32, 16};
            for (LONG i = 0; i < 2; ++i) {
                LONG w = 0, h = 0, colours = 0;
                ASSERT_EQ(p->GetImageSize(i, &w, &h), S_OK);
                ASSERT_EQ(p->GetImageColours(i, &colours), S_OK);
                EXPECT_EQ(w, sizes[i]);
                EXPECT_EQ(h, sizes[i]);
                EXPECT_EQ(colours, 16);
            }
        }
        // The two icons are different pictures.
        bool differ = false;
        // Image 0 of the device icon and of the manufacturer icon are compared pixel by pixel, and
        // the loop stops at the first pixel that differs.
        for (LONG y = 0; y < 32 && !differ; ++y)
            for (LONG x = 0; x < 32 && !differ; ++x) {
                ULONG p1 = 0, p2 = 0;
                a->GetPixel(0, x, y, &p1);
                m->GetPixel(0, x, y, &p2);
                differ = p1 != p2;
            }
        EXPECT_TRUE(differ);
        ULONG px;
        // Image 1 is 16 pixels wide, so x must be 0 to 15; 16 is one past the edge and is refused.
        EXPECT_EQ(a->GetPixel(1, 16, 0, &px), DISP_E_BADINDEX);
    }
    EXPECT_EQ(live_objects(), before);
}

TEST(KernelInformation, ServerPathFollowsTheFileWhileServerNameStays) {
    namespace fs = std::filesystem;
    // The directory name carries the process id so that test runs going on at the same time do not
    // collide.
    fs::path dir = fs::temp_directory_path() / ("t88-renamed-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path copy = dir / "renamed.so";
    fs::copy_file(testing_support::library_path(), copy, fs::copy_options::overwrite_existing);
    {
        loaded_library lib(copy.c_str());
        auto k = lib.create<IKernelInformation>(CLSID_KernelInformation);
        // ServerPath gives the canonical directory the renamed copy was loaded from, while
        // ServerName keeps the built-in name.
        EXPECT_EQ(text(&IKernelInformation::get_ServerPath, k.get()), to_utf16(fs::canonical(dir).string()));
        EXPECT_EQ(text(&IKernelInformation::get_ServerName, k.get()), u"DDCQRVH48150202.dll");
    }
    fs::remove_all(dir);
}

TEST(Resources, StringVersionAndInterfaceIdentifiers) {
    loaded_library lib;
    const void* at = ModuleAddress(lib.module);
    const resource* r = nullptr;
    ASSERT_EQ(FindModuleResource(at, RT_STRING, 1000, &r), S_OK);
    // The resource size is in bytes, and the text is UTF-16, hence half as many characters.
    EXPECT_EQ(std::u16string_view(static_cast<const char16_t*>(r->data), r->size / 2), u"QRVHART");
    ASSERT_EQ(FindModuleResource(at, RT_VERSION, 1, &r), S_OK);
    auto* v = static_cast<const version_info*>(r->data);
    EXPECT_EQ(std::vector<int>(v->file_version, v->file_version + 4), (std::vector<int>{1, 4, 181, 1}));
    EXPECT_EQ(std::vector<int>(v->product_version, v->product_version + 4), (std::vector<int>{1, 4, 0, 181}));
    std::u16string file_version;
    for (std::size_t i = 0; i < v->string_count; ++i)
        if (std::u16string_view(v->strings[i].key) == u"FileVersion") file_version = v->strings[i].value;
    EXPECT_EQ(file_version, u"1.04.0181");
    for (auto [type, iid] : {std::pair{"_IID_DDDATAMODEL", IID_DDDataModelDefault},
                             std::pair{"_IID_KERNELINFORMATION", IID_KernelInformationDefault}}) {
        ASSERT_EQ(FindModuleResource(at, type, 1, &r), S_OK) << type;
        // Each interface-identifier resource is 20 bytes: a 4-byte length, which must be 16,
        // followed by the 16-byte GUID.
        ASSERT_EQ(r->size, 20u);
        std::uint32_t length;
        GUID g;
        std::memcpy(&length, r->data, 4);
        std::memcpy(&g, static_cast<const char*>(r->data) + 4, 16);
        EXPECT_EQ(length, 16u);
        EXPECT_EQ(g, iid);
    }
    // The library has no icon group with id 102.
    EXPECT_EQ(FindModuleResource(at, RT_GROUP_ICON, 102, &r), RESOURCE_E_NOTFOUND);
}

TEST(Library, SelfRegistrationEntersAndRemovesItsClasses) {
    namespace fs = std::filesystem;
    // COMRT_REGISTRY points the runtime's registry at this per-process file. The unrelated line
    // written first shows that unregistering removes only the library's own keys.
    fs::path file = fs::temp_directory_path() / ("t88-registry-" + std::to_string(::getpid()));
    ::setenv("COMRT_REGISTRY", file.c_str(), 1);
    {
        std::ofstream(file) << "Unrelated\\Key\tkept\n";
        loaded_library lib;
        ASSERT_EQ(ModuleRegisterServer(lib.module), S_OK);
        std::vector<std::pair<std::string, std::string>> lines;
        ASSERT_EQ(RegistryRead(&lines), S_OK);
        auto value = [&](const std::string& key) {
            for (auto& [k, v] : lines)
                if (k == key) return v;
            return std::string("<missing>");
        };
        std::string cls = "CLSID\\" + to_string(CLSID_KernelInformation);
        // InprocServer32 holds the canonical path of the loaded library, and the threading model
        // is Apartment.
        EXPECT_EQ(value(cls + "\\InprocServer32"), fs::canonical(testing_support::library_path()).string());
        EXPECT_EQ(value(cls + "\\InprocServer32\\ThreadingModel"), "Apartment");
        EXPECT_EQ(value(cls + "\\ProgID"), "DDCQRVH48150202.KernelInformation");
        EXPECT_EQ(value("CLSID\\" + to_string(CLSID_DDDataModel) + "\\ProgID"), "DDCQRVH48150202.DDDataModel");
        EXPECT_EQ(value("TypeLib\\" + to_string(LIBID_DDCQRVH48150202) + "\\1.0"), "DDCQRVH48150202");

        ASSERT_EQ(ModuleUnregisterServer(lib.module), S_OK);
        ASSERT_EQ(RegistryRead(&lines), S_OK);
        // After unregistering, only the line that was there before remains.
        EXPECT_EQ(lines, (std::vector<std::pair<std::string, std::string>>{{"Unrelated\\Key", "kept"}}));
    }
    ::unsetenv("COMRT_REGISTRY");
    fs::remove(file);
}
