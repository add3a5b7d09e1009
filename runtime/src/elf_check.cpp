// The check of a library file before the system loader maps it: the file, its ELF header, and then each set of
// rules over its headers in turn.
#include "elf_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "elf_rules.h"

namespace comrt {

namespace {

HRESULT refuse(HRESULT hr, std::string* reason, std::string why) {
    if (reason) *reason = std::move(why);
    return hr;
}

// The dynamic table up to its end, read where the dynamic segment lies in the file.
std::string read_dynamic_table(elf::library_file& file) {
    std::vector<ElfW(Dyn)> table(file.dynamic->p_filesz / sizeof(ElfW(Dyn)));
    if (!file.read(table.data(), table.size() * sizeof(ElfW(Dyn)), file.dynamic->p_offset)) return "cannot be read";
    auto end = std::find_if(table.begin(), table.end(), [](const ElfW(Dyn) & d) { return d.d_tag == DT_NULL; });
    if (end == table.end()) return "is damaged: its dynamic table has no end";
    table.erase(end, table.end());
    file.dynamic_table = std::move(table);
    file.values = elf::dynamic_values(file.dynamic_table);
    return {};
}

// The section headers, when the file has them whole; the loader never reads them, so a file cut before them (or
// without them) is checked without them.
void read_sections(elf::library_file& file) {
    const ElfW(Ehdr)& h = file.header;
    if (h.e_shoff == 0 || h.e_shnum == 0 || h.e_shentsize != sizeof(ElfW(Shdr)) ||
        !elf::inside(h.e_shoff, std::uint64_t{h.e_shnum} * sizeof(ElfW(Shdr)), file.size))
        return;
    std::vector<ElfW(Shdr)> sections(h.e_shnum);
    if (!file.read(sections.data(), sections.size() * sizeof(ElfW(Shdr)), h.e_shoff)) return;
    file.sections = std::move(sections);
    for (const ElfW(Shdr) & s : file.sections)
        if (s.sh_flags & SHF_ALLOC) file.by_address.push_back(&s);
    std::ranges::stable_sort(file.by_address, {}, [](const ElfW(Shdr) * s) { return s->sh_addr; });
}

}  // namespace

// The dynamic loader maps a file as its headers describe it, trusting them: a truncated or damaged file then
// faults on first touch. So the headers are read and checked first, as one account of the image that the
// program headers, the dynamic table and the section headers must all give alike. What lies behind them (code,
// data, the relocations themselves) is the loader's to trust, as for any library: a file damaged there can
// still fault.
int open_library_file(const std::string& path, HRESULT* hr, std::string* reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        *hr = refuse(e == ENOENT ? MODULE_E_NOTFOUND : E_ACCESSDENIED, reason, std::strerror(e));
    }
    return fd;
}

HRESULT check_library_file(int fd, std::string* reason) {
    elf::library_file file;
    file.fd = fd;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return refuse(E_FAIL, reason, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return refuse(MODULE_E_BADFORMAT, reason, "is a directory");
    if (!S_ISREG(st.st_mode)) return refuse(MODULE_E_BADFORMAT, reason, "is not a regular file");
    file.size = static_cast<std::uint64_t>(st.st_size);
    if (file.size == 0) return refuse(MODULE_E_BADFORMAT, reason, "is empty");

    ElfW(Ehdr)& header = file.header;
    unsigned char ident[EI_NIDENT]{};
    if (!file.read(ident, std::min<std::uint64_t>(sizeof ident, file.size), 0) ||
        std::memcmp(ident, ELFMAG, SELFMAG) != 0 || file.size < SELFMAG)
        return refuse(MODULE_E_BADFORMAT, reason, "is not an ELF file");
    if (file.size < sizeof header || !file.read(&header, sizeof header, 0))
        return refuse(MODULE_E_BADFORMAT, reason, "is truncated: its ELF header is incomplete");
    if (header.e_ident[EI_CLASS] != elf::native_class || header.e_ident[EI_DATA] != elf::native_data ||
        header.e_machine != elf::native_machine)
        return refuse(MODULE_E_BADFORMAT, reason, "is an ELF file for another kind of machine");
    if (header.e_type != ET_DYN) return refuse(MODULE_E_BADFORMAT, reason, "is not an ELF shared object");
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
        !elf::inside(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), file.size))
        return refuse(MODULE_E_BADFORMAT, reason, "is truncated or damaged: its program headers lie outside the file");
    file.segments.resize(header.e_phnum);
    if (!file.read(file.segments.data(), file.segments.size() * sizeof(ElfW(Phdr)), header.e_phoff))
        return refuse(MODULE_E_BADFORMAT, reason, "cannot be read");

    read_sections(file);

    std::string why = elf::check_program_headers(file);
    if (why.empty()) why = read_dynamic_table(file);
    if (why.empty()) why = elf::check_dynamic_table(file);
    if (why.empty()) why = elf::check_named_tables(file);
    if (why.empty()) why = elf::check_sections(file);
    return why.empty() ? S_OK : refuse(MODULE_E_BADFORMAT, reason, why);
}

}  // namespace comrt
