// Libraries as linkers write them, each loaded, used on two threads and unloaded in a process of its own: what a
// linker writes loads and works. (Damaged copies: loading_rules_test.cpp.)
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "copy_in_child.h"
#include "elf_image.h"
#include "library_fixture.h"
#include "small_library.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

class LinkedLibraries : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fs::create_directories(dir());
        std::ifstream in(library_path(), std::ios::binary);
        product_ = std::string{std::istreambuf_iterator<char>(in), {}};
        // Versions of its own, the one defined named as the library is (as some linkers share their names).
        std::ofstream(dir() / "versions.map") << "small.so { global: *; };\n";
        versioned_ = build(dir() / "versioned.so",
                           {"-Wl,-soname,small.so", "-Wl,--version-script=" + (dir() / "versions.map").string()});
    }
    static void TearDownTestSuite() { fs::remove_all(dir()); }
    void SetUp() override { ASSERT_FALSE(versioned_.empty()) << "the small library was not built"; }

    static fs::path dir() { return fs::temp_directory_path() / ("t88-linked-" + std::to_string(::getpid())); }
    static std::string build(const fs::path& library, const std::vector<std::string>& options) {
        return build_small_library(DD_CXX_COMPILER, DD_SHARED_LINKER_FLAGS, library, options);
    }

    // The small library linked by `linker` with `options` loads, works and unloads.
    void expect_working(const char* name, const std::vector<std::string>& linker, std::vector<std::string> options) {
        options.insert(options.begin(), linker.begin(), linker.end());
        const fs::path file = dir() / (std::string(name) + ".so");
        ASSERT_FALSE(build(file, options).empty()) << name << ": the small library was not built";
        copy_outcome o = load_and_use(file.string(), use_small_library);
        EXPECT_EQ(o.end, copy_outcome::worked) << name << ": " << o.told();
    }

    static inline std::string product_, versioned_;
};

// GNU ld, lld 16 and gold where they are installed, each as it links by default and with the options that change
// the layout most that it takes: packed relative relocations, every symbol bound at the load, the SysV symbol hash
// table, a dynamic table left read-only, which the loader does not relocate in place, and pages larger than this
// machine's.
TEST_F(LinkedLibraries, WhatEachLinkerWritesLoadsAndWorks) {
    const std::vector<std::string> ld = {"-fuse-ld=bfd"},
                                   lld =
                                       *DD_LLD_LINKER ? lld_options(DD_LLD_LINKER, dir()) : std::vector<std::string>{},
                                   gold = *DD_GOLD_LINKER ? std::vector<std::string>{"-fuse-ld=gold"}
                                                          : std::vector<std::string>{};
    const std::vector<std::string> packed = {"-Wl,-z,pack-relative-relocs"}, now = {"-Wl,-z,now"},
                                   sysv = {"-Wl,--hash-style=sysv"};
    // Pages of 16 and 64 KiB, larger than this machine's: lld rounds the part made read-only after relocation up
    // to them, into the pages the loader leaves without access before the next segment.
    auto pages = [](const char* size, std::vector<std::string> more = {}) {
        more.push_back(std::string("-Wl,-z,max-page-size=") + size);
        more.push_back(std::string("-Wl,-z,common-page-size=") + size);
        return more;
    };
    const struct {
        const char* name;
        const std::vector<std::string>& linker;
        std::vector<std::string> options;
    } builds[] = {
        {"ld", ld, {}},
        {"ld-packed", ld, packed},
        {"ld-now", ld, now},
        {"ld-sysv-hash", ld, sysv},
        {"lld-16", lld, {}},
        {"lld-16-packed", lld, packed},
        {"lld-16-now", lld, now},
        {"lld-16-sysv-hash", lld, sysv},
        {"lld-16-read-only-dynamic", lld, {"-Wl,-z,rodynamic"}},
        {"lld-16-pages-16k", lld, pages("16384")},
        {"lld-16-pages-16k-now", lld, pages("16384", now)},
        {"lld-16-pages-16k-packed", lld, pages("16384", packed)},
        {"lld-16-pages-64k", lld, pages("65536")},
        {"lld-16-pages-64k-now", lld, pages("65536", now)},
        {"lld-16-pages-64k-packed", lld, pages("65536", packed)},
        {"ld-pages-16k", ld, pages("16384")},
        {"ld-pages-64k-now", ld, pages("65536", now)},
        {"gold", gold, {}},
        {"gold-now", gold, now},
        {"gold-sysv-hash", gold, sysv},
        {"gold-pages-16k", gold, pages("16384")},
        {"gold-pages-64k-now", gold, pages("65536", now)},
    };
    for (const auto& b : builds) {
        if (b.linker.empty()) {
            std::cout << b.name << ": its linker is not installed, skipped\n";
            continue;
        }
        expect_working(b.name, b.linker, b.options);
    }
}

// A load that finds no memory is refused with a code, never by an exception out of the runtime. An instrumented
// process is ended by its allocator there.
TEST_F(LinkedLibraries, WithoutMemoryALoadIsRefused) {
    if (sanitized) GTEST_SKIP() << "the instrumented allocator ends the process where memory runs out";
    const fs::path file = dir() / "product.so";
    std::ofstream(file, std::ios::binary) << product_;
    const copy_outcome o = load_and_use(file.string(), use_product, 0);
    EXPECT_EQ(o.end, copy_outcome::refused) << o.told();
}

// Short of memory at any step from none to enough, a load is refused for want of memory, where the system loader
// could not map the library too: never taken for a damaged file. An instrumented process is ended by its
// allocator there.
TEST_F(LinkedLibraries, ALoadShortOfMemoryIsRefusedForThatAtEveryStep) {
    if (sanitized) GTEST_SKIP() << "the instrumented allocator ends the process where memory runs out";
    const fs::path file = dir() / "product.so";
    std::ofstream(file, std::ios::binary) << product_;
    constexpr std::uint64_t step = 16 << 10, most = std::uint64_t{256} << 20;
    std::uint64_t memory = 0;
    for (copy_outcome o; (o = load_and_use(file.string(), use_product, memory)).end != copy_outcome::worked;
         memory += step) {
        ASSERT_EQ(o.end, copy_outcome::refused) << memory << " bytes: " << o.told();
        EXPECT_EQ(o.hr, comrt::E_OUTOFMEMORY) << memory << " bytes: " << o.reason;
        ASSERT_LT(memory, most) << "it never loaded";
    }
    std::cout << "loaded with " << memory << " bytes more\n";
}

// Two defined versions of one name sharing its auxiliary entry, as some linkers write them (the definitions first,
// then the one name they both point to): the library loads and works.
TEST_F(LinkedLibraries, DefinedVersionsSharingTheirNameLoad) {
    std::string shared = versioned_;
    ASSERT_TRUE(change_section(shared, SHT_GNU_verdef, 0, [&](auto& s) {
        auto base = read_at<ElfW(Verdef)>(shared, s.sh_offset);
        const auto name = read_at<ElfW(Verdaux)>(shared, s.sh_offset + base.vd_aux);
        auto version = read_at<ElfW(Verdef)>(shared, s.sh_offset + base.vd_next);
        ASSERT_EQ(version.vd_next, 0u) << "two definitions";
        const std::size_t name_at = 2 * sizeof(ElfW(Verdef));
        base.vd_next = sizeof(ElfW(Verdef)), base.vd_aux = name_at;
        version.vd_aux = name_at - sizeof(ElfW(Verdef));
        ASSERT_LE(name_at + sizeof name, s.sh_size);
        std::fill_n(shared.begin() + static_cast<std::ptrdiff_t>(s.sh_offset), s.sh_size, '\0');
        write_at(shared, s.sh_offset, base);
        write_at(shared, s.sh_offset + sizeof(ElfW(Verdef)), version);
        write_at(shared, s.sh_offset + name_at, name);
    }));
    const fs::path file = dir() / "shared-version-name.so";
    std::ofstream(file, std::ios::binary) << shared;
    const copy_outcome o = load_and_use(file.string(), use_small_library);
    EXPECT_EQ(o.end, copy_outcome::worked) << o.told();
}

}  // namespace
