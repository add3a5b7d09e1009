// The check of a library file's headers before the system loader maps it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "comrt/base.h"

namespace comrt {

// Opens the file at `path` for reading, never waiting on it (a FIFO named as a library): its descriptor, or -1
// with a code and, in `reason`, why in words.
int open_library_file(const std::string& path, HRESULT* hr, std::string* reason);

// Where a checked library's dynamic symbols and their names lie in its image, and how many symbols its symbol hash
// table counts (none where it has none, or its last chain does not end in the file).
struct library_symbols {
    std::uint64_t table = 0, names = 0, names_size = 0;
    std::optional<std::uint64_t> count;
};

// S_OK when the file open as `fd` is an ELF shared object for this machine whose headers the system loader can map
// and relocate without faulting, with its symbols in `symbols` when given; otherwise a code and, in `reason`, why
// in words: E_OUTOFMEMORY where the check ran out of memory.
HRESULT check_library_file(int fd, std::string* reason, library_symbols* symbols = nullptr);

}  // namespace comrt
