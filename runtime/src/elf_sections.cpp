// The section headers, where the file has them, against the program headers and the dynamic table. The loader
// never reads them, but the linker wrote them from the same layout: a value of the program headers or of the
// dynamic table moved to another place inside the image, which no rule of one value can tell, no longer agrees
// with them.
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

// Every allocated section lies in a loadable segment, from the place in the file that segment maps there (a
// section of zeroes: in the part of its memory the loader zeroes, past what the file gives), and that segment
// grants the writing and execution the section asks. Thread-local zeroes take no place in the image.
const char* check_section_places(const library_file& file) {
    for (const ElfW(Shdr) & s : file.sections) {
        if (!allocated(s) || (thread_local_section(s) && s.sh_type == SHT_NOBITS)) continue;
        const ElfW(Phdr)* l = file.image.in_memory(s.sh_addr, s.sh_size);
        const bool placed = l && (s.sh_type == SHT_NOBITS ? s.sh_addr - l->p_vaddr >= l->p_filesz
                                                          : file.image.maps(s.sh_offset, s.sh_addr, s.sh_size));
        if (!placed)
            return "is damaged: its section headers and its loadable segments disagree on where a section lies";
        if (((s.sh_flags & SHF_WRITE) && !(l->p_flags & PF_W)) ||
            ((s.sh_flags & SHF_EXECINSTR) && !(l->p_flags & PF_X)))
            return "is damaged: a section lies in a segment that does not grant the writing or execution it asks";
    }
    return nullptr;
}

// What the dynamic table names, the size that goes with it (DT_NULL: none), the types of section that hold it
// (SHT_NULL: no more), and its name in words.
struct named_table {
    ElfW(Sxword) tag, size_tag;
    std::array<ElfW(Word), 2> types;
    const char* words;
};
constexpr named_table named_tables[] = {
    {DT_SYMTAB, DT_NULL, {SHT_DYNSYM}, "the dynamic symbols"},
    {DT_STRTAB, DT_STRSZ, {SHT_STRTAB}, "the dynamic symbols' names"},
    {DT_HASH, DT_NULL, {SHT_HASH}, "the symbol hash table"},
    {DT_GNU_HASH, DT_NULL, {SHT_GNU_HASH}, "the symbol hash table"},
    {DT_RELA, DT_RELASZ, {SHT_RELA}, "the relocations"},
    {DT_REL, DT_RELSZ, {SHT_REL}, "the relocations"},
#ifdef DT_RELR
    {DT_RELR, DT_RELRSZ, {SHT_RELR}, "the packed relative relocations"},
#endif
    {DT_JMPREL, DT_PLTRELSZ, {SHT_RELA, SHT_REL}, "the linkage table's relocations"},
    {DT_INIT_ARRAY, DT_INIT_ARRAYSZ, {SHT_INIT_ARRAY}, "the initialisation functions"},
    {DT_FINI_ARRAY, DT_FINI_ARRAYSZ, {SHT_FINI_ARRAY}, "the finalisation functions"},
    {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ, {SHT_PREINIT_ARRAY}, "the functions run before initialisation"},
    {DT_VERSYM, DT_NULL, {SHT_GNU_versym}, "the symbol versions"},
    {DT_VERNEED, DT_NULL, {SHT_GNU_verneed}, "the needed versions"},
    {DT_VERDEF, DT_NULL, {SHT_GNU_verdef}, "the defined versions"},
    {DT_PLTGOT, DT_NULL, {SHT_PROGBITS}, "the global offset table"},
};

// Sections of `types` hold [address, address + size) exactly, one after another (some linkers write one table as
// several sections); a table of no entries is where no section of its type with entries starts (linkers name an
// empty one at an address of no section, even 0).
bool held_exactly(const library_file& file, std::uint64_t address, std::uint64_t size,
                  std::span<const ElfW(Word)> types) {
    auto of_type = [&](const ElfW(Shdr) & s) {
        return (s.sh_flags & SHF_ALLOC) && std::ranges::find(types, s.sh_type) != types.end();
    };
    if (size == 0)
        return std::ranges::none_of(file.sections,
                                    [&](auto& s) { return of_type(s) && s.sh_size > 0 && s.sh_addr == address; });
    if (address + size < address) return false;
    for (std::uint64_t at = address; at != address + size;) {
        auto starting = file.starting_at(at);
        auto s = std::ranges::find_if(starting, [&](const ElfW(Shdr) * s) { return of_type(*s) && s->sh_size > 0; });
        if (s == starting.end() || end_of(**s) > address + size) return false;
        at = end_of(**s);
    }
    return true;
}

// How many 4-byte words of a GNU hash table the loader reads, from its header to the end of the longest chain a
// bucket leads to, when every symbol it reaches is one of `symbols`; none when the table reaches past `words`.
// A chain runs from its bucket's first symbol to the next word that ends one, so the bucket that starts latest
// leads to the furthest end: one walk, however many buckets share a chain.
std::optional<std::uint64_t> gnu_hash_extent(const std::vector<std::uint32_t>& words, std::uint64_t symbols) {
    if (words.size() < 4) return std::nullopt;
    const std::uint64_t buckets = words[0], first = words[1];
    const std::uint64_t bucket_start = 4 + std::uint64_t{words[2]} * (sizeof(ElfW(Addr)) / 4);
    const std::uint64_t chains = bucket_start + buckets;
    if (chains > words.size() || first > symbols) return std::nullopt;
    std::uint64_t latest = 0;
    for (std::uint64_t b = bucket_start; b < chains; ++b) {
        const std::uint64_t symbol = words[b];
        if (symbol == 0) continue;  // an empty bucket
        if (symbol < first || symbol >= symbols) return std::nullopt;
        latest = std::max(latest, symbol);
    }
    if (latest == 0) return chains;
    for (std::uint64_t symbol = latest;; ++symbol) {
        const std::uint64_t at = chains + (symbol - first);
        if (symbol >= symbols || at >= words.size()) return std::nullopt;
        if (words[at] & 1) return at + 1;  // the chain's last
    }
}

// Whether a table the dynamic table names without a size holds what the loader reads of it inside its section,
// by the number of dynamic symbols.
bool holds_what_is_read(const library_file& file, ElfW(Sxword) tag, const ElfW(Shdr) & s, std::uint64_t symbols) {
    switch (tag) {
    case DT_GNU_HASH: {
        const auto words = file.read_image<std::uint32_t>(s.sh_addr, s.sh_size / 4);
        return words && gnu_hash_extent(*words, symbols).has_value();
    }
    case DT_HASH: {
        const auto h = file.read_image<std::uint32_t>(s.sh_addr, 2);
        return h && 4 * (2 + std::uint64_t{(*h)[0]} + (*h)[1]) <= s.sh_size;
    }
    case DT_VERSYM: return symbols * sizeof(ElfW(Half)) <= s.sh_size;
    default: return true;
    }
}

// The section names, from the section that holds them; empty when the file gives none.
std::vector<char> section_names(const library_file& file) {
    const std::uint64_t index = file.header.e_shstrndx;
    if (index >= file.sections.size() || file.sections[index].sh_type != SHT_STRTAB ||
        !inside(file.sections[index].sh_offset, file.sections[index].sh_size, file.size))
        return {};
    std::vector<char> names(file.sections[index].sh_size);
    if (!file.read(names.data(), names.size(), file.sections[index].sh_offset) || names.empty() || names.back())
        return {};
    return names;
}

// A section's name among `names`; empty where they give none.
std::string_view name_of(const ElfW(Shdr) & s, const std::vector<char>& names) {
    return s.sh_name < names.size() ? std::string_view(names.data() + s.sh_name) : std::string_view();
}

// The linkage table's code: its entries jump to what the loader resolved, and its first to the loader's
// resolver. They are no function to call, though the unwinding table may list them.
bool in_linkage_table(const library_file& file, std::uint64_t address) {
    const std::vector<char> names = section_names(file);
    return std::ranges::any_of(file.sections, [&](const ElfW(Shdr) & s) {
        if (!allocated(s) || address < s.sh_addr || address >= end_of(s)) return false;
        const std::string_view name = name_of(s, names);
        return name == ".plt" || name.starts_with(".plt.") || name == ".iplt";
    });
}

// The unwinding table's index lists a function starting at `address`. It is read in the form every linker
// writes it: version 1, a 4-byte count, and pairs of 4-byte offsets from the index, the first of each where a
// function starts.
bool unwinding_index_lists(const library_file& file, std::uint64_t address) {
    constexpr unsigned char udata4 = 0x03, datarel_sdata4 = 0x3b, sdata4 = 0x0b;
    for (const ElfW(Phdr) & p : file.segments) {
        if (p.p_type != PT_GNU_EH_FRAME || p.p_filesz < 12) continue;
        const auto header = file.read_image<unsigned char>(p.p_vaddr, 12);
        if (!header || (*header)[0] != 1 || ((*header)[1] & 0x0f) != sdata4 || (*header)[2] != udata4 ||
            (*header)[3] != datarel_sdata4)
            continue;
        std::uint32_t count;
        std::memcpy(&count, header->data() + 8, sizeof count);
        const auto pairs = file.read_image<std::int32_t>(p.p_vaddr + 12, std::uint64_t{count} * 2);
        if (!pairs) continue;
        for (std::size_t i = 0; i < pairs->size(); i += 2)
            if (p.p_vaddr + static_cast<std::uint64_t>(static_cast<std::int64_t>((*pairs)[i])) == address) return true;
    }
    return false;
}

// A function starts at `address`: an executable section does (as linkers place the initialisation and
// finalisation functions), a function the symbol tables define does, or the unwinding table lists one there
// (a library may name a function of its own, its symbols stripped); none in the linkage table.
bool starts_function(const library_file& file, std::uint64_t address) {
    if (in_linkage_table(file, address)) return false;
    for (const ElfW(Shdr) & s : file.sections) {
        if (allocated(s) && (s.sh_flags & SHF_EXECINSTR) && s.sh_addr == address) return true;
        if ((s.sh_type != SHT_SYMTAB && s.sh_type != SHT_DYNSYM) || s.sh_entsize != sizeof(ElfW(Sym)) ||
            !inside(s.sh_offset, s.sh_size, file.size))
            continue;
        std::vector<ElfW(Sym)> symbols(s.sh_size / sizeof(ElfW(Sym)));
        if (!file.read(symbols.data(), symbols.size() * sizeof(ElfW(Sym)), s.sh_offset)) continue;
        if (std::ranges::any_of(symbols, [&](const ElfW(Sym) & y) {
                return y.st_value == address && y.st_shndx != SHN_UNDEF && ELF64_ST_TYPE(y.st_info) == STT_FUNC;
            }))
            return true;
    }
    return unwinding_index_lists(file, address);
}

// Each table the dynamic table names lies where a section of its kind lies, and is as long: the tables with a
// size exactly; the others hold what the loader reads of them, and the version tables count their entries alike.
std::string check_named_tables_against_sections(const library_file& file) {
    const dynamic_values& values = file.values;
    const ElfW(Word) dynamic_symbols[] = {SHT_DYNSYM};
    const ElfW(Shdr)* symbols_section = file.section_at(values.value(DT_SYMTAB), dynamic_symbols);
    const std::uint64_t symbols = symbols_section ? symbols_section->sh_size / sizeof(ElfW(Sym)) : 0;
    for (const named_table& t : named_tables) {
        if (!values.given(t.tag)) continue;
        const std::string disagree = "is damaged: its dynamic table and its section headers disagree on ";
        const std::uint64_t address = values.value(t.tag);
        if (t.size_tag != DT_NULL) {
            if (!held_exactly(file, address, values.value(t.size_tag), t.types)) return disagree + t.words;
            continue;
        }
        const ElfW(Shdr)* s = file.section_at(address, t.types);
        if (!s || !holds_what_is_read(file, t.tag, *s, symbols)) return disagree + t.words;
        const ElfW(Sxword) counted = t.tag == DT_VERNEED ? DT_VERNEEDNUM : t.tag == DT_VERDEF ? DT_VERDEFNUM : DT_NULL;
        if (counted != DT_NULL && s->sh_info != values.value(counted)) return disagree + t.words;
    }
    // The loader calls these as functions.
    for (ElfW(Sxword) tag : {DT_INIT, DT_FINI}) {
        if (!values.given(tag)) continue;
        const std::uint64_t address = values.value(tag);
        if (std::ranges::none_of(file.sections, [&](auto& s) {
                return allocated(s) && (s.sh_flags & SHF_EXECINSTR) && address >= s.sh_addr && address < end_of(s);
            }))
            return "is damaged: its dynamic table names code that is not executable";
        if (!starts_function(file, address)) return "is damaged: its dynamic table names a function where none starts";
    }
    // And the other way: every table of a kind the dynamic table names lies in what it names.
    for (const ElfW(Shdr) & s : file.sections) {
        if (!allocated(s)) continue;
        const bool named_kind = std::ranges::any_of(named_tables, [&](const named_table& t) {
            return t.types[0] != SHT_PROGBITS && t.types[0] != SHT_STRTAB &&
                   std::ranges::find(t.types, s.sh_type) != t.types.end();
        });
        if (named_kind && std::ranges::none_of(named_tables, [&](const named_table& t) {
                if (!values.given(t.tag) || std::ranges::find(t.types, s.sh_type) == t.types.end()) return false;
                const std::uint64_t start = values.value(t.tag);
                const std::uint64_t size = t.size_tag == DT_NULL ? s.sh_size : values.value(t.size_tag);
                return s.sh_addr >= start && end_of(s) <= start + size;
            }))
            return "is damaged: its section headers hold a table its dynamic table does not name";
    }
    return {};
}

// The dynamic segment is the dynamic section; the unwinding segment is its section.
const char* check_segments_against_sections(const library_file& file) {
    for (const ElfW(Phdr) & p : file.segments) {
        if (p.p_type != PT_DYNAMIC && !(p.p_type == PT_GNU_EH_FRAME && p.p_memsz > 0)) continue;
        const bool found = std::ranges::any_of(file.sections, [&](auto& s) {
            return allocated(s) && s.sh_addr == p.p_vaddr && s.sh_offset == p.p_offset && s.sh_size == p.p_filesz &&
                   (s.sh_type == SHT_DYNAMIC) == (p.p_type == PT_DYNAMIC);
        });
        if (!found)
            return p.p_type == PT_DYNAMIC ? "is damaged: its dynamic segment and its dynamic section disagree"
                                          : "is damaged: its unwinding segment and its section disagree";
    }
    return nullptr;
}

// The thread-local segment describes the thread-local sections: it starts where the first starts, its initial
// image ends where the last with contents ends, its data where the last ends (or at its alignment after), and it
// is aligned as the most aligned of them.
const char* check_thread_local_sections(const library_file& file) {
    const ElfW(Phdr)* tls = nullptr;
    for (const ElfW(Phdr) & p : file.segments)
        if (p.p_type == PT_TLS && p.p_memsz > 0) tls = &p;
    std::uint64_t start = ~std::uint64_t{0}, image_end = 0, end = 0, align = 1;
    const ElfW(Shdr)* first = nullptr;
    for (const ElfW(Shdr) & s : file.sections) {
        if (!thread_local_section(s)) continue;
        if (s.sh_addr < start) start = s.sh_addr, first = &s;
        if (s.sh_type != SHT_NOBITS) image_end = std::max(image_end, end_of(s));
        end = std::max(end, end_of(s));
        align = std::max<std::uint64_t>(align, s.sh_addralign);
    }
    if (!first) return tls ? "is damaged: its thread-local segment and its thread-local sections disagree" : nullptr;
    if (!tls) return "is damaged: it has thread-local data but no thread-local segment";
    const std::uint64_t size = end - start,
                        aligned = tls->p_align ? (size + tls->p_align - 1) / tls->p_align * tls->p_align : size;
    if (tls->p_vaddr != start || (first->sh_type != SHT_NOBITS && tls->p_offset != first->sh_offset) ||
        tls->p_filesz != (image_end ? image_end - start : 0) || tls->p_memsz < size || tls->p_memsz > aligned ||
        tls->p_align < align)
        return "is damaged: its thread-local segment and its thread-local sections disagree";
    return nullptr;
}

// Data the program writes after relocation: the sections every linker names as initialised and zeroed data, kept
// apart from those it makes read-only after relocation. (A section's type cannot tell: linkers make zeroes
// read-only too, to pad that part to a page.)
bool written_later(const ElfW(Shdr) & s, const std::vector<char>& names) {
    if (!(s.sh_flags & SHF_WRITE) || (s.sh_flags & SHF_TLS)) return false;
    const std::string_view name = name_of(s, names);
    for (std::string_view data : {".data", ".bss"})
        if (name == data ||
            (name.starts_with(data) && name[data.size()] == '.' && !name.substr(data.size()).starts_with(".rel.ro")))
            return true;
    return false;
}

// The pages the loader makes read-only after relocation hold only sections the program no longer writes: a part
// moved or grown over writable data faults at the first write, in the library's constructor or later.
const char* check_read_only_part(const library_file& file) {
    const std::vector<char> names = section_names(file);
    for (const ElfW(Phdr) & p : file.segments) {
        if (p.p_type != PT_GNU_RELRO) continue;
        const std::optional<page_range> pages = read_only_pages(p);
        if (pages && std::ranges::any_of(file.sections, [&](auto& s) {
                return allocated(s) && s.sh_addr < pages->end && end_of(s) > pages->start && written_later(s, names);
            }))
            return "is damaged: its part made read-only after relocation covers data written later";
    }
    return nullptr;
}

}  // namespace

std::string check_sections(const library_file& file) {
    if (file.sections.empty()) return {};
    const char* why = check_section_places(file);
    if (!why) why = check_segments_against_sections(file);
    if (why) return why;
    if (std::string disagree = check_named_tables_against_sections(file); !disagree.empty()) return disagree;
    why = check_thread_local_sections(file);
    if (!why) why = check_read_only_part(file);
    return why ? why : "";
}

}  // namespace comrt::elf
