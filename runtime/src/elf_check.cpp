// The check of a library file before the system loader maps it: the file itself, then its headers by the rules
// (elf_rules.cpp).
#include "elf_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "elf_rules.h"

namespace comrt {

namespace {

HRESULT refuse(HRESULT hr, std::string* reason, std::string why) {
    if (reason) *reason = std::move(why);
    return hr;
}

}  // namespace

int open_library_file(const std::string& path, HRESULT* hr, std::string* reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        *hr = refuse(e == ENOENT ? MODULE_E_NOTFOUND : E_ACCESSDENIED, reason, std::strerror(e));
    }
    return fd;
}

HRESULT check_library_file(int fd, std::string* reason, library_symbols* symbols) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return refuse(E_FAIL, reason, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return refuse(MODULE_E_BADFORMAT, reason, "is a directory");
    if (!S_ISREG(st.st_mode)) return refuse(MODULE_E_BADFORMAT, reason, "is not a regular file");
    if (st.st_size == 0) return refuse(MODULE_E_BADFORMAT, reason, "is empty");
    try {
        const elf::library_file file(fd, static_cast<std::uint64_t>(st.st_size));
        if (const char* why = elf::broken_rule(file)) return refuse(MODULE_E_BADFORMAT, reason, why);
        if (symbols) {
            const elf::dynamic_values& values = file.values();
            *symbols = {values.value(DT_SYMTAB), values.value(DT_STRTAB), values.value(DT_STRSZ), file.hash().symbols};
        }
        return S_OK;
    } catch (const elf::unreadable& e) {
        return refuse(MODULE_E_BADFORMAT, reason, e.what());
    } catch (const std::bad_alloc&) {
        // The check's own memory is given back by now, so the reason's few bytes can be had; where even they cannot,
        // LoadModule gives a shorter reason that needs no allocation.
        return refuse(E_OUTOFMEMORY, reason, "could not be checked for want of memory");
    }
}

}  // namespace comrt
