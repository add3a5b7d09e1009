// Libraries as linkers write them, whole and with one header value damaged: each loaded, used on two threads and
// unloaded in a process of its own. What a linker writes loads and works; damage that killed the loading process
// is refused with its reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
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
        // Versions of its own, the one defined named as the library is (as some linkers share their names).
        std::ofstream(dir() / "versions.map") << "small.so { global: *; };\n";
        versioned_ = build(dir() / "versioned.so",
                           {"-Wl,-soname,small.so", "-Wl,--version-script=" + (dir() / "versions.map").string()});
        if (*DD_LLD_LINKER) {
            std::vector<std::string> options = lld_options(DD_LLD_LINKER, dir());
            options.push_back("-Wl,--pack-dyn-relocs=android");
            android_ = build(dir() / "android.so", options);
            options.back() = "-Wl,-z,max-page-size=16384";
            options.push_back("-Wl,-z,common-page-size=16384");
            lld_large_pages_ = build(dir() / "lld-large-pages.so", options);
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

    // The entry of type T `at` bytes into the first section of `type`, changed.
    template <class T>
    static std::function<bool(std::string&)> entry_of(ElfW(Word) type, std::size_t at, std::function<void(T&)> how) {
        return [=](std::string& image) {
            return change_section(image, type, 0, [&](auto& s) {
                T entry = read_at<T>(image, s.sh_offset + at);
                how(entry);
                write_at(image, s.sh_offset + at, entry);
            });
        };
    }

    // Words of the GNU hash table's header of `image` changed: each its index (0: the buckets, 2: the bloom filter's
    // words) and its new value.
    static bool gnu_hash_header(std::string& image, std::initializer_list<std::pair<int, std::uint32_t>> words) {
        return change_section(image, SHT_GNU_HASH, 0, [&](auto& s) {
            for (auto [index, value] : words) write_at(image, s.sh_offset + 4 * index, value);
        });
    }

    static inline std::string product_, plain_, packed_, sysv_, versioned_, android_, lld_large_pages_;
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
         "is damaged: it relocates thread-local data but has no thread-local segment"},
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
         "is damaged: its dynamic table and its section headers disagree on the GNU symbol hash table"},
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
         "is damaged: it relocates thread-local data but has no thread-local segment"},
        {"relocations-packed-for-android", android_, [](std::string&) { return true; },
         "has its relocations packed in a form this machine's loader does not apply"},
        // Linked by lld with pages of 16 KiB, the part made read-only after relocation on over the pages left
        // without access into the next segment's first, whose data it made read-only; without section headers,
        // which would tell it too.
        {"relro-into-the-next-segment", lld_large_pages_,
         [&](std::string& image) {
             image.resize(segments_end(image));
             std::uint64_t next = 0;  // the first page of the last loadable segment, the data's
             for (auto [at, p] : program_headers(image))
                 if (p.p_type == PT_LOAD) next = p.p_vaddr / page * page;
             return change_segment(image, PT_GNU_RELRO, 0, [&](auto& p) { p.p_memsz = next + page - p.p_vaddr; });
         },
         "is damaged: its part made read-only after relocation is not inside a writable segment"},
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

// The version tables, one value damaged: each killed the process (the loader looked a symbol's version up by an
// index no table defines, past the end of its table of versions, or walked a link to what is no entry), and each
// is refused by the rule it breaks. The product's needed versions as GNU ld writes them: an entry, its auxiliary
// entries after it, the next entry; its first auxiliary entry is the version of the highest index.
TEST_F(LinkedLibraries, VersionTablesAreCheckedWhole) {
    const char* undefined = "is damaged: a symbol's version is one no version table defines";
    const char* twice = "is damaged: its version tables define one index twice";
    const char* unlinked = "is damaged: a link of its version tables leads to no entry of its own";
    const char* miscounted = "is damaged: its version tables count entries their chains do not hold";
    const std::size_t first_aux = sizeof(ElfW(Verneed)), second = first_aux + sizeof(ElfW(Vernaux)),
                      second_aux = second + sizeof(ElfW(Verneed));
    const std::size_t definition_aux = sizeof(ElfW(Verdef)), second_definition = definition_aux + sizeof(ElfW(Verdaux));
    auto needed = [](std::size_t at, std::function<void(ElfW(Verneed)&)> how) {
        return entry_of<ElfW(Verneed)>(SHT_GNU_verneed, at, how);
    };
    auto needed_aux = [](std::size_t at, std::function<void(ElfW(Vernaux)&)> how) {
        return entry_of<ElfW(Vernaux)>(SHT_GNU_verneed, at, how);
    };
    auto definition = [](std::size_t at, std::function<void(ElfW(Verdef)&)> how) {
        return entry_of<ElfW(Verdef)>(SHT_GNU_verdef, at, how);
    };
    std::uint16_t other_index = 0;  // of the second entry's first auxiliary entry
    std::string read = product_;
    ASSERT_TRUE(needed_aux(second_aux, [&](auto& a) { other_index = a.vna_other; })(read));
    expect_refused({
        {"needed-version-index-gone", product_, needed_aux(first_aux, [](auto& a) { a.vna_other = 0; }), undefined},
        {"symbol-version-of-no-table", product_,
         entry_of<ElfW(Half)>(SHT_GNU_versym, sizeof(ElfW(Half)), [](auto& v) { v = 0x40; }), undefined},
        {"needed-version-index-twice", product_, needed_aux(first_aux, [&](auto& a) { a.vna_other = other_index; }),
         twice},
        {"defined-version-index-twice", versioned_, definition(second_definition, [](auto& v) { v.vd_ndx = 1; }),
         twice},
        {"auxiliary-link-onto-its-entry", product_, needed(0, [](auto& v) { v.vn_aux = 0; }), unlinked},
        {"definition-link-onto-its-entry", versioned_, definition(0, [](auto& v) { v.vd_aux = 0; }), unlinked},
        {"link-into-an-entry", product_, needed(0, [](auto& v) { v.vn_next -= 8; }), unlinked},
        {"link-out-of-the-table", product_, needed_aux(second_aux, [](auto& a) { a.vna_next = 0xFFFFFFF0; }), unlinked},
        {"auxiliary-entries-miscounted", product_, needed(second, [](auto& v) { ++v.vn_cnt; }), miscounted},
        {"needed-versions-miscounted", product_,
         [](std::string& image) { return change_dynamic_entry(image, DT_VERNEEDNUM, [](auto& d) { ++d.d_un.d_val; }); },
         miscounted},
        {"version-name-outside-the-strings", product_, needed_aux(first_aux, [](auto& a) { a.vna_name = 0x7FFFFFF; }),
         "is damaged: its version tables name a string outside the string table"},
        // The SysV hash table's count of symbols, which the symbols' versions then do not hold.
        {"symbol-versions-outside-the-image", sysv_,
         entry_of<std::uint32_t>(SHT_HASH, 4, [](auto& n) { n = 0x10000000; }),
         "is damaged: its symbols' versions lie outside the image"},
    });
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
