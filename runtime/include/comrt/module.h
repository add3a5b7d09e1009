// Modules: loading a library file, its entry points, its resources, its folder, and self-registration. Every
// function here may be called from several threads at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "comrt/picture.h"

namespace comrt {

// ---- resources, as a library declares them -----------------------------------------------------------

inline constexpr std::uint16_t LANG_NEUTRAL = 0x0000;
inline constexpr std::uint16_t LANG_EN_US = 0x0409;

// One image of an icon: 4-bit palette indices, two pixels per byte, left pixel in the high nibble,
// rows from the top.
struct icon_image {
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t colours;  // 16
    const std::uint32_t* palette;  // 0x00RRGGBB
    const std::uint8_t* pixels;
};

// An icon group: the identifiers of its icon resources.
struct icon_group {
    const int* icons;
    std::size_t count;
};

struct version_string {
    const char16_t* key;
    const char16_t* value;
};

struct version_info {
    std::uint16_t file_version[4];
    std::uint16_t product_version[4];
    std::uint32_t file_type;  // 2: dynamic-link library
    std::uint32_t os;         // 0x40004: 32-bit Windows
    std::uint32_t file_flags;
    std::uint16_t language;
    std::uint16_t codepage;
    const version_string* strings;
    std::size_t string_count;
};

// Resource types the runtime knows how to read; other types are opaque bytes (type given by name).
inline constexpr const char* RT_ICON = "ICON";              // data: icon_image
inline constexpr const char* RT_GROUP_ICON = "GROUP_ICON";  // data: icon_group
inline constexpr const char* RT_STRING = "STRING";          // data: char16_t text, size in bytes
inline constexpr const char* RT_VERSION = "VERSION";        // data: version_info

struct resource {
    const char* type;
    int name;
    std::uint16_t language;
    const void* data;
    std::size_t size;
};

struct resource_table {
    const resource* entries;
    std::size_t count;
};

// A library announces its resources while it is being loaded, and withdraws them while it is unloaded;
// `address` is any address inside the library (it identifies the file).
COMRT_API void AnnounceModuleResources(const void* address, const resource_table* table);
COMRT_API void WithdrawModuleResources(const void* address);

// ---- lookups by any address inside a module -----------------------------------------------------------

COMRT_API HRESULT FindModuleResource(const void* address, const char* type, int name, const resource** result);
// The folder the module's file was loaded from, as a full path without a trailing separator.
COMRT_API HRESULT GetModuleFolder(const void* address, BSTR* result);
// Loads an icon group of the module as a new picture object.
COMRT_API HRESULT LoadIconPicture(const void* address, int group, IPictureDisp** result);

// ---- loading a library file -----------------------------------------------------------------------------

struct module;  // a loaded library file

// Loads the library file `path` names, in the calling process and without creating one. A name without a
// slash is a file in the current folder, never one found on the loader's search path. The file is opened once,
// and what is loaded is what was checked through that open, whatever the path names by then; the module keeps
// `path` as its file. The file is checked before the loader sees it: a regular, readable ELF shared object for
// this machine whose program headers, dynamic table and (where it has them) section headers describe one image
// the loader can map and relocate, each rule as the loader applies it. What no header describes (code, data, the
// relocations themselves) is not checked: a file damaged there can still fault, as with the loader itself. Once
// loaded it must export the four entry points of a component library. On failure `reason`, when given, says why
// in words (the loader's own message where the loader refused); E_OUTOFMEMORY where memory runs out, in the
// check, in the runtime or in the loader, with a reason that says so.
// Each load is a module of its own to unload; a file loaded more than once stays loaded until the last of them is
// unloaded.
COMRT_API HRESULT LoadModule(const char* path, module** result, std::string* reason = nullptr);
COMRT_API HRESULT UnloadModule(module* m);
// The address the module's own code identifies itself by (for the lookups above).
COMRT_API const void* ModuleAddress(module* m);
COMRT_API HRESULT ModuleGetClassObject(module* m, REFCLSID clsid, REFIID riid, void** ppv);
COMRT_API HRESULT ModuleCanUnloadNow(module* m);
COMRT_API HRESULT ModuleRegisterServer(module* m);
COMRT_API HRESULT ModuleUnregisterServer(module* m);
// Names of the module's exported functions (the dynamic symbol table's defined functions).
COMRT_API HRESULT ModuleExports(module* m, std::vector<std::string>* result);

// ---- in-process servers ---------------------------------------------------------------------------------

using create_fn = HRESULT (*)(REFIID riid, void** ppv);

struct server_class {
    const char* name;
    CLSID clsid;
    IID default_iid;
    create_fn create;
};

struct server_data {
    const char* library;    // library name, e.g. for programmatic identifiers
    const char* threading;  // "Apartment"
    const server_class* classes;
    std::size_t class_count;
    GUID typelib;
    std::uint16_t typelib_major;
    std::uint16_t typelib_minor;
    std::uint32_t typelib_lcid;
    std::atomic<long>* activity;  // the server's live objects
    std::atomic<long>* locks;     // its factories' locks, counted apart: an unlock never counts off an object
};

COMRT_API HRESULT ServerGetClassObject(const server_data& data, REFCLSID clsid, REFIID riid, void** ppv);
COMRT_API HRESULT ServerCanUnloadNow(const server_data& data);
COMRT_API HRESULT ServerRegister(const void* address, const server_data& data);
COMRT_API HRESULT ServerUnregister(const void* address, const server_data& data);

// ---- the registry (a file of "key<TAB>value" lines) -----------------------------------------------------

// COMRT_REGISTRY names the file; otherwise $XDG_DATA_HOME/comrt/registry, else ~/.local/share/comrt/registry.
// Registration and unregistration hold an advisory lock on the file of the same name with ".lock" added
// while they update it, and fail (REGDB_E_WRITEREGDB) when they cannot take it within a few seconds. A key
// or value the file cannot hold as written (not UTF-8, or with a control character such as a line feed or
// a tab, as in a library's path) is refused (REGDB_E_INVALIDVALUE) and nothing is written.
COMRT_API std::string RegistryPath();
COMRT_API HRESULT RegistryRead(std::vector<std::pair<std::string, std::string>>* result);

}  // namespace comrt
