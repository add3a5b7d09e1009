// Every rule a library file is checked by before the system loader maps it, each made to fire by the smallest
// damage that breaks it and no rule before it: the damaged copy is refused with that rule's reason, and with no
// other, by a process that lives to tell it and whose load may take no more than 64 MB of memory beyond what the
// process holds. Most of these damages killed the process that loaded the copy unchecked.
//
// The damages are made to the product, linked by this build's linker, where they fall the same in every linker's
// layout, and otherwise to the small library (small_library.h) linked by GNU ld, whose layout the row then
// names; the rows of lld's own layouts are skipped where lld is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "copy_in_child.h"
#include "elf_image.h"
#include "elf_rules.h"
#include "library_fixture.h"
#include "small_library.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A change to a library's image: false when the image has not what it changes.
using damage = std::function<bool(std::string&)>;

struct damaged {
    const char* name;
    const std::string& library;
    damage change;
    std::string reason;
};

const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));

// ---- damages ------------------------------------------------------------------------------------------------

// The first `size` bytes of the image, or what `size` takes from the image.
damage keep(std::size_t size) {
    return [=](std::string& image) { return image.resize(size), true; };
}
damage keep(std::function<std::size_t(const std::string&)> size) {
    return [=](std::string& image) { return image.resize(size(image)), true; };
}
damage replaced_by(std::string content) {
    return [=](std::string& image) { return image = content, true; };
}
damage header(std::function<void(ElfW(Ehdr)&)> how) {
    return [=](std::string& image) {
        auto h = read_at<ElfW(Ehdr)>(image, 0);
        how(h);
        write_at(image, 0, h);
        return true;
    };
}
// The `nth` program header of `type`, changed.
damage segment(ElfW(Word) type, int nth, std::function<void(ElfW(Phdr)&)> how) {
    return [=](std::string& image) { return change_segment(image, type, nth, how); };
}
damage segment(ElfW(Word) type, std::function<void(ElfW(Phdr)&)> how) { return segment(type, 0, how); }
// The program header that `is` picks first, changed with the image at hand.
damage segment_where(std::function<bool(const ElfW(Phdr)&)> is,
                     std::function<void(const std::string&, ElfW(Phdr)&)> how) {
    return [=](std::string& image) {
        return change_header<ElfW(Phdr)>(image, program_headers(image), is, 0, [&](auto& p) { how(image, p); });
    };
}
damage dynamic(ElfW(Sxword) tag, std::function<void(ElfW(Dyn)&)> how) {
    return [=](std::string& image) { return change_dynamic_entry(image, tag, how); };
}
damage value(ElfW(Sxword) tag, std::uint64_t v) {
    return dynamic(tag, [=](auto& d) { d.d_un.d_val = v; });
}
damage retag(ElfW(Sxword) tag, ElfW(Sxword) to) {
    return dynamic(tag, [=](auto& d) { d.d_tag = to; });
}
// The value is left out: its entry gets a tag of the system's own range that no loader reads.
damage left_out(ElfW(Sxword) tag) { return retag(tag, DT_LOOS); }
damage section(ElfW(Word) type, int nth, std::function<void(ElfW(Shdr)&)> how) {
    return [=](std::string& image) { return change_section(image, type, nth, how); };
}
damage named(const char* name, std::function<void(ElfW(Shdr)&)> how) {
    return [=](std::string& image) { return change_named_section(image, name, how); };
}
// A section moved `by` bytes, in the file and in memory alike: still where its segment maps it.
std::function<void(ElfW(Shdr)&)> moved(std::int64_t by) {
    return [=](ElfW(Shdr)& s) {
        s.sh_addr += static_cast<std::uint64_t>(by), s.sh_offset += static_cast<std::uint64_t>(by);
    };
}
damage all_of(std::vector<damage> damages) {
    return [=](std::string& image) { return std::ranges::all_of(damages, [&](auto& d) { return d(image); }); };
}
// The damage, then the section headers stripped, which would tell it by another rule.
damage without_sections(damage d) {
    return [=](std::string& image) { return d(image) && (image = without_section_headers(image), true); };
}

// The last loadable segment, and the end of the last page its memory reaches.
ElfW(Phdr) last_load(const std::string& image) {
    ElfW(Phdr) last{};
    for (auto [at, p] : program_headers(image))
        if (p.p_type == PT_LOAD) last = p;
    return last;
}
std::uint64_t page_end(const ElfW(Phdr)& l) { return (l.p_vaddr + l.p_memsz + page - 1) / page * page; }

// The needed versions' `entry`-th entry, and the `aux`-th auxiliary entry of it, followed through their own links
// whatever the linker's layout, changed.
damage needed_version(int entry, std::optional<int> aux, std::function<void(std::string&, std::size_t)> how) {
    return [=](std::string& image) {
        return change_section(image, SHT_GNU_verneed, 0, [&](auto& s) {
            std::size_t at = s.sh_offset;
            for (int i = 0; i < entry; ++i) at += read_at<ElfW(Verneed)>(image, at).vn_next;
            if (aux) {
                at += read_at<ElfW(Verneed)>(image, at).vn_aux;
                for (int i = 0; i < *aux; ++i) at += read_at<ElfW(Vernaux)>(image, at).vna_next;
            }
            how(image, at);
        });
    };
}
template <class T>
std::function<void(std::string&, std::size_t)> as(std::function<void(T&)> how) {
    return [=](std::string& image, std::size_t at) {
        T entry = read_at<T>(image, at);
        how(entry);
        write_at(image, at, entry);
    };
}
damage needed_entry(int entry, std::function<void(ElfW(Verneed)&)> how) {
    return needed_version(entry, std::nullopt, as<ElfW(Verneed)>(how));
}
damage needed_aux(int entry, int aux, std::function<void(ElfW(Vernaux)&)> how) {
    return needed_version(entry, aux, as<ElfW(Vernaux)>(how));
}
// The auxiliary entry of the highest version index, changed.
damage highest_needed_aux(std::function<void(ElfW(Vernaux)&)> how) {
    return [=](std::string& image) {
        std::size_t highest = 0;
        std::uint16_t index = 0;
        const bool found = change_section(image, SHT_GNU_verneed, 0, [&](auto& s) {
            for (std::size_t at = s.sh_offset, n = 0; n < s.sh_info; ++n) {
                const auto need = read_at<ElfW(Verneed)>(image, at);
                for (std::size_t aux = at + need.vn_aux, k = 0; k < need.vn_cnt; ++k) {
                    const auto a = read_at<ElfW(Vernaux)>(image, aux);
                    if (a.vna_other > index) index = a.vna_other, highest = aux;
                    aux += a.vna_next;
                }
                at += need.vn_next;
            }
        });
        if (!found || !highest) return false;
        as<ElfW(Vernaux)>(how)(image, highest);
        return true;
    };
}
// The entry of type T `at` bytes into the first section of `type`, changed.
template <class T>
damage entry_of(ElfW(Word) type, std::size_t at, std::function<void(T&)> how) {
    return [=](std::string& image) {
        return change_section(image, type, 0, [&](auto& s) { as<T>(how)(image, s.sh_offset + at); });
    };
}
// Words of a hash table of section type `type` changed, each with what it is set to from the table's words as they
// stand: for the GNU table's header, 0 is the number of buckets, 1 the first symbol hashed, 2 the bloom filter's
// words; for the SysV table's, 0 the number of buckets, 1 that of chains, then the buckets and the chains.
damage hash_words(ElfW(Word) type,
                  std::function<void(std::vector<std::uint32_t>& words, std::vector<std::uint32_t>& changed)> how) {
    return [=](std::string& image) {
        return change_section(image, type, 0, [&](auto& s) {
            std::vector<std::uint32_t> words(s.sh_size / 4);
            std::memcpy(words.data(), image.data() + s.sh_offset, words.size() * 4);
            std::vector<std::uint32_t> changed = words;
            how(words, changed);
            std::memcpy(image.data() + s.sh_offset, changed.data(), changed.size() * 4);
        });
    };
}
// Words of the GNU hash table's header set: each its index and its new value.
damage gnu_hash_header(std::vector<std::pair<int, std::uint32_t>> words) {
    return hash_words(SHT_GNU_HASH, [=](auto&, auto& changed) {
        for (auto [index, v] : words) changed[index] = v;
    });
}
// The SysV table's `nth` word after its header (its buckets, then its chains), as `how` sets it from the table.
damage sysv_hash_entry(std::function<std::size_t(const std::vector<std::uint32_t>&)> nth,
                       std::function<std::uint32_t(const std::vector<std::uint32_t>&)> how) {
    return hash_words(SHT_HASH, [=](auto& words, auto& changed) { changed[2 + nth(words)] = how(words); });
}

// The table the dynamic table names by `tag` moved to the end of what the file gives the image, room left there
// for one entry of `size` bytes.
damage at_the_files_end(ElfW(Sxword) tag, std::uint64_t size) {
    return [=](std::string& image) {
        const ElfW(Phdr) data = last_load(image);
        return change_dynamic_entry(image, tag,
                                    [&](auto& d) { d.d_un.d_ptr = data.p_vaddr + data.p_filesz - size; });
    };
}

// The SysV hash table's first bucket that leads to a symbol, by its words: that symbol.
std::uint32_t first_hashed(const std::vector<std::uint32_t>& words) {
    for (std::size_t b = 0; b < words[0]; ++b)
        if (words[2 + b] != 0) return words[2 + b];
    return 0;
}

// ---- the libraries --------------------------------------------------------------------------------------------

class LoadingRules : public ::testing::Test {
public:
    // The rows; the libraries they damage are built for the test that loads them.
    static std::vector<damaged> damages();

protected:
    static void SetUpTestSuite() {
        fs::create_directories(dir());
        std::ifstream in(library_path(), std::ios::binary);
        product_ = std::string{std::istreambuf_iterator<char>(in), {}};
        const std::vector<std::string> ld = {"-fuse-ld=bfd"};
        auto by_ld = [&](std::vector<std::string> options) {
            options.insert(options.begin(), ld.begin(), ld.end());
            return options;
        };
        plain_ = build("plain.so", by_ld({}));
        packed_ = build("packed.so", by_ld({"-Wl,-z,pack-relative-relocs"}));
        sysv_ = build("sysv.so", by_ld({"-Wl,--hash-style=sysv"}));
        std::ofstream(dir() / "versions.map") << "small.so { global: *; };\n";
        versioned_ = build("versioned.so", by_ld({"-Wl,-soname,small.so",
                                                  "-Wl,--version-script=" + (dir() / "versions.map").string()}));
        gapped_ = build_own("gapped.so", gapped_source,
                            by_ld({"-O1", "-Wl,-z,max-page-size=0x10000", "-Wl,--hash-style=gnu"}));
        if (*DD_LLD_LINKER) {
            std::vector<std::string> lld = lld_options(DD_LLD_LINKER, dir());
            lld.push_back("-Wl,--pack-dyn-relocs=android");
            android_ = build("android.so", lld);
            lld.back() = "-Wl,-z,max-page-size=16384";
            lld.push_back("-Wl,-z,common-page-size=16384");
            lld_large_pages_ = build("lld-large-pages.so", lld);
        }
    }
    static void TearDownTestSuite() { fs::remove_all(dir()); }
    void SetUp() override {
        ASSERT_FALSE(product_.empty()) << "the product was not read";
        ASSERT_FALSE(plain_.empty() || packed_.empty() || sysv_.empty() || versioned_.empty() || gapped_.empty())
            << "the small library was not built";
    }

    static fs::path dir() { return fs::temp_directory_path() / ("t88-rules-" + std::to_string(::getpid())); }
    static std::string build(const char* name, const std::vector<std::string>& options) {
        return build_small_library(DD_CXX_COMPILER, DD_SHARED_LINKER_FLAGS, dir() / name, options);
    }
    // A library of `source`, the whole file; nothing when it could not be built.
    static std::string build_own(const char* name, const char* source, const std::vector<std::string>& options) {
        if (!build_library(DD_CXX_COMPILER, DD_SHARED_LINKER_FLAGS, source, dir() / name, options)) return {};
        return file_bytes(dir() / name);
    }

    // Two functions and 64 KiB of data, which GNU ld with pages of 64 KiB places a gap of unmapped pages apart from
    // the symbol hash table.
    static constexpr const char* gapped_source = R"(extern "C" {
int data[16384] = {1};
int First(int x) { return data[x] + 1; }
int Second(int x) { return data[x] * 2; }
}
)";

    static inline std::string product_, plain_, packed_, sysv_, versioned_, gapped_, android_, lld_large_pages_;
};

// The most thread-local data a library may have, and its largest alignment.
constexpr std::uint64_t thread_local_bound = std::uint64_t{1} << 30;

std::vector<damaged> LoadingRules::damages() {
    const char* outside_the_file = "is truncated or damaged: a loadable segment lies outside the file";
    const char* program_headers_outside = "is truncated or damaged: its program headers lie outside the file";
    const char* incomplete_header = "is truncated: its ELF header is incomplete";
    const char* dynamic_unmapped = "is damaged: its dynamic segment is not inside a loadable segment";
    const char* relro_unwritable =
        "is damaged: its part made read-only after relocation is not inside a writable segment";
    const char* image_larger = "is damaged: its thread-local data's initial image is larger than the data";
    const char* thread_local_larger = "is damaged: its thread-local data is larger than a loader can give each thread";
    const char* thread_local_alignment = "is damaged: its thread-local data's alignment is one a loader cannot give";
    const char* outside_the_image = "is damaged: its dynamic table points outside the image";
    const char* entry_size = "is damaged: its dynamic table does not give a table's entries their own size";
    const char* relocation_kind = "is damaged: its dynamic table names a kind of relocation this machine does not use";
    const char* foreign_packing = "has its relocations packed in a form this machine's loader does not apply";
    const char* value_left_out = "is damaged: its dynamic table leaves out a value the loader reads";
    const char* without_table = "is damaged: its dynamic table gives a table's size or count without the table";
    const char* overcounted = "is damaged: its dynamic table counts more relative relocations than its table holds";
    const char* hash_header = "is damaged: its symbol hash table's header is one the loader cannot use";
    const char* beyond_symbols = "is damaged: its symbol hash table leads to a symbol it does not count";
    const char* section_headers_outside = "is truncated or damaged: its section headers lie outside the file";
    const char* unnamed_sections = "is damaged: its section headers' names are not in a table of names";
    const char* unlinked = "is damaged: a link of its version tables leads to no entry of its own";
    const char* miscounted = "is damaged: its version tables count entries their chains do not hold";
    const char* defined_twice = "is damaged: its version tables define one index twice";
    const char* undefined_version = "is damaged: a symbol's version is one no version table defines";
    const char* thread_local_unrelocatable =
        "is damaged: it relocates thread-local data but has no thread-local segment";
    const char* unnamed_filter = "is damaged: its dynamic table filters a library it does not name";
    const char* disagree = "is damaged: its dynamic table and its section headers disagree on ";
    const char* no_function = "is damaged: its dynamic table names a function where none starts";
    const char* unnamed_table = "is damaged: its section headers hold a table its dynamic table does not name";
    const char* tls_disagree = "is damaged: its thread-local segment and its thread-local sections disagree";
    auto disagree_on = [&](const char* words) { return disagree + std::string(words); };
    auto tls = [](std::function<void(ElfW(Phdr)&)> how) { return segment(PT_TLS, how); };
    auto load = [](int nth, std::function<void(ElfW(Phdr)&)> how) { return segment(PT_LOAD, nth, how); };
    const std::size_t verneed = sizeof(ElfW(Verneed)), verdef = sizeof(ElfW(Verdef));
    return {
        // The file and its ELF header.
        {"empty", product_, keep(0), "is empty"},
            {"text", product_, replaced_by("hello, world\n"), "is not an ELF file"},
            {"magic-only", product_, keep(4), incomplete_header},
            {"header-one-byte-short", product_, keep(sizeof(ElfW(Ehdr)) - 1), incomplete_header},
            {"another-machine", product_, header([](auto& h) { h.e_machine = EM_ARM; }),
             "is an ELF file for another kind of machine"},
            {"executable", product_, header([](auto& h) { h.e_type = ET_EXEC; }), "is not an ELF shared object"},
            {"no-program-headers", product_, keep(sizeof(ElfW(Ehdr))), program_headers_outside},
            {"program-header-size", product_, header([](auto& h) { ++h.e_phentsize; }), program_headers_outside},

            // The loadable segments.
            {"one-page", product_, keep(4096), outside_the_file},
            {"one-byte-short", product_, keep([](auto& image) { return segments_end(image) - 1; }), outside_the_file},
            {"file-part-longer-than-memory", product_, load(1, [](auto& p) { ++p.p_filesz; }),
             "is damaged: a loadable segment takes more bytes from the file than it has in memory"},
            {"alignment", product_, load(2, [](auto& p) { p.p_align = 0x1800; }),
             "is damaged: a loadable segment's alignment is not a power of two"},
            {"misaligned", product_, load(1, [](auto& p) { p.p_vaddr += 0x10; }),
             "is damaged: a loadable segment's place in the file and its address disagree within a page"},
            {"unknown-permission", product_, load(2, [](auto& p) { p.p_flags |= 0x10; }),
             "is damaged: a loadable segment has permissions other than reading, writing and executing"},
            {"unreadable", product_, load(0, [](auto& p) { p.p_flags &= ~PF_R; }),
             "is damaged: a loadable segment is not readable"},
            {"read-only-zero-fill", product_, load(1, [](auto& p) { p.p_filesz -= 0x10; }),
             "is damaged: a loadable segment that is not writable is longer in memory than in the file"},
            {"overlap", product_,
             [](std::string& image) {
                 const ElfW(Phdr) text = program_headers(image)[1].header;
                 return change_segment(image, PT_LOAD, 2, [&](auto& p) {
                     p.p_vaddr = text.p_vaddr + (p.p_offset - text.p_offset) % 0x1000;
                 });
             },
             "is damaged: its loadable segments overlap or are out of order"},
            {"no-loadable-segment", product_,
             [](std::string& image) {
                 while (change_segment(image, PT_LOAD, 0, [](auto& p) { p.p_type = PT_NULL; })) {}
                 return true;
             },
             "has no loadable segment"},

            // The headers the loader takes one of.
            {"two-dynamic", product_, segment(PT_NOTE, [](auto& p) { p.p_type = PT_DYNAMIC; }),
             "is damaged: it has two dynamic segments"},
            {"two-thread-local", plain_, segment(PT_GNU_EH_FRAME, [](auto& p) { p.p_type = PT_TLS; }),
             "is damaged: it has two thread-local segments"},
            {"two-read-only-parts", product_, segment(PT_NOTE, [](auto& p) { p.p_type = PT_GNU_RELRO; }),
             "is damaged: it has two parts made read-only after relocation"},
            {"two-unwinding", product_, segment(PT_NOTE, [](auto& p) { p.p_type = PT_GNU_EH_FRAME; }),
             "is damaged: it has two unwinding segments"},

            // What the loader reads and protects in the image.
            {"headers-unmapped", product_,
             load(0,
                  [](auto& p) {
                      p.p_offset += 0x1000, p.p_vaddr += 0x1000, p.p_paddr += 0x1000, p.p_filesz -= 0x1000,
                          p.p_memsz -= 0x1000;
                  }),
             "is damaged: its program headers are not in its first loadable segment"},
            {"headers-elsewhere", product_, segment(PT_NOTE, [](auto& p) { p.p_type = PT_PHDR; }),
             "is damaged: its program headers' segment places them elsewhere than its first loadable segment maps them"},
            {"dynamic-half-an-entry-longer", product_, segment(PT_DYNAMIC, [](auto& p) { p.p_filesz += 8; }),
             "is damaged: its dynamic segment is not a whole number of aligned entries"},
            {"dynamic-moved", product_, segment(PT_DYNAMIC, [](auto& p) { p.p_vaddr += 0x100000000; }),
             dynamic_unmapped},
            {"dynamic-file-and-memory-disagree", product_, segment(PT_DYNAMIC, [](auto& p) { p.p_offset += 8; }),
             dynamic_unmapped},
            {"dynamic-unmapped", product_,
             [](std::string& image) {
                 std::uint64_t dynamic = 0;
                 change_segment(image, PT_DYNAMIC, 0, [&](auto& p) { dynamic = p.p_vaddr; });
                 return change_header<ElfW(Phdr)>(
                     image, program_headers(image),
                     [&](auto& p) { return p.p_type == PT_LOAD && dynamic - p.p_vaddr < p.p_memsz; }, 0,
                     [](auto& p) { p.p_type = PT_NULL; });
             },
             dynamic_unmapped},
            // The loader protects whole pages: a page past the writable segment's last page, or a page of read-only
            // data.
            {"relro-beyond", product_,
             [](std::string& image) {
                 const std::uint64_t end = page_end(last_load(image));
                 return change_segment(image, PT_GNU_RELRO, 0, [&](auto& p) { p.p_memsz = end + page - p.p_vaddr; });
             },
             relro_unwritable},
            {"relro-read-only", product_, segment(PT_GNU_RELRO, [](auto& p) { p.p_vaddr = 0, p.p_memsz = 2 * page; }),
             relro_unwritable},
            // Linked by lld with pages of 16 KiB: on over the pages left without access into the next segment's
            // first, whose data it made read-only.
            {"relro-into-the-next-segment", lld_large_pages_, without_sections([](std::string& image) {
                 const std::uint64_t next = last_load(image).p_vaddr / page * page;
                 return change_segment(image, PT_GNU_RELRO, 0, [&](auto& p) { p.p_memsz = next + page - p.p_vaddr; });
             }),
             relro_unwritable},
            {"unwinding-unmapped", product_, segment(PT_GNU_EH_FRAME, [](auto& p) { p.p_vaddr += 0x1000000; }),
             "is damaged: its unwinding segment is not inside a loadable segment"},
            {"note-unmapped", product_,
             segment(PT_NOTE, [](auto& p) { p.p_align = sizeof(ElfW(Addr)), p.p_vaddr += 0x100000000; }),
             "is damaged: a note the loader reads is not inside a loadable segment"},
            {"thread-local-image-unmapped", plain_, tls([](auto& p) { p.p_vaddr += 0x100000000; }),
             "is damaged: its thread-local data's initial image is not inside a loadable segment"},
            {"thread-local-image-larger", plain_, tls([](auto& p) { p.p_memsz = p.p_filesz - 1; }), image_larger},
            {"thread-local-empty-with-an-image", plain_, tls([](auto& p) { p.p_memsz = 0; }), image_larger},
            {"thread-local-size-2^62", plain_, tls([](auto& p) { p.p_memsz = std::uint64_t{1} << 62; }),
             thread_local_larger},
            {"thread-local-size-past-the-bound", plain_, tls([](auto& p) { p.p_memsz = thread_local_bound + 1; }),
             thread_local_larger},
            {"thread-local-alignment-2^62", plain_, tls([](auto& p) { p.p_align = std::uint64_t{1} << 62; }),
             thread_local_alignment},
            {"thread-local-alignment-past-the-bound", plain_, tls([](auto& p) { p.p_align = 2 * thread_local_bound; }),
             thread_local_alignment},
            {"thread-local-alignment-zero", plain_, tls([](auto& p) { p.p_align = 0; }), thread_local_alignment},
            {"no-dynamic", product_, segment(PT_DYNAMIC, [](auto& p) { p.p_type = PT_NULL; }),
             "has no dynamic segment"},

            // The section headers' table, which no damage makes a file without one.
            {"section-headers-placed-nowhere", product_, header([](auto& h) { h.e_shoff = 0; }),
             "is damaged: its ELF header counts section headers it places nowhere"},
            {"section-header-size-halved", product_, header([](auto& h) { h.e_shentsize /= 2; }),
             "is damaged: its section headers are not of a section header's size"},
            {"section-headers-counted-past-the-end", product_, header([](auto& h) { h.e_shnum += 0x800; }),
             section_headers_outside},
            {"section-headers-placed-past-the-end", product_,
             header([&](auto& h) { h.e_shoff = product_.size() + 0x100; }), section_headers_outside},
            {"cut-after-the-last-segment", product_, keep(segments_end), section_headers_outside},
            // Counted by the first entry, as a file of more sections than e_shnum can count gives them: 2^58 of
            // them would take 2^64 bytes.
            {"section-headers-counted-past-every-file", product_,
             [](std::string& image) {
                 auto h = read_at<ElfW(Ehdr)>(image, 0);
                 auto first = read_at<ElfW(Shdr)>(image, h.e_shoff);
                 first.sh_size = std::uint64_t{1} << 58, h.e_shnum = 0;
                 write_at(image, h.e_shoff, first);
                 write_at(image, 0, h);
                 return true;
             },
             section_headers_outside},
            // Read as one of more sections than e_shnum counts, whose number its first entry gives.
            {"section-headers-counted-in-their-first", product_, header([](auto& h) { h.e_shnum = 0; }),
             "is damaged: its ELF header places section headers it counts none of"},
            {"section-names-in-code", product_, header([](auto& h) { h.e_shstrndx = 1; }), unnamed_sections},
            {"section-names-past-the-headers", product_, header([](auto& h) { h.e_shstrndx = h.e_shnum; }),
             unnamed_sections},

            // The dynamic table by itself.
            {"dynamic-table-unended", product_, segment(PT_DYNAMIC, [](auto& p) { p.p_filesz = p.p_memsz = 16; }),
             "is damaged: its dynamic table has no end"},
            {"symbols-outside", product_, dynamic(DT_SYMTAB, [](auto& d) { d.d_un.d_ptr += 0x10000000; }),
             outside_the_image},
            {"code-unmapped", product_, load(1, [](auto& p) { p.p_type = PT_NULL; }), outside_the_image},
            {"code-not-executable", product_, load(1, [](auto& p) { p.p_flags = PF_R; }),
             "is damaged: its dynamic table names code in a segment that is not executable"},
            {"string-outside", product_, value(DT_NEEDED, 0x7FFFFFFF),
             "is damaged: its dynamic table names a string outside its string table"},
            // The loader steps through these tables by the size of their structures, asserting it (reading a missing
            // one through a null pointer).
            {"rela-entry-size", plain_, value(DT_RELAENT, 7), entry_size},
            {"rela-entry-size-left-out", plain_, left_out(DT_RELAENT), entry_size},
            // A tag given twice counts by its last entry: a later count of relative relocations turned into a second
            // entry size.
            {"rela-entry-size-given-twice", plain_, retag(DT_RELACOUNT, DT_RELAENT), entry_size},
            // The table as relocations without addends, its entry size still that of those with them.
            {"rel-entry-size", plain_,
             all_of({retag(DT_RELA, DT_REL), retag(DT_RELASZ, DT_RELSZ), retag(DT_RELAENT, DT_RELENT)}), entry_size},
            {"relr-entry-size", packed_, value(DT_RELRENT, 16), entry_size},
            {"relr-entry-size-left-out", packed_, left_out(DT_RELRENT), entry_size},
            {"symbol-entry-size", plain_, value(DT_SYMENT, 7), entry_size},
            {"symbol-entry-size-left-out", plain_, left_out(DT_SYMENT), entry_size},
            {"linkage-relocation-kind", plain_, value(DT_PLTREL, 99), relocation_kind},
#if defined(__x86_64__) || defined(__aarch64__)
            // These machines' loaders take relocations with addends only.
            {"linkage-relocation-kind-without-addends", plain_, value(DT_PLTREL, DT_REL), relocation_kind},
#endif
            {"packed-in-another-systems-form", plain_, retag(DT_RELACOUNT, 0x60000011), foreign_packing},
            {"relocations-packed-for-android", android_, [](std::string&) { return true; }, foreign_packing},
            {"relocations-size-part-of-an-entry", product_, dynamic(DT_RELASZ, [](auto& d) { d.d_un.d_val -= 8; }),
             "is damaged: its dynamic table gives a table a size that is no whole number of entries"},
            // The loader reads these through a null pointer when they are left out, or (the linkage table left
            // unrelocated) the library's first call to another faults.
            {"rela-size-left-out", plain_, left_out(DT_RELASZ), value_left_out},
            {"relr-size-left-out", packed_, left_out(DT_RELRSZ), value_left_out},
            {"linkage-size-left-out", plain_, left_out(DT_PLTRELSZ), value_left_out},
            {"linkage-relocations-left-out", plain_, left_out(DT_JMPREL), value_left_out},
            {"linkage-kind-left-out", plain_, left_out(DT_PLTREL), value_left_out},
            {"initialisation-size-left-out", plain_, left_out(DT_INIT_ARRAYSZ), value_left_out},
            {"finalisation-size-left-out", plain_, left_out(DT_FINI_ARRAYSZ), value_left_out},
            {"symbols-left-out", plain_, left_out(DT_SYMTAB), value_left_out},
            {"strings-left-out", plain_, left_out(DT_STRTAB), value_left_out},
            {"symbol-versions-left-out", plain_, left_out(DT_VERSYM), value_left_out},
            {"needed-versions-left-out", plain_, left_out(DT_VERNEED), value_left_out},
            {"relocations-left-out", product_, left_out(DT_RELA), without_table},
            {"packed-relocations-left-out", packed_, left_out(DT_RELR), without_table},
            {"finalisation-array-left-out", product_, left_out(DT_FINI_ARRAY), without_table},
            {"needed-versions-uncounted", product_, left_out(DT_VERNEEDNUM),
             "is damaged: its dynamic table gives a version table without its count"},

            // The tables it names.
            {"relocations-size-zero", product_, value(DT_RELASZ, 0), overcounted},
            {"relocations-size-one", product_, value(DT_RELASZ, sizeof(ElfW(Rela))), overcounted},
            // One more than the relative relocations the linker counted: the next is another kind.
            {"relative-count", plain_, dynamic(DT_RELACOUNT, [](auto& d) { ++d.d_un.d_val; }),
             "is damaged: its dynamic table counts relocations as relative that are not"},
            {"symbol-hash-bloom-of-3", product_, gnu_hash_header({{2, 3}}), hash_header},
            // The loader divides by the number of buckets.
            {"symbol-hash-of-no-buckets", product_, gnu_hash_header({{0, 0}}), hash_header},
            {"sysv-hash-of-no-buckets", sysv_, hash_words(SHT_HASH, [](auto&, auto& changed) { changed[0] = 0; }),
             hash_header},
            // One bucket more: the first word of the chains read as the latest bucket, whose chain runs on past the
            // file. Without the section headers, it killed the process in dladdr.
            {"symbol-hash-bucket-more-without-section-headers", product_,
             without_sections(hash_words(SHT_GNU_HASH, [](auto&, auto& changed) { ++changed[0]; })),
             hash_header},
            {"symbol-hash-bucket-below-the-first-hashed", product_,
             without_sections(hash_words(SHT_GNU_HASH, [](auto& words, auto& changed) {
                 const std::size_t buckets = 4 + 2 * words[2];
                 changed[buckets] = words[1] - 1;
             })),
             beyond_symbols},
            {"sysv-hash-bucket-past-the-symbols", sysv_,
             without_sections(sysv_hash_entry([](auto&) { return 0; }, [](auto& words) { return words[1]; })),
             beyond_symbols},
            {"sysv-hash-chain-past-the-symbols", sysv_,
             without_sections(sysv_hash_entry([](auto& words) { return words[0] + 1; },
                                              [](auto& words) { return words[1] + 7; })),
             beyond_symbols},
            // A bucket's first symbol made to follow itself: a lookup through it never ended, holding the loader's
            // lock.
            {"sysv-hash-chain-onto-itself", sysv_,
             without_sections(sysv_hash_entry([](auto& words) { return words[0] + first_hashed(words); },
                                               [](auto& words) { return first_hashed(words); })),
             "is damaged: a chain of its symbol hash table loops"},
            // The symbols moved to the end of what the file gives: the symbols the table counts run on past it.
            {"symbols-past-the-file", product_, at_the_files_end(DT_SYMTAB, sizeof(ElfW(Sym))),
             "is damaged: its symbol hash table counts symbols the file does not hold"},
            {"sysv-hash-a-chain-more", sysv_, hash_words(SHT_HASH, [](auto&, auto& changed) { ++changed[1]; }),
             "is damaged: its symbol hash table and its dynamic symbols' section disagree on their number"},
            // Sizes of 4 GB, which a check that allocated before it looked asked of memory.
            {"symbol-hash-of-a-billion-words", product_, gnu_hash_header({{0, 0x1FFFFFF0}, {2, 0x10000000}}),
             hash_header},
            // The unwinding table's index read as the header of a SysV hash table: a billion buckets.
            // Bloom words over the unmapped gap between the first segment and the data's, its buckets then read from
            // the data's zeroes: the loader's first lookup through them faulted in the gap. With the section headers,
            // the table is longer than its section.
            {"symbol-hash-bloom-over-a-gap-without-section-headers", gapped_,
             without_sections(gnu_hash_header({{2, 32768}})), hash_header},
            {"sysv-hash-at-the-unwinding-index", sysv_,
             [](std::string& image) {
                 const std::uint64_t index = section_address(image, ".eh_frame_hdr");
                 return index && change_dynamic_entry(image, DT_HASH, [&](auto& d) { d.d_un.d_ptr = index; });
             },
             hash_header},
            // The names moved into memory the loader zeroes, the last segment made longer for them.
            {"strings-in-zeroes", product_,
             [](std::string& image) {
                 const ElfW(Phdr) data = last_load(image);
                 return change_header<ElfW(Phdr)>(
                            image, program_headers(image), [&](auto& p) { return p.p_vaddr == data.p_vaddr; }, 0,
                            [](auto& p) { p.p_memsz += 0x10000; }) &&
                        change_dynamic_entry(image, DT_STRTAB,
                                             [&](auto& d) { d.d_un.d_ptr = data.p_vaddr + data.p_memsz; });
             },
             "is damaged: its string table lies where the file gives no bytes"},
            // The loader sizes its table of versions by the highest index defined, and looked a symbol's version up
            // past its end.
            {"needed-version-index-gone", product_, highest_needed_aux([](auto& a) { a.vna_other = 0; }),
             undefined_version},
            {"symbol-version-of-no-table", product_,
             entry_of<ElfW(Half)>(SHT_GNU_versym, sizeof(ElfW(Half)), [](auto& v) { v = 0x40; }), undefined_version},
            {"needed-version-index-twice", product_,
             [](std::string& image) {
                 std::uint16_t other = 0;
                 return needed_aux(1, 0, [&](auto& a) { other = a.vna_other; })(image) &&
                        needed_aux(0, 0, [&](auto& a) { a.vna_other = other; })(image);
             },
             defined_twice},
            {"defined-version-index-twice", versioned_,
             entry_of<ElfW(Verdef)>(SHT_GNU_verdef, verdef + sizeof(ElfW(Verdaux)), [](auto& v) { v.vd_ndx = 1; }),
             defined_twice},
            {"auxiliary-link-onto-its-entry", product_, needed_entry(0, [](auto& v) { v.vn_aux = 0; }), unlinked},
            {"definition-link-onto-its-entry", versioned_,
             entry_of<ElfW(Verdef)>(SHT_GNU_verdef, 0, [](auto& v) { v.vd_aux = 0; }), unlinked},
            // The first entry's next one in the middle of its own first auxiliary entry, walked already.
            {"link-into-an-entry", product_, needed_entry(0, [](auto& v) { v.vn_next = v.vn_aux + 8; }), unlinked},
            {"link-out-of-the-table", product_, needed_aux(1, 0, [](auto& a) { a.vna_next = 0xFFFFFFF0; }), unlinked},
            {"auxiliary-entries-miscounted", product_, needed_entry(1, [](auto& v) { ++v.vn_cnt; }), miscounted},
            {"needed-versions-miscounted", product_, dynamic(DT_VERNEEDNUM, [](auto& d) { ++d.d_un.d_val; }),
             miscounted},
            {"version-name-outside-the-strings", product_, needed_aux(0, 0, [](auto& a) { a.vna_name = 0x7FFFFFF; }),
             "is damaged: its version tables name a string outside the string table"},
            // A needed version naming a library by a string of the string table that names none the file needs.
            {"needed-version-of-no-library", product_,
             [](std::string& image) {
                 const auto strings = section_named(image, ".dynstr");
                 if (!strings) return false;
                 const std::size_t at = strings->header.sh_offset,
                                   name = image.find(std::string_view("DllGetClassObject", 18), at);
                 return name != std::string::npos &&
                        needed_entry(0, [&](auto& v) { v.vn_file = static_cast<ElfW(Word)>(name - at); })(image);
             },
             "is damaged: its needed versions name a library it does not need"},
            // The symbols' versions moved to the end of what the file gives, where it holds no more than one.
            {"symbol-versions-outside-the-image", product_, at_the_files_end(DT_VERSYM, sizeof(ElfW(Half))),
             "is damaged: its symbols' versions lie outside the image"},
            {"thread-local-segment-removed", plain_, tls([](auto& p) { p.p_type = PT_NULL; }),
             thread_local_unrelocatable},
            {"thread-local-segment-removed-without-section-headers", plain_,
             without_sections(tls([](auto& p) { p.p_type = PT_NULL; })), thread_local_unrelocatable},
            // An entry the loader does without (the count of relative relocations) turned into a filter of the empty
            // name, which the loader takes for the program itself: it killed the process at the unload.
            {"filter-of-no-name", product_,
             dynamic(DT_RELACOUNT, [](auto& d) { d.d_tag = DT_FILTER, d.d_un.d_val = 0; }), unnamed_filter},
            {"auxiliary-filter-of-no-name", plain_,
             dynamic(DT_RELACOUNT, [](auto& d) { d.d_tag = DT_AUXILIARY, d.d_un.d_val = 0; }), unnamed_filter},

            // The section headers.
            {"file-part-over-zeroes", product_,
             segment_where([](auto& p) { return p.p_type == PT_LOAD && p.p_memsz > p.p_filesz; },
                           [](auto&, auto& p) { p.p_filesz += 16; }),
             "is damaged: its section headers and its loadable segments disagree on where a section lies"},
            {"code-asks-writing", product_, named(".text", [](auto& s) { s.sh_flags |= SHF_WRITE; }),
             "is damaged: a section lies in a segment that does not grant the writing or execution it asks"},
            {"dynamic-section-shorter", product_, section(SHT_DYNAMIC, 0, [](auto& s) { s.sh_size -= 16; }),
             "is damaged: its dynamic segment and its dynamic section disagree"},
            {"unwinding-section-longer", product_, named(".eh_frame_hdr", [](auto& s) { s.sh_size += 4; }),
             "is damaged: its unwinding segment and its section disagree"},
            {"dynamic-symbols-moved", product_, section(SHT_DYNSYM, 0, moved(sizeof(ElfW(Sym)))),
             disagree_on("the dynamic symbols")},
            {"dynamic-names-moved", product_, named(".dynstr", moved(8)), disagree_on("the dynamic symbols' names")},
            {"sysv-hash-moved", sysv_, section(SHT_HASH, 0, moved(8)), disagree_on("the SysV symbol hash table")},
            {"gnu-hash-moved", product_, section(SHT_GNU_HASH, 0, moved(8)), disagree_on("the GNU symbol hash table")},
            // Its buckets read two words on, the first of them from the chains: a chain running on past the file.
            {"symbol-hash-bloom-of-2", product_, gnu_hash_header({{2, 2}}), hash_header},
            {"relocations-moved", product_, named(".rela.dyn", moved(sizeof(ElfW(Rela)))),
             disagree_on("the relocations with addends")},
            {"packed-relocations-moved", packed_, section(SHT_RELR, 0, moved(-8)),
             disagree_on("the packed relative relocations")},
            {"linkage-relocations-moved", product_, named(".rela.plt", moved(-std::int64_t{sizeof(ElfW(Rela))})),
             disagree_on("the linkage table's relocations")},
            {"linkage-relocations-size-zero", product_, value(DT_PLTRELSZ, 0),
             disagree_on("the linkage table's relocations")},
            {"initialisation-functions-moved", product_, section(SHT_INIT_ARRAY, 0, moved(8)),
             disagree_on("the initialisation functions")},
            {"finalisation-functions-moved", product_, section(SHT_FINI_ARRAY, 0, moved(8)),
             disagree_on("the finalisation functions")},
            {"initialisation-functions-run-before", product_,
             all_of({retag(DT_INIT_ARRAY, DT_PREINIT_ARRAY), retag(DT_INIT_ARRAYSZ, DT_PREINIT_ARRAYSZ)}),
             disagree_on("the functions run before initialisation")},
            {"symbol-versions-moved", product_, section(SHT_GNU_versym, 0, moved(sizeof(ElfW(Half)))),
             disagree_on("the symbol versions")},
            {"needed-versions-moved", product_, section(SHT_GNU_verneed, 0, moved(verneed)),
             disagree_on("the needed versions")},
            {"defined-versions-moved", versioned_, section(SHT_GNU_verdef, 0, moved(4)),
             disagree_on("the defined versions")},
            {"global-offset-table-named-further-on", product_, dynamic(DT_PLTGOT, [](auto& d) { d.d_un.d_ptr += 8; }),
             disagree_on("the global offset table")},
            {"finalisation-not-code", product_, named(".fini", [](auto& s) { s.sh_flags &= ~SHF_EXECINSTR; }),
             "is damaged: its dynamic table names code outside every section of code"},
            {"finalisation-function-moved-into-code", plain_, dynamic(DT_FINI, [](auto& d) { d.d_un.d_val += 4; }),
             no_function},
            // The linkage table's first entry starts a section of code but is no function: it jumps to the loader's
            // resolver.
            {"initialisation-function-at-the-linkage-table", plain_,
             [](std::string& image) {
                 const std::uint64_t linkage = section_address(image, ".plt");
                 return linkage && change_dynamic_entry(image, DT_INIT, [&](auto& d) { d.d_un.d_val = linkage; });
             },
             no_function},
            {"a-second-table-of-dynamic-symbols", product_,
             named(".comment", [](auto& s) { s.sh_type = SHT_DYNSYM; }),
             "is damaged: its section headers hold more than one symbol table of a kind"},
            {"unwinding-table-as-a-hash-table", product_, named(".eh_frame", [](auto& s) { s.sh_type = SHT_HASH; }),
             unnamed_table},
            // GNU ld writes the string table's size before the relocations.
            {"dynamic-table-ended-at-its-relocations", plain_, retag(DT_RELA, DT_NULL), unnamed_table},
            {"thread-local-section-without-segment", product_, named(".data", [](auto& s) { s.sh_flags |= SHF_TLS; }),
             "is damaged: it has thread-local sections but no thread-local segment"},
            {"thread-local-image-longer", plain_, tls([](auto& p) { p.p_filesz += 4; }), tls_disagree},
            {"thread-local-segment-without-sections", product_, segment(PT_NOTE, [](auto& p) { p.p_type = PT_TLS; }),
             tls_disagree},
            // Linked by GNU ld, the writable segment's part made read-only after relocation moved on a page, over its
            // data.
            {"relro-one-page-later", plain_,
             segment(PT_GNU_RELRO, [](auto& p) { p.p_offset += page, p.p_vaddr += page, p.p_paddr += page; }),
             "is damaged: its part made read-only after relocation covers data written later"},
            // The global offset table named as data written later, inside the part made read-only after relocation.
            {"relro-over-data", product_,
             [](std::string& image) {
                 const auto data = section_named(image, ".data");
                 return data && change_named_section(image, ".got", [&](auto& s) { s.sh_name = data->header.sh_name; });
             },
             "is damaged: its part made read-only after relocation covers data written later"},
    };
}

// Each damaged copy refused with its reason, and no other.
TEST_F(LoadingRules, EachRuleRefusesTheDamageThatBreaksIt) {
    for (const damaged& d : damages()) {
        if (d.library.empty()) {
            std::cout << d.name << ": skipped, its library could not be built here\n";
            continue;
        }
        std::string copy = d.library;
        ASSERT_TRUE(d.change && d.change(copy)) << d.name << ": the library has not what the damage changes";
        const fs::path file = dir() / (std::string(d.name) + ".so");
        std::ofstream(file, std::ios::binary) << copy;
        const copy_outcome o = load_and_use(file.string(), use_small_library, std::uint64_t{64} << 20);
        EXPECT_EQ(o.end, copy_outcome::refused) << d.name << ": " << o.told();
        EXPECT_EQ(o.hr, comrt::MODULE_E_BADFORMAT) << d.name;
        EXPECT_EQ(o.reason, d.reason) << d.name;
    }
}

// A section-header table the ELF header gives but that cannot be read is no file without one: with the section
// headers taken for none, every rule of theirs was off, and a second damage that those rules tell killed the
// process (a finalisation array at 0, an initialisation function moved off a function's start, ...). Each pair is
// refused, for the section headers.
TEST_F(LoadingRules, ASectionHeaderTableThatCannotBeReadIsRefusedWhateverElseIsDamaged) {
    const struct {
        const char* name;
        std::function<void(ElfW(Ehdr)&)> how;
        const char* reason;
    } unreadable[] = {
        {"counted past the end", [](auto& h) { h.e_shnum += 0x800; },
         "is truncated or damaged: its section headers lie outside the file"},
        {"placed past the end", [](auto& h) { h.e_shoff = std::uint64_t{1} << 40; },
         "is truncated or damaged: its section headers lie outside the file"},
        {"of half a header's size", [](auto& h) { h.e_shentsize /= 2; },
         "is damaged: its section headers are not of a section header's size"},
        {"placed nowhere", [](auto& h) { h.e_shoff = 0; },
         "is damaged: its ELF header counts section headers it places nowhere"},
        {"named by no table of names", [](auto& h) { h.e_shstrndx = 1; },
         "is damaged: its section headers' names are not in a table of names"},
    };
    auto moved = [](ElfW(Sxword) tag, std::int64_t by) {
        return dynamic(tag, [=](auto& d) { d.d_un.d_val += static_cast<std::uint64_t>(by); });
    };
    const struct {
        const char* name;
        const std::string& library;
        damage change;
    } told_by_sections[] = {
        {"finalisation functions at 0", product_, value(DT_FINI_ARRAY, 0)},
        {"initialisation functions moved", product_, moved(DT_INIT_ARRAY, 8)},
        {"relocations halved", product_, dynamic(DT_RELASZ, [](auto& d) {
             d.d_un.d_val = d.d_un.d_val / 2 / sizeof(ElfW(Rela)) * sizeof(ElfW(Rela));
         })},
        {"packed relocations moved", packed_, moved(DT_RELR, 8)},
        {"initialisation function moved into code", plain_, moved(DT_INIT, 4)},
        {"finalisation function moved into code", plain_, moved(DT_FINI, 4)},
        {"initialisation function at the linkage table", plain_,
         [](std::string& image) {
             const std::uint64_t linkage = section_address(image, ".plt");
             return linkage && change_dynamic_entry(image, DT_INIT, [&](auto& d) { d.d_un.d_val = linkage; });
         }},
    };
    for (const auto& u : unreadable) {
        for (const auto& t : told_by_sections) {
            std::string copy = t.library;
            ASSERT_TRUE(t.change(copy) && header(u.how)(copy)) << t.name;
            const fs::path file = dir() / "pair.so";
            std::ofstream(file, std::ios::binary | std::ios::trunc) << copy;
            const copy_outcome o = load_and_use(file.string(), use_small_library);
            EXPECT_EQ(o.end, copy_outcome::refused) << u.name << ", " << t.name << ": " << o.told();
            EXPECT_EQ(o.reason, u.reason) << u.name << ", " << t.name;
        }
    }
}

// Every rule has a row above: a rule that stops firing fails its row. The rules of relocations without addends
// cannot fire where the loader applies none. (The rows' reasons alone: no library is built.)
TEST(LoadingRulesTable, EveryRuleHasItsRow) {
    std::set<std::string> rows;
    for (const damaged& d : LoadingRules::damages()) rows.insert(d.reason);
    for (const char* reason : comrt::elf::rule_reasons()) {
#if defined(__x86_64__) || defined(__aarch64__)
        if (std::string_view(reason).ends_with("the relocations without addends")) continue;
#endif
        EXPECT_TRUE(rows.contains(reason)) << "no row breaks the rule: " << reason;
    }
}

}  // namespace

// The reader of the image gives nothing for a part whose bytes the file lacks, as a file cut short lacks the end of
// its last loadable segment: no part read as zeroes it never held.
TEST(LibraryFile, APartOfTheImagePastTheFilesEndIsNotRead) {
    std::ifstream in(library_path(), std::ios::binary);
    const std::string product{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(product.empty());
    const ElfW(Phdr) last = last_load(product);
    const std::uint64_t cut = last.p_offset + last.p_filesz - 2;
    const fs::path file = fs::temp_directory_path() / ("t88-cut-" + std::to_string(::getpid()) + ".so");
    std::ofstream(file, std::ios::binary) << product.substr(0, cut);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        const comrt::elf::library_file f(fd, cut);
        const std::uint64_t end = last.p_vaddr + last.p_filesz;
        EXPECT_TRUE(f.read_image<std::uint32_t>(end - 8, 1)) << "a part the file holds";
        EXPECT_FALSE(f.read_image<std::uint32_t>(end - 4, 1)) << "a part cut off";
    }
    ::close(fd);
    fs::remove(file);
}
