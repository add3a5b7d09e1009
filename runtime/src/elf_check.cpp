// The checks of a library file's headers made before the system loader maps it.
#include "elf_check.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ranges>
#include <span>
#include <vector>

namespace comrt {

namespace {
// The machine, the kinds of relocation its loader takes for the linkage table (asserting on any other), and its
// relative relocation's type.
#if defined(__x86_64__)
constexpr ElfW(Half) native_machine = EM_X86_64;
constexpr std::uint64_t linkage_relocation_kinds[] = {DT_RELA};
constexpr std::uint32_t relative_relocation = R_X86_64_RELATIVE;
#elif defined(__aarch64__)
constexpr ElfW(Half) native_machine = EM_AARCH64;
constexpr std::uint64_t linkage_relocation_kinds[] = {DT_RELA};
constexpr std::uint32_t relative_relocation = R_AARCH64_RELATIVE;
#elif defined(__i386__)
constexpr ElfW(Half) native_machine = EM_386;
constexpr std::uint64_t linkage_relocation_kinds[] = {DT_REL, DT_RELA};
constexpr std::uint32_t relative_relocation = R_386_RELATIVE;
#else
#error "the native ELF machine of this processor is not known"
#endif
constexpr unsigned char native_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char native_data = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// A relocation's type, from the information every relocation holds after its offset.
constexpr std::uint32_t relocation_type(std::uint64_t info) {
    return native_class == ELFCLASS64 ? ELF64_R_TYPE(info) : ELF32_R_TYPE(info);
}

// A file descriptor closed on every path.
struct file_descriptor {
    int fd = -1;
    ~file_descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool read_exactly(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// The part [offset, offset + size) lies inside a file of `file_size` bytes (no overflow on the way).
bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
    return offset <= file_size && size <= file_size - offset;
}

HRESULT refuse(HRESULT hr, std::string* reason, std::string why) {
    if (reason) *reason = std::move(why);
    return hr;
}

// Where the loader maps a loadable segment: [p_vaddr, p_vaddr + p_memsz) of the image, of which the first
// p_filesz bytes come from [p_offset, p_offset + p_filesz) of the file.
struct image_layout {
    std::vector<ElfW(Phdr)> loads;  // in ascending order of address, none overlapping

    // The load whose memory holds [address, address + size), or null.
    const ElfW(Phdr) * in_memory(std::uint64_t address, std::uint64_t size) const {
        for (const ElfW(Phdr) & l : loads)
            if (address >= l.p_vaddr && inside(address - l.p_vaddr, size, l.p_memsz)) return &l;
        return nullptr;
    }
    // The load whose mapped pages hold the pages [start, end): the loader maps whole pages, from the one a
    // load starts in to the one its memory ends in.
    const ElfW(Phdr) * in_pages(std::uint64_t start, std::uint64_t end, std::uint64_t page) const {
        for (const ElfW(Phdr) & l : loads) {
            const std::uint64_t last = l.p_vaddr + l.p_memsz;
            if (start >= l.p_vaddr / page * page && end <= last + (page - last % page) % page) return &l;
        }
        return nullptr;
    }
    // Where in the file the part [address, address + size) of the image comes from, by one load; none when the
    // loader maps no bytes of the file there.
    std::optional<std::uint64_t> file_offset(std::uint64_t address, std::uint64_t size) const {
        const ElfW(Phdr)* l = in_memory(address, size);
        if (!l || !inside(address - l->p_vaddr, size, l->p_filesz)) return std::nullopt;
        return l->p_offset + (address - l->p_vaddr);
    }
    // The part [offset, offset + size) of the file is mapped where `address` says, by one load.
    bool maps(std::uint64_t offset, std::uint64_t address, std::uint64_t size) const {
        return file_offset(address, size) == offset;
    }
};

// Loadable segments as the loader needs them: a power-of-two alignment, the file offset and the address
// agreeing within a page, readable, no permission bits beyond read, write and execute, longer in memory than
// in the file only where the rest can be zeroed (a writable one), in ascending order and not overlapping.
const char* check_loads(const std::vector<ElfW(Phdr)>& segments, std::uint64_t file_size, image_layout* image) {
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    for (const ElfW(Phdr) & seg : segments) {
        if (seg.p_type != PT_LOAD) continue;
        if (seg.p_filesz > seg.p_memsz || !inside(seg.p_offset, seg.p_filesz, file_size))
            return "is truncated or damaged: a loadable segment lies outside the file";
        if ((seg.p_align & (seg.p_align - 1)) != 0 || (seg.p_vaddr - seg.p_offset) % page != 0)
            return "is damaged: a loadable segment is not aligned";
        if ((seg.p_flags & ~ElfW(Word){PF_R | PF_W | PF_X}) != 0 || !(seg.p_flags & PF_R) ||
            (seg.p_memsz > seg.p_filesz && !(seg.p_flags & PF_W)))
            return "is damaged: a loadable segment has impossible permissions";
        if (seg.p_vaddr + seg.p_memsz < seg.p_vaddr ||
            (!image->loads.empty() && image->loads.back().p_vaddr + image->loads.back().p_memsz > seg.p_vaddr))
            return "is damaged: its loadable segments overlap or are out of order";
        image->loads.push_back(seg);
    }
    return image->loads.empty() ? "has no loadable segment" : nullptr;
}

// The most thread-local data a library may have, and its largest alignment: each thread is given a block of its
// own, and a loader that cannot give one stops the process at the thread's first use of the data.
constexpr std::uint64_t thread_local_bound = std::uint64_t{1} << 30;

// What the loader reads in the image once it is mapped must be there: the program headers, the dynamic
// table, the unwinding table and the thread-local data's initial image; and what it makes read-only after
// relocation must be writable data, not code.
const char* check_mapped_parts(const ElfW(Ehdr) & header, const std::vector<ElfW(Phdr)>& segments,
                               const image_layout& image, const ElfW(Phdr) * *dynamic) {
    *dynamic = nullptr;
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t headers_size = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
    const ElfW(Phdr)& first = image.loads.front();
    const std::uint64_t headers_address = first.p_vaddr + (header.e_phoff - first.p_offset);
    if (header.e_phoff < first.p_offset || !image.maps(header.e_phoff, headers_address, headers_size))
        return "is damaged: its program headers are not in its first loadable segment";
    for (const ElfW(Phdr) & seg : segments) {
        switch (seg.p_type) {
        case PT_PHDR:  // where the loader reads the program headers once the image is mapped
            if (seg.p_vaddr != headers_address)
                return "is damaged: its program headers are not in its first loadable segment";
            break;
        case PT_DYNAMIC:
            if (*dynamic) return "is damaged: it has two dynamic segments";
            *dynamic = &seg;
            if (seg.p_filesz == 0 || seg.p_filesz % sizeof(ElfW(Dyn)) != 0 || seg.p_vaddr % alignof(ElfW(Dyn)) != 0 ||
                !image.maps(seg.p_offset, seg.p_vaddr, seg.p_filesz))
                return "is damaged: its dynamic segment is not inside a loadable segment";
            break;
        case PT_GNU_RELRO: {
            // The loader protects the whole pages from the one this part starts in up to the one its end falls
            // in, and nothing when that is none; some linkers round its end up to a page end, past the end of
            // its segment in memory but inside that segment's last page.
            const bool wraps = seg.p_vaddr + seg.p_memsz < seg.p_vaddr;
            const std::uint64_t start = seg.p_vaddr / page * page, end = (seg.p_vaddr + seg.p_memsz) / page * page;
            if (!wraps && start == end) break;
            const ElfW(Phdr)* l = wraps ? nullptr : image.in_pages(start, end, page);
            if (!l || !(l->p_flags & PF_W))
                return "is damaged: its part made read-only after relocation is not inside a writable segment";
            break;
        }
        case PT_GNU_EH_FRAME:
            if (!image.maps(seg.p_offset, seg.p_vaddr, seg.p_filesz) || !image.in_memory(seg.p_vaddr, seg.p_memsz))
                return "is damaged: a segment the loader reads is not inside a loadable segment";
            break;
        case PT_TLS:
            // Only the initial image is read from the file; each thread's block, p_memsz long, is the
            // loader's own memory, not the image's (linkers leave the zeroed rest past the segments' end).
            if (!image.maps(seg.p_offset, seg.p_vaddr, seg.p_filesz))
                return "is damaged: a segment the loader reads is not inside a loadable segment";
            // The loader copies the initial image into each block, past the block's end when it is the longer.
            if (seg.p_filesz > seg.p_memsz)
                return "is damaged: its thread-local data's initial image is larger than the data";
            if (seg.p_memsz == 0) break;  // the loader skips empty thread-local data
            if (seg.p_memsz > thread_local_bound)
                return "is damaged: its thread-local data is larger than a loader can give each thread";
            // The loader divides by the alignment.
            if (seg.p_align == 0 || seg.p_align > thread_local_bound)
                return "is damaged: its thread-local data's alignment is one a loader cannot give";
            break;
        default: break;
        }
    }
    return *dynamic ? nullptr : "has no dynamic segment";
}

// The dynamic table's entries up to its end, each tag's value as the loader takes it: a tag given twice counts by
// its last entry.
struct dynamic_values {
    std::span<const ElfW(Dyn)> entries;

    const ElfW(Dyn) * entry(ElfW(Sxword) tag) const {
        auto reversed = entries | std::views::reverse;
        auto d = std::ranges::find(reversed, tag, &ElfW(Dyn)::d_tag);
        return d == reversed.end() ? nullptr : &*d;
    }
    bool given(ElfW(Sxword) tag) const { return tag != DT_NULL && entry(tag); }
    std::uint64_t value(ElfW(Sxword) tag, std::uint64_t absent) const {
        const ElfW(Dyn)* d = entry(tag);
        return d ? std::uint64_t{d->d_un.d_val} : absent;
    }
};

// The values the loader takes on trust, dereferencing or asserting on them, are there and are what it asserts.
const char* check_trusted_values(int fd, const dynamic_values& dynamic, const image_layout& image) {
    auto given = [&](ElfW(Sxword) tag) { return dynamic.given(tag); };
    auto value = [&](ElfW(Sxword) tag) { return dynamic.value(tag, 0); };
    // The tables the loader steps through by the size of their structure: it asserts that the table gives its
    // entries that size, reading a missing one through a null pointer.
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
        if (given(tag) && value(entry_size_tag) != size)
            return "is damaged: its dynamic table does not give a table's entries their own size";
    if (given(DT_PLTREL) &&
        std::ranges::find(linkage_relocation_kinds, value(DT_PLTREL)) == std::end(linkage_relocation_kinds))
        return "is damaged: its dynamic table names a kind of relocation this machine does not use";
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
        {DT_VERNEED, DT_VERSYM, DT_NULL},
        {DT_VERDEF, DT_VERSYM, DT_NULL},
        {DT_VERSYM, DT_VERNEED, DT_VERDEF},
    };
    for (auto [when, needed, or_instead] : read_values)
        if ((when == DT_NULL || given(when)) && !given(needed) && !given(or_instead))
            return "is damaged: its dynamic table leaves out a value the loader reads";
    // The loader takes the first DT_RELACOUNT relocations (DT_RELCOUNT of those without addends) as relative
    // ones, asserting that each is.
    constexpr struct {
        ElfW(Sxword) table, size, count;
        std::uint64_t entry_size;
    } counted[] = {
        {DT_RELA, DT_RELASZ, DT_RELACOUNT, sizeof(ElfW(Rela))},
        {DT_REL, DT_RELSZ, DT_RELCOUNT, sizeof(ElfW(Rel))},
    };
    for (auto [tag, size_tag, count_tag, entry_size] : counted) {
        const std::uint64_t count = std::min(value(count_tag), value(size_tag) / entry_size);
        if (!given(tag) || count == 0) continue;
        const char* miscounted = "is damaged: its dynamic table counts relocations as relative that are not";
        // Where the file gives no bytes the loader reads zeroes, which are no relative relocation.
        const std::optional<std::uint64_t> at = image.file_offset(value(tag), count * entry_size);
        if (!at) return miscounted;
        std::vector<unsigned char> relocations(count * entry_size);
        if (!read_exactly(fd, relocations.data(), relocations.size(), *at)) return "cannot be read";
        for (std::uint64_t i = 0; i < count; ++i) {
            ElfW(Rel) r;  // the offset and the information, which every relocation begins with
            std::memcpy(&r, relocations.data() + i * entry_size, sizeof r);
            if (relocation_type(r.r_info) != relative_relocation) return miscounted;
        }
    }
    return nullptr;
}

// The dynamic table's addresses point into the mapped image (with the sizes that go with them), its string
// offsets into the string table, and the initialisation and finalisation functions into executable code.
const char* check_dynamic_table(int fd, const ElfW(Phdr) & dynamic, const image_layout& image) {
    std::vector<ElfW(Dyn)> table(dynamic.p_filesz / sizeof(ElfW(Dyn)));
    if (!read_exactly(fd, table.data(), table.size() * sizeof(ElfW(Dyn)), dynamic.p_offset)) return "cannot be read";
    auto end = std::find_if(table.begin(), table.end(), [](const ElfW(Dyn) & d) { return d.d_tag == DT_NULL; });
    if (end == table.end()) return "is damaged: its dynamic table has no end";
    const dynamic_values values{{table.begin(), end}};
    auto value = [&](ElfW(Sxword) tag, std::uint64_t absent) { return values.value(tag, absent); };
    // An address and the tag of the size of what it points to (DT_NULL: at least one byte).
    constexpr std::pair<ElfW(Sxword), ElfW(Sxword)> parts[] = {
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
    constexpr std::uint64_t absent = ~std::uint64_t{0};
    for (auto [tag, size_tag] : parts) {
        std::uint64_t address = value(tag, absent);
        if (address == absent) continue;
        std::uint64_t size = size_tag == DT_NULL ? 1 : value(size_tag, 0);
        const ElfW(Phdr)* l = image.in_memory(address, std::max<std::uint64_t>(size, 1));
        if (!l) return "is damaged: its dynamic table points outside the image";
        if ((tag == DT_INIT || tag == DT_FINI) && !(l->p_flags & PF_X))
            return "is damaged: its dynamic table names code that is not executable";
    }
    std::uint64_t strings = value(DT_STRSZ, 0);
    for (auto d = table.begin(); d != end; ++d)
        if ((d->d_tag == DT_NEEDED || d->d_tag == DT_SONAME || d->d_tag == DT_RPATH || d->d_tag == DT_RUNPATH) &&
            d->d_un.d_val >= strings)
            return "is damaged: its dynamic table names a string outside its string table";
    return check_trusted_values(fd, values, image);
}

// The dynamic loader maps a file as its headers describe it, trusting them: a truncated or damaged file then
// faults on first touch. So the headers are read and checked first. What lies behind them (code, data,
// relocations) is the loader's to trust, as for any library: a file damaged there can still fault.
}  // namespace

HRESULT check_library_file(const std::string& path, std::string* reason) {
    file_descriptor f;
    // Non-blocking, so that a FIFO named as a library cannot stall the open.
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (f.fd < 0) {
        int e = errno;
        return refuse(e == ENOENT ? MODULE_E_NOTFOUND : E_ACCESSDENIED, reason, std::strerror(e));
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return refuse(E_FAIL, reason, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return refuse(MODULE_E_BADFORMAT, reason, "is a directory");
    if (!S_ISREG(st.st_mode)) return refuse(MODULE_E_BADFORMAT, reason, "is not a regular file");
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size == 0) return refuse(MODULE_E_BADFORMAT, reason, "is empty");

    ElfW(Ehdr) header{};
    unsigned char ident[EI_NIDENT]{};
    if (!read_exactly(f.fd, ident, std::min<std::uint64_t>(sizeof ident, size), 0) ||
        std::memcmp(ident, ELFMAG, SELFMAG) != 0 || size < SELFMAG)
        return refuse(MODULE_E_BADFORMAT, reason, "is not an ELF file");
    if (size < sizeof header || !read_exactly(f.fd, &header, sizeof header, 0))
        return refuse(MODULE_E_BADFORMAT, reason, "is truncated: its ELF header is incomplete");
    if (header.e_ident[EI_CLASS] != native_class || header.e_ident[EI_DATA] != native_data ||
        header.e_machine != native_machine)
        return refuse(MODULE_E_BADFORMAT, reason, "is an ELF file for another kind of machine");
    if (header.e_type != ET_DYN) return refuse(MODULE_E_BADFORMAT, reason, "is not an ELF shared object");
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
        !inside(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), size))
        return refuse(MODULE_E_BADFORMAT, reason, "is truncated or damaged: its program headers lie outside the file");

    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!read_exactly(f.fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff))
        return refuse(MODULE_E_BADFORMAT, reason, "cannot be read");
    image_layout image;
    const ElfW(Phdr)* dynamic = nullptr;
    const char* why = check_loads(segments, size, &image);
    if (!why) why = check_mapped_parts(header, segments, image, &dynamic);
    if (!why) why = check_dynamic_table(f.fd, *dynamic, image);
    return why ? refuse(MODULE_E_BADFORMAT, reason, why) : S_OK;
}

}  // namespace comrt
