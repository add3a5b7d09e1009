// The tables the dynamic table names, read as far as the loader trusts them before it relocates: the relative
// relocations it counts, the header of the symbol hash table, the needed and defined versions it walks, and the
// relocations of thread-local data, which need a thread-local segment.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "elf_rules.h"

namespace comrt::elf {

namespace {

// A relocation table of the dynamic table, with the count of its leading relative relocations.
struct relocation_table {
    ElfW(Sxword) table, size, count;
    std::uint64_t entry_size;
};
constexpr relocation_table counted_tables[] = {
    {DT_RELA, DT_RELASZ, DT_RELACOUNT, sizeof(ElfW(Rela))},
    {DT_REL, DT_RELSZ, DT_RELCOUNT, sizeof(ElfW(Rel))},
};

// The offset and the information of each relocation in [address, address + size), which every relocation begins
// with; none when the file maps no bytes there.
std::optional<std::vector<ElfW(Rel)>> relocations(const library_file& file, std::uint64_t address, std::uint64_t size,
                                                  std::uint64_t entry_size) {
    std::optional<std::vector<unsigned char>> bytes = file.read_image<unsigned char>(address, size);
    if (!bytes) return std::nullopt;
    std::vector<ElfW(Rel)> entries(size / entry_size);
    for (std::size_t i = 0; i < entries.size(); ++i)
        std::memcpy(&entries[i], bytes->data() + i * entry_size, sizeof(ElfW(Rel)));
    return entries;
}

// The loader takes the first DT_RELACOUNT relocations (DT_RELCOUNT of those without addends) as relative ones,
// asserting that each is, from a table whose size leaves out the linkage table's relocations when they end it;
// it caps the count by that size, leaving the rest of what the count says unrelocated.
const char* check_relative_counts(const library_file& file) {
    const dynamic_values& values = file.values;
    for (auto [tag, size_tag, count_tag, entry_size] : counted_tables) {
        if (!values.given(tag)) continue;
        std::uint64_t size = values.value(size_tag);
        const std::uint64_t linkage = values.value(DT_PLTRELSZ);
        if (values.given(DT_JMPREL) && values.value(DT_PLTREL) == static_cast<std::uint64_t>(tag) &&
            values.value(tag) + size == values.value(DT_JMPREL) + linkage && linkage <= size)
            size -= linkage;
        const std::uint64_t count = values.value(count_tag);
        if (count > size / entry_size)
            return "is damaged: its dynamic table counts more relative relocations than its table holds";
        if (count == 0) continue;
        // Where the file gives no bytes the loader reads zeroes, which are no relative relocation.
        const auto leading = relocations(file, values.value(tag), count * entry_size, entry_size);
        if (!leading || std::ranges::any_of(*leading, [](const ElfW(Rel) & r) {
                return relocation_type(r.r_info) != relative_relocation;
            }))
            return "is damaged: its dynamic table counts relocations as relative that are not";
    }
    return nullptr;
}

// A relocation of this library's own thread-local data (of no symbol, or of one defined here) needs the segment
// that describes that data: without it the loader gives the library none, and its first use faults.
const char* check_thread_local_relocations(const library_file& file) {
    if (std::ranges::any_of(file.segments, [](const ElfW(Phdr) & p) { return p.p_type == PT_TLS && p.p_memsz > 0; }))
        return nullptr;
    const dynamic_values& values = file.values;
    std::vector<relocation_table> tables(std::begin(counted_tables), std::end(counted_tables));
    tables.push_back({DT_JMPREL, DT_PLTRELSZ, DT_NULL, relocation_size(values.value(DT_PLTREL))});
    for (auto [tag, size_tag, count_tag, entry_size] : tables) {
        if (!values.given(tag)) continue;
        const auto entries = relocations(file, values.value(tag), values.value(size_tag), entry_size);
        if (!entries) continue;  // the loader reads zeroes there: no relocation of thread-local data
        for (const ElfW(Rel) & r : *entries) {
            if (std::ranges::find(thread_local_relocations, relocation_type(r.r_info)) ==
                std::end(thread_local_relocations))
                continue;
            const std::uint32_t index = relocation_symbol(r.r_info);
            const auto symbol = file.read_image<ElfW(Sym)>(values.value(DT_SYMTAB) + index * sizeof(ElfW(Sym)), 1);
            if (index == 0 || (symbol && symbol->front().st_shndx != SHN_UNDEF))
                return "is damaged: it has thread-local data but no thread-local segment";
        }
    }
    return nullptr;
}

// The loader asserts that the GNU hash table's bloom filter has a power of two of words, and indexes it, the
// buckets and the chains by what the header says.
const char* check_hash_headers(const library_file& file) {
    const char* unusable = "is damaged: its symbol hash table's header is one the loader cannot use";
    const dynamic_values& values = file.values;
    constexpr std::uint64_t word = sizeof(ElfW(Addr)) / 4;  // a bloom word in 4-byte words
    if (values.given(DT_GNU_HASH)) {
        const auto header = file.read_image<std::uint32_t>(values.value(DT_GNU_HASH), 4);
        if (!header) return unusable;
        const std::uint64_t buckets = (*header)[0], bloom = (*header)[2];
        if (bloom == 0 || (bloom & (bloom - 1)) != 0 ||
            !file.read_image<std::uint32_t>(values.value(DT_GNU_HASH), 4 + bloom * word + buckets))
            return unusable;
    } else if (values.given(DT_HASH)) {
        const auto header = file.read_image<std::uint32_t>(values.value(DT_HASH), 2);
        if (!header || !file.read_image<std::uint32_t>(values.value(DT_HASH), 2 + std::uint64_t{(*header)[0]}))
            return unusable;
    }
    return nullptr;
}

// The dynamic string table, and where each of its strings ends: a string is found without reading the table
// again, however many entries name it.
struct string_table {
    std::vector<char> bytes;
    std::vector<std::uint64_t> ends;  // the places of its null bytes, in order

    // The string at `offset`, when it ends inside the table.
    std::optional<std::string_view> at(std::uint64_t offset) const {
        const auto end = std::ranges::lower_bound(ends, offset);
        if (end == ends.end()) return std::nullopt;
        return std::string_view(bytes.data() + offset, *end - offset);
    }
};

// The dynamic string table, when the file maps it.
std::optional<string_table> string_table_of(const library_file& file) {
    auto bytes = file.read_image<char>(file.values.value(DT_STRTAB), file.values.value(DT_STRSZ));
    if (!bytes) return std::nullopt;
    string_table strings{std::move(*bytes), {}};
    for (std::uint64_t i = 0; i < strings.bytes.size(); ++i)
        if (strings.bytes[i] == '\0') strings.ends.push_back(i);
    return strings;
}

// The version tables the loader walks entry by entry, each to the next by the offset it gives, and their
// auxiliary entries likewise: every entry lies in the image, as many as the dynamic table counts; every needed
// version names one of the libraries the dynamic table needs (the loader asserts that it has loaded it).
const char* check_versions(const library_file& file) {
    const dynamic_values& values = file.values;
    if (!values.given(DT_VERNEED) && !values.given(DT_VERDEF)) return nullptr;
    const auto strings = string_table_of(file);
    if (!strings) return "is damaged: its dynamic table points outside the image";
    const char* broken = "is damaged: its version tables do not hold together";
    // Each entry at `address`, `count` of them, read as `Entry`; `visit` checks one and gives the offset of the
    // next (0: the last).
    auto walk = [&]<class Entry>(std::uint64_t address, std::uint64_t count, auto visit) -> const char* {
        for (std::uint64_t n = 1;; ++n) {
            const auto entry = file.read_image<Entry>(address, 1);
            if (!entry) return broken;
            std::uint64_t next = 0;
            if (const char* why = visit(entry->front(), address, &next)) return why;
            if (next == 0) return n == count ? nullptr : broken;
            if (n >= count) return broken;
            address += next;
        }
    };
    std::vector<std::string_view> needed;
    for (const ElfW(Dyn) & d : file.dynamic_table)
        if (d.d_tag == DT_NEEDED)
            if (auto name = strings->at(d.d_un.d_val)) needed.push_back(*name);
    std::ranges::sort(needed);
    auto name = [&](std::uint64_t offset) { return strings->at(offset).has_value(); };
    if (values.given(DT_VERNEED)) {
        const char* why = walk.operator()<ElfW(Verneed)>(
            values.value(DT_VERNEED), values.value(DT_VERNEEDNUM),
            [&](const ElfW(Verneed) & v, std::uint64_t at, std::uint64_t * next) -> const char* {
                const auto file_name = strings->at(v.vn_file);
                if (!file_name || !std::ranges::binary_search(needed, *file_name))
                    return "is damaged: its needed versions name a library it does not need";
                *next = v.vn_next;
                return walk.operator()<ElfW(Vernaux)>(at + v.vn_aux, v.vn_cnt,
                                                      [&](const ElfW(Vernaux) & a, std::uint64_t, std::uint64_t * n) {
                                                          *n = a.vna_next;
                                                          return name(a.vna_name) ? nullptr : broken;
                                                      });
            });
        if (why) return why;
    }
    if (values.given(DT_VERDEF)) {
        return walk.operator()<ElfW(Verdef)>(
            values.value(DT_VERDEF), values.value(DT_VERDEFNUM),
            [&](const ElfW(Verdef) & v, std::uint64_t at, std::uint64_t * next) -> const char* {
                *next = v.vd_next;
                return walk.operator()<ElfW(Verdaux)>(at + v.vd_aux, v.vd_cnt,
                                                      [&](const ElfW(Verdaux) & a, std::uint64_t, std::uint64_t * n) {
                                                          *n = a.vda_next;
                                                          return name(a.vda_name) ? nullptr : broken;
                                                      });
            });
    }
    return nullptr;
}

// A filter names the library it filters: the loader takes an empty name for the program itself, which it then
// cannot unload again.
const char* check_filters(const library_file& file) {
    constexpr ElfW(Sxword) filters[] = {DT_FILTER, DT_AUXILIARY};
    auto filter = [&](const ElfW(Dyn) & d) { return std::ranges::find(filters, d.d_tag) != std::end(filters); };
    if (std::ranges::none_of(file.dynamic_table, filter)) return nullptr;
    const auto strings = string_table_of(file);
    if (!strings) return "is damaged: its dynamic table points outside the image";
    for (const ElfW(Dyn) & d : file.dynamic_table)
        if (filter(d) && strings->at(d.d_un.d_val).value_or("").empty())
            return "is damaged: its dynamic table filters a library it does not name";
    return nullptr;
}

}  // namespace

std::string check_named_tables(const library_file& file) {
    const char* why = check_relative_counts(file);
    if (!why) why = check_hash_headers(file);
    if (!why) why = check_versions(file);
    if (!why) why = check_thread_local_relocations(file);
    if (!why) why = check_filters(file);
    return why ? why : "";
}

}  // namespace comrt::elf
