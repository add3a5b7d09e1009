#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <filesystem>
#include <sstream>
#include <thread>

#include "comrt/module.h"
#include "module_file.h"

namespace comrt {

namespace {

// The class factory that ServerGetClassObject hands out; its locks keep the server loaded.
class class_factory final : public implements<class_factory, IClassFactory> {
public:
    class_factory(create_fn create, std::atomic<long>* locks) : create_(create), locks_(locks) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return create_(riid, ppv);
    }
    // An unlock without a lock to match is refused: it leaves the count as it is.
    HRESULT LockServer(std::int32_t lock) override {
        if (!locks_) return S_OK;
        if (lock) {
            ++*locks_;
            return S_OK;
        }
        long held = locks_->load();
        do {
            if (held <= 0) return E_UNEXPECTED;
        } while (!locks_->compare_exchange_weak(held, held - 1));
        return S_OK;
    }

private:
    create_fn create_;
    std::atomic<long>* locks_;
};

using registry_lines = std::vector<std::pair<std::string, std::string>>;

// The registry file as it stands, every line kept byte for byte: registration owns only the lines whose key
// (the text before the first tab) it enters; comments, blank lines and everything else stay as they are.
struct registry_file {
    std::string path;                // the file itself: a link is followed to its target
    std::vector<std::string> lines;  // without their line feed
    bool final_line_feed = true;
    bool exists = false;
    mode_t mode = 0644;
};

std::string_view key_of(std::string_view line) {
    auto tab = line.find('\t');
    return tab == std::string_view::npos ? std::string_view{} : line.substr(0, tab);
}

// Text the registry can hold: UTF-8 as the runtime's strict reading takes it (no overlong forms, surrogates or
// code points past U+10FFFF); binary content is refused, not rewritten.
bool valid_utf8(std::string_view s) { return to_utf16_strict(s).has_value(); }

// Text a registry line can hold as a key or a value: UTF-8 without control characters. A line feed or a tab
// would cut the line or add others; a carriage return or another control would not read back as written.
bool holdable(std::string_view s) {
    if (!valid_utf8(s)) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return false;  // U+0080..U+009F
    }
    return true;
}

// The file a registry name leads to: a link is followed to its target; a name of no file stays as it is.
HRESULT registry_target(const std::string& name, std::string* target, bool* exists) {
    *target = name;
    *exists = false;
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return errno == ENOENT ? S_OK : REGDB_E_READREGDB;
    *exists = true;
    if (S_ISLNK(st.st_mode)) {
        char* real = ::realpath(name.c_str(), nullptr);
        if (!real) return REGDB_E_READREGDB;  // a link that leads nowhere
        *target = real;
        std::free(real);
    }
    return S_OK;
}

// Reads the registry without ever blocking: anything but a regular file (a FIFO, a device, a folder) is
// refused before it is read, and content that is not text is refused rather than rewritten.
HRESULT read_registry(const std::string& name, registry_file* out) {
    *out = registry_file{};
    bool exists = false;
    if (HRESULT hr = registry_target(name, &out->path, &exists); failed(hr) || !exists) return hr;
    struct stat st {};
    int fd = ::open(out->path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? S_OK : REGDB_E_READREGDB;  // removed since: empty
    std::string content;
    HRESULT hr = S_OK;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        hr = REGDB_E_READREGDB;
    } else {
        char buffer[8192];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) hr = REGDB_E_READREGDB;
            if (n <= 0) break;
            content.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (failed(hr)) return hr;
    if (content.find('\0') != std::string::npos || !valid_utf8(content)) return REGDB_E_INVALIDVALUE;
    out->exists = true;
    out->mode = st.st_mode & 07777;
    std::size_t from = 0;
    while (from < content.size()) {
        auto lf = content.find('\n', from);
        if (lf == std::string::npos) {
            out->lines.push_back(content.substr(from));
            out->final_line_feed = false;
            break;
        }
        out->lines.push_back(content.substr(from, lf - from));
        from = lf + 1;
    }
    return S_OK;
}

// Writes the whole registry to a new file in the same folder, on disk before it is renamed over the old one,
// so that neither a failure nor a crash leaves half a registry behind; the file keeps its permissions.
HRESULT write_registry(const registry_file& r) {
    std::filesystem::path p(r.path);
    std::string folder = p.has_parent_path() ? p.parent_path().string() : ".";
    std::string tmp = folder + "/.registry.XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return REGDB_E_WRITEREGDB;
    std::string content;
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        content += r.lines[i];
        if (i + 1 < r.lines.size() || r.final_line_feed) content += '\n';
    }
    bool ok = ::fchmod(fd, r.mode) == 0;
    for (std::size_t done = 0; ok && done < content.size();) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), r.path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return REGDB_E_WRITEREGDB;
    }
    // The rename itself reaches the disk with the folder; where a folder cannot be synced, it is done.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return S_OK;
}

// Between reading the registry and renaming the new copy over it, another process's update would be lost:
// an update holds an advisory lock on a file beside the registry (its name and ".lock") the whole time. The
// holder removes that file before it lets go, so one that waited on a removed file takes the new one.
class registry_lock {
public:
    // A lock another process holds longer than this is taken as stuck: the update fails, losing nothing.
    static constexpr std::chrono::seconds patience{3};

    explicit registry_lock(const std::string& registry) : path_(registry + ".lock") {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        auto pause = std::chrono::milliseconds(1);
        for (;;) {
            int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644);
            if (fd < 0 && errno == EINTR) continue;
            if (fd < 0) throw hresult_error(REGDB_E_WRITEREGDB);
            struct stat held {}, named {};
            bool locked = false;
            while (!(locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && (errno == EWOULDBLOCK || errno == EINTR) &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(pause);
                pause = std::min(pause * 2, std::chrono::milliseconds(50));
            }
            if (locked && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::lstat(path_.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                fd_ = fd;
                return;
            }
            ::close(fd);
            if (!locked || std::chrono::steady_clock::now() >= deadline) throw hresult_error(REGDB_E_WRITEREGDB);
        }
    }
    ~registry_lock() {
        ::unlink(path_.c_str());
        ::close(fd_);
    }
    registry_lock(const registry_lock&) = delete;
    registry_lock& operator=(const registry_lock&) = delete;

private:
    std::string path_;
    int fd_ = -1;
};

// Reads, changes and replaces the registry under its lock. Without `make`, a registry that does not exist
// stays so (there is nothing to change in it).
template <class F>
void update_registry(bool make, F&& change) {
    std::string target;
    bool exists = false;
    check(registry_target(RegistryPath(), &target, &exists));
    if (!exists && !make) return;
    std::filesystem::path p(target);
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    registry_lock lock(target);
    registry_file r;
    check(read_registry(target, &r));
    if (!r.exists && !make) return;
    change(r);
    check(write_registry(r));
}

void set(registry_file& r, const std::string& key, const std::string& value) {
    std::string line = key + '\t' + value;
    for (auto& l : r.lines)
        if (key_of(l) == key) {
            l = line;
            return;
        }
    if (!r.final_line_feed) r.final_line_feed = true;  // the old last line ends before ours follow
    r.lines.push_back(std::move(line));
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
                auto f = make_object<class_factory>(data.classes[i].create, data.locks);
                check(f->QueryInterface(riid, ppv));
            });
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ServerCanUnloadNow(const server_data& data) {
    bool busy = (data.activity && data.activity->load() > 0) || (data.locks && data.locks->load() > 0);
    return busy ? S_FALSE : S_OK;
}

std::string RegistryPath() {
    if (const char* p = std::getenv("COMRT_REGISTRY"); p && *p) return p;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/comrt/registry";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/comrt/registry";
    return "comrt-registry";
}

HRESULT RegistryRead(std::vector<std::pair<std::string, std::string>>* result) {
    if (!result) return E_POINTER;
    return guarded([&] {
        result->clear();
        registry_file r;
        check(read_registry(RegistryPath(), &r));
        for (const std::string& line : r.lines) {
            std::string_view key = key_of(line);
            if (!key.empty()) result->emplace_back(std::string(key), line.substr(key.size() + 1));
        }
    });
}

HRESULT ServerRegister(const void* address, const server_data& data) {
    return guarded([&] {
        // The file's name as its load had it: bytes that are not UTF-8 must be seen, not replaced.
        const std::string path = module_real_file(address);
        if (path.empty()) throw hresult_error(MODULE_E_NOTFOUND);
        registry_lines entries = entries_of(path, data);
        for (auto& [k, v] : entries)
            if (!holdable(k) || !holdable(v)) throw hresult_error(REGDB_E_INVALIDVALUE);
        update_registry(true, [&](registry_file& r) {
            for (auto& [k, v] : entries) set(r, k, v);
        });
    });
}

HRESULT ServerUnregister(const void* address, const server_data& data) {
    return guarded([&] {
        registry_lines ours = entries_of("", data);
        update_registry(false, [&](registry_file& r) {
            std::erase_if(r.lines, [&](const std::string& line) {
                std::string_view key = key_of(line);
                if (key.empty()) return false;
                for (auto& [k, v] : ours)
                    if (key == k || (key.size() > k.size() && key.substr(0, k.size()) == k && key[k.size()] == '\\'))
                        return true;
                return false;
            });
        });
        (void)address;
    });
}

}  // namespace comrt
