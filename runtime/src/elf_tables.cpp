// The tables the dynamic table names, read as far as the loader trusts them before it relocates: the relative
// relocations it counts, the needed and defined versions it walks, the relocations of thread-local data, which
// need a thread-local segment, and the names of the libraries a filter filters.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "elf_rules.h"

namespace comrt::elf {

namespace {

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

// The size of a table of relative relocations that the loader counts: its own, less the linkage table's
// relocations when they end it.
std::uint64_t counted_size(const dynamic_values& values, const dynamic_table& t) {
    const std::uint64_t size = values.value(t.size), linkage = values.value(DT_PLTRELSZ);
    const bool linkage_ends_it = values.given(DT_JMPREL) &&
                                 values.value(DT_PLTREL) == static_cast<std::uint64_t>(t.tag) &&
                                 values.value(t.tag) + size == values.value(DT_JMPREL) + linkage && linkage <= size;
    return linkage_ends_it ? size - linkage : size;
}

// The relocation tables that count their leading relative relocations, as the file gives them.
template <class Visit>
bool every_counted_table(const library_file& file, Visit visit) {
    return std::ranges::all_of(dynamic_tables, [&](const dynamic_table& t) {
        return t.kind != table_kind::relocations || t.count == DT_NULL || !file.values().given(t.tag) || visit(t);
    });
}

// A version table: its chain of entries, each with a chain of auxiliary entries, each to the next by the offset it
// gives. Every entry lies whole inside the table's place (its section, or without one the rest of what the file
// maps where it starts), aligned as its structure is, and on no other entry: the offsets are unsigned, so a link
// leads forward or, being 0, onto its own entry. Linkers let the chains of several entries share auxiliary
// entries (one name for two versions): a chain may join one walked before at one of its entries, which is then
// not walked again.
class version_table {
public:
    version_table(const library_file& file, std::uint64_t address, ElfW(Word) type) : file_(file), start_(address) {
        const ElfW(Word) types[] = {type};
        std::uint64_t end = address;
        if (const ElfW(Shdr)* s = file.section_at(address, types))
            end = address + s->sh_size;
        else if (const ElfW(Phdr)* l = file.image().in_memory(address, 1))
            end = l->p_vaddr + std::max(l->p_filesz, address - l->p_vaddr);
        taken_.resize(std::min(end - address, file.size()));
    }

    // The chain of `count` entries from the table's start, each checked by `visit(entry, address, &next)`.
    template <class Entry, class Visit>
    version_fault walk(std::uint64_t count, Visit visit) {
        std::uint64_t address = start_;
        for (std::uint64_t n = 1;; ++n) {
            const auto entry = take<Entry>(address);
            if (!entry) return version_fault::unlinked;
            std::uint64_t next = 0;
            if (const version_fault fault = visit(*entry, address, &next); fault != version_fault::none) return fault;
            if (next == 0) return n == count ? version_fault::none : version_fault::miscounted;
            if (n >= count) return version_fault::miscounted;
            address += next;
        }
    }

    // The auxiliary chain of `count` entries from `address`, each checked once by `visit(entry, &next)`.
    template <class Aux, class Visit>
    version_fault walk_auxiliary(std::uint64_t address, std::uint64_t count, Visit visit) {
        std::vector<std::uint64_t> walked;
        std::uint64_t rest = 0;  // the entries of a chain walked before, from where this one joins it
        for (std::uint64_t at = address;;) {
            if (auto joined = auxiliary_.find(at); joined != auxiliary_.end()) {
                rest = joined->second;
                break;
            }
            const auto entry = take<Aux>(at);
            if (!entry) return version_fault::unlinked;
            std::uint64_t next = 0;
            if (const version_fault fault = visit(*entry, &next); fault != version_fault::none) return fault;
            walked.push_back(at);
            if (next == 0) break;
            at += next;
        }
        for (std::size_t i = 0; i < walked.size(); ++i) auxiliary_[walked[i]] = walked.size() - i + rest;
        return walked.size() + rest == count ? version_fault::none : version_fault::miscounted;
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

}  // namespace

// The loader takes the first DT_RELACOUNT relocations (DT_RELCOUNT of those without addends) as relative ones,
// asserting that each is, from a table whose size leaves out the linkage table's relocations when they end it;
// it caps the count by that size, leaving the rest of what the count says unrelocated.
bool relative_counts_within_tables(const library_file& file) {
    const dynamic_values& values = file.values();
    return every_counted_table(
        file, [&](const dynamic_table& t) { return values.value(t.count) <= counted_size(values, t) / t.entry; });
}

// Where the file gives no bytes the loader reads zeroes, which are no relative relocation.
bool relative_counts_count_relative(const library_file& file) {
    const dynamic_values& values = file.values();
    return every_counted_table(file, [&](const dynamic_table& t) {
        const std::uint64_t count = values.value(t.count);
        if (count == 0) return true;
        const auto leading = relocations(file, values.value(t.tag), count * t.entry, t.entry);
        return leading && std::ranges::all_of(*leading, [](const ElfW(Rel) & r) {
                   return relocation_type(r.r_info) == relative_relocation;
               });
    });
}

// A relocation of this library's own thread-local data (of no symbol, or of one defined here) needs the segment
// that describes that data: without it the loader gives the library none, and its first use faults.
bool thread_local_relocations_described(const library_file& file) {
    if (file.thread_local_data()) return true;
    const dynamic_values& values = file.values();
    return std::ranges::all_of(dynamic_tables, [&](const dynamic_table& t) {
        if (t.kind != table_kind::relocations || !values.given(t.tag)) return true;
        const std::uint64_t entry = t.entry_bytes(values.value(DT_PLTREL));
        const auto entries = relocations(file, values.value(t.tag), values.value(t.size), entry);
        if (!entries) return true;  // the loader reads zeroes there: no relocation of thread-local data
        return std::ranges::none_of(*entries, [&](const ElfW(Rel) & r) {
            if (std::ranges::find(thread_local_relocations, relocation_type(r.r_info)) ==
                std::end(thread_local_relocations))
                return false;
            const std::uint32_t index = relocation_symbol(r.r_info);
            const auto symbol = file.read_image<ElfW(Sym)>(values.value(DT_SYMTAB) + index * sizeof(ElfW(Sym)), 1);
            return index == 0 || (symbol && symbol->front().st_shndx != SHN_UNDEF);
        });
    });
}

// A filter names the library it filters: the loader takes an empty name for the program itself, which it then
// cannot unload again.
bool filters_named(const library_file& file) {
    return std::ranges::none_of(file.dynamic_table(), [&](const ElfW(Dyn) & d) {
        return (d.d_tag == DT_FILTER || d.d_tag == DT_AUXILIARY) &&
               file.strings()->at(d.d_un.d_val).value_or("").empty();
    });
}

// The version tables the loader walks, checked whole: their links and counts (version_table), every name inside
// the string table, and every needed version naming one of the libraries the dynamic table needs (the loader
// asserts that it has loaded it). The loader sizes its table of versions by the highest index the tables define
// and looks each symbol's version up there by the index .gnu.version gives it: every such index is 0 (local), 1
// (global) or one a table defines, and no table defines one twice.
version_fault walk_versions(const library_file& file) {
    const dynamic_values& values = file.values();
    if (!values.given(DT_VERNEED) && !values.given(DT_VERDEF)) return version_fault::none;
    const string_table& strings = *file.strings();
    constexpr std::uint32_t hidden = 0x8000;
    std::vector<bool> defined(hidden);
    auto define = [&](std::uint32_t index) {
        if (defined[index & (hidden - 1)]) return false;
        defined[index & (hidden - 1)] = true;
        return true;
    };
    std::vector<std::string_view> needed;
    for (const ElfW(Dyn) & d : file.dynamic_table())
        if (d.d_tag == DT_NEEDED)
            if (auto name = strings.at(d.d_un.d_val)) needed.push_back(*name);
    std::ranges::sort(needed);
    if (values.given(DT_VERNEED)) {
        version_table table(file, values.value(DT_VERNEED), SHT_GNU_verneed);
        const version_fault fault = table.walk<ElfW(Verneed)>(
            values.value(DT_VERNEEDNUM), [&](const ElfW(Verneed) & v, std::uint64_t at, std::uint64_t * next) {
                const auto file_name = strings.at(v.vn_file);
                if (!file_name) return version_fault::unnamed;
                if (!std::ranges::binary_search(needed, *file_name)) return version_fault::foreign_library;
                *next = v.vn_next;
                return table.walk_auxiliary<ElfW(Vernaux)>(
                    at + v.vn_aux, v.vn_cnt, [&](const ElfW(Vernaux) & a, std::uint64_t * n) {
                        *n = a.vna_next;
                        if (!strings.at(a.vna_name)) return version_fault::unnamed;
                        return define(a.vna_other) ? version_fault::none : version_fault::defined_twice;
                    });
            });
        if (fault != version_fault::none) return fault;
    }
    if (values.given(DT_VERDEF)) {
        version_table table(file, values.value(DT_VERDEF), SHT_GNU_verdef);
        const version_fault fault = table.walk<ElfW(Verdef)>(
            values.value(DT_VERDEFNUM), [&](const ElfW(Verdef) & v, std::uint64_t at, std::uint64_t * next) {
                *next = v.vd_next;
                if (!define(v.vd_ndx)) return version_fault::defined_twice;
                return table.walk_auxiliary<ElfW(Verdaux)>(
                    at + v.vd_aux, v.vd_cnt, [&](const ElfW(Verdaux) & a, std::uint64_t * n) {
                        *n = a.vda_next;
                        return strings.at(a.vda_name) ? version_fault::none : version_fault::unnamed;
                    });
            });
        if (fault != version_fault::none) return fault;
    }
    const std::optional<std::uint64_t> symbols = file.hash().symbols;
    if (!symbols) return version_fault::none;  // no symbol the loader can look up
    const auto versions = file.read_image<ElfW(Half)>(values.value(DT_VERSYM), *symbols);
    if (!versions) return version_fault::symbols_outside;
    const bool all_defined = std::ranges::all_of(*versions, [&](ElfW(Half) v) {
        const std::uint32_t index = v & (hidden - 1);
        return index <= 1 || defined[index];
    });
    return all_defined ? version_fault::none : version_fault::undefined;
}

}  // namespace comrt::elf
