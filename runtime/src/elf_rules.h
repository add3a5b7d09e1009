// The rules a library file's headers are checked by, in the order they are applied (the table in elf_rules.cpp),
// and the checks of those rules too long to read in the table. Each check is true when the file keeps its rule,
// and expects every rule before it in the table kept.
#pragma once

#include "elf_file.h"

namespace comrt::elf {

// The first rule the file breaks, in words; null when it keeps them all.
const char* broken_rule(const library_file& file);
// Every rule's reason, in the order the rules are applied.
std::vector<const char*> rule_reasons();

// Whether every segment of `type` keeps `rule`.
template <class Rule>
bool every_segment(const library_file& file, ElfW(Word) type, Rule rule) {
    for (const ElfW(Phdr) & p : file.segments())
        if (p.p_type == type && !rule(p)) return false;
    return true;
}

// The program headers (elf_segments.cpp).
bool loads_in_order(const library_file& file);
bool program_headers_in_first_load(const library_file& file);
bool program_header_segment_placed(const library_file& file);
bool read_only_pages_writable(const library_file& file);
bool notes_mapped(const library_file& file);

// The dynamic table by itself (elf_dynamic.cpp).
bool addresses_in_image(const library_file& file);
bool functions_executable(const library_file& file);
bool strings_in_string_table(const library_file& file);
bool entry_sizes_given(const library_file& file);
bool relocation_kinds_applied(const library_file& file);
bool relocations_not_packed_elsewhere(const library_file& file);
bool sizes_whole_entries(const library_file& file);
bool values_read_given(const library_file& file);
bool sizes_and_counts_with_tables(const library_file& file);
bool counts_with_version_tables(const library_file& file);

// The tables the dynamic table names, as far as the loader trusts them before it relocates (elf_tables.cpp).
bool relative_counts_within_tables(const library_file& file);
bool relative_counts_count_relative(const library_file& file);
bool thread_local_relocations_described(const library_file& file);
bool filters_named(const library_file& file);

// The section headers, where the file has them, against the program headers and the dynamic table
// (elf_sections.cpp).
bool sections_placed(const library_file& file);
bool sections_permitted(const library_file& file);
bool dynamic_segment_is_its_section(const library_file& file);
bool unwinding_segment_is_its_section(const library_file& file);
bool table_agrees_with_sections(const library_file& file, const dynamic_table& table);
bool functions_in_code(const library_file& file);
bool functions_start_functions(const library_file& file);
bool one_symbol_table_of_a_kind(const library_file& file);
bool hash_counts_dynamic_symbols(const library_file& file);
bool sections_named(const library_file& file);
bool thread_local_sections_described(const library_file& file);
bool thread_local_segment_agrees(const library_file& file);
bool read_only_pages_not_written(const library_file& file);

}  // namespace comrt::elf
