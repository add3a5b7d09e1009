// The tables the dynamic table names, read as far as the loader trusts them before it relocates: the relative
// relocations it counts, the header of the symbol hash table, the needed and defined versions it walks, and the
// relocations of thread-local data, which need a thread-local segment.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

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

// The number of dynamic symbols as the symbol hash table tells it: the SysV table's count of chains; for the GNU
// table, one past the highest symbol a bucket's chain reaches (its first hashed symbol when no bucket leads to
// one). A chain runs from its bucket's symbol to the next that ends one, so the bucket that starts latest leads
// furthest. None when the table cannot be read so far.
std::optional<std::uint64_t> symbol_count(const library_file& file) {
    const dynamic_values& values = file.values;
    if (values.given(DT_GNU_HASH)) {
        const std::uint64_t address = values.value(DT_GNU_HASH);
        const auto header = file.read_image<std::uint32_t>(address, 4);
        if (!header) return std::nullopt;
        const std::uint64_t buckets_at = address + 4 * (4 + std::uint64_t{(*header)[2]} * (sizeof(ElfW(Addr)) / 4));
        const auto buckets = file.read_image<std::uint32_t>(buckets_at, (*header)[0]);
        if (!buckets) return std::nullopt;
        const std::uint64_t first = (*header)[1], latest = buckets->empty() ? 0 : std::ranges::max(*buckets);
        if (latest < first) return first;
        for (std::uint64_t symbol = latest;; ++symbol) {
            const auto chain = file.read_image<std::uint32_t>(buckets_at + 4 * (buckets->size() + symbol - first), 1);
            if (!chain) return std::nullopt;
            if (chain->front() & 1) return symbol + 1;
        }
    }
    if (values.given(DT_HASH)) {
        const auto header = file.read_image<std::uint32_t>(values.value(DT_HASH), 2);
        return header ? std::optional<std::uint64_t>((*header)[1]) : std::nullopt;
    }
    return std::nullopt;
}

// A version table: its chain of entries, each with a chain of auxiliary entries, each to the next by the offset it
// gives. Every entry lies whole inside the table's place (its section, or without one the rest of what the file
// maps where it starts), aligned as its structure is, and on no other entry: the offsets are unsigned, so a link
// leads forward or, being 0, onto its own entry. Linkers let the chains of several entries share auxiliary
// entries (one name for two versions): a chain may join one walked before at one of its entries, which is then
// not walked again.
class version_table {
public:
    static constexpr const char* unlinked = "is damaged: a link of its version tables leads to no entry of its own";
    static constexpr const char* miscounted = "is damaged: its version tables count entries their chains do not hold";

    version_table(const library_file& file, std::uint64_t address, ElfW(Word) type) : file_(file), start_(address) {
        const ElfW(Word) types[] = {type};
        std::uint64_t end = address;
        if (const ElfW(Shdr)* s = file.section_at(address, types))
            end = address + s->sh_size;
        else if (const ElfW(Phdr)* l = file.image.in_memory(address, 1))
            end = l->p_vaddr + std::max(l->p_filesz, address - l->p_vaddr);
        taken_.resize(std::min(end - address, file.size));
    }

    // The chain of `count` entries from the table's start, each checked by `visit(entry, address, &next)`.
    template <class Entry, class Visit>
    const char* walk(std::uint64_t count, Visit visit) {
        std::uint64_t address = start_;
        for (std::uint64_t n = 1;; ++n) {
            const auto entry = take<Entry>(address);
            if (!entry) return unlinked;
            std::uint64_t next = 0;
            if (const char* why = visit(*entry, address, &next)) return why;
            if (next == 0) return n == count ? nullptr : miscounted;
            if (n >= count) return miscounted;
            address += next;
        }
    }

    // The auxiliary chain of `count` entries from `address`, each checked once by `visit(entry, &next)`.
    template <class Aux, class Visit>
    const char* walk_auxiliary(std::uint64_t address, std::uint64_t count, Visit visit) {
        std::vector<std::uint64_t> walked;
        std::uint64_t rest = 0;  // the entries of a chain walked before, from where this one joins it
        for (std::uint64_t at = address;;) {
            if (auto joined = auxiliary_.find(at); joined != auxiliary_.end()) {
                rest = joined->second;
                break;
            }
            const auto entry = take<Aux>(at);
            if (!entry) return unlinked;
            std::uint64_t next = 0;
            if (const char* why = visit(*entry, &next)) return why;
            walked.push_back(at);
            if (next == 0) break;
            at += next;
        }
        for (std::size_t i = 0; i < walked.size(); ++i) auxiliary_[walked[i]] = walked.size() - i + rest;
        return walked.size() + rest == count ? nullptr : miscounted;
    }

private:
    template <class Entry>
    std::optional<Entry> take(std::uint64_t address) {
        if (address < start_ || address % alignof(Entry) != 0 ||
            !inside(address - start_, sizeof(Entry), taken_.size()))
            return std::nullopt;
        const auto place = taken_.begin() + static_cast<std::ptrdiff_t>(address - start_);
        if (std::find(place, place + sizeof(Entry), true) != place + sizeof(Entry)) return std::nullopt;
        std::fill(place, place + sizeof(Entry), true);
        const auto entry = file_.read_image<Entry>(address, 1);
        return entry ? std::optional<Entry>(entry->front()) : std::nullopt;
    }

    const library_file& file_;
    std::uint64_t start_;
    std::vector<bool> taken_;                                     // the table's bytes that hold an entry
    std::unordered_map<std::uint64_t, std::uint64_t> auxiliary_;  // each auxiliary entry walked: its chain's rest
};

// The version tables the loader walks, checked whole: their links and counts (version_table), every name inside
// the string table, and every needed version naming one of the libraries the dynamic table needs (the loader
// asserts that it has loaded it). The loader sizes its table of versions by the highest index the tables define
// and looks each symbol's version up there by the index .gnu.version gives it: every such index is 0 (local), 1
// (global) or one a table defines, and no table defines one twice.
const char* check_versions(const library_file& file) {
    const dynamic_values& values = file.values;
    if (!values.given(DT_VERNEED) && !values.given(DT_VERDEF)) return nullptr;
    const auto strings = string_table_of(file);
    if (!strings) return "is damaged: its dynamic table points outside the image";
    const char* unnamed = "is damaged: its version tables name a string outside the string table";
    const char* twice = "is damaged: its version tables define one index twice";
    constexpr std::uint32_t hidden = 0x8000;
    std::vector<bool> defined(hidden);
    auto define = [&](std::uint32_t index) {
        if (defined[index & (hidden - 1)]) return false;
        defined[index & (hidden - 1)] = true;
        return true;
    };
    std::vector<std::string_view> needed;
    for (const ElfW(Dyn) & d : file.dynamic_table)
        if (d.d_tag == DT_NEEDED)
            if (auto name = strings->at(d.d_un.d_val)) needed.push_back(*name);
    std::ranges::sort(needed);
    if (values.given(DT_VERNEED)) {
        version_table table(file, values.value(DT_VERNEED), SHT_GNU_verneed);
        const char* why = table.walk<ElfW(Verneed)>(
            values.value(DT_VERNEEDNUM), [&](const ElfW(Verneed) & v, std::uint64_t at, std::uint64_t * next) {
                const auto file_name = strings->at(v.vn_file);
                if (!file_name) return unnamed;
                if (!std::ranges::binary_search(needed, *file_name))
                    return "is damaged: its needed versions name a library it does not need";
                *next = v.vn_next;
                return table.walk_auxiliary<ElfW(Vernaux)>(
                    at + v.vn_aux, v.vn_cnt, [&](const ElfW(Vernaux) & a, std::uint64_t * n) -> const char* {
                        *n = a.vna_next;
                        if (!strings->at(a.vna_name)) return unnamed;
                        return define(a.vna_other) ? nullptr : twice;
                    });
            });
        if (why) return why;
    }
    if (values.given(DT_VERDEF)) {
        version_table table(file, values.value(DT_VERDEF), SHT_GNU_verdef);
        const char* why = table.walk<ElfW(Verdef)>(
            values.value(DT_VERDEFNUM), [&](const ElfW(Verdef) & v, std::uint64_t at, std::uint64_t * next) {
                *next = v.vd_next;
                if (!define(v.vd_ndx)) return twice;
                return table.walk_auxiliary<ElfW(Verdaux)>(
                    at + v.vd_aux, v.vd_cnt, [&](const ElfW(Verdaux) & a, std::uint64_t * n) -> const char* {
                        *n = a.vda_next;
                        return strings->at(a.vda_name) ? nullptr : unnamed;
                    });
            });
        if (why) return why;
    }
    const auto symbols = symbol_count(file);
    if (!symbols) return nullptr;  // no symbol the loader can look up
    const auto versions = file.read_image<ElfW(Half)>(values.value(DT_VERSYM), *symbols);
    if (!versions) return "is damaged: its symbols' versions lie outside the image";
    if (std::ranges::any_of(*versions, [&](ElfW(Half) v) {
            const std::uint32_t index = v & (hidden - 1);
            return index > 1 && !defined[index];
        }))
        return "is damaged: a symbol's version is one no version table defines";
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
