// The dynamic table by itself: where its addresses point, which of its values go together, the sizes the loader
// asserts, and the kinds of relocation this machine's loader applies.
#include <algorithm>

#include "elf_rules.h"

namespace comrt::elf {

namespace {

// Packed relocations of another system's loader (their tags lie in the range of the system's own): this
// machine's loader applies none of them, leaving the library unrelocated.
constexpr std::int64_t other_systems_relocations[] = {
    0x6000000f, 0x60000010, 0x60000011, 0x60000012,  // REL, RELSZ, RELA, RELASZ
    0x6fffe000, 0x6fffe001, 0x6fffe003, 0x6fffe005,  // RELR, RELRSZ, RELRCOUNT, RELRENT
};

// The entries whose value is a string the loader reads, by its offset in the string table.
constexpr ElfW(Sxword) string_tags[] = {DT_NEEDED, DT_SONAME, DT_RPATH, DT_RUNPATH, DT_AUXILIARY, DT_FILTER};

// Values the loader reads whenever the first of a row is given (DT_NULL: always), through a null pointer when
// neither of the others is (DT_NULL: no other), besides the sizes of the tables it reads with them.
constexpr struct {
    ElfW(Sxword) when, needed, or_instead;
} read_together[] = {
    {DT_NULL, DT_STRTAB, DT_NULL},   {DT_NULL, DT_SYMTAB, DT_NULL},
    {DT_JMPREL, DT_PLTREL, DT_NULL},  // without it the linkage table is left unrelocated, and a call faults
    {DT_PLTREL, DT_JMPREL, DT_NULL}, {DT_VERNEED, DT_VERSYM, DT_NULL},
    {DT_VERDEF, DT_VERSYM, DT_NULL}, {DT_VERSYM, DT_VERNEED, DT_VERDEF},
};

bool applied(std::uint64_t kind) {
    return std::ranges::find(relocation_kinds, static_cast<std::int64_t>(kind)) != std::end(relocation_kinds);
}

}  // namespace

// Each table's address with its size (at least one byte) and each function's address lie in the image.
bool addresses_in_image(const library_file& file) {
    const dynamic_values& values = file.values();
    auto in_image = [&](ElfW(Sxword) tag, std::uint64_t size) {
        return !values.given(tag) || file.image().in_memory(values.value(tag), std::max<std::uint64_t>(size, 1));
    };
    return std::ranges::all_of(dynamic_tables,
                               [&](const dynamic_table& t) { return in_image(t.tag, values.value(t.size)); }) &&
           std::ranges::all_of(called_functions, [&](ElfW(Sxword) tag) { return in_image(tag, 1); });
}

// The loader calls the initialisation and finalisation functions.
bool functions_executable(const library_file& file) {
    return std::ranges::all_of(called_functions, [&](ElfW(Sxword) tag) {
        return !file.values().given(tag) || (file.image().in_memory(file.values().value(tag), 1)->p_flags & PF_X);
    });
}

bool strings_in_string_table(const library_file& file) {
    const std::uint64_t strings = file.values().value(DT_STRSZ);
    return std::ranges::none_of(file.dynamic_table(), [&](const ElfW(Dyn) & d) {
        return std::ranges::find(string_tags, d.d_tag) != std::end(string_tags) && d.d_un.d_val >= strings;
    });
}

// The tables the loader steps through by the size of their structure: it asserts that the table gives its
// entries that size, reading a missing one through a null pointer.
bool entry_sizes_given(const library_file& file) {
    return std::ranges::all_of(dynamic_tables, [&](const dynamic_table& t) {
        return t.entry_size == DT_NULL || !file.values().given(t.tag) || file.values().value(t.entry_size) == t.entry;
    });
}

// Relocations the loader of this machine applies are of its own kinds: it asserts on another for the linkage
// table, and leaves any other table unapplied.
bool relocation_kinds_applied(const library_file& file) {
    const dynamic_values& values = file.values();
    return (!values.given(DT_PLTREL) || applied(values.value(DT_PLTREL))) &&
           (!values.given(DT_REL) || applied(DT_REL)) && (!values.given(DT_RELA) || applied(DT_RELA));
}

bool relocations_not_packed_elsewhere(const library_file& file) {
    return std::ranges::none_of(file.dynamic_table(), [](const ElfW(Dyn) & d) {
        return std::ranges::find(other_systems_relocations, d.d_tag) != std::end(other_systems_relocations);
    });
}

// A table's size is a whole number of its entries.
bool sizes_whole_entries(const library_file& file) {
    const dynamic_values& values = file.values();
    return std::ranges::all_of(dynamic_tables, [&](const dynamic_table& t) {
        return t.size == DT_NULL || values.value(t.size) % t.entry_bytes(values.value(DT_PLTREL)) == 0;
    });
}

bool values_read_given(const library_file& file) {
    const dynamic_values& values = file.values();
    auto given = [&](ElfW(Sxword) tag) { return values.given(tag); };
    return std::ranges::all_of(read_together,
                               [&](auto& r) {
                                   return (r.when != DT_NULL && !given(r.when)) || given(r.needed) ||
                                          given(r.or_instead);
                               }) &&
           std::ranges::all_of(dynamic_tables,
                               [&](const dynamic_table& t) { return !t.size_read || !given(t.tag) || given(t.size); });
}

// The loader takes a size or count as it stands when its table is left out, the table then never applied.
bool sizes_and_counts_with_tables(const library_file& file) {
    const dynamic_values& values = file.values();
    return std::ranges::all_of(dynamic_tables, [&](const dynamic_table& t) {
        return values.given(t.tag) || (!values.given(t.size) && !values.given(t.count));
    });
}

// The version tables' counts are written with them by every linker, though the loader walks the tables by their
// own links.
bool counts_with_version_tables(const library_file& file) {
    const dynamic_values& values = file.values();
    return std::ranges::all_of(dynamic_tables, [&](const dynamic_table& t) {
        return !t.count_written || !values.given(t.tag) || values.given(t.count);
    });
}

}  // namespace comrt::elf
