// A library file's headers as the checks read them: the ELF header, the program headers, the image they map, the
// dynamic table and, where the file has them, the section headers.
#pragma once

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace comrt::elf {

// The machine, the kinds of relocation table its loader applies (asserting on any other for the linkage table),
// its relative relocation's type and the types of its relocations of thread-local data.
#if defined(__x86_64__)
constexpr ElfW(Half) native_machine = EM_X86_64;
constexpr std::int64_t relocation_kinds[] = {DT_RELA};
constexpr std::uint32_t relative_relocation = R_X86_64_RELATIVE;
constexpr std::uint32_t thread_local_relocations[] = {R_X86_64_DTPMOD64, R_X86_64_DTPOFF64, R_X86_64_TPOFF64,
                                                      R_X86_64_TLSDESC};
#elif defined(__aarch64__)
constexpr ElfW(Half) native_machine = EM_AARCH64;
constexpr std::int64_t relocation_kinds[] = {DT_RELA};
constexpr std::uint32_t relative_relocation = R_AARCH64_RELATIVE;
constexpr std::uint32_t thread_local_relocations[] = {R_AARCH64_TLS_DTPMOD, R_AARCH64_TLS_DTPREL, R_AARCH64_TLS_TPREL,
                                                      R_AARCH64_TLSDESC};
#elif defined(__i386__)
constexpr ElfW(Half) native_machine = EM_386;
constexpr std::int64_t relocation_kinds[] = {DT_REL, DT_RELA};
constexpr std::uint32_t relative_relocation = R_386_RELATIVE;
constexpr std::uint32_t thread_local_relocations[] = {R_386_TLS_DTPMOD32, R_386_TLS_DTPOFF32, R_386_TLS_TPOFF,
                                                      R_386_TLS_TPOFF32, R_386_TLS_DESC};
#else
#error "the native ELF machine of this processor is not known"
#endif
constexpr unsigned char native_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char native_data = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// A relocation's type and symbol, from the information every relocation holds after its offset.
constexpr std::uint32_t relocation_type(std::uint64_t info) {
    return native_class == ELFCLASS64 ? ELF64_R_TYPE(info) : ELF32_R_TYPE(info);
}
constexpr std::uint32_t relocation_symbol(std::uint64_t info) {
    return native_class == ELFCLASS64 ? ELF64_R_SYM(info) : ELF32_R_SYM(info);
}

// The size of a relocation of the kind the linkage table's relocations are (DT_PLTREL).
constexpr std::uint64_t relocation_size(std::uint64_t kind) {
    return kind == DT_REL ? sizeof(ElfW(Rel)) : sizeof(ElfW(Rela));
}

// The part [offset, offset + size) lies inside `whole` bytes (no overflow on the way).
constexpr bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t whole) {
    return offset <= whole && size <= whole - offset;
}

std::uint64_t page_size();

// The pages [start, end) the loader makes read-only after relocation for the part `relro` describes: from the page
// its start lies in up to the page its end lies in, that page left out; none when its end wraps around.
struct page_range {
    std::uint64_t start, end;
};
std::optional<page_range> read_only_pages(const ElfW(Phdr) & relro);

// Where the loader maps a loadable segment: [p_vaddr, p_vaddr + p_memsz) of the image, of which the first
// p_filesz bytes come from [p_offset, p_offset + p_filesz) of the file.
struct image_layout {
    std::vector<ElfW(Phdr)> loads;  // in ascending order of address, none overlapping

    // The load whose memory holds [address, address + size), or null.
    const ElfW(Phdr) * in_memory(std::uint64_t address, std::uint64_t size) const;
    // The load whose mapped pages the pages [start, end) begin in, when they end there or in the pages after it
    // that no load maps, or null. The loader maps a load's whole pages, from the one it starts in to the one its
    // memory ends in, and reserves the pages between loads without access: those it can protect as well.
    const ElfW(Phdr) * holding_pages(std::uint64_t start, std::uint64_t end) const;
    // Where in the file the part [address, address + size) of the image comes from, by one load; none when the
    // loader maps no bytes of the file there.
    std::optional<std::uint64_t> file_offset(std::uint64_t address, std::uint64_t size) const;
    // The part [offset, offset + size) of the file is mapped where `address` says, by one load.
    bool maps(std::uint64_t offset, std::uint64_t address, std::uint64_t size) const {
        return file_offset(address, size) == offset;
    }
};

// The dynamic table's entries up to its end, each tag's value as the loader takes it: a tag given twice counts by
// its last entry.
struct dynamic_values {
    std::span<const ElfW(Dyn)> entries;
    std::vector<ElfW(Dyn)> last;  // each tag's last entry, in order of tag

    dynamic_values() = default;
    explicit dynamic_values(std::span<const ElfW(Dyn)> table);

    const ElfW(Dyn) * entry(ElfW(Sxword) tag) const;
    bool given(ElfW(Sxword) tag) const { return tag != DT_NULL && entry(tag); }
    std::uint64_t value(ElfW(Sxword) tag, std::uint64_t absent = 0) const {
        const ElfW(Dyn)* d = entry(tag);
        return d ? std::uint64_t{d->d_un.d_val} : absent;
    }
};

// A library file open for reading (not closed with this), and its headers as far as the checks have read them.
struct library_file {
    int fd = -1;
    std::uint64_t size = 0;
    ElfW(Ehdr) header{};
    std::vector<ElfW(Phdr)> segments;
    image_layout image;
    const ElfW(Phdr) * dynamic = nullptr;
    std::vector<ElfW(Dyn)> dynamic_table;  // up to, not with, its end
    dynamic_values values;
    std::vector<ElfW(Shdr)> sections;  // none when the file has no section headers it can be read by
    std::vector<const ElfW(Shdr)*> by_address;  // the allocated ones, in order of address

    library_file() = default;
    library_file(const library_file&) = delete;
    library_file& operator=(const library_file&) = delete;

    bool read(void* buffer, std::uint64_t size, std::uint64_t offset) const;
    // `count` values of T at `address` of the image, read from the bytes of the file mapped there; none when the
    // file maps no bytes there or cannot be read.
    // Nothing is allocated before the part is known to lie in the file: a count the file gives costs no more
    // than the file's own size.
    template <class T>
    std::optional<std::vector<T>> read_image(std::uint64_t address, std::uint64_t count) const {
        if (count > size / sizeof(T)) return std::nullopt;
        const std::optional<std::uint64_t> at = image.file_offset(address, count * sizeof(T));
        if (!at) return std::nullopt;
        std::vector<T> values(count);
        if (!read(values.data(), count * sizeof(T), *at)) return std::nullopt;
        return values;
    }
    // The allocated sections that start at `address`.
    std::span<const ElfW(Shdr) * const> starting_at(std::uint64_t address) const;
    // The section that starts at `address` with one of `types`, or null.
    const ElfW(Shdr) * section_at(std::uint64_t address, std::span<const ElfW(Word)> types) const;
};

}  // namespace comrt::elf
