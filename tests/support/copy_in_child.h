// A library file loaded, used on two threads and unloaded in a process of its own, which then ends as a host's
// process ends: a fault of the load, of the use or of the library's finalisation ends that process, not the
// caller's, and is told apart from a refusal.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comrt/comrt.h"
#include "hostapi/hostapi.h"

namespace testing_support {

// An instrumented process costs many times as much, and its allocator ends the process where memory runs out
// rather than failing the allocation.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer);
#else
constexpr bool sanitized = false;
#endif

// The address space the calling process holds, in bytes.
inline std::uint64_t address_space_held() {
    std::uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

struct copy_outcome {
    enum { refused, worked, died } end = died;
    int status = 0;  // the process's wait status
    comrt::HRESULT hr = comrt::E_FAIL;
    std::string reason;

    // How the process ended, in words: the refusal, "worked", or how it died.
    std::string told() const {
        if (end == refused) return "refused: " + reason;
        if (end == worked) return "worked";
        if (WIFSIGNALED(status)) return std::string("died of signal ") + ::strsignal(WTERMSIG(status));
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "stopped by the system loader (status 127)";
        return "ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
};

// What a host does with a loaded library, on each of two threads at once.
using library_use = std::function<void(comrt::module*, const std::string& path)>;

// `path` loaded by the runtime, used and unloaded in a child process that then exits, running what finalisation
// is left (none when the load was refused); a child still running after `seconds` is ended. With `load_memory`,
// the load may take no more than that many bytes of address space beyond what the child holds.
inline copy_outcome load_and_use(const std::string& path, const library_use& use,
                                 std::optional<std::uint64_t> load_memory = std::nullopt, unsigned seconds = 30) {
    copy_outcome o;
    int report[2];
    if (::pipe(report) != 0) return o;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);  // a group of its own, so that what it leaves behind ends with it
        ::close(report[0]);
        ::alarm(seconds);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        comrt::module* m = nullptr;
        std::string reason;
        rlimit unlimited{};
        ::getrlimit(RLIMIT_AS, &unlimited);
        if (load_memory) {
            rlimit limited = unlimited;
            limited.rlim_cur = std::min<rlim_t>(address_space_held() + *load_memory, unlimited.rlim_max);
            ::setrlimit(RLIMIT_AS, &limited);
        }
        const comrt::HRESULT hr = comrt::LoadModule(path.c_str(), &m, &reason);
        ::setrlimit(RLIMIT_AS, &unlimited);
        if (m) {
            std::thread other([&] { use(m, path); });
            use(m, path);
            other.join();
            comrt::UnloadModule(m);
        }
        std::string message(reinterpret_cast<const char*>(&hr), sizeof hr);
        message += reason;
        if (::write(report[1], message.data(), message.size()) != static_cast<ssize_t>(message.size())) ::_exit(2);
        // A refused copy left nothing loaded to finalise; a process ended at once spares the instrumented build
        // its leak search.
        if (comrt::failed(hr)) ::_exit(0);
        std::exit(0);
    }
    ::close(report[1]);
    std::string message;
    char buffer[256];
    for (ssize_t n; child > 0 && ((n = ::read(report[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR));)
        if (n > 0) message.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    if (child < 0 || ::waitpid(child, &o.status, 0) != child) return o;
    ::kill(-child, SIGKILL);
    if (!WIFEXITED(o.status) || WEXITSTATUS(o.status) != 0 || message.size() < sizeof o.hr) return o;
    std::memcpy(&o.hr, message.data(), sizeof o.hr);
    o.reason = message.substr(sizeof o.hr);
    o.end = comrt::failed(o.hr) ? copy_outcome::refused : copy_outcome::worked;
    return o;
}

// The product as ddhost's `info` uses it: its identity, icons and version, the description's model, and the
// names it exports.
inline void use_product(comrt::module* m, const std::string&) {
    using namespace comrt;
    auto create = [&]<class I>(const CLSID& clsid, com_ptr<I>& object) {
        com_ptr<IClassFactory> factory;
        if (succeeded(ModuleGetClassObject(m, clsid, IClassFactory::iid, factory.put_void())))
            factory->CreateInstance(nullptr, I::iid, object.put_void());
    };
    com_ptr<hostapi::IKernelInformation> kernel;
    create(hostapi::CLSID_KernelInformation, kernel);
    if (kernel) {
        for (auto get :
             {&hostapi::IKernelInformation::get_ManufacturerName, &hostapi::IKernelInformation::get_DeviceName,
              &hostapi::IKernelInformation::get_DeviceDescription, &hostapi::IKernelInformation::get_GetLocalVersion}) {
            bstr text;
            ((*kernel).*get)(text.put());
        }
        com_ptr<IPictureDisp> icon;
        kernel->get_DeviceIcon(icon.put());
    }
    com_ptr<hostapi::IDDDataModel> model;
    create(hostapi::CLSID_DDDataModel, model);
    if (model) {
        com_ptr<ICollection> attributes;
        model->GetCompilerAttrs(attributes.put());
    }
    std::vector<std::string> names;
    ModuleExports(m, &names);
}

// The small library (small_library.h): its entry points, the names it exports, and what it does on a thread.
inline void use_small_library(comrt::module* m, const std::string& path) {
    void* unknown = nullptr;
    comrt::ModuleGetClassObject(m, comrt::IClassFactory::iid, comrt::IClassFactory::iid, &unknown);
    std::vector<std::string> names;
    comrt::ModuleExports(m, &names);
    if (void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        if (auto* f = reinterpret_cast<long (*)()>(::dlsym(h, "UseOnThisThread"))) f();
        ::dlclose(h);
    }
}

}  // namespace testing_support
