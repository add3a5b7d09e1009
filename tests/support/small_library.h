// A small component library built at run time by the compiler and linker of this build, so that each damaged
// copy is that linker's own layout with one value changed. Its few lines use what a loader sets up: the four
// entry points, pointers it relocates, a call through the linkage table, thread-local data (more than any other
// part its headers describe), a constructor and a destructor, and a destructor registered at run time.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

inline constexpr const char* small_library_source = R"(#include <cstdio>
#include <cstring>
#include <string>
extern "C" {
long DllGetClassObject(const void*, const void*, void**) { return 0x80040111; }
long DllCanUnloadNow() { return 1; }
long DllRegisterServer() { return std::puts("registered") < 0; }
long DllUnregisterServer() { return 0; }
long (*entry_points[])() = {DllCanUnloadNow, DllRegisterServer, DllUnregisterServer};
thread_local int counter = 5;
thread_local int totals[4];
thread_local char trail[4096];
int CountOnThisThread() { return ++counter + totals[1]; }
}
namespace {
const char* const words[] = {"relocated", "by", "the", "loader"};
char made[64];
struct kept {
    std::string text{"destroyed when the library goes"};
};
__attribute__((constructor)) void make() { std::snprintf(made, sizeof made, "%s %s", words[0], words[3]); }
__attribute__((destructor)) void unmake() { std::memset(made, 0, sizeof made); }
}
extern "C" long UseOnThisThread() {
    static kept k;
    std::memset(trail, CountOnThisThread(), sizeof trail);
    return CountOnThisThread() + entry_points[0]() + entry_points[2]() + static_cast<long>(std::strlen(made)) +
           static_cast<long>(k.text.size());
}
)";

// Runs a program to its end; true when it ended with status 0.
inline bool run_program(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    return ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
           ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The whole file at `path`; empty where it cannot be read.
inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// The small library built as `library` (its source and object written beside it, the object compiled once for
// every library built there) by `compiler` with the linker flags of `linker_flags` and then `options`: the whole
// file, or nothing when it could not be built.
inline std::string build_small_library(const std::string& compiler, const std::string& linker_flags,
                                       const std::filesystem::path& library, const std::vector<std::string>& options) {
    const std::filesystem::path source = library.parent_path() / "small.cpp",
                                object = library.parent_path() / "small.o";
    if (!std::filesystem::exists(object)) {
        std::ofstream(source) << small_library_source;
        if (!run_program({compiler, "-c", "-fPIC", "-O1", "-o", object.string(), source.string()})) return {};
    }
    std::vector<std::string> args = {compiler, "-shared", "-o", library.string(), object.string()};
    std::istringstream flags(linker_flags);
    for (std::string flag; flags >> flag;) args.push_back(flag);
    args.insert(args.end(), options.begin(), options.end());
    if (!run_program(args)) return {};
    return file_bytes(library);
}

// A library of its own `source` built as `library` (the source written beside it) by `compiler` with the linker flags
// of `linker_flags` and then `options`: whether it was built.
inline bool build_library(const std::string& compiler, const std::string& linker_flags, const std::string& source,
                          const std::filesystem::path& library, const std::vector<std::string>& options = {}) {
    const std::filesystem::path written = std::filesystem::path(library).replace_extension(".cpp");
    std::ofstream(written) << source;
    std::vector<std::string> args = {compiler, "-shared", "-fPIC", "-o", library.string(), written.string()};
    std::istringstream flags(linker_flags);
    for (std::string flag; flags >> flag;) args.push_back(flag);
    args.insert(args.end(), options.begin(), options.end());
    return run_program(args);
}

// The options that make the compiler link with the lld at `lld` (a path): GCC names no linker by path, so both
// compilers find it as ld.lld in a folder of programs of their own, made in `dir`.
inline std::vector<std::string> lld_options(const std::string& lld, const std::filesystem::path& dir) {
    const std::filesystem::path programs = dir / "lld";
    std::filesystem::create_directories(programs);
    std::error_code exists;
    std::filesystem::create_symlink(lld, programs / "ld.lld", exists);
    return {"-B" + programs.string(), "-fuse-ld=lld"};
}

}  // namespace testing_support
