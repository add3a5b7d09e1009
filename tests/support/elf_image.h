// A library file's image held in memory, read and changed by its headers: the program headers, the dynamic
// table and the section headers, each with where it lies in the file.
#pragma once

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

template <class T>
T read_at(const std::string& image, std::size_t at) {
    T value{};
    if (at <= image.size() && sizeof value <= image.size() - at) std::memcpy(&value, image.data() + at, sizeof value);
    return value;
}

template <class T>
void write_at(std::string& image, std::size_t at, const T& value) {
    std::memcpy(image.data() + at, &value, sizeof value);
}

// A header of the image and where it lies in the file.
template <class T>
struct placed {
    std::size_t at;
    T header;
};

inline std::vector<placed<ElfW(Phdr)>> program_headers(const std::string& image) {
    const auto h = read_at<ElfW(Ehdr)>(image, 0);
    std::vector<placed<ElfW(Phdr)>> headers;
    for (std::size_t i = 0; i < h.e_phnum; ++i) {
        const std::size_t at = h.e_phoff + i * sizeof(ElfW(Phdr));
        headers.push_back({at, read_at<ElfW(Phdr)>(image, at)});
    }
    return headers;
}

// The section headers; none when the image was cut before them.
inline std::vector<placed<ElfW(Shdr)>> section_headers(const std::string& image) {
    const auto h = read_at<ElfW(Ehdr)>(image, 0);
    std::vector<placed<ElfW(Shdr)>> headers;
    if (h.e_shoff == 0 || h.e_shoff + std::size_t{h.e_shnum} * sizeof(ElfW(Shdr)) > image.size()) return headers;
    for (std::size_t i = 0; i < h.e_shnum; ++i) {
        const std::size_t at = h.e_shoff + i * sizeof(ElfW(Shdr));
        headers.push_back({at, read_at<ElfW(Shdr)>(image, at)});
    }
    return headers;
}

// The dynamic table's entries, its end among them.
inline std::vector<placed<ElfW(Dyn)>> dynamic_entries(const std::string& image) {
    std::vector<placed<ElfW(Dyn)>> entries;
    for (auto [at, ph] : program_headers(image)) {
        if (ph.p_type != PT_DYNAMIC) continue;
        for (std::size_t d = ph.p_offset; d + sizeof(ElfW(Dyn)) <= ph.p_offset + ph.p_filesz; d += sizeof(ElfW(Dyn)))
            entries.push_back({d, read_at<ElfW(Dyn)>(image, d)});
    }
    return entries;
}

// Where the image's last loadable segment ends: the loader maps nothing from beyond it.
inline std::size_t segments_end(const std::string& image) {
    std::size_t end = 0;
    for (auto [at, ph] : program_headers(image))
        if (ph.p_type == PT_LOAD) end = std::max<std::size_t>(end, ph.p_offset + ph.p_filesz);
    return end;
}

// The image as a library stripped of its section headers is: its loadable part alone, the ELF header saying it
// has no section headers.
inline std::string without_section_headers(std::string image) {
    image.resize(segments_end(image));
    auto h = read_at<ElfW(Ehdr)>(image, 0);
    h.e_shoff = 0, h.e_shnum = 0, h.e_shstrndx = SHN_UNDEF;
    write_at(image, 0, h);
    return image;
}

// The image as a file of more sections than its ELF header can count (65,280 and more) gives them: counted in its
// first section header's size (`count` of them; 0: as many as the ELF header counts), their names' section named in
// that header's link.
inline std::string counted_by_the_first_section_header(std::string image, std::uint64_t count = 0) {
    auto h = read_at<ElfW(Ehdr)>(image, 0);
    auto first = read_at<ElfW(Shdr)>(image, h.e_shoff);
    first.sh_size = count ? count : h.e_shnum, first.sh_link = h.e_shstrndx;
    write_at(image, h.e_shoff, first);
    h.e_shnum = 0, h.e_shstrndx = SHN_XINDEX;
    write_at(image, 0, h);
    return image;
}

// The `nth` header among `headers` that `is` picks, changed in the image; false when there is none.
template <class T>
bool change_header(std::string& image, const std::vector<placed<T>>& headers, const std::function<bool(const T&)>& is,
                   int nth, const std::function<void(T&)>& change) {
    for (auto [at, header] : headers) {
        if (is(header) && nth-- == 0) {
            change(header);
            write_at(image, at, header);
            return true;
        }
    }
    return false;
}

inline bool change_segment(std::string& image, ElfW(Word) type, int nth, const std::function<void(ElfW(Phdr) &)>& how) {
    return change_header<ElfW(Phdr)>(
        image, program_headers(image), [&](auto& p) { return p.p_type == type; }, nth, how);
}

// The first entry of the dynamic table with `tag`.
inline bool change_dynamic_entry(std::string& image, ElfW(Sxword) tag, const std::function<void(ElfW(Dyn) &)>& how) {
    return change_header<ElfW(Dyn)>(
        image, dynamic_entries(image), [&](auto& d) { return d.d_tag == tag; }, 0, how);
}

inline bool change_section(std::string& image, ElfW(Word) type, int nth, const std::function<void(ElfW(Shdr) &)>& how) {
    return change_header<ElfW(Shdr)>(
        image, section_headers(image), [&](auto& s) { return s.sh_type == type; }, nth, how);
}

// The section named `name` and where its header lies; none when there is none.
inline std::optional<placed<ElfW(Shdr)>> section_named(const std::string& image, std::string_view name) {
    const auto sections = section_headers(image);
    const auto h = read_at<ElfW(Ehdr)>(image, 0);
    if (h.e_shstrndx >= sections.size()) return std::nullopt;
    const ElfW(Shdr) names = sections[h.e_shstrndx].header;
    for (const auto& s : sections) {
        const std::size_t start = names.sh_offset + s.header.sh_name;
        if (s.header.sh_name < names.sh_size && image.compare(start, name.size() + 1, std::string(name) + '\0') == 0)
            return s;
    }
    return std::nullopt;
}

// The section named `name` changed; false when there is none.
inline bool change_named_section(std::string& image, std::string_view name,
                                 const std::function<void(ElfW(Shdr) &)>& how) {
    auto s = section_named(image, name);
    if (!s) return false;
    how(s->header);
    write_at(image, s->at, s->header);
    return true;
}

// The address of the section named `name`, or `absent`.
inline std::uint64_t section_address(const std::string& image, std::string_view name, std::uint64_t absent = 0) {
    const auto s = section_named(image, name);
    return s ? s->header.sh_addr : absent;
}

// The value of the dynamic table's first entry with `tag`, or `absent`.
inline std::uint64_t dynamic_value(const std::string& image, ElfW(Sxword) tag, std::uint64_t absent = 0) {
    for (auto [at, d] : dynamic_entries(image))
        if (d.d_tag == tag) return d.d_un.d_val;
    return absent;
}

}  // namespace testing_support
