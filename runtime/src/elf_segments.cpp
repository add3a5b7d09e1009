// The program headers: the loadable segments as the loader maps them, and the parts it reads or protects inside
// the image once it is mapped.
#include "elf_rules.h"

namespace comrt::elf {

namespace {

// Where the first loadable segment maps the program headers.
std::uint64_t program_headers_address(const library_file& file) {
    const ElfW(Phdr)& first = file.image().loads.front();
    return first.p_vaddr + (file.header().e_phoff - first.p_offset);
}

}  // namespace

// In ascending order of address, none overlapping another or wrapping around.
bool loads_in_order(const library_file& file) {
    std::uint64_t end = 0;
    return every_segment(file, PT_LOAD, [&](const ElfW(Phdr) & p) {
        if (p.p_vaddr + p.p_memsz < p.p_vaddr || p.p_vaddr < end) return false;
        end = p.p_vaddr + p.p_memsz;
        return true;
    });
}

// The loader reads the program headers where the first loadable segment maps them, and the headers' own segment
// (PT_PHDR) says where that is.
bool program_headers_in_first_load(const library_file& file) {
    const ElfW(Ehdr)& h = file.header();
    return h.e_phoff >= file.image().loads.front().p_offset &&
           file.image().maps(h.e_phoff, program_headers_address(file), std::uint64_t{h.e_phnum} * sizeof(ElfW(Phdr)));
}

bool program_header_segment_placed(const library_file& file) {
    return every_segment(file, PT_PHDR, [&](auto& p) { return p.p_vaddr == program_headers_address(file); });
}

// Judged by the pages the loader protects, not by the part's bytes: some linkers round its end up to their page
// size, past its segment's memory into that segment's last page, or with a page larger than this machine's, on
// into the pages the loader leaves without access before the next segment. What it protects must be writable data,
// not code.
bool read_only_pages_writable(const library_file& file) {
    return every_segment(file, PT_GNU_RELRO, [&](auto& p) {
        const std::optional<page_range> pages = read_only_pages(p);
        if (pages && pages->start == pages->end) return true;  // the loader protects nothing
        const ElfW(Phdr)* l = pages ? file.image().holding_pages(pages->start, pages->end) : nullptr;
        return l && (l->p_flags & PF_W);
    });
}

// The loader looks for the program's properties in notes aligned as this machine's words are.
bool notes_mapped(const library_file& file) {
    auto mapped = [&](const ElfW(Phdr) & p) {
        return p.p_align != sizeof(ElfW(Addr)) || p.p_memsz == 0 || file.image().in_memory(p.p_vaddr, p.p_memsz);
    };
    return every_segment(file, PT_NOTE, mapped) && every_segment(file, PT_GNU_PROPERTY, mapped);
}

}  // namespace comrt::elf
