// Loading a library file: what linkers write loads, a file that is no library is refused before the loader maps it
// with a code and a reason in words (each rule of the checks: loading_rules_test.cpp), nothing crashes, and the
// file checked is the file loaded.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "elf_image.h"
#include "library_fixture.h"
#include "small_library.h"

using namespace comrt;
using testing_support::segments_end;
using testing_support::without_section_headers;
namespace fs = std::filesystem;

extern char** environ;

namespace {

// One of the image's program headers changed: the `nth` of those of `type`.
void change_segment(std::string& image, ElfW(Word) type, int nth, const std::function<void(ElfW(Phdr)&)>& change) {
    if (!testing_support::change_segment(image, type, nth, change))
        ADD_FAILURE() << "the library has no such segment: type " << type;
}

class Loading : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("t88-loading-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ifstream in(testing_support::library_path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        library_ = std::move(content).str();
        ASSERT_GT(library_.size(), 8192u);
        segments_end_ = segments_end(library_);
        ASSERT_LE(segments_end_, library_.size());
    }

    // The library's program headers, each with where it lies in the file.
    std::vector<testing_support::placed<ElfW(Phdr)>> program_headers() const {
        return testing_support::program_headers(library_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string file(const std::string& name, const std::string& content) {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }

    // The load's code and reason; a module that did load is unloaded at once.
    std::pair<HRESULT, std::string> load(const std::string& path) {
        module* m = nullptr;
        std::string reason;
        HRESULT hr = LoadModule(path.c_str(), &m, &reason);
        if (m) UnloadModule(m);
        return {hr, reason};
    }

    // How loading in a child process went: the child's wait status, and the code and reason if the child
    // lived to report them. A crash of the load fails one case, not the whole test program; so does a hang.
    struct outcome {
        bool reported = false;
        int status = 0;
        HRESULT hr = S_OK;
        std::string reason;
    };
    outcome load_in_child(const std::string& path) {
        return in_child([&] { return load(path); });
    }
    outcome in_child(const std::function<std::pair<HRESULT, std::string>()>& work, unsigned seconds = 60) {
        outcome o;
        int report[2];
        if (::pipe(report) != 0) return o;
        pid_t child = ::fork();
        if (child == 0) {
            ::setpgid(0, 0);  // a group of its own, so that what it leaves behind can be ended with it
            ::close(report[0]);
            ::alarm(seconds);
            auto [hr, reason] = work();
            std::string message(reinterpret_cast<const char*>(&hr), sizeof hr);
            message += reason;
            bool sent = ::write(report[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
            ::_exit(sent ? 0 : 1);
        }
        ::close(report[1]);
        siginfo_t ended{};
        if (child < 0 || ::waitid(P_PID, child, &ended, WEXITED | WNOWAIT) != 0) {
            ::close(report[0]);
            return o;
        }
        // A process the child started and left waiting would keep the report open: it goes with the child's
        // group, whose number stays the child's own until the child is reaped.
        ::kill(-child, SIGKILL);
        ::waitpid(child, &o.status, 0);
        std::string message;
        char buffer[256];
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
        ::close(report[0]);
        o.reported = WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0 && message.size() >= sizeof o.hr;
        if (o.reported) {
            std::memcpy(&o.hr, message.data(), sizeof o.hr);
            o.reason = message.substr(sizeof o.hr);
        }
        return o;
    }

    // The library's loadable part with one program header changed.
    std::string with_segment(ElfW(Word) type, int nth, const std::function<void(ElfW(Phdr)&)>& change) const {
        std::string image = without_section_headers(library_);
        change_segment(image, type, nth, change);
        return image;
    }
    // Which of the loadable segments (counted from 0) holds the image's address `address`; -1: none.
    int load_holding(std::uint64_t address) const {
        int nth = 0;
        for (auto [at, l] : program_headers()) {
            if (l.p_type != PT_LOAD) continue;
            if (address >= l.p_vaddr && address - l.p_vaddr < l.p_memsz) return nth;
            ++nth;
        }
        return -1;
    }
    ElfW(Phdr) segment(ElfW(Word) type, int nth = 0) const {
        ElfW(Phdr) found{};
        with_segment(type, nth, [&](ElfW(Phdr)& ph) { found = ph; });
        return found;
    }
    // The end of the last page a loadable segment's memory reaches.
    std::uint64_t page_end(const ElfW(Phdr)& l) const { return (l.p_vaddr + l.p_memsz + page - 1) / page * page; }

    const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    fs::path dir_;
    std::string library_;
    std::size_t segments_end_ = 0;
};

// Layouts the system loader takes and linkers write load: the part made read-only after relocation ending past
// its segment's memory but inside that segment's last page (as lld writes it), and thread-local data whose
// zeroed rest reaches past the image (as any linker writes it for a large zeroed thread-local variable).
TEST_F(Loading, LayoutsOtherLinkersWriteLoad) {
    const ElfW(Phdr) relro = segment(PT_GNU_RELRO);
    const int nth = load_holding(relro.p_vaddr);
    const ElfW(Phdr) writable = segment(PT_LOAD, nth);
    const std::uint64_t relro_end = relro.p_vaddr + relro.p_memsz;
    std::string relro_past_its_segment = without_section_headers(library_);
    if (relro_end <= writable.p_vaddr + writable.p_memsz) {
        // Linked by ld or gold: the segment is cut 16 bytes short of that part's end, and one more loadable
        // segment (in place of the note, which follows it) goes on from there.
        const auto headers = program_headers();
        ASSERT_EQ(std::count_if(headers.begin(), headers.end(), [](auto& h) { return h.header.p_type == PT_LOAD; }),
                  nth + 1)
            << "the writable segment is the last";
        const std::uint64_t cut = relro_end - 0x10 - writable.p_vaddr;
        change_segment(relro_past_its_segment, PT_LOAD, nth, [&](auto& p) { p.p_filesz = p.p_memsz = cut; });
        change_segment(relro_past_its_segment, PT_NOTE, 0, [&](auto& p) {
            p = writable;
            p.p_offset += cut, p.p_vaddr += cut, p.p_paddr += cut, p.p_filesz -= cut, p.p_memsz -= cut;
        });
    }
    const std::pair<const char*, std::string> cases[] = {
        {"relro-past-its-segment", relro_past_its_segment},
        {"thread-local-past-the-image", with_segment(PT_NOTE, 0, [&](auto& p) {
             p.p_type = PT_TLS, p.p_memsz = page_end(segment(PT_LOAD, 3)) + 0x100000;
         })},
    };
    for (const auto& [name, content] : cases) {
        outcome o = load_in_child(file(std::string(name) + ".so", content));
        ASSERT_TRUE(o.reported) << name << ": the load died, status " << o.status;
        EXPECT_EQ(o.hr, S_OK) << name << ": " << o.reason;
    }
}

// The small library (small_library.h) linked as usual and with its relative relocations packed.
class SmallLibraries : public Loading {
protected:
    static void SetUpTestSuite() {
        const fs::path dir = built_in();
        fs::create_directories(dir);
        plain_ = build(dir / "plain.so", {});
        packed_ = build(dir / "packed.so", {"-Wl,-z,pack-relative-relocs"});
    }
    static void TearDownTestSuite() { fs::remove_all(built_in()); }
    void SetUp() override {
        Loading::SetUp();
        ASSERT_FALSE(plain_.empty()) << "the small library was not built";
        ASSERT_FALSE(packed_.empty()) << "the small library with packed relocations was not built";
    }

    static fs::path built_in() { return fs::temp_directory_path() / ("t88-small-" + std::to_string(::getpid())); }
    // The library's loadable part, or nothing when it could not be built.
    static std::string build(const fs::path& library, const std::vector<std::string>& options) {
        std::string image =
            testing_support::build_small_library(DD_CXX_COMPILER, DD_SHARED_LINKER_FLAGS, library, options);
        return without_section_headers(image);
    }

    // The small library with its thread-local data's program header changed.
    static std::string with_thread_local_data(std::string image, std::function<void(ElfW(Phdr)&)> how) {
        change_segment(image, PT_TLS, 0, how);
        return image;
    }

    static inline std::string plain_, packed_;
};

// The most thread-local data a library may have, and its largest alignment.
constexpr std::uint64_t thread_local_bound = std::uint64_t{1} << 30;

TEST_F(SmallLibraries, AsBuiltOrAtTheBoundsTheyLoad) {
    const std::pair<const char*, std::string> cases[] = {
        {"plain", plain_},
        {"packed", packed_},
        {"thread-local-data-at-the-bounds", with_thread_local_data(plain_, [](auto& p) {
             p.p_memsz = thread_local_bound, p.p_align = thread_local_bound;
         })},
        // As some linkers write it when there is no initial image: its place in the file a few bytes off, which
        // the loader never reads.
        {"thread-local-data-without-an-image-elsewhere-in-the-file",
         with_thread_local_data(plain_, [](auto& p) { p.p_filesz = 0, p.p_offset -= 4; })},
    };
    for (const auto& [name, content] : cases) {
        outcome o = load_in_child(file(std::string(name) + ".so", content));
        ASSERT_TRUE(o.reported) << name << ": the load died, status " << o.status;
        EXPECT_EQ(o.hr, S_OK) << name << ": " << o.reason;
    }
}

// A load creates no process: a child made while another thread of the host holds a lock the library's
// initialisation takes would wait for it forever, and the host's own handling of its children is its own.
TEST_F(Loading, ALoadCreatesNoProcess) {
    static volatile sig_atomic_t children = 0;
    struct sigaction counting {}, before{};
    counting.sa_handler = [](int) { children = children + 1; };
    sigemptyset(&counting.sa_mask);
    ASSERT_EQ(::sigaction(SIGCHLD, &counting, &before), 0);
    auto [hr, reason] = load(file("fresh.so", library_));
    ::sigaction(SIGCHLD, &before, nullptr);
    EXPECT_EQ(hr, S_OK) << reason;
    EXPECT_EQ(children, 0);
}

// A host reads the library's version resource (as ddhost does) in one thread while another loads libraries:
// every load finishes.
TEST_F(Loading, LoadsBesideAThreadReadingResourcesFinish) {
    std::vector<std::string> copies;
    for (int i = 0; i < 20; ++i)
        copies.push_back(file("copy-" + std::to_string(i) + ".so", without_section_headers(library_)));
    testing_support::loaded_library library;
    const void* address = ModuleAddress(library.module);
    outcome o = in_child([&] {
        std::atomic<bool> stop{false};
        std::thread reader([&] {
            const resource* version = nullptr;
            while (!stop) FindModuleResource(address, RT_VERSION, 1, &version);
        });
        std::pair<HRESULT, std::string> result{S_OK, {}};
        for (const std::string& copy : copies)
            if (succeeded(result.first)) result = load(copy);
        stop = true;
        reader.join();
        return result;
    }, 30);
    ASSERT_TRUE(o.reported) << "the loads did not finish: status " << o.status;
    EXPECT_EQ(o.hr, S_OK) << o.reason;
}

// Each byte of the ELF header and of every program header flipped in turn: the copy is refused with a reason
// or it loads, and no copy takes its loader down. The flips that made the loader crash are all refused: a
// loadable segment's type or permissions, the dynamic segment's and the program headers' address.
TEST_F(Loading, EveryHeaderByteFlippedIsRefusedOrLoads) {
    std::vector<std::pair<std::size_t, bool>> bytes;  // offset, and whether the flip must be refused
    for (std::size_t at = 0; at < sizeof(ElfW(Ehdr)); ++at) bytes.emplace_back(at, false);
    for (auto [base, ph] : program_headers()) {
        for (std::size_t at = 0; at < sizeof ph; ++at) {
            bool type_or_flags = at < offsetof(ElfW(Phdr), p_offset);
            bool address = at >= offsetof(ElfW(Phdr), p_vaddr) && at < offsetof(ElfW(Phdr), p_paddr);
            bytes.emplace_back(base + at,
                               (ph.p_type == PT_LOAD && type_or_flags) ||
                                   ((ph.p_type == PT_DYNAMIC || ph.p_type == PT_PHDR) && address));
        }
    }
    // One copy, changed in place and put back after each case.
    const std::string path = file("flipped.so", without_section_headers(library_));
    std::fstream copy(path, std::ios::in | std::ios::out | std::ios::binary);
    auto put = [&](std::size_t at, char byte) { copy.seekp(static_cast<std::streamoff>(at)).put(byte).flush(); };
    std::size_t loaded = 0;
    for (auto [at, must_refuse] : bytes) {
        put(at, static_cast<char>(library_[at] ^ 0xFF));
        outcome o = load_in_child(path);
        put(at, library_[at]);
        ASSERT_TRUE(o.reported) << "byte " << at << " flipped: the load died, status " << o.status;
        if (failed(o.hr)) {
            EXPECT_FALSE(o.reason.empty()) << "byte " << at;
        } else {
            EXPECT_FALSE(must_refuse) << "byte " << at << " flipped, and it loaded";
            ++loaded;
        }
    }
    EXPECT_GT(loaded, 0u) << "bytes the loader does not use (the physical addresses)";
}

// A file of more sections than its ELF header can count (65,280 and more) counts them in its first section
// header's size, and names their names' section in that header's link: so counted, the product loads.
TEST_F(Loading, SectionHeadersCountedAndNamedByTheirFirstEntryLoad) {
    const std::string image = testing_support::counted_by_the_first_section_header(library_);
    auto [hr, reason] = load(file("counted-by-the-first.so", image));
    EXPECT_EQ(hr, S_OK) << reason;
}

TEST_F(Loading, ACopyStrippedOfItsSectionHeadersStillLoads) {
    // Section headers and debug data are not mapped: without them the library loads and works.
    EXPECT_EQ(load(file("segments.so", without_section_headers(library_))).first, S_OK);
}

// From now on, this process's mappings of a file for execution are refused (EPERM), as a file system mounted
// without execution refuses them; false where the system takes no such filter.
bool refuse_mapping_files_to_run() {
#if defined(__x86_64__)
    constexpr std::uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    auto word = [](std::size_t at) -> sock_filter {
        return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(at));
    };
    sock_filter filter[] = {
        word(offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        word(offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_mmap, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        word(offsetof(seccomp_data, args[2])),  // the protection
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, PROT_EXEC, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        word(offsetof(seccomp_data, args[4])),  // the descriptor: -1 maps no file
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0xFFFFFFFF, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// The loader refuses a mapping that the file's file system does not allow in the words it uses where memory runs
// out: the load is refused as one the system will not load, not for want of memory.
TEST_F(Loading, AFileTheSystemWillNotMapToRunIsNotTakenForWantOfMemory) {
    const std::string path = file("not-to-run.so", library_);
    outcome o = in_child([&] {
        if (!refuse_mapping_files_to_run()) return std::pair<HRESULT, std::string>{S_FALSE, "no filter"};
        return load(path);
    });
    ASSERT_TRUE(o.reported) << "the load died, status " << o.status;
    if (o.hr == S_FALSE) GTEST_SKIP() << "the system takes no filter of a process's calls";
    EXPECT_EQ(o.hr, MODULE_E_BADFORMAT) << o.reason;
    EXPECT_FALSE(o.reason.empty());
}

TEST_F(Loading, FilesThatAreNoLibrary) {
    EXPECT_EQ(load((dir_ / "missing.so").string()).first, MODULE_E_NOTFOUND);
    EXPECT_EQ(load(dir_.string()), std::make_pair(MODULE_E_BADFORMAT, std::string("is a directory")));
    std::string fifo = (dir_ / "fifo.so").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(load(fifo), std::make_pair(MODULE_E_BADFORMAT, std::string("is not a regular file")));
    // A shared object of the system loads, but is no component library.
    auto [hr, reason] = load("/proc/self/exe");
    EXPECT_EQ(hr, MODULE_E_BADFORMAT) << reason;  // the loader's own words: an executable, named as it was given
    EXPECT_EQ(reason.rfind("/proc/self/exe: ", 0), 0u) << reason;
}

TEST_F(Loading, ASharedObjectWithoutTheEntryPointsIsNoComponentLibrary) {
    std::string libm;
    for (const char* p : {"/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6",
                          "/lib/aarch64-linux-gnu/libm.so.6", "/lib64/libm.so.6"})
        if (fs::exists(p)) libm = p;
    if (libm.empty()) GTEST_SKIP() << "no C math library at a known place";
    EXPECT_EQ(load(libm), std::make_pair(PROC_E_NOTFOUND, std::string("is not a component library: it does not "
                                                                      "export DllGetClassObject")));
}

TEST_F(Loading, ABareNameIsAFileInTheCurrentFolderNotASearchPathLookup) {
    // libm.so.6 is on the loader's search path, but not here: the bare name must not find it.
    auto cwd = fs::current_path();
    fs::current_path(dir_);
    auto [hr, reason] = load("libm.so.6");
    EXPECT_EQ(hr, MODULE_E_NOTFOUND) << reason;
    file("copy.so", library_);
    EXPECT_EQ(load("copy.so").first, S_OK);
    fs::current_path(cwd);
}

TEST_F(Loading, RandomBytesAndTruncationsNeverCrash) {
    std::mt19937 rng(88);
    for (int i = 0; i < 40; ++i) {
        std::size_t keep = std::uniform_int_distribution<std::size_t>(0, library_.size() - 1)(rng);
        std::string content = library_.substr(0, keep);
        // Every other try also damages a byte inside the headers.
        if (i % 2 && keep > 64) content[std::uniform_int_distribution<std::size_t>(16, 63)(rng)] ^= 0x5A;
        auto [hr, reason] = load(file("cut.so", content));
        if (failed(hr)) {
            EXPECT_FALSE(reason.empty()) << keep;
        }
    }
}

// A library whose initialisation holds the loader until a byte comes: it writes one to the first descriptor the
// environment's DD_HOLD_LOADER names, then waits for one on the second.
constexpr const char* loader_holder_source = R"(#include <cstdio>
#include <cstdlib>
#include <unistd.h>
__attribute__((constructor)) static void hold() {
    int ready = -1, release = -1;
    const char* fds = std::getenv("DD_HOLD_LOADER");
    if (!fds || std::sscanf(fds, "%d %d", &ready, &release) != 2) return;
    char byte = 1;
    if (write(ready, &byte, 1) == 1) (void)!read(release, &byte, 1);
}
)";

// Whether the thread `tid` of this process waits on a lock, as it does for the loader's.
bool waiting_on_a_lock(pid_t tid) {
    std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return syscall >> number && number == SYS_futex;
}

// The file a library's path names replaced while its load waits for the loader (another thread's load holds the
// loader, its initialisation waiting), after the check: what is loaded is the file that was checked, opened once.
// Loaded by the path a second time, the replacement (a system library, which exports none of the entry points)
// would be loaded unchecked.
TEST_F(Loading, AFileReplacedAfterItsCheckIsNotWhatIsLoaded) {
    const fs::path holder = dir_ / "holder.so";
    ASSERT_TRUE(testing_support::build_library(DD_CXX_COMPILER, DD_SHARED_LINKER_FLAGS, loader_holder_source, holder));
    std::string libm;
    for (const char* p : {"/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6",
                          "/lib/aarch64-linux-gnu/libm.so.6", "/lib64/libm.so.6"})
        if (fs::exists(p)) libm = p;
    if (libm.empty()) GTEST_SKIP() << "no C math library at a known place";
    const std::string path = file("replaced.so", library_);
    const std::string replacement = file("replacement.so", "");
    fs::copy_file(libm, replacement, fs::copy_options::overwrite_existing);
    outcome o = in_child([&]() -> std::pair<HRESULT, std::string> {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return {E_FAIL, "no pipe"};
        ::setenv("DD_HOLD_LOADER", (std::to_string(ready[1]) + " " + std::to_string(release[0])).c_str(), 1);
        std::thread holding([&] { ::dlopen(holder.c_str(), RTLD_NOW | RTLD_LOCAL); });
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1) return {E_FAIL, "the holder did not hold the loader"};
        std::atomic<pid_t> loading_thread{0};
        std::pair<HRESULT, std::string> loaded{E_FAIL, {}};
        std::vector<std::string> exports;
        std::thread loading([&] {
            loading_thread = static_cast<pid_t>(::syscall(SYS_gettid));
            module* m = nullptr;
            loaded.first = LoadModule(path.c_str(), &m, &loaded.second);
            if (m) ModuleExports(m, &exports), UnloadModule(m);
        });
        // Waiting on the loader, past the check, for a while: not a passing lock of the allocator's.
        for (int waited = 0; waited < 20;) {
            ::usleep(5000);
            waited = loading_thread && waiting_on_a_lock(loading_thread) ? waited + 1 : 0;
        }
        fs::rename(replacement, path);
        const bool released = ::write(release[1], &byte, 1) == 1;
        holding.join();
        loading.join();
        if (!released) return {E_FAIL, "the holder was not released"};
        if (succeeded(loaded.first) && std::ranges::find(exports, "DllGetClassObject") == exports.end())
            return {E_FAIL, "what was loaded is not the library checked"};
        return loaded;
    });
    ASSERT_TRUE(o.reported) << "status " << o.status;
    EXPECT_EQ(o.hr, S_OK) << o.reason;
}

// Two files loaded in turn, each through a descriptor closed after its load, both of one number: the second is a
// library of its own, not the first that the loader knows by that descriptor's name while it lives, and its folder is
// its own file's.
TEST_F(Loading, FilesLoadedThroughOneDescriptorNumberAreLibrariesOfTheirOwn) {
    fs::create_directories(dir_ / "first");
    fs::create_directories(dir_ / "second");
    const std::string first = file("first/library.so", library_), second = file("second/library.so", library_);
    outcome o = in_child([&]() -> std::pair<HRESULT, std::string> {
        module *a = nullptr, *b = nullptr;
        std::string reason;
        if (HRESULT hr = LoadModule(first.c_str(), &a, &reason); failed(hr)) return {hr, reason};
        HRESULT hr = LoadModule(second.c_str(), &b, &reason);
        const bool apart = b && ModuleAddress(a) != ModuleAddress(b);
        BSTR folder = nullptr;
        if (b) GetModuleFolder(ModuleAddress(b), &folder);
        const std::string named = folder ? to_utf8(bstr_view(folder)) : "";
        SysFreeString(folder);
        if (b) UnloadModule(b);
        UnloadModule(a);
        if (failed(hr)) return {hr, reason};
        if (!apart) return {E_FAIL, "the second load is the first library"};
        return {S_OK, named};
    });
    ASSERT_TRUE(o.reported) << "status " << o.status;
    EXPECT_EQ(o.hr, S_OK) << o.reason;
    EXPECT_EQ(o.reason, fs::canonical(dir_ / "second").string()) << "the second library's folder";
}

}  // namespace
