#include "comrt/module.h"

#include "elf_check.h"
#include "module_file.h"

#include <dlfcn.h>
#include <elf.h>
#include <libintl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string_view>

namespace comrt {

namespace {

// The names the loader knows the runtime's loads by, each with the path the load was given: a load names its file
// by the descriptor it checked the file through.
struct load_names {
    std::mutex lock;
    std::map<std::string, std::string> paths;
};

load_names& names() {
    static auto* n = new load_names;
    return *n;
}

// Modules are told apart by their load address (the ELF base the dynamic linker reports).
const void* module_base(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info)) return nullptr;
    return info.dli_fbase;
}

struct resource_registry {
    std::mutex lock;
    std::map<const void*, const resource_table*> tables;
};

resource_registry& resources() {
    static auto* r = new resource_registry;
    return *r;
}

// ---- pictures --------------------------------------------------------------------------------------------

class icon_picture final : public implements<icon_picture, IPictureDisp> {
public:
    explicit icon_picture(std::vector<const icon_image*> images) : images_(std::move(images)) {}

    HRESULT get_Type(SHORT* result) override {
        if (!result) return E_POINTER;
        *result = PICTYPE_ICON;
        return S_OK;
    }
    HRESULT get_ImageCount(LONG* result) override {
        if (!result) return E_POINTER;
        *result = static_cast<LONG>(images_.size());
        return S_OK;
    }
    HRESULT GetImageSize(LONG image, LONG* width, LONG* height) override {
        const icon_image* i = at(image);
        if (!i) return DISP_E_BADINDEX;
        if (!width || !height) return E_POINTER;
        *width = i->width;
        *height = i->height;
        return S_OK;
    }
    HRESULT GetImageColours(LONG image, LONG* result) override {
        const icon_image* i = at(image);
        if (!i) return DISP_E_BADINDEX;
        if (!result) return E_POINTER;
        *result = i->colours;
        return S_OK;
    }
    HRESULT GetPixel(LONG image, LONG x, LONG y, ULONG* rgb) override {
        const icon_image* i = at(image);
        if (!i || x < 0 || y < 0 || x >= i->width || y >= i->height) return DISP_E_BADINDEX;
        if (!rgb) return E_POINTER;
        std::size_t bit = static_cast<std::size_t>(y) * i->width + static_cast<std::size_t>(x);
        std::uint8_t b = i->pixels[bit / 2];
        *rgb = i->palette[(bit % 2) ? (b & 0x0F) : (b >> 4)];
        return S_OK;
    }

private:
    const icon_image* at(LONG image) const {
        return image >= 0 && static_cast<std::size_t>(image) < images_.size() ? images_[image] : nullptr;
    }
    std::vector<const icon_image*> images_;  // the resources live as long as the module is loaded
};

}  // namespace

// Called by a library's initialisation, inside the loader: without the memory to hold them, its resources are not
// found later, and nothing is thrown through the loader.
void AnnounceModuleResources(const void* address, const resource_table* table) {
    auto& r = resources();
    std::lock_guard g(r.lock);
    guarded([&] { r.tables[module_base(address)] = table; });
}

void WithdrawModuleResources(const void* address) {
    auto& r = resources();
    std::lock_guard g(r.lock);
    r.tables.erase(module_base(address));
}

HRESULT FindModuleResource(const void* address, const char* type, int name, const resource** result) {
    if (!type || !result) return E_POINTER;
    *result = nullptr;
    const void* base = module_base(address);
    if (!base) return MODULE_E_NOTFOUND;
    auto& r = resources();
    std::lock_guard g(r.lock);
    auto it = r.tables.find(base);
    if (it == r.tables.end()) return RESOURCE_E_NOTFOUND;
    for (std::size_t i = 0; i < it->second->count; ++i) {
        const resource& e = it->second->entries[i];
        if (e.name == name && std::strcmp(e.type, type) == 0) {
            *result = &e;
            return S_OK;
        }
    }
    return RESOURCE_E_NOTFOUND;
}

std::string module_file(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname) return {};
    auto& n = names();
    std::lock_guard g(n.lock);
    auto path = n.paths.find(info.dli_fname);
    return path == n.paths.end() ? info.dli_fname : path->second;
}

std::string module_real_file(const void* address) {
    std::string path = module_file(address);
    if (char* real = path.empty() ? nullptr : realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    return path;
}

HRESULT GetModuleFolder(const void* address, BSTR* result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return guarded([&] {
        const std::string path = module_real_file(address);
        if (path.empty()) throw hresult_error(MODULE_E_NOTFOUND);
        auto slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        *result = bstr(to_utf16(folder)).detach();
    });
}

HRESULT LoadIconPicture(const void* address, int group, IPictureDisp** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    const resource* g = nullptr;
    HRESULT hr = FindModuleResource(address, RT_GROUP_ICON, group, &g);
    if (failed(hr)) return hr;
    auto* icons = static_cast<const icon_group*>(g->data);
    return guarded([&] {
        std::vector<const icon_image*> images;
        for (std::size_t i = 0; i < icons->count; ++i) {
            const resource* img = nullptr;
            check(FindModuleResource(address, RT_ICON, icons->icons[i], &img));
            images.push_back(static_cast<const icon_image*>(img->data));
        }
        *result = make_object<icon_picture>(std::move(images)).detach();
    });
}

// ---- loaded library files --------------------------------------------------------------------------------

struct module {
    void* handle;
    const void* base;
    std::string path;
    ElfW(Addr) load_address;  // where the loader placed the image
    library_symbols symbols;  // as the check found them in the file
};

namespace {

template <class F>
HRESULT entry(module* m, const char* name, F** out) {
    if (!m) return E_POINTER;
    void* sym = dlsym(m->handle, name);
    if (!sym) return PROC_E_NOTFOUND;
    *out = reinterpret_cast<F*>(sym);
    return S_OK;
}

}  // namespace

namespace {

HRESULT refuse(HRESULT hr, std::string* reason, std::string why) {
    if (reason) *reason = std::move(why);
    return hr;
}

// The reason of a load that ran out of memory outside the check: short enough for a string to hold in place, so
// that it is said even where nothing more can be allocated.
constexpr char want_of_memory[] = "out of memory";

constexpr const char* component_entry_points[] = {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer",
                                                  "DllUnregisterServer"};

// Loads, one at a time. The loader already orders them by a lock of its own, but one that a race detector does
// not see: a second load of a file reads the link map that the first load wrote, and would look unordered with it.
// Loading is rare, and the loader serialises it anyway.
std::mutex loading;

// The name a load gives the loader for the file open as `fd`: the descriptor's, spelled as no load before spelled
// it. The loader takes a name it has loaded for that library without opening it, and keeps every name a library
// was loaded by while the library lives (some are never unloaded); descriptors' numbers come back. The n-th load
// spells n in binary, least bit first, "./" for a one and "/" for a zero, between the folder and the number.
std::string loader_name(int fd) {
    static std::uint64_t loads = 0;  // counted under `loading`
    std::string name = "/proc/self/fd/";
    for (std::uint64_t n = loads++; n != 0; n >>= 1) name += n & 1 ? "./" : "/";
    return name + std::to_string(fd);
}

// The loader's words where it could not allocate what it keeps of a library, or could not map or protect the
// library's pages: memory ran out, or, for a mapping, the file's own file system refused it (one mounted without
// execution refuses the loader's mapping in the same words).
constexpr const char* allocation_failures[] = {
    "cannot create shared object descriptor", "cannot allocate memory for program header",
    "cannot create cache for search path",    "cannot create RUNPATH/RPATH copy",
    "cannot create search path array",        "cannot allocate dependency buffer",
    "cannot allocate dependency list",        "cannot allocate symbol search list",
    "cannot create scope list",               "cannot extend global scope",
    "cannot allocate version reference table", "cannot create TLS data structures",
    "cannot allocate address lookup data",    "cannot allocate name record",
    "out of memory",
};
constexpr const char* mapping_failures[] = {
    "failed to map segment from shared object",   "cannot map zero-fill pages",
    "cannot change memory protections",           "cannot make segment writable for relocation",
    "cannot restore segment prot after reloc",    "cannot apply additional memory protection after relocation",
};

// The loader's message `told` says `words` (in the language it speaks them in, as a part of the message of its
// own: after the name, and before its cause where it gives one).
bool loader_says(std::string_view told, const char* words) {
    const std::string part = std::string(": ") + ::dgettext("libc", words);
    const auto at = told.find(part);
    return at != std::string_view::npos &&
           (at + part.size() == told.size() || told.substr(at + part.size()).starts_with(": "));
}

// The loader refused the file open as `fd` for want of memory: what it could not allocate, a cause that is the
// want of memory, or a mapping that a mapping of the file's first page for reading and execution, which its file
// system would refuse as well, does not repeat.
bool wants_memory(std::string_view told, int fd) {
    if (std::ranges::any_of(allocation_failures, [&](const char* w) { return loader_says(told, w); }) ||
        told.ends_with(std::string(": ") + std::strerror(ENOMEM)))
        return true;
    if (std::ranges::none_of(mapping_failures, [&](const char* w) { return loader_says(told, w); })) return false;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* mapped = ::mmap(nullptr, page, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) return errno == ENOMEM;
    ::munmap(mapped, page);
    return true;
}

// `text` with every `name` in it replaced by `file`.
std::string renamed(std::string text, const std::string& name, const std::string& file) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + file.size()))
        text.replace(at, name.size(), file);
    return text;
}

// Forgets the names of loads no library the loader holds goes by; without the memory to tell, they are kept (no
// load names a library by one of them again).
void forget_unloaded_names() noexcept {
    guarded([] {
        std::set<std::string> live;
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* data) {
                if (info->dlpi_name) static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
                return 0;
            },
            &live);
        auto& n = names();
        std::lock_guard g(n.lock);
        std::erase_if(n.paths, [&](const auto& entry) { return !live.contains(entry.first); });
    });
}

struct descriptor {
    int fd;
    ~descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

HRESULT load_module(const char* path, module** result, std::string* reason) {
    if (!*path) return refuse(MODULE_E_NOTFOUND, reason, "no file named");
    // A bare name is a file here, not a name for the loader to look up on its search path.
    std::string name = path;
    std::string file = std::strchr(path, '/') ? name : "./" + name;
    // The file is opened once: the loader loads what was checked, through the same descriptor, whatever the
    // path names by then.
    HRESULT hr = S_OK;
    const descriptor opened{open_library_file(file, &hr, reason)};
    if (opened.fd < 0) return hr;
    library_symbols symbols;
    if (failed(hr = check_library_file(opened.fd, reason, &symbols))) return hr;

    std::lock_guard held(loading);
    const std::string loaded_as = loader_name(opened.fd);
    {
        auto& n = names();
        std::lock_guard g(n.lock);
        n.paths.emplace(loaded_as, file);  // before the library's initialisation asks for its file
    }
    void* h = dlopen(loaded_as.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = dlerror();
        const std::string told = why ? renamed(why, loaded_as, file) : "the loader refused it";
        forget_unloaded_names();
        return refuse(wants_memory(told, opened.fd) ? E_OUTOFMEMORY : MODULE_E_BADFORMAT, reason, told);
    }
    for (const char* entry_point : component_entry_points) {
        if (!dlsym(h, entry_point)) {
            dlclose(h);
            forget_unloaded_names();
            return refuse(PROC_E_NOTFOUND, reason,
                          std::string("is not a component library: it does not export ") + entry_point);
        }
    }
    link_map* lm = nullptr;
    dlinfo(h, RTLD_DI_LINKMAP, &lm);
    // A library loaded already goes by the name of its first load.
    if (!lm || loaded_as != lm->l_name) forget_unloaded_names();
    const ElfW(Addr) load_address = lm ? lm->l_addr : 0;
    auto* m = new (std::nothrow)
        module{h, reinterpret_cast<const void*>(load_address), std::move(name), load_address, symbols};
    if (!m) {
        dlclose(h);
        forget_unloaded_names();
        return refuse(E_OUTOFMEMORY, reason, want_of_memory);
    }
    // The ELF base of a shared object equals l_addr; dladdr reports the same value for its addresses.
    void* any = dlsym(h, "DllGetClassObject");
    if (any) m->base = module_base(any);
    *result = m;
    return S_OK;
}

}  // namespace

HRESULT LoadModule(const char* path, module** result, std::string* reason) {
    if (reason) reason->clear();
    if (!path || !result) return E_POINTER;
    *result = nullptr;
    try {
        return load_module(path, result, reason);
    } catch (...) {
        const HRESULT hr = to_hresult();
        if (hr == E_OUTOFMEMORY && reason && reason->empty()) *reason = want_of_memory;
        return hr;
    }
}

HRESULT UnloadModule(module* m) {
    if (!m) return E_POINTER;
    int rc = dlclose(m->handle);
    delete m;
    forget_unloaded_names();
    return rc == 0 ? S_OK : E_FAIL;
}

const void* ModuleAddress(module* m) {
    if (!m) return nullptr;
    void* any = dlsym(m->handle, "DllGetClassObject");
    return any ? any : m->base;
}

HRESULT ModuleGetClassObject(module* m, REFCLSID clsid, REFIID riid, void** ppv) {
    using fn = HRESULT(REFCLSID, REFIID, void**);
    fn* f = nullptr;
    HRESULT hr = entry(m, "DllGetClassObject", &f);
    return failed(hr) ? hr : f(clsid, riid, ppv);
}

HRESULT ModuleCanUnloadNow(module* m) {
    using fn = HRESULT();
    fn* f = nullptr;
    HRESULT hr = entry(m, "DllCanUnloadNow", &f);
    return failed(hr) ? hr : f();
}

HRESULT ModuleRegisterServer(module* m) {
    using fn = HRESULT();
    fn* f = nullptr;
    HRESULT hr = entry(m, "DllRegisterServer", &f);
    return failed(hr) ? hr : f();
}

HRESULT ModuleUnregisterServer(module* m) {
    using fn = HRESULT();
    fn* f = nullptr;
    HRESULT hr = entry(m, "DllUnregisterServer", &f);
    return failed(hr) ? hr : f();
}

// The symbols the file's symbol hash table counts, read from the image the loader mapped from that file.
HRESULT ModuleExports(module* m, std::vector<std::string>* result) {
    if (!m || !result) return E_POINTER;
    result->clear();
    const library_symbols& symbols = m->symbols;
    if (!symbols.count) return E_FAIL;
    const auto* table = reinterpret_cast<const ElfW(Sym)*>(m->load_address + symbols.table);
    const auto* names = reinterpret_cast<const char*>(m->load_address + symbols.names);
    return guarded([&] {
        for (std::uint64_t i = 0; i < *symbols.count; ++i) {
            const ElfW(Sym)& s = table[i];
            if (s.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(s.st_info) != STT_FUNC) continue;
            if (ELF64_ST_BIND(s.st_info) != STB_GLOBAL && ELF64_ST_BIND(s.st_info) != STB_WEAK) continue;
            if (s.st_name >= symbols.names_size) continue;
            result->emplace_back(names + s.st_name, ::strnlen(names + s.st_name, symbols.names_size - s.st_name));
        }
    });
}

}  // namespace comrt
