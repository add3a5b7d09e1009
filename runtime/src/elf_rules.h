// The rules a library file's headers are checked by, each set over what the sets before it have checked: an empty
// reason when the file keeps them, else why not in words.
#pragma once

#include <string>

#include "elf_file.h"

namespace comrt::elf {

// The program headers: loadable segments the loader can map and the parts it reads inside them (sets
// `file.image` and `file.dynamic`).
std::string check_program_headers(library_file& file);
// The dynamic table by itself: where its values point, which go together, the sizes the loader asserts and the
// kinds of relocation this machine's loader applies.
std::string check_dynamic_table(const library_file& file);
// The tables the dynamic table names, as far as the loader trusts them: the relative relocations it counts, the
// hash table's header, the needed versions, and thread-local data a segment must describe.
std::string check_named_tables(const library_file& file);
// The section headers, where the file has them, against the program headers and the dynamic table.
std::string check_sections(const library_file& file);

}  // namespace comrt::elf
