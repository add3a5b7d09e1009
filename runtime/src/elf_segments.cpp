// The program headers: the loadable segments as the loader maps them, and the parts it reads or protects inside
// the image once it is mapped.
#include <algorithm>
#include <ranges>

#include "elf_rules.h"

namespace comrt::elf {

namespace {

// Loadable segments as the loader needs them: a power-of-two alignment, the file offset and the address
// agreeing within a page, readable, no permission bits beyond read, write and execute, longer in memory than
// in the file only where the rest can be zeroed (a writable one), in ascending order and not overlapping.
const char* check_loads(const library_file& file, image_layout* image) {
    const std::uint64_t page = page_size();
    for (const ElfW(Phdr) & seg : file.segments) {
        if (seg.p_type != PT_LOAD) continue;
        if (seg.p_filesz > seg.p_memsz || !inside(seg.p_offset, seg.p_filesz, file.size))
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

// The headers the loader takes one of, the last when there are more: a second one, of the file's own making,
// takes the place of the one the linker wrote.
constexpr struct {
    ElfW(Word) type;
    const char* twice;
} single_headers[] = {
    {PT_DYNAMIC, "is damaged: it has two dynamic segments"},
    {PT_TLS, "is damaged: it has two thread-local segments"},
    {PT_GNU_RELRO, "is damaged: it has two parts made read-only after relocation"},
    {PT_GNU_EH_FRAME, "is damaged: it has two unwinding segments"},
};

// What the loader reads in the image once it is mapped must be there: the program headers, the dynamic
// table, the unwinding table, the notes it looks into and the thread-local data's initial image; and what it
// makes read-only after relocation must be writable data, not code.
const char* check_mapped_parts(library_file& file) {
    const ElfW(Ehdr)& header = file.header;
    const image_layout& image = file.image;
    for (auto [type, twice] : single_headers)
        if (std::ranges::count(file.segments, type, &ElfW(Phdr)::p_type) > 1) return twice;
    const std::uint64_t headers_size = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
    const ElfW(Phdr)& first = image.loads.front();
    const std::uint64_t headers_address = first.p_vaddr + (header.e_phoff - first.p_offset);
    if (header.e_phoff < first.p_offset || !image.maps(header.e_phoff, headers_address, headers_size))
        return "is damaged: its program headers are not in its first loadable segment";
    const char* unmapped = "is damaged: a segment the loader reads is not inside a loadable segment";
    for (const ElfW(Phdr) & seg : file.segments) {
        switch (seg.p_type) {
        case PT_PHDR:  // where the loader reads the program headers once the image is mapped
            if (seg.p_vaddr != headers_address)
                return "is damaged: its program headers are not in its first loadable segment";
            break;
        case PT_DYNAMIC:
            file.dynamic = &seg;
            if (seg.p_filesz == 0 || seg.p_filesz % sizeof(ElfW(Dyn)) != 0 || seg.p_vaddr % alignof(ElfW(Dyn)) != 0 ||
                !image.maps(seg.p_offset, seg.p_vaddr, seg.p_filesz))
                return "is damaged: its dynamic segment is not inside a loadable segment";
            break;
        case PT_GNU_RELRO: {
            // Judged by the pages the loader protects, not by the part's bytes: some linkers round its end up to
            // their page size, past its segment's memory into that segment's last page, or with a page larger
            // than this machine's, on into the pages the loader leaves without access before the next segment.
            const std::optional<page_range> pages = read_only_pages(seg);
            if (pages && pages->start == pages->end) break;  // the loader protects nothing
            const ElfW(Phdr)* l = pages ? image.holding_pages(pages->start, pages->end) : nullptr;
            if (!l || !(l->p_flags & PF_W))
                return "is damaged: its part made read-only after relocation is not inside a writable segment";
            break;
        }
        case PT_GNU_EH_FRAME:
            if (!image.maps(seg.p_offset, seg.p_vaddr, seg.p_filesz) || !image.in_memory(seg.p_vaddr, seg.p_memsz))
                return unmapped;
            break;
        case PT_NOTE:
        case PT_GNU_PROPERTY:
            // The loader looks for the program's properties in notes aligned as this machine's words are.
            if (seg.p_align == sizeof(ElfW(Addr)) && seg.p_memsz > 0 && !image.in_memory(seg.p_vaddr, seg.p_memsz))
                return unmapped;
            break;
        case PT_TLS:
            // Only the initial image is read, from the image where p_vaddr says (p_offset is not used, and
            // some linkers leave it off by a few bytes when there is no image); each thread's block, p_memsz
            // long, is the loader's own memory, not the image's (linkers leave the zeroed rest past the
            // segments' end).
            if (seg.p_filesz > 0 && !image.file_offset(seg.p_vaddr, seg.p_filesz)) return unmapped;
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
    return file.dynamic ? nullptr : "has no dynamic segment";
}

}  // namespace

std::string check_program_headers(library_file& file) {
    const char* why = check_loads(file, &file.image);
    if (!why) why = check_mapped_parts(file);
    return why ? why : "";
}

}  // namespace comrt::elf
