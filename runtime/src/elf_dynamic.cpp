// The dynamic table by itself: where its addresses point, which of its values go together, the sizes the loader
// asserts, and the kinds of relocation this machine's loader applies.
#include <algorithm>
#include <vector>

#include "elf_rules.h"

namespace comrt::elf {

namespace {

// Packed relocations of another system's loader (their tags lie in the range of the system's own): this
// machine's loader applies none of them, leaving the library unrelocated.
constexpr std::int64_t other_systems_relocations[] = {
    0x6000000f, 0x60000010, 0x60000011, 0x60000012,  // REL, RELSZ, RELA, RELASZ
    0x6fffe000, 0x6fffe001, 0x6fffe003, 0x6fffe005,  // RELR, RELRSZ, RELRENT, RELRCOUNT
};

// An address and the tag of the size of what it points to (DT_NULL: at least one byte).
constexpr std::pair<ElfW(Sxword), ElfW(Sxword)> pointed_parts[] = {
    {DT_STRTAB, DT_STRSZ},
    {DT_SYMTAB, DT_NULL},
    {DT_HASH, DT_NULL},
    {DT_GNU_HASH, DT_NULL},
    {DT_RELA, DT_RELASZ},
    {DT_REL, DT_RELSZ},
#ifdef DT_RELR  // a C library older than the packed relocations does not name them
    {DT_RELR, DT_RELRSZ},
#endif
    {DT_JMPREL, DT_PLTRELSZ},
    {DT_PLTGOT, DT_NULL},
    {DT_INIT, DT_NULL},
    {DT_FINI, DT_NULL},
    {DT_INIT_ARRAY, DT_INIT_ARRAYSZ},
    {DT_FINI_ARRAY, DT_FINI_ARRAYSZ},
    {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ},
    {DT_VERSYM, DT_NULL},
    {DT_VERDEF, DT_NULL},
    {DT_VERNEED, DT_NULL},
};

// The entries whose value is a string the loader reads, by its offset in the string table.
constexpr ElfW(Sxword) string_tags[] = {DT_NEEDED, DT_SONAME, DT_RPATH, DT_RUNPATH, DT_AUXILIARY, DT_FILTER};

// The dynamic table's addresses point into the mapped image (with the sizes that go with them), its string
// offsets into the string table, and the initialisation and finalisation functions into executable code.
const char* check_addresses(const library_file& file) {
    const dynamic_values& values = file.values;
    constexpr std::uint64_t absent = ~std::uint64_t{0};
    for (auto [tag, size_tag] : pointed_parts) {
        std::uint64_t address = values.value(tag, absent);
        if (address == absent) continue;
        std::uint64_t size = size_tag == DT_NULL ? 1 : values.value(size_tag, 0);
        const ElfW(Phdr)* l = file.image.in_memory(address, std::max<std::uint64_t>(size, 1));
        if (!l) return "is damaged: its dynamic table points outside the image";
        if ((tag == DT_INIT || tag == DT_FINI) && !(l->p_flags & PF_X))
            return "is damaged: its dynamic table names code that is not executable";
    }
    const std::uint64_t strings = values.value(DT_STRSZ, 0);
    for (const ElfW(Dyn) & d : file.dynamic_table)
        if (std::ranges::find(string_tags, d.d_tag) != std::end(string_tags) && d.d_un.d_val >= strings)
            return "is damaged: its dynamic table names a string outside its string table";
    return nullptr;
}

// A size or count and the table it goes with: the loader takes a size or count as it stands when its table is
// left out, the table then never applied. The version tables' counts are written with them by every linker, though
// the loader walks the tables by their own links.
constexpr struct {
    ElfW(Sxword) table, companion;
    bool with_table;  // whether the table needs it too (the values the loader reads: below)
} companions[] = {
    {DT_RELA, DT_RELASZ, false},
    {DT_RELA, DT_RELACOUNT, false},
    {DT_REL, DT_RELSZ, false},
    {DT_REL, DT_RELCOUNT, false},
#ifdef DT_RELR
    {DT_RELR, DT_RELRSZ, false},
#endif
    {DT_JMPREL, DT_PLTRELSZ, false},
    {DT_INIT_ARRAY, DT_INIT_ARRAYSZ, false},
    {DT_FINI_ARRAY, DT_FINI_ARRAYSZ, false},
    {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ, false},
    {DT_VERNEED, DT_VERNEEDNUM, true},
    {DT_VERDEF, DT_VERDEFNUM, true},
};

// Values the loader reads whenever the first of a row is given (DT_NULL: always), through a null pointer when
// neither of the others is (DT_NULL: no other).
constexpr struct {
    ElfW(Sxword) when, needed, or_instead;
} read_values[] = {
    {DT_NULL, DT_STRTAB, DT_NULL},
    {DT_NULL, DT_SYMTAB, DT_NULL},
    {DT_RELA, DT_RELASZ, DT_NULL},
    {DT_REL, DT_RELSZ, DT_NULL},
#ifdef DT_RELR
    {DT_RELR, DT_RELRSZ, DT_NULL},
#endif
    {DT_JMPREL, DT_PLTRELSZ, DT_NULL},
    {DT_JMPREL, DT_PLTREL, DT_NULL},  // without it the linkage table is left unrelocated, and a call faults
    {DT_PLTREL, DT_JMPREL, DT_NULL},
    {DT_INIT_ARRAY, DT_INIT_ARRAYSZ, DT_NULL},
    {DT_FINI_ARRAY, DT_FINI_ARRAYSZ, DT_NULL},
    {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ, DT_NULL},
    {DT_VERNEED, DT_VERSYM, DT_NULL},
    {DT_VERDEF, DT_VERSYM, DT_NULL},
    {DT_VERSYM, DT_VERNEED, DT_VERDEF},
};

const char* check_companions(const dynamic_values& values) {
    auto given = [&](ElfW(Sxword) tag) { return values.given(tag); };
    for (auto [when, needed, or_instead] : read_values)
        if ((when == DT_NULL || given(when)) && !given(needed) && !given(or_instead))
            return "is damaged: its dynamic table leaves out a value the loader reads";
    for (auto [table, companion, with_table] : companions) {
        if (given(companion) && !given(table))
            return "is damaged: its dynamic table gives a table's size or count without the table";
        if (with_table && given(table) && !given(companion))
            return "is damaged: its dynamic table gives a table without its size or count";
    }
    return nullptr;
}

// The tables the loader steps through by the size of their structure: it asserts that the table gives its
// entries that size, reading a missing one through a null pointer.
const char* check_entry_sizes(const dynamic_values& values) {
    constexpr struct {
        ElfW(Sxword) table, entry_size;
        std::uint64_t size;
    } entry_sizes[] = {
        {DT_RELA, DT_RELAENT, sizeof(ElfW(Rela))},
        {DT_REL, DT_RELENT, sizeof(ElfW(Rel))},
#ifdef DT_RELR
        {DT_RELR, DT_RELRENT, sizeof(ElfW(Relr))},
#endif
        {DT_SYMTAB, DT_SYMENT, sizeof(ElfW(Sym))},
    };
    for (auto [tag, entry_size_tag, size] : entry_sizes)
        if (values.given(tag) && values.value(entry_size_tag) != size)
            return "is damaged: its dynamic table does not give a table's entries their own size";
    return nullptr;
}

// A table's size is a whole number of its entries.
const char* check_table_sizes(const dynamic_values& values) {
    const struct {
        ElfW(Sxword) size_tag;
        std::uint64_t entry_size;
    } sized[] = {
        {DT_RELASZ, sizeof(ElfW(Rela))},
        {DT_RELSZ, sizeof(ElfW(Rel))},
#ifdef DT_RELR
        {DT_RELRSZ, sizeof(ElfW(Relr))},
#endif
        {DT_PLTRELSZ, relocation_size(values.value(DT_PLTREL))},
        {DT_INIT_ARRAYSZ, sizeof(ElfW(Addr))},
        {DT_FINI_ARRAYSZ, sizeof(ElfW(Addr))},
        {DT_PREINIT_ARRAYSZ, sizeof(ElfW(Addr))},
    };
    for (auto [size_tag, entry_size] : sized)
        if (values.value(size_tag) % entry_size != 0)
            return "is damaged: its dynamic table gives a table a size that is no whole number of entries";
    return nullptr;
}

// Relocations the loader of this machine applies: of its own kinds (it asserts on another for the linkage table,
// and leaves any other table unapplied), never in another system's packed form.
const char* check_relocation_kinds(const dynamic_values& values) {
    auto applied = [](std::uint64_t kind) {
        return std::ranges::find(relocation_kinds, static_cast<std::int64_t>(kind)) != std::end(relocation_kinds);
    };
    if ((values.given(DT_PLTREL) && !applied(values.value(DT_PLTREL))) || (values.given(DT_REL) && !applied(DT_REL)) ||
        (values.given(DT_RELA) && !applied(DT_RELA)))
        return "is damaged: its dynamic table names a kind of relocation this machine does not use";
    for (const ElfW(Dyn) & d : values.entries)
        if (std::ranges::find(other_systems_relocations, d.d_tag) != std::end(other_systems_relocations))
            return "has its relocations packed in a form this machine's loader does not apply";
    return nullptr;
}

}  // namespace

std::string check_dynamic_table(const library_file& file) {
    const char* why = check_addresses(file);
    if (!why) why = check_entry_sizes(file.values);
    if (!why) why = check_relocation_kinds(file.values);
    if (!why) why = check_table_sizes(file.values);
    if (!why) why = check_companions(file.values);
    return why ? why : "";
}

}  // namespace comrt::elf
