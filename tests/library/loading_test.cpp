// Loading a library file that is not what it claims to be: every bad file is refused before the loader maps
// it, with a code and a reason in words, and nothing crashes.
#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "library_fixture.h"

using namespace comrt;
namespace fs = std::filesystem;

namespace {

class Loading : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("t88-loading-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ifstream in(testing_support::library_path(), std::ios::binary);
        library_.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_GT(library_.size(), 8192u);
        // Where the last loadable segment ends: the loader maps nothing from beyond it.
        ElfW(Ehdr) h;
        std::memcpy(&h, library_.data(), sizeof h);
        for (int i = 0; i < h.e_phnum; ++i) {
            ElfW(Phdr) ph;
            std::memcpy(&ph, library_.data() + h.e_phoff + i * sizeof ph, sizeof ph);
            if (ph.p_type == PT_LOAD) segments_end_ = std::max<std::size_t>(segments_end_, ph.p_offset + ph.p_filesz);
        }
        ASSERT_LE(segments_end_, library_.size());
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

    fs::path dir_;
    std::string library_;
    std::size_t segments_end_ = 0;
};

TEST_F(Loading, BadFilesAreRefusedWithTheirReason) {
    struct bad_file {
        const char* name;
        std::size_t keep;  // bytes of the library kept; npos: `content` instead
        std::string content;
        HRESULT code;
        const char* reason;
    };
    constexpr auto npos = std::string::npos;
    const bad_file cases[] = {
        {"empty.so", npos, "", MODULE_E_BADFORMAT, "is empty"},
        {"text.so", npos, "hello, world\n", MODULE_E_BADFORMAT, "is not an ELF file"},
        {"magic.so", 4, {}, MODULE_E_BADFORMAT, "is truncated: its ELF header is incomplete"},
        {"header.so", 63, {}, MODULE_E_BADFORMAT, "is truncated: its ELF header is incomplete"},
        {"no-headers.so", 64, {}, MODULE_E_BADFORMAT,
         "is truncated or damaged: its program headers lie outside the file"},
        {"page.so", 4096, {}, MODULE_E_BADFORMAT, "is truncated or damaged: a loadable segment lies outside the file"},
        {"one-short.so", segments_end_ - 1, {}, MODULE_E_BADFORMAT,
         "is truncated or damaged: a loadable segment lies outside the file"},
    };
    for (const bad_file& c : cases) {
        std::string content = c.keep == npos ? c.content : library_.substr(0, c.keep);
        auto [hr, reason] = load(file(c.name, content));
        EXPECT_EQ(hr, c.code) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
    }
}

TEST_F(Loading, ACopyCutAfterItsLastSegmentStillLoads) {
    // Section headers and debug data are not mapped: without them the library loads and works.
    EXPECT_EQ(load(file("segments.so", library_.substr(0, segments_end_))).first, S_OK);
}

TEST_F(Loading, AnotherMachinesLibraryIsRefusedUnread) {
    std::string other = library_;
    other[18] = 0x28;  // e_machine: another processor
    other[19] = 0;
    EXPECT_EQ(load(file("arm.so", other)), std::make_pair(MODULE_E_BADFORMAT,
                                                           std::string("is an ELF file for another kind of machine")));
}

TEST_F(Loading, FilesThatAreNoLibrary) {
    EXPECT_EQ(load((dir_ / "missing.so").string()).first, MODULE_E_NOTFOUND);
    EXPECT_EQ(load(dir_.string()), std::make_pair(MODULE_E_BADFORMAT, std::string("is a directory")));
    std::string fifo = (dir_ / "fifo.so").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(load(fifo), std::make_pair(MODULE_E_BADFORMAT, std::string("is not a regular file")));
    // A shared object of the system loads, but is no component library.
    auto [hr, reason] = load("/proc/self/exe");
    EXPECT_EQ(hr, MODULE_E_BADFORMAT) << reason;  // the loader's own words: an executable
    EXPECT_FALSE(reason.empty());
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

}  // namespace
