// The rules a library file is checked by before the system loader maps it, in the order they are applied, each with
// the reason the file is refused for when it breaks it. The loader maps a file as its headers describe it, trusting
// them: a truncated or damaged file then faults on first touch. So the headers are checked first, as one account of
// the image that the ELF header, the program headers, the dynamic table, the tables it names as far as the loader
// trusts them before it relocates, and the section headers must all give alike. What lies behind them (code, data,
// the relocations themselves) is the loader's to trust, as for any library: a file damaged there can still fault.
#include <algorithm>
#include <cstring>
#include <ranges>
#include <string_view>

#include "elf_rules.h"

namespace comrt::elf {

namespace {

// The most thread-local data a library may have, and its largest alignment: each thread is given a block of its
// own, and a loader that cannot give one stops the process at the thread's first use of the data.
constexpr std::uint64_t thread_local_bound = std::uint64_t{1} << 30;

struct rule {
    const char* reason;
    bool (*kept)(const library_file& file);
};

constexpr const dynamic_table& table_of(ElfW(Sxword) tag) { return *std::ranges::find(dynamic_tables, tag, &dynamic_table::tag); }

template <ElfW(Sxword) Tag>
bool table_agrees(const library_file& file) {
    return table_agrees_with_sections(file, table_of(Tag));
}

template <hash_fault Fault>
bool hash_without(const library_file& file) {
    return file.hash().fault != Fault;
}

template <version_fault Fault>
bool versions_without(const library_file& file) {
    return file.versions() != Fault;
}

// A second header of a type the loader takes one of (the last) takes the place of the one the linker wrote.
template <ElfW(Word) Type>
bool one_segment(const library_file& file) {
    return std::ranges::count(file.segments(), Type, &ElfW(Phdr)::p_type) <= 1;
}

constexpr rule rules[] = {
    // The ELF header.
    {"is not an ELF file",
     [](const library_file& f) {
         return f.size() >= SELFMAG && f.identification().starts_with(std::string_view(ELFMAG, SELFMAG));
     }},
    {"is truncated: its ELF header is incomplete", [](const library_file& f) { return f.size() >= sizeof(ElfW(Ehdr)); }},
    {"is an ELF file for another kind of machine",
     [](const library_file& f) {
         const ElfW(Ehdr)& h = f.header();
         return h.e_ident[EI_CLASS] == native_class && h.e_ident[EI_DATA] == native_data && h.e_machine == native_machine;
     }},
    {"is not an ELF shared object", [](const library_file& f) { return f.header().e_type == ET_DYN; }},
    {"is truncated or damaged: its program headers lie outside the file",
     [](const library_file& f) {
         const ElfW(Ehdr)& h = f.header();
         return h.e_phentsize == sizeof(ElfW(Phdr)) && h.e_phnum != 0 &&
                inside(h.e_phoff, std::uint64_t{h.e_phnum} * sizeof(ElfW(Phdr)), f.size());
     }},

    // The loadable segments, as the loader maps them.
    {"is truncated or damaged: a loadable segment lies outside the file",
     [](const library_file& f) {
         return every_segment(f, PT_LOAD, [&](auto& p) { return inside(p.p_offset, p.p_filesz, f.size()); });
     }},
    {"is damaged: a loadable segment takes more bytes from the file than it has in memory",
     [](const library_file& f) { return every_segment(f, PT_LOAD, [](auto& p) { return p.p_filesz <= p.p_memsz; }); }},
    {"is damaged: a loadable segment's alignment is not a power of two",
     [](const library_file& f) {
         return every_segment(f, PT_LOAD, [](auto& p) { return (p.p_align & (p.p_align - 1)) == 0; });
     }},
    {"is damaged: a loadable segment's place in the file and its address disagree within a page",
     [](const library_file& f) {
         return every_segment(f, PT_LOAD, [](auto& p) { return (p.p_vaddr - p.p_offset) % page_size() == 0; });
     }},
    {"is damaged: a loadable segment has permissions other than reading, writing and executing",
     [](const library_file& f) {
         return every_segment(f, PT_LOAD, [](auto& p) { return (p.p_flags & ~ElfW(Word){PF_R | PF_W | PF_X}) == 0; });
     }},
    {"is damaged: a loadable segment is not readable",
     [](const library_file& f) { return every_segment(f, PT_LOAD, [](auto& p) { return (p.p_flags & PF_R) != 0; }); }},
    // The loader zeroes the rest of the memory, which must be writable.
    {"is damaged: a loadable segment that is not writable is longer in memory than in the file",
     [](const library_file& f) {
         return every_segment(f, PT_LOAD, [](auto& p) { return p.p_memsz <= p.p_filesz || (p.p_flags & PF_W); });
     }},
    {"is damaged: its loadable segments overlap or are out of order", loads_in_order},
    {"has no loadable segment", [](const library_file& f) { return !f.image().loads.empty(); }},

    // The headers the loader takes one of.
    {"is damaged: it has two dynamic segments", one_segment<PT_DYNAMIC>},
    {"is damaged: it has two thread-local segments", one_segment<PT_TLS>},
    {"is damaged: it has two parts made read-only after relocation", one_segment<PT_GNU_RELRO>},
    {"is damaged: it has two unwinding segments", one_segment<PT_GNU_EH_FRAME>},

    // What the loader reads in the image once it is mapped, and what it makes read-only after relocation.
    {"is damaged: its program headers are not in its first loadable segment", program_headers_in_first_load},
    {"is damaged: its program headers' segment places them elsewhere than its first loadable segment maps them",
     program_header_segment_placed},
    {"is damaged: its dynamic segment is not a whole number of aligned entries",
     [](const library_file& f) {
         return every_segment(f, PT_DYNAMIC, [](auto& p) {
             return p.p_filesz > 0 && p.p_filesz % sizeof(ElfW(Dyn)) == 0 && p.p_vaddr % alignof(ElfW(Dyn)) == 0;
         });
     }},
    {"is damaged: its dynamic segment is not inside a loadable segment",
     [](const library_file& f) {
         return every_segment(f, PT_DYNAMIC, [&](auto& p) { return f.image().maps(p.p_offset, p.p_vaddr, p.p_filesz); });
     }},
    {"is damaged: its part made read-only after relocation is not inside a writable segment", read_only_pages_writable},
    {"is damaged: its unwinding segment is not inside a loadable segment",
     [](const library_file& f) {
         return every_segment(f, PT_GNU_EH_FRAME, [&](auto& p) {
             return f.image().maps(p.p_offset, p.p_vaddr, p.p_filesz) && f.image().in_memory(p.p_vaddr, p.p_memsz);
         });
     }},
    {"is damaged: a note the loader reads is not inside a loadable segment", notes_mapped},
    // Only the initial image is read, from the image where p_vaddr says (p_offset is not used, and some linkers
    // leave it off by a few bytes when there is no image); each thread's block, p_memsz long, is the loader's own
    // memory, not the image's (linkers leave the zeroed rest past the segments' end).
    {"is damaged: its thread-local data's initial image is not inside a loadable segment",
     [](const library_file& f) {
         return every_segment(f, PT_TLS, [&](auto& p) {
             return p.p_filesz == 0 || f.image().file_offset(p.p_vaddr, p.p_filesz).has_value();
         });
     }},
    // The loader copies the initial image into each block, past the block's end when it is the longer.
    {"is damaged: its thread-local data's initial image is larger than the data",
     [](const library_file& f) { return every_segment(f, PT_TLS, [](auto& p) { return p.p_filesz <= p.p_memsz; }); }},
    {"is damaged: its thread-local data is larger than a loader can give each thread",
     [](const library_file& f) {
         return every_segment(f, PT_TLS, [](auto& p) { return p.p_memsz <= thread_local_bound; });
     }},
    // The loader divides by the alignment, and skips empty thread-local data.
    {"is damaged: its thread-local data's alignment is one a loader cannot give",
     [](const library_file& f) {
         return every_segment(f, PT_TLS, [](auto& p) {
             return p.p_memsz == 0 || (p.p_align != 0 && p.p_align <= thread_local_bound);
         });
     }},
    {"has no dynamic segment", [](const library_file& f) { return f.segment(PT_DYNAMIC) != nullptr; }},

    // The section headers' table: where the ELF header says there is one, it is read whole, for the rules of the
    // section headers below and for the tables' places; a table that cannot be read is no file without one.
    {"is damaged: its ELF header counts section headers it places nowhere",
     [](const library_file& f) { return f.header().e_shoff != 0 || f.header().e_shnum == 0; }},
    {"is damaged: its section headers are not of a section header's size",
     [](const library_file& f) {
         return !f.section_headers().present || f.header().e_shentsize == sizeof(ElfW(Shdr));
     }},
    {"is truncated or damaged: its section headers lie outside the file",
     [](const library_file& f) { return !f.section_headers().present || f.section_headers().in_file(f.size()); }},
    {"is damaged: its ELF header places section headers it counts none of",
     [](const library_file& f) { return !f.section_headers().present || f.section_headers().count != 0; }},
    {"is damaged: its section headers' names are not in a table of names",
     [](const library_file& f) { return !f.section_headers().present || f.section_names_readable(); }},

    // The dynamic table by itself.
    {"is damaged: its dynamic table has no end", [](const library_file& f) { return f.dynamic_table_ends(); }},
    {"is damaged: its dynamic table points outside the image", addresses_in_image},
    {"is damaged: its dynamic table names code in a segment that is not executable", functions_executable},
    {"is damaged: its dynamic table names a string outside its string table", strings_in_string_table},
    {"is damaged: its dynamic table does not give a table's entries their own size", entry_sizes_given},
    {"is damaged: its dynamic table names a kind of relocation this machine does not use", relocation_kinds_applied},
    {"has its relocations packed in a form this machine's loader does not apply", relocations_not_packed_elsewhere},
    {"is damaged: its dynamic table gives a table a size that is no whole number of entries", sizes_whole_entries},
    {"is damaged: its dynamic table leaves out a value the loader reads", values_read_given},
    {"is damaged: its dynamic table gives a table's size or count without the table", sizes_and_counts_with_tables},
    {"is damaged: its dynamic table gives a version table without its count", counts_with_version_tables},

    // The tables it names, as far as the loader trusts them before it relocates.
    {"is damaged: its dynamic table counts more relative relocations than its table holds",
     relative_counts_within_tables},
    {"is damaged: its dynamic table counts relocations as relative that are not", relative_counts_count_relative},
    // The symbol hash table, whose count of symbols the rules after it read (the versions of those symbols): it is
    // judged whole first, against the dynamic symbols' section too.
    {"is damaged: its symbol hash table's header is one the loader cannot use", hash_without<hash_fault::unusable>},
    {"is damaged: its symbol hash table leads to a symbol it does not count",
     hash_without<hash_fault::beyond_symbols>},
    {"is damaged: a chain of its symbol hash table loops", hash_without<hash_fault::loops>},
    {"is damaged: its symbol hash table counts symbols the file does not hold",
     [](const library_file& f) {
         return !f.hash().given ||
                f.gives(f.values().value(DT_SYMTAB), *f.hash().symbols * std::uint64_t{sizeof(ElfW(Sym))});
     }},
    {"is damaged: its symbol hash table and its dynamic symbols' section disagree on their number",
     hash_counts_dynamic_symbols},
    {"is damaged: its string table lies where the file gives no bytes",
     [](const library_file& f) { return f.strings() != nullptr; }},
    {"is damaged: a link of its version tables leads to no entry of its own", versions_without<version_fault::unlinked>},
    {"is damaged: its version tables count entries their chains do not hold",
     versions_without<version_fault::miscounted>},
    {"is damaged: its version tables name a string outside the string table", versions_without<version_fault::unnamed>},
    {"is damaged: its needed versions name a library it does not need",
     versions_without<version_fault::foreign_library>},
    {"is damaged: its version tables define one index twice", versions_without<version_fault::defined_twice>},
    {"is damaged: its symbols' versions lie outside the image", versions_without<version_fault::symbols_outside>},
    {"is damaged: a symbol's version is one no version table defines", versions_without<version_fault::undefined>},
    {"is damaged: it relocates thread-local data but has no thread-local segment", thread_local_relocations_described},
    {"is damaged: its dynamic table filters a library it does not name", filters_named},

    // The section headers, where the file has them.
    {"is damaged: its section headers hold more than one symbol table of a kind", one_symbol_table_of_a_kind},
    {"is damaged: its section headers and its loadable segments disagree on where a section lies", sections_placed},
    {"is damaged: a section lies in a segment that does not grant the writing or execution it asks",
     sections_permitted},
    {"is damaged: its dynamic segment and its dynamic section disagree", dynamic_segment_is_its_section},
    {"is damaged: its unwinding segment and its section disagree", unwinding_segment_is_its_section},
#define DYNAMIC_TABLE(tag, size, size_read, count, count_written, entry_size, entry, kind, section, section2, own, \
                      words)                                                                                       \
    {"is damaged: its dynamic table and its section headers disagree on " words, table_agrees<tag>},
#include "elf_tables.def"
#undef DYNAMIC_TABLE
    {"is damaged: its dynamic table names code outside every section of code", functions_in_code},
    {"is damaged: its dynamic table names a function where none starts", functions_start_functions},
    {"is damaged: its section headers hold a table its dynamic table does not name", sections_named},
    {"is damaged: it has thread-local sections but no thread-local segment", thread_local_sections_described},
    {"is damaged: its thread-local segment and its thread-local sections disagree", thread_local_segment_agrees},
    {"is damaged: its part made read-only after relocation covers data written later", read_only_pages_not_written},
};

}  // namespace

const char* broken_rule(const library_file& file) {
    for (const rule& r : rules)
        if (!r.kept(file)) return r.reason;
    return nullptr;
}

std::vector<const char*> rule_reasons() {
    std::vector<const char*> reasons;
    for (const rule& r : rules) reasons.push_back(r.reason);
    return reasons;
}

}  // namespace comrt::elf
