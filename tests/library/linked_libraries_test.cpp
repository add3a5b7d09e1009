// Libraries as linkers write them, whole and with one header value damaged: each loaded, used on two threads and
// unloaded in a process of its own. What a linker writes loads and works; damage that killed the loading process
// is refused with its reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
        plain_ = build(dir() / "plain.so", {});
        packed_ = build(dir() / "packed.so", {"-Wl,-z,pack-relative-relocs"});
        sysv_ = build(dir() / "sysv.so", {"-Wl,--hash-style=sysv"});
        if (*DD_LLD_LINKER) {
            std::vector<std::string> options = lld_options(DD_LLD_LINKER, dir());
            options.push_back("-Wl,--pack-dyn-relocs=android");
            android_ = build(dir() / "android.so", options);
        }
    }
    static void TearDownTestSuite() { fs::remove_all(dir()); }
    void SetUp() override { ASSERT_FALSE(plain_.empty() || packed_.empty()) << "the small library was not built"; }

    static fs::path dir() { return fs::temp_directory_path() / ("t88-linked-" + std::to_string(::getpid())); }
    static std::string build(const fs::path& library, const std::vector<std::string>& options) {
        return build_small_library(DD_CXX_COMPILER, DD_SHARED_LINKER_FLAGS, library, options);
    }

    struct damaged {
        const char* name;
        const std::string& library;
        std::function<bool(std::string&)> damage;  // false: the library has not what it changes
        const char* reason;
        const char* or_reason = nullptr;  // where the linker's layout lets an earlier rule refuse the damage
    };
    // Each damaged copy refused with its reason by a process that lives to tell it; with `load_memory`, by a load
    // that may take no more address space than that.
    void expect_refused(const std::vector<damaged>& cases, std::optional<std::uint64_t> load_memory = std::nullopt) {
        for (const damaged& c : cases) {
            std::string copy = c.library;
            if (copy.empty()) {
                std::cout << c.name << ": skipped, its library could not be built here\n";
                continue;
            }
            ASSERT_TRUE(c.damage(copy)) << c.name << ": the library has not what the damage changes";
            const fs::path file = dir() / (std::string(c.name) + ".so");
            std::ofstream(file, std::ios::binary) << copy;
            const bool product = &c.library == &product_;
            copy_outcome o = load_and_use(file.string(), product ? use_product : use_small_library, load_memory);
            EXPECT_EQ(o.end, copy_outcome::refused) << c.name << ": " << o.told();
            if (o.end == copy_outcome::refused) {
                EXPECT_TRUE(o.reason == c.reason || (c.or_reason && o.reason == c.or_reason))
                    << c.name << ": " << o.reason;
            }
        }
    }

    // The small library linked by `linker` with `options` loads, works and unloads.
    void expect_working(const char* name, const std::vector<std::string>& linker, std::vector<std::string> options) {
        options.insert(options.begin(), linker.begin(), linker.end());
        const fs::path file = dir() / (std::string(name) + ".so");
        ASSERT_FALSE(build(file, options).empty()) << name << ": the small library was not built";
        copy_outcome o = load_and_use(file.string(), use_small_library);
        EXPECT_EQ(o.end, copy_outcome::worked) << name << ": " << o.told();
    }

    static std::function<bool(std::string&)> value(ElfW(Sxword) tag, std::uint64_t v) {
        return [=](std::string& image) { return change_dynamic_entry(image, tag, [=](auto& d) { d.d_un.d_val = v; }); };
    }
    // The value is left out: its entry gets a tag of the system's own range that no loader reads.
    static std::function<bool(std::string&)> left_out(ElfW(Sxword) tag) {
        return [=](std::string& image) { return change_dynamic_entry(image, tag, [](auto& d) { d.d_tag = DT_LOOS; }); };
    }
    static std::function<bool(std::string&)> segment(ElfW(Word) type, std::function<void(ElfW(Phdr) &)> how) {
        return [=](std::string& image) { return change_segment(image, type, 0, how); };
    }

    // Words of the GNU hash table's header of `image` changed: each its index (0: the buckets, 2: the bloom filter's
    // words) and its new value.
    static bool gnu_hash_header(std::string& image, std::initializer_list<std::pair<int, std::uint32_t>> words) {
        return change_section(image, SHT_GNU_HASH, 0, [&](auto& s) {
            for (auto [index, value] : words) write_at(image, s.sh_offset + 4 * index, value);
        });
    }

    static inline std::string product_, plain_, packed_, sysv_, android_;
};

// GNU ld, lld 16 and gold where they are installed, each as it links by default and with the options that change
// the layout most that it takes: packed relative relocations, every symbol bound at the load, the SysV symbol hash
// table, and a dynamic table left read-only, which the loader does not relocate in place.
TEST_F(LinkedLibraries, WhatEachLinkerWritesLoadsAndWorks) {
    const std::vector<std::string> ld = {"-fuse-ld=bfd"},
                                   lld =
                                       *DD_LLD_LINKER ? lld_options(DD_LLD_LINKER, dir()) : std::vector<std::string>{},
                                   gold = *DD_GOLD_LINKER ? std::vector<std::string>{"-fuse-ld=gold"}
                                                          : std::vector<std::string>{};
    const std::vector<std::string> packed = {"-Wl,-z,pack-relative-relocs"}, now = {"-Wl,-z,now"},
                                   sysv = {"-Wl,--hash-style=sysv"};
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
        {"gold", gold, {}},
        {"gold-now", gold, now},
        {"gold-sysv-hash", gold, sysv},
    };
    for (const auto& b : builds) {
        if (b.linker.empty()) {
            std::cout << b.name << ": its linker is not installed, skipped\n";
            continue;
        }
        expect_working(b.name, b.linker, b.options);
    }
}

TEST_F(LinkedLibraries, DamageThatKilledTheProcessIsRefused) {
    const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const char* without_table = "is damaged: its dynamic table gives a table's size or count without the table";
    const char* overcounted = "is damaged: its dynamic table counts more relative relocations than its table holds";
    expect_refused({
        {"relocations-left-out", product_, left_out(DT_RELA), without_table},
        {"relocations-size-zero", product_, value(DT_RELASZ, 0), overcounted},
        {"relocations-size-one", product_, value(DT_RELASZ, sizeof(ElfW(Rela))), overcounted},
        {"linkage-relocations-size-zero", product_, value(DT_PLTRELSZ, 0),
         "is damaged: its dynamic table and its section headers disagree on the linkage table's relocations"},
        {"packed-relocations-left-out", packed_, left_out(DT_RELR), without_table},
        {"finalisation-array-left-out", product_, left_out(DT_FINI_ARRAY), without_table},
        {"second-thread-local-segment", plain_, segment(PT_GNU_EH_FRAME, [](auto& p) { p.p_type = PT_TLS; }),
         "is damaged: it has two thread-local segments"},
        {"thread-local-segment-removed", plain_, segment(PT_TLS, [](auto& p) { p.p_type = PT_NULL; }),
         "is damaged: it has thread-local data but no thread-local segment"},
        {"relro-one-page-later", product_,
         segment(PT_GNU_RELRO, [&](auto& p) { p.p_offset += page, p.p_vaddr += page, p.p_paddr += page; }),
         "is damaged: its part made read-only after relocation covers data written later",
         // lld gives that part a loadable segment of its own, which a page later it leaves.
         "is damaged: its part made read-only after relocation is not inside a writable segment"},
        {"symbol-hash-bloom-of-3", product_,
         [](std::string& image) {
             return gnu_hash_header(image, {{2, 3}});
         },
         "is damaged: its symbol hash table's header is one the loader cannot use"},
        {"symbol-hash-bloom-of-2", product_,
         [](std::string& image) {
             return gnu_hash_header(image, {{2, 2}});
         },
         "is damaged: its dynamic table and its section headers disagree on the symbol hash table"},
        // The table the loader walks, naming a library by a string of the string table that names none.
        {"needed-version-of-no-library", product_,
         [](std::string& image) {
             const auto sections = section_headers(image);
             for (auto [at, s] : sections) {
                 if (s.sh_type != SHT_GNU_verneed || s.sh_link >= sections.size()) continue;
                 const ElfW(Shdr) strings = sections[s.sh_link].header;
                 const std::size_t name = image.find(std::string_view("DllGetClassObject", 18), strings.sh_offset);
                 if (name == std::string::npos) return false;
                 auto need = read_at<ElfW(Verneed)>(image, s.sh_offset);
                 need.vn_file = static_cast<ElfW(Word)>(name - strings.sh_offset);
                 write_at(image, s.sh_offset, need);
                 return true;
             }
             return false;
         },
         "is damaged: its needed versions name a library it does not need"},
        // Damage that random damage found.
        {"file-part-over-zeroes", product_,
         [](std::string& image) {
             return change_header<ElfW(Phdr)>(
                 image, program_headers(image), [](auto& p) { return p.p_type == PT_LOAD && p.p_memsz > p.p_filesz; },
                 0, [](auto& p) { p.p_filesz += 16; });
         },
         "is damaged: its section headers and its loadable segments disagree on where a section lies"},
        {"finalisation-function-moved-into-code", plain_,
         [](std::string& image) { return change_dynamic_entry(image, DT_FINI, [](auto& d) { d.d_un.d_val += 4; }); },
         "is damaged: its dynamic table names a function where none starts"},
        // The linkage table's first entry starts a section of code but is no function: it jumps to the loader's
        // resolver. Random damage found it.
        {"initialisation-function-at-the-linkage-table", plain_,
         [](std::string& image) {
             const std::uint64_t linkage = section_address(image, ".plt");
             return linkage && change_dynamic_entry(image, DT_INIT, [&](auto& d) { d.d_un.d_val = linkage; });
         },
         "is damaged: its dynamic table names a function where none starts"},
        {"dynamic-table-ended-at-its-relocations", product_,
         [](std::string& image) { return change_dynamic_entry(image, DT_RELA, [](auto& d) { d.d_tag = DT_NULL; }); },
         "is damaged: its section headers hold a table its dynamic table does not name",
         // lld writes the string table's size after the relocations.
         "is damaged: its dynamic table names a string outside its string table"},
        {"filter-of-no-name", product_,
         [](std::string& image) {
             return change_dynamic_entry(image, DT_NULL, [](auto& d) { d.d_tag = DT_FILTER, d.d_un.d_val = 0; });
         },
         "is damaged: its dynamic table filters a library it does not name",
         // lld writes a single end entry, which the damage takes away.
         "is damaged: its dynamic table has no end"},
        {"auxiliary-filter-of-no-name", plain_,
         [](std::string& image) {
             return change_dynamic_entry(image, DT_NULL, [](auto& d) { d.d_tag = DT_AUXILIARY, d.d_un.d_val = 0; });
         },
         "is damaged: its dynamic table filters a library it does not name",
         "is damaged: its dynamic table has no end"},
        // Without section headers, what the relocations tell.
        {"thread-local-segment-removed-without-section-headers", plain_,
         [](std::string& image) {
             image.resize(segments_end(image));
             return change_segment(image, PT_TLS, 0, [](auto& p) { p.p_type = PT_NULL; });
         },
         "is damaged: it has thread-local data but no thread-local segment"},
        {"relocations-packed-for-android", android_, [](std::string&) { return true; },
         "has its relocations packed in a form this machine's loader does not apply"},
    });
}

// Sizes the tables' headers give, of 4 GB, which a check that allocated before it looked asked of memory: each
// refused by a load that may take 64 MB more than its process holds.
TEST_F(LinkedLibraries, SizesTheTablesGiveCostNoMemory) {
    const char* unusable = "is damaged: its symbol hash table's header is one the loader cannot use";
    expect_refused(
        {
            {"symbol-hash-of-a-billion-words", product_,
             [](std::string& image) {
                 return gnu_hash_header(image, {{0, 0x1FFFFFF0}, {2, 0x10000000}});
             },
             unusable},
            // The unwinding table's index read as the header of a SysV hash table: a billion buckets.
            {"sysv-hash-at-the-unwinding-index", sysv_,
             [](std::string& image) {
                 const std::uint64_t index = section_address(image, ".eh_frame_hdr");
                 return index && change_dynamic_entry(image, DT_HASH, [&](auto& d) { d.d_un.d_ptr = index; });
             },
             unusable},
        },
        std::uint64_t{64} << 20);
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

}  // namespace
