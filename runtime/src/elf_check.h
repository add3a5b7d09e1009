// The check of a library file's headers before the system loader maps it.
#pragma once

#include <string>

#include "comrt/base.h"

namespace comrt {

// S_OK when the file at `path` is an ELF shared object for this machine whose headers the system loader can
// map and relocate without faulting; otherwise a code and, in `reason`, why in words.
HRESULT check_library_file(const std::string& path, std::string* reason);

}  // namespace comrt
