// A library file's headers as the checks read them: the ELF header, the program headers, the image they map, the
// dynamic table and, where the file has them, the section headers; and the tables behind them that the checks
// read, each read once, on first use.
#pragma once

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace comrt::elf {

// The machine, the kinds of relocation table its loader applies (asserting on any other for the linkage table),
// its relative relocation's type and the types of its relocations of thread-local data.
#if defined(__x86_64__)
constexpr ElfW(Half) native_machine = EM_X86_64;
constexpr std::int64_t relocation_kinds[] = {DT_RELA};
constexpr std::uint32_t relative_relocation = R_X86_64_RELATIVE;
constexpr std::uint32_t thread_local_relocations[] = {R_X86_64_DTPMOD64, R_X86_64_DTPOFF64, R_X86_64_TPOFF64,
                                                      R_X86_64_TLSDESC};
#elif defined(__aarch64__)
constexpr ElfW(Half) native_machine = EM_AARCH64;
constexpr std::int64_t relocation_kinds[] = {DT_RELA};
constexpr std::uint32_t relative_relocation = R_AARCH64_RELATIVE;
constexpr std::uint32_t thread_local_relocations[] = {R_AARCH64_TLS_DTPMOD, R_AARCH64_TLS_DTPREL, R_AARCH64_TLS_TPREL,
                                                      R_AARCH64_TLSDESC};
#elif defined(__i386__)
constexpr ElfW(Half) native_machine = EM_386;
constexpr std::int64_t relocation_kinds[] = {DT_REL, DT_RELA};
constexpr std::uint32_t relative_relocation = R_386_RELATIVE;
constexpr std::uint32_t thread_local_relocations[] = {R_386_TLS_DTPMOD32, R_386_TLS_DTPOFF32, R_386_TLS_TPOFF,
                                                      R_386_TLS_TPOFF32, R_386_TLS_DESC};
#else
#error "the native ELF machine of this processor is not known"
#endif
constexpr unsigned char native_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char native_data = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// A relocation's type and symbol, from the information every relocation holds after its offset.
constexpr std::uint32_t relocation_type(std::uint64_t info) {
    return native_class == ELFCLASS64 ? ELF64_R_TYPE(info) : ELF32_R_TYPE(info);
}
constexpr std::uint32_t relocation_symbol(std::uint64_t info) {
    return native_class == ELFCLASS64 ? ELF64_R_SYM(info) : ELF32_R_SYM(info);
}

// The size of a relocation of the kind the linkage table's relocations are (DT_PLTREL).
constexpr std::uint64_t relocation_size(std::uint64_t kind) {
    return kind == DT_REL ? sizeof(ElfW(Rel)) : sizeof(ElfW(Rela));
}

// The part [offset, offset + size) lies inside `whole` bytes (no overflow on the way).
constexpr bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t whole) {
    return offset <= whole && size <= whole - offset;
}

// ---- the tables the dynamic table names ---------------------------------------------------------------------

// What a table's entries are.
enum class table_kind { strings, symbols, hash, relocations, packed_relocations, functions, versions, other };

// What the loader knows of a table the dynamic table names (elf_tables.def says what each field means).
struct dynamic_table {
    ElfW(Sxword) tag, size;
    bool size_read;
    ElfW(Sxword) count;
    bool count_written;
    ElfW(Sxword) entry_size;
    std::uint64_t entry;
    table_kind kind;
    std::array<ElfW(Word), 2> section_types;
    bool own_sections;
    const char* words;

    // The size of one entry, by the dynamic table's DT_PLTREL where the table's own kind does not say.
    std::uint64_t entry_bytes(std::uint64_t relocation_kind) const {
        return entry ? entry : relocation_size(relocation_kind);
    }
    bool held_in(ElfW(Word) type) const {
        return type != SHT_NULL && (section_types[0] == type || section_types[1] == type);
    }
};

inline constexpr dynamic_table dynamic_tables[] = {
#define DYNAMIC_TABLE(tag, size, size_read, count, count_written, entry_size, entry, kind, section, section2, own, \
                      words)                                                                                       \
    {tag, size, size_read, count, count_written, entry_size, entry, table_kind::kind, {section, section2}, own, words},
#include "elf_tables.def"
#undef DYNAMIC_TABLE
};

// The functions the dynamic table names for the loader to call first and last.
inline constexpr ElfW(Sxword) called_functions[] = {DT_INIT, DT_FINI};

// ---- the image ------------------------------------------------------------------------------------------------

std::uint64_t page_size();

// The pages [start, end) the loader makes read-only after relocation for the part `relro` describes: from the page
// its start lies in up to the page its end lies in, that page left out; none when its end wraps around.
struct page_range {
    std::uint64_t start, end;
};
std::optional<page_range> read_only_pages(const ElfW(Phdr) & relro);

// Where the loader maps a loadable segment: [p_vaddr, p_vaddr + p_memsz) of the image, of which the first
// p_filesz bytes come from [p_offset, p_offset + p_filesz) of the file.
struct image_layout {
    std::vector<ElfW(Phdr)> loads;  // in ascending order of address, none overlapping

    // The load whose memory holds [address, address + size), or null.
    const ElfW(Phdr) * in_memory(std::uint64_t address, std::uint64_t size) const;
    // The load whose mapped pages the pages [start, end) begin in, when they end there or in the pages after it
    // that no load maps, or null. The loader maps a load's whole pages, from the one it starts in to the one its
    // memory ends in, and reserves the pages between loads without access: those it can protect as well.
    const ElfW(Phdr) * holding_pages(std::uint64_t start, std::uint64_t end) const;
    // Where in the file the part [address, address + size) of the image comes from, by one load; none when the
    // loader maps no bytes of the file there.
    std::optional<std::uint64_t> file_offset(std::uint64_t address, std::uint64_t size) const;
    // How many bytes of the file the load that holds `address` maps from there on.
    std::uint64_t file_bytes_from(std::uint64_t address) const;
    // The part [offset, offset + size) of the file is mapped where `address` says, by one load.
    bool maps(std::uint64_t offset, std::uint64_t address, std::uint64_t size) const {
        return file_offset(address, size) == offset;
    }
};

// The dynamic table's entries up to its end, each tag's value as the loader takes it: a tag given twice counts by
// its last entry.
struct dynamic_values {
    std::span<const ElfW(Dyn)> entries;
    std::vector<ElfW(Dyn)> last;  // each tag's last entry, in order of tag

    dynamic_values() = default;
    explicit dynamic_values(std::span<const ElfW(Dyn)> table);

    const ElfW(Dyn) * entry(ElfW(Sxword) tag) const;
    bool given(ElfW(Sxword) tag) const { return tag != DT_NULL && entry(tag); }
    std::uint64_t value(ElfW(Sxword) tag, std::uint64_t absent = 0) const {
        const ElfW(Dyn)* d = entry(tag);
        return d ? std::uint64_t{d->d_un.d_val} : absent;
    }
};

// ---- the tables behind the headers, as read ---------------------------------------------------------------------

// The dynamic string table, and where each of its strings ends: a string is found without reading the table
// again, however many entries name it.
struct string_table {
    std::vector<char> bytes;
    std::vector<std::uint64_t> ends;  // the places of its null bytes, in order

    // The string at `offset`, when it ends inside the table.
    std::optional<std::string_view> at(std::uint64_t offset) const;
};

// What is wrong with the symbol hash table, the first thing found reading it as the loader does.
enum class hash_fault {
    none,
    unusable,        // the loader cannot use its header, or the table does not lie whole where the file gives it
    beyond_symbols,  // a bucket or chain leads to a symbol the table does not count, or does not hash
    loops,           // a chain leads back into itself
};

// The symbol hash table as the loader reads it: the GNU one where the file gives both, as the loader takes it.
// The GNU table's header gives the number of its buckets, the first symbol it hashes and the words of its bloom
// filter; its chains of symbols follow the buckets, each running from its bucket's symbol to the next that ends
// one, so the bucket that starts latest leads furthest. The SysV table's header gives the number of its buckets and
// of its chains, one for each symbol; each bucket and chain entry is the index of a symbol, 0 ending the chain.
struct hash_table {
    bool given = false, gnu = false;
    std::uint64_t address = 0;
    hash_fault fault = hash_fault::none;
    std::uint64_t first = 0;               // GNU: the first symbol it hashes
    std::optional<std::uint64_t> words;    // its 4-byte words to the end of its last chain; none: not in the file
    std::optional<std::uint64_t> symbols;  // the dynamic symbols it counts; none: not in the file
};

// What is wrong with the version tables, the first thing found walking them as the loader does.
enum class version_fault {
    none,
    unlinked,         // a link leads to no entry of its own inside its table
    miscounted,       // a count disagrees with its chain
    unnamed,          // a name lies outside the string table
    foreign_library,  // a needed version names a library the file does not need
    defined_twice,    // the tables define one index twice
    symbols_outside,  // the symbols' versions lie outside the image
    undefined,        // a symbol's version is an index no table defines
};

// A read of the file failed where the file has the bytes: the file cannot be read, whatever its headers say.
struct unreadable : std::runtime_error {
    unreadable() : std::runtime_error("cannot be read") {}
};

// A library file open for reading (not closed with this) and its headers. Every reader but `read` expects the
// rules before its first use (elf_rules.cpp) to hold: the program headers lie in the file before `segments`, the
// loads are in order before `image`, there is one dynamic segment before `dynamic_table`, and so on.
class library_file {
public:
    library_file(int fd, std::uint64_t size);
    library_file(const library_file&) = delete;
    library_file& operator=(const library_file&) = delete;

    std::uint64_t size() const { return size_; }
    // The ELF header, its bytes past the end of a shorter file zero.
    const ElfW(Ehdr) & header() const { return header_; }
    // The file's first bytes as an ELF header's identification has them, as many as it has.
    std::string_view identification() const;

    const std::vector<ElfW(Phdr)>& segments() const;
    const image_layout& image() const;
    // The segment of `type` the loader takes, the last; null when there is none.
    const ElfW(Phdr) * segment(ElfW(Word) type) const;
    // The thread-local segment, when it describes any data.
    const ElfW(Phdr) * thread_local_data() const;

    // The dynamic table's entries, up to its end; whether it has one.
    std::span<const ElfW(Dyn)> dynamic_table() const;
    bool dynamic_table_ends() const;
    const dynamic_values& values() const;

    // Where the ELF header places the section headers, and how many: the loader never reads them, and a file has
    // none only where e_shoff and e_shnum are both 0 (as one stripped of them has none).
    struct section_table {
        bool present;
        std::uint64_t offset, count, names;

        // The table, as many entries as it counts and at least one, lies in a file of `size` bytes.
        bool in_file(std::uint64_t size) const {
            const std::uint64_t entries = std::max<std::uint64_t>(count, 1);
            return offset != 0 && entries <= size / sizeof(ElfW(Shdr)) &&
                   inside(offset, entries * sizeof(ElfW(Shdr)), size);
        }
    };
    const section_table& section_headers() const;
    // The section headers; none when the file has none, or when they do not lie in the file (which the rules
    // refuse before their first use).
    const std::vector<ElfW(Shdr)>& sections() const;
    // The allocated sections that start at `address`.
    std::span<const ElfW(Shdr) * const> starting_at(std::uint64_t address) const;
    // The allocated section that starts at `address` with one of `types`, or null.
    const ElfW(Shdr) * section_at(std::uint64_t address, std::span<const ElfW(Word)> types) const;
    // A section's name; empty where the file gives none. The names' table, when it is one: a string table in the
    // file that ends in a null byte.
    std::string_view section_name(const ElfW(Shdr) & s) const;
    bool section_names_readable() const;

    // The dynamic string table; null when the file maps no bytes where it lies.
    const string_table* strings() const;
    // The symbol hash table the loader reads.
    const hash_table& hash() const;
    version_fault versions() const;

    // The file gives the bytes of [address, address + size) of the image, by one load.
    bool gives(std::uint64_t address, std::uint64_t size) const {
        const std::optional<std::uint64_t> at = image().file_offset(address, size);
        return at && inside(*at, size, size_);
    }
    // `count` bytes at `offset` of the file; false when they lie outside it.
    bool read(void* buffer, std::uint64_t count, std::uint64_t offset) const;
    // `count` values of T at `address` of the image, read from the bytes of the file mapped there; none when the
    // file maps no bytes there. Nothing is allocated before the part is known to lie in the file: a count the file
    // gives costs no more than the file's own size.
    template <class T>
    std::optional<std::vector<T>> read_image(std::uint64_t address, std::uint64_t count) const {
        if (count > size_ / sizeof(T) || !gives(address, count * sizeof(T))) return std::nullopt;
        std::vector<T> values(count);
        read(values.data(), count * sizeof(T), *image().file_offset(address, count * sizeof(T)));
        return values;
    }

private:
    int fd_;
    std::uint64_t size_;
    ElfW(Ehdr) header_{};
    mutable std::optional<std::vector<ElfW(Phdr)>> segments_;
    mutable std::optional<image_layout> image_;
    mutable std::optional<std::vector<ElfW(Dyn)>> dynamic_table_;  // with its end, when it has one
    mutable std::optional<dynamic_values> values_;
    mutable std::optional<section_table> section_table_;
    mutable std::optional<std::vector<ElfW(Shdr)>> sections_;
    mutable std::vector<const ElfW(Shdr)*> by_address_;  // the allocated sections, in order of address
    mutable std::optional<std::vector<char>> section_names_;
    mutable std::optional<std::optional<string_table>> strings_;
    mutable std::optional<hash_table> hash_;
    mutable std::optional<version_fault> versions_;
};

// The layout of the symbol hash table the dynamic table names by `tag`, DT_GNU_HASH or DT_HASH.
hash_table read_hash_table(const library_file& file, ElfW(Sxword) tag);

// What the version tables' walk finds (elf_tables.cpp).
version_fault walk_versions(const library_file& file);

}  // namespace comrt::elf
