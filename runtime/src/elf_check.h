// The check of a library file's headers before the system loader maps it.
#pragma once

#include <string>

#include "comrt/base.h"

namespace comrt {

// Opens the file at `path` for reading, never waiting on it (a FIFO named as a library): its descriptor, or -1
// with a code and, in `reason`, why in words.
int open_library_file(const std::string& path, HRESULT* hr, std::string* reason);

// S_OK when the file open as `fd` is an ELF shared object for this machine whose headers the system loader can map
// and relocate without faulting; otherwise a code and, in `reason`, why in words.
HRESULT check_library_file(int fd, std::string* reason);

}  // namespace comrt
