#include "elf_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <ranges>

namespace comrt::elf {

std::uint64_t page_size() { return static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)); }

const ElfW(Phdr) * image_layout::in_memory(std::uint64_t address, std::uint64_t size) const {
    // The loads are in order and apart: only the last that starts at or before `address` can hold it.
    auto after = std::ranges::upper_bound(loads, address, {}, &ElfW(Phdr)::p_vaddr);
    if (after == loads.begin()) return nullptr;
    const ElfW(Phdr)& l = *std::prev(after);
    return inside(address - l.p_vaddr, size, l.p_memsz) ? &l : nullptr;
}

std::optional<page_range> read_only_pages(const ElfW(Phdr) & relro) {
    const std::uint64_t page = page_size();
    if (relro.p_vaddr + relro.p_memsz < relro.p_vaddr) return std::nullopt;
    return page_range{relro.p_vaddr / page * page, (relro.p_vaddr + relro.p_memsz) / page * page};
}

const ElfW(Phdr) * image_layout::holding_pages(std::uint64_t start, std::uint64_t end) const {
    const std::uint64_t page = page_size();
    auto first_page = [&](const ElfW(Phdr) & l) { return l.p_vaddr / page * page; };
    for (std::size_t i = 0; i < loads.size(); ++i) {
        const ElfW(Phdr)& l = loads[i];
        const std::uint64_t last = l.p_vaddr + l.p_memsz, pages_end = last + (page - last % page) % page;
        if (start < first_page(l) || start >= pages_end) continue;
        const std::uint64_t reserved_end =
            i + 1 < loads.size() ? std::max(pages_end, first_page(loads[i + 1])) : pages_end;
        if (end <= reserved_end) return &l;
    }
    return nullptr;
}

std::optional<std::uint64_t> image_layout::file_offset(std::uint64_t address, std::uint64_t size) const {
    const ElfW(Phdr)* l = in_memory(address, size);
    if (!l || !inside(address - l->p_vaddr, size, l->p_filesz)) return std::nullopt;
    return l->p_offset + (address - l->p_vaddr);
}

dynamic_values::dynamic_values(std::span<const ElfW(Dyn)> table) : entries(table), last(table.begin(), table.end()) {
    // Sorted by tag, a tag's entries in their order: the last of each is kept.
    std::ranges::stable_sort(last, {}, &ElfW(Dyn)::d_tag);
    auto next_same = [](const ElfW(Dyn) & a, const ElfW(Dyn) & b) { return a.d_tag == b.d_tag; };
    last.erase(last.begin(), std::unique(last.rbegin(), last.rend(), next_same).base());
}

const ElfW(Dyn) * dynamic_values::entry(ElfW(Sxword) tag) const {
    auto d = std::ranges::lower_bound(last, tag, {}, &ElfW(Dyn)::d_tag);
    return d == last.end() || d->d_tag != tag ? nullptr : &*d;
}

bool library_file::read(void* buffer, std::uint64_t count, std::uint64_t offset) const {
    if (!inside(offset, count, size)) return false;
    auto* p = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        ssize_t n = ::pread(fd, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        count -= static_cast<std::uint64_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

std::span<const ElfW(Shdr) * const> library_file::starting_at(std::uint64_t address) const {
    return std::ranges::equal_range(by_address, address, {}, [](const ElfW(Shdr) * s) { return s->sh_addr; });
}

const ElfW(Shdr) * library_file::section_at(std::uint64_t address, std::span<const ElfW(Word)> types) const {
    for (const ElfW(Shdr) * s : starting_at(address))
        if (std::ranges::find(types, s->sh_type) != types.end()) return s;
    return nullptr;
}

}  // namespace comrt::elf
