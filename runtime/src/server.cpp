#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "comrt/module.h"

namespace comrt {

namespace {

// The class factory that ServerGetClassObject hands out; its locks keep the server loaded.
class class_factory final : public implements<class_factory, IClassFactory> {
public:
    class_factory(create_fn create, std::atomic<long>* activity) : create_(create), activity_(activity) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return create_(riid, ppv);
    }
    HRESULT LockServer(std::int32_t lock) override {
        if (activity_) lock ? ++*activity_ : --*activity_;
        return S_OK;
    }

private:
    create_fn create_;
    std::atomic<long>* activity_;
};

using registry_lines = std::vector<std::pair<std::string, std::string>>;

HRESULT read_lines(const std::string& path, registry_lines* out) {
    out->clear();
    std::ifstream in(path);
    if (!in) return S_OK;  // no registry yet: empty
    std::string line;
    while (std::getline(in, line)) {
        auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        out->emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return in.bad() ? E_FAIL : S_OK;
}

// Writes the whole registry to a new file next to it, then renames it over the old one, so a failure
// never leaves half a registry behind.
HRESULT write_lines(const std::string& path, const registry_lines& lines) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::string tmp = path + ".new";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return E_ACCESSDENIED;
        for (auto& [k, v] : lines) out << k << '\t' << v << '\n';
        if (!out.flush()) return E_FAIL;
    }
    std::filesystem::rename(tmp, p, ec);
    return ec ? E_ACCESSDENIED : S_OK;
}

void set(registry_lines& lines, const std::string& key, const std::string& value) {
    for (auto& [k, v] : lines)
        if (k == key) {
            v = value;
            return;
        }
    lines.emplace_back(key, value);
}

std::string version_text(const server_data& d) {
    std::ostringstream s;
    s << d.typelib_major << '.' << d.typelib_minor;
    return s.str();
}

// Every key that registration enters for this server, with its value.
registry_lines entries_of(const std::string& file, const server_data& d) {
    registry_lines r;
    for (std::size_t i = 0; i < d.class_count; ++i) {
        const server_class& c = d.classes[i];
        std::string clsid = to_string(c.clsid);
        std::string progid = std::string(d.library) + "." + c.name;
        r.emplace_back("CLSID\\" + clsid, c.name);
        r.emplace_back("CLSID\\" + clsid + "\\InprocServer32", file);
        r.emplace_back("CLSID\\" + clsid + "\\InprocServer32\\ThreadingModel", d.threading);
        r.emplace_back("CLSID\\" + clsid + "\\ProgID", progid);
        r.emplace_back("CLSID\\" + clsid + "\\TypeLib", to_string(d.typelib));
        r.emplace_back(progid, c.name);
        r.emplace_back(progid + "\\CLSID", clsid);
        r.emplace_back("Interface\\" + to_string(c.default_iid) + "\\TypeLib", to_string(d.typelib));
    }
    std::string tl = "TypeLib\\" + to_string(d.typelib) + "\\" + version_text(d);
    r.emplace_back(tl, d.library);
    std::ostringstream lcid;
    lcid << std::hex << d.typelib_lcid;
    r.emplace_back(tl + "\\" + lcid.str() + "\\linux", file);
    return r;
}

}  // namespace

HRESULT ServerGetClassObject(const server_data& data, REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (std::size_t i = 0; i < data.class_count; ++i) {
        if (data.classes[i].clsid == clsid) {
            return guarded([&] {
                auto f = make_object<class_factory>(data.classes[i].create, data.activity);
                check(f->QueryInterface(riid, ppv));
            });
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ServerCanUnloadNow(const server_data& data) {
    return data.activity && data.activity->load() > 0 ? S_FALSE : S_OK;
}

std::string RegistryPath() {
    if (const char* p = std::getenv("COMRT_REGISTRY"); p && *p) return p;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/comrt/registry";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/comrt/registry";
    return "comrt-registry";
}

HRESULT RegistryRead(std::vector<std::pair<std::string, std::string>>* result) {
    if (!result) return E_POINTER;
    return guarded([&] { check(read_lines(RegistryPath(), result)); });
}

HRESULT ServerRegister(const void* address, const server_data& data) {
    return guarded([&] {
        bstr file;
        check(GetModuleFileName(address, file.put()));
        std::string path = file.utf8();
        if (char* real = realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
        registry_lines lines;
        check(read_lines(RegistryPath(), &lines));
        for (auto& [k, v] : entries_of(path, data)) set(lines, k, v);
        check(write_lines(RegistryPath(), lines));
    });
}

HRESULT ServerUnregister(const void* address, const server_data& data) {
    return guarded([&] {
        registry_lines lines;
        check(read_lines(RegistryPath(), &lines));
        registry_lines ours = entries_of("", data);
        std::erase_if(lines, [&](auto& line) {
            for (auto& [k, v] : ours)
                if (k == line.first || line.first.rfind(k + "\\", 0) == 0) return true;
            return false;
        });
        check(write_lines(RegistryPath(), lines));
        (void)address;
    });
}

}  // namespace comrt
