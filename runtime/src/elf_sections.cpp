// The section headers, where the file has them, against the program headers and the dynamic table. The loader
// never reads them, but the linker wrote them from the same layout: a value of the program headers or of the
// dynamic table moved to another place inside the image, which no rule of one value can tell, no longer agrees
// with them. A file without section headers keeps every rule here.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "elf_rules.h"

namespace comrt::elf {

namespace {

bool allocated(const ElfW(Shdr) & s) { return (s.sh_flags & SHF_ALLOC) && s.sh_size > 0; }
bool thread_local_section(const ElfW(Shdr) & s) { return allocated(s) && (s.sh_flags & SHF_TLS); }
std::uint64_t end_of(const ElfW(Shdr) & s) { return s.sh_addr + s.sh_size; }
// Thread-local zeroes take no place in the image.
bool in_image(const ElfW(Shdr) & s) { return allocated(s) && !(thread_local_section(s) && s.sh_type == SHT_NOBITS); }

// Sections of the types that hold `t` hold [address, address + size) exactly, one after another (some linkers
// write one table as several sections); a table of no entries is where no section of its type with entries starts
// (linkers name an empty one at an address of no section, even 0).
bool held_exactly(const library_file& file, const dynamic_table& t, std::uint64_t address, std::uint64_t size) {
    auto of_type = [&](const ElfW(Shdr) & s) { return allocated(s) && t.held_in(s.sh_type); };
    if (size == 0)
        return std::ranges::none_of(file.starting_at(address), [&](const ElfW(Shdr) * s) { return of_type(*s); });
    if (address + size < address) return false;
    for (std::uint64_t at = address; at != address + size;) {
        auto starting = file.starting_at(at);
        auto s = std::ranges::find_if(starting, [&](const ElfW(Shdr) * s) { return of_type(*s); });
        if (s == starting.end() || end_of(**s) > address + size) return false;
        at = end_of(**s);
    }
    return true;
}

// The section of the dynamic symbols, where the dynamic table names them; null where there is none.
const ElfW(Shdr) * dynamic_symbols(const library_file& file) {
    const ElfW(Word) types[] = {SHT_DYNSYM};
    return file.section_at(file.values().value(DT_SYMTAB), types);
}

// Whether the section `s` holds what the loader reads of the table `t` that the dynamic table names without a size,
// and the version tables count their entries as it does.
bool holds_what_is_read(const library_file& file, const dynamic_table& t, const ElfW(Shdr) & s) {
    switch (t.kind) {
    case table_kind::hash: {
        // The loader reads the GNU table where there are both, but the other was written from the same symbols.
        const bool loaders = t.tag == (file.hash().gnu ? DT_GNU_HASH : DT_HASH);
        const hash_table hash = loaders ? file.hash() : read_hash_table(file, t.tag);
        return hash.words && *hash.words * 4 <= s.sh_size;
    }
    case table_kind::versions:
        if (t.count != DT_NULL) return s.sh_info == file.values().value(t.count);
        if (const ElfW(Shdr)* symbols = dynamic_symbols(file))
            return symbols->sh_size / sizeof(ElfW(Sym)) * sizeof(ElfW(Half)) <= s.sh_size;
        return false;
    default: return true;
    }
}

// The linkage table's code: its entries jump to what the loader resolved, and its first to the loader's
// resolver. They are no function to call, though the unwinding table may list them.
bool in_linkage_table(const library_file& file, std::uint64_t address) {
    return std::ranges::any_of(file.sections(), [&](const ElfW(Shdr) & s) {
        if (!allocated(s) || address < s.sh_addr || address >= end_of(s)) return false;
        const std::string_view name = file.section_name(s);
        return name == ".plt" || name.starts_with(".plt.") || name == ".iplt";
    });
}

// The addresses of `wanted` that the unwinding table's index lists a function starting at, taken out of it. The
// index is read in the form every linker writes it: version 1, a 4-byte count, and pairs of 4-byte offsets from
// the index, the first of each where a function starts.
void listed_by_unwinding_index(const library_file& file, std::vector<std::uint64_t>& wanted) {
    constexpr unsigned char udata4 = 0x03, datarel_sdata4 = 0x3b, sdata4 = 0x0b;
    const ElfW(Phdr)* p = file.segment(PT_GNU_EH_FRAME);
    if (!p || p->p_filesz < 12) return;
    const auto header = file.read_image<unsigned char>(p->p_vaddr, 12);
    if (!header || (*header)[0] != 1 || ((*header)[1] & 0x0f) != sdata4 || (*header)[2] != udata4 ||
        (*header)[3] != datarel_sdata4)
        return;
    std::uint32_t count;
    std::memcpy(&count, header->data() + 8, sizeof count);
    const auto pairs = file.read_image<std::int32_t>(p->p_vaddr + 12, std::uint64_t{count} * 2);
    if (!pairs) return;
    for (std::size_t i = 0; i < pairs->size(); i += 2)
        std::erase(wanted, p->p_vaddr + static_cast<std::uint64_t>(static_cast<std::int64_t>((*pairs)[i])));
}

// The addresses of `wanted` where a function that a symbol table defines starts, taken out of it. Each symbol
// table is read once, for all of them.
void defined_as_functions(const library_file& file, std::vector<std::uint64_t>& wanted) {
    for (const ElfW(Shdr) & s : file.sections()) {
        if (wanted.empty()) return;
        if ((s.sh_type != SHT_SYMTAB && s.sh_type != SHT_DYNSYM) || s.sh_entsize != sizeof(ElfW(Sym)) ||
            !inside(s.sh_offset, s.sh_size, file.size()))
            continue;
        std::vector<ElfW(Sym)> symbols(s.sh_size / sizeof(ElfW(Sym)));
        file.read(symbols.data(), symbols.size() * sizeof(ElfW(Sym)), s.sh_offset);
        for (const ElfW(Sym) & y : symbols)
            if (y.st_shndx != SHN_UNDEF && ELF64_ST_TYPE(y.st_info) == STT_FUNC) std::erase(wanted, y.st_value);
    }
}

// The functions the dynamic table names for the loader to call, each keeping `rule`.
template <class Rule>
bool every_called_function(const library_file& file, Rule rule) {
    return std::ranges::all_of(called_functions, [&](ElfW(Sxword) tag) {
        return file.sections().empty() || !file.values().given(tag) || rule(file.values().value(tag));
    });
}

// Data the program writes after relocation: the sections every linker names as initialised and zeroed data, kept
// apart from those it makes read-only after relocation. (A section's type cannot tell: linkers make zeroes
// read-only too, to pad that part to a page.)
bool written_later(const library_file& file, const ElfW(Shdr) & s) {
    if (!(s.sh_flags & SHF_WRITE) || (s.sh_flags & SHF_TLS)) return false;
    const std::string_view name = file.section_name(s);
    for (std::string_view data : {".data", ".bss"})
        if (name == data ||
            (name.starts_with(data) && name[data.size()] == '.' && !name.substr(data.size()).starts_with(".rel.ro")))
            return true;
    return false;
}

}  // namespace

// Every allocated section lies in a loadable segment, from the place in the file that segment maps there (a
// section of zeroes: in the part of its memory the loader zeroes, past what the file gives).
bool sections_placed(const library_file& file) {
    return std::ranges::all_of(file.sections(), [&](const ElfW(Shdr) & s) {
        if (!in_image(s)) return true;
        const ElfW(Phdr)* l = file.image().in_memory(s.sh_addr, s.sh_size);
        return l && (s.sh_type == SHT_NOBITS ? s.sh_addr - l->p_vaddr >= l->p_filesz
                                             : file.image().maps(s.sh_offset, s.sh_addr, s.sh_size));
    });
}

// ... and that segment grants the writing and execution the section asks.
bool sections_permitted(const library_file& file) {
    return std::ranges::all_of(file.sections(), [&](const ElfW(Shdr) & s) {
        if (!in_image(s)) return true;
        const ElfW(Phdr)* l = file.image().in_memory(s.sh_addr, s.sh_size);
        return (!(s.sh_flags & SHF_WRITE) || (l->p_flags & PF_W)) &&
               (!(s.sh_flags & SHF_EXECINSTR) || (l->p_flags & PF_X));
    });
}

// The dynamic segment is the dynamic section; the unwinding segment, where it has any bytes, is its section.
bool dynamic_segment_is_its_section(const library_file& file) {
    const ElfW(Phdr)& p = *file.segment(PT_DYNAMIC);
    return file.sections().empty() || std::ranges::any_of(file.sections(), [&](const ElfW(Shdr) & s) {
               return allocated(s) && s.sh_type == SHT_DYNAMIC && s.sh_addr == p.p_vaddr && s.sh_offset == p.p_offset &&
                      s.sh_size == p.p_filesz;
           });
}

bool unwinding_segment_is_its_section(const library_file& file) {
    const ElfW(Phdr)* p = file.segment(PT_GNU_EH_FRAME);
    return file.sections().empty() || !p || p->p_memsz == 0 ||
           std::ranges::any_of(file.sections(), [&](const ElfW(Shdr) & s) {
               return allocated(s) && s.sh_type != SHT_DYNAMIC && s.sh_addr == p->p_vaddr &&
                      s.sh_offset == p->p_offset && s.sh_size == p->p_filesz;
           });
}

// Each table the dynamic table names lies where a section of its kind lies, and is as long: the tables with a
// size exactly; the others hold what the loader reads of them, and the version tables count their entries alike.
bool table_agrees_with_sections(const library_file& file, const dynamic_table& t) {
    if (file.sections().empty() || !file.values().given(t.tag)) return true;
    const std::uint64_t address = file.values().value(t.tag);
    if (t.size != DT_NULL) return held_exactly(file, t, address, file.values().value(t.size));
    const ElfW(Shdr)* s = file.section_at(address, t.section_types);
    return s && holds_what_is_read(file, t, *s);
}

// The loader calls the initialisation and finalisation functions: they lie in a section of code, where a function
// starts.
bool functions_in_code(const library_file& file) {
    return every_called_function(file, [&](std::uint64_t address) {
        return std::ranges::any_of(file.sections(), [&](const ElfW(Shdr) & s) {
            return allocated(s) && (s.sh_flags & SHF_EXECINSTR) && address >= s.sh_addr && address < end_of(s);
        });
    });
}

// A function starts at each: an executable section does (as linkers place the initialisation and finalisation
// functions), a function the symbol tables define does, or the unwinding table lists one there (a library may name
// a function of its own, its symbols stripped); none in the linkage table.
bool functions_start_functions(const library_file& file) {
    std::vector<std::uint64_t> wanted;
    const bool outside_linkage_table = every_called_function(file, [&](std::uint64_t address) {
        if (in_linkage_table(file, address)) return false;
        if (std::ranges::none_of(file.starting_at(address), [](const ElfW(Shdr) * s) {
                return allocated(*s) && (s->sh_flags & SHF_EXECINSTR);
            }))
            wanted.push_back(address);
        return true;
    });
    if (!outside_linkage_table) return false;
    defined_as_functions(file, wanted);
    listed_by_unwinding_index(file, wanted);
    return wanted.empty();
}

// The format allows one symbol table and one table of dynamic symbols, which the rules read whole: a file cannot
// make them read its bytes more often than that.
bool one_symbol_table_of_a_kind(const library_file& file) {
    return std::ranges::all_of(std::array<ElfW(Word), 2>{SHT_SYMTAB, SHT_DYNSYM}, [&](ElfW(Word) type) {
        return std::ranges::count(file.sections(), type, &ElfW(Shdr)::sh_type) <= 1;
    });
}

// Where the dynamic symbols' section lies where the dynamic table names them (elsewhere, the rule of the dynamic
// symbols below refuses the file), the hash table counts them: the SysV table one chain a symbol, as every linker
// writes it; the GNU one hashes no symbol past them.
bool hash_counts_dynamic_symbols(const library_file& file) {
    const ElfW(Shdr)* s = dynamic_symbols(file);
    if (!s || !file.hash().given) return true;
    const std::uint64_t symbols = s->sh_size / sizeof(ElfW(Sym));
    return file.hash().gnu ? *file.hash().symbols <= symbols : *file.hash().symbols == symbols;
}

// Every section of a type only the dynamic table's tables have lies in the table of its type it names.
bool sections_named(const library_file& file) {
    const dynamic_values& values = file.values();
    return std::ranges::all_of(file.sections(), [&](const ElfW(Shdr) & s) {
        auto holds = [&](const dynamic_table& t) { return t.held_in(s.sh_type); };
        if (!allocated(s) || std::ranges::none_of(dynamic_tables, [&](auto& t) { return holds(t) && t.own_sections; }))
            return true;
        return std::ranges::any_of(dynamic_tables, [&](const dynamic_table& t) {
            if (!holds(t) || !values.given(t.tag)) return false;
            const std::uint64_t start = values.value(t.tag);
            const std::uint64_t size = t.size == DT_NULL ? s.sh_size : values.value(t.size);
            return s.sh_addr >= start && end_of(s) <= start + size;
        });
    });
}

bool thread_local_sections_described(const library_file& file) {
    return file.thread_local_data() || std::ranges::none_of(file.sections(), thread_local_section);
}

// The thread-local segment describes the thread-local sections: it starts where the first starts, its initial
// image ends where the last with contents ends, its data where the last ends (or at its alignment after), and it
// is aligned as the most aligned of them. Without such sections, it describes no data.
bool thread_local_segment_agrees(const library_file& file) {
    if (file.sections().empty()) return true;
    const ElfW(Phdr)* tls = file.thread_local_data();
    std::uint64_t start = ~std::uint64_t{0}, image_end = 0, end = 0, align = 1;
    const ElfW(Shdr)* first = nullptr;
    for (const ElfW(Shdr) & s : file.sections()) {
        if (!thread_local_section(s)) continue;
        if (s.sh_addr < start) start = s.sh_addr, first = &s;
        if (s.sh_type != SHT_NOBITS) image_end = std::max(image_end, end_of(s));
        end = std::max(end, end_of(s));
        align = std::max<std::uint64_t>(align, s.sh_addralign);
    }
    if (!first || !tls) return !tls;
    const std::uint64_t size = end - start,
                        aligned = tls->p_align ? (size + tls->p_align - 1) / tls->p_align * tls->p_align : size;
    return tls->p_vaddr == start && (first->sh_type == SHT_NOBITS || tls->p_offset == first->sh_offset) &&
           tls->p_filesz == (image_end ? image_end - start : 0) && tls->p_memsz >= size && tls->p_memsz <= aligned &&
           tls->p_align >= align;
}

// The pages the loader makes read-only after relocation hold only sections the program no longer writes: a part
// moved or grown over writable data faults at the first write, in the library's constructor or later.
bool read_only_pages_not_written(const library_file& file) {
    return every_segment(file, PT_GNU_RELRO, [&](auto& p) {
        const std::optional<page_range> pages = read_only_pages(p);
        return !pages || std::ranges::none_of(file.sections(), [&](const ElfW(Shdr) & s) {
            return allocated(s) && s.sh_addr < pages->end && end_of(s) > pages->start && written_later(file, s);
        });
    });
}

}  // namespace comrt::elf
