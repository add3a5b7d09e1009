// The file of a loaded library, by any address inside it.
#pragma once

#include <string>

namespace comrt {

// The file of the library that holds `address` as its load named it: the path LoadModule was given (a bare name
// with "./" before it), where the loader knows the library by the descriptor it was loaded through; the loader's
// name for a library loaded otherwise; empty when no library holds the address.
std::string module_file(const void* address);
// The same file as a full path with its links followed, where it can be; empty when no library holds the address.
std::string module_real_file(const void* address);

}  // namespace comrt
