// Random damage of one field of a library's headers (or of the tables behind them): a program header's field, a
// dynamic entry's tag or value, or a section header's field, set to a value drawn as damage comes: zero, a step off
// the value, another value of the headers, an address inside the image, a known tag or type, or any value at all.
#pragma once

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "copy_in_child.h"
#include "elf_image.h"

namespace testing_support {

struct header_field {
    std::size_t at;  // where in the file
    unsigned width;  // in bytes
    std::string name;
    enum kind { number, segment_type, dynamic_tag, section_type, flags } what = number;
};

inline std::vector<header_field> program_header_fields(const std::string& image) {
    std::vector<header_field> fields;
    int n = 0;
    for (auto [at, p] : program_headers(image)) {
        const std::string name = "program header " + std::to_string(n++) + " (type " + std::to_string(p.p_type) + ") ";
        fields.push_back({at + offsetof(ElfW(Phdr), p_type), 4, name + "p_type", header_field::segment_type});
        fields.push_back({at + offsetof(ElfW(Phdr), p_flags), 4, name + "p_flags", header_field::flags});
        for (auto [offset, field] : {std::pair{offsetof(ElfW(Phdr), p_offset), "p_offset"},
                                     {offsetof(ElfW(Phdr), p_vaddr), "p_vaddr"},
                                     {offsetof(ElfW(Phdr), p_paddr), "p_paddr"},
                                     {offsetof(ElfW(Phdr), p_filesz), "p_filesz"},
                                     {offsetof(ElfW(Phdr), p_memsz), "p_memsz"},
                                     {offsetof(ElfW(Phdr), p_align), "p_align"}})
            fields.push_back({at + offset, sizeof(ElfW(Addr)), name + field});
    }
    return fields;
}

inline std::vector<header_field> dynamic_fields(const std::string& image) {
    std::vector<header_field> fields;
    int n = 0;
    for (auto [at, d] : dynamic_entries(image)) {
        const std::string name = "dynamic entry " + std::to_string(n++) + " (tag " + std::to_string(d.d_tag) + ") ";
        fields.push_back({at, sizeof(ElfW(Sxword)), name + "d_tag", header_field::dynamic_tag});
        fields.push_back({at + sizeof(ElfW(Sxword)), sizeof(ElfW(Addr)), name + "d_val"});
    }
    return fields;
}

inline std::vector<header_field> section_header_fields(const std::string& image) {
    std::vector<header_field> fields;
    int n = 0;
    for (auto [at, s] : section_headers(image)) {
        const std::string name = "section header " + std::to_string(n++) + " (type " + std::to_string(s.sh_type) + ") ";
        fields.push_back({at + offsetof(ElfW(Shdr), sh_name), 4, name + "sh_name"});
        fields.push_back({at + offsetof(ElfW(Shdr), sh_type), 4, name + "sh_type", header_field::section_type});
        fields.push_back(
            {at + offsetof(ElfW(Shdr), sh_flags), sizeof(ElfW(Addr)), name + "sh_flags", header_field::flags});
        for (auto [offset, field] : {std::pair{offsetof(ElfW(Shdr), sh_addr), "sh_addr"},
                                     {offsetof(ElfW(Shdr), sh_offset), "sh_offset"},
                                     {offsetof(ElfW(Shdr), sh_size), "sh_size"},
                                     {offsetof(ElfW(Shdr), sh_addralign), "sh_addralign"},
                                     {offsetof(ElfW(Shdr), sh_entsize), "sh_entsize"}})
            fields.push_back({at + offset, sizeof(ElfW(Addr)), name + field});
        fields.push_back({at + offsetof(ElfW(Shdr), sh_link), 4, name + "sh_link"});
        fields.push_back({at + offsetof(ElfW(Shdr), sh_info), 4, name + "sh_info"});
    }
    return fields;
}

// Every 4-byte word of the sections of `types`.
inline std::vector<header_field> section_words(const std::string& image, std::initializer_list<ElfW(Word)> types) {
    std::vector<header_field> fields;
    for (auto [at, s] : section_headers(image)) {
        if (std::find(types.begin(), types.end(), s.sh_type) == types.end()) continue;
        const std::string name = "section of type " + std::to_string(s.sh_type) + " at byte ";
        for (std::size_t b = 0; b + 4 <= s.sh_size; b += 4)
            fields.push_back({s.sh_offset + b, 4, name + std::to_string(b)});
    }
    return fields;
}

// Every word of the version tables the loader walks, the needed and the defined versions. (A symbol's version index
// set to another index the tables define binds the symbol to another version, which no rule can tell from the
// library's own choice, as with a symbol's name.)
inline std::vector<header_field> version_table_fields(const std::string& image) {
    return section_words(image, {SHT_GNU_verneed, SHT_GNU_verdef});
}

// Every word of the symbol hash tables, the GNU and the SysV one: their headers, bloom filters, buckets and chains.
inline std::vector<header_field> hash_table_fields(const std::string& image) {
    return section_words(image, {SHT_HASH, SHT_GNU_HASH});
}

// One field set to one value.
struct header_damage {
    header_field field;
    std::uint64_t value = 0;

    std::string told() const { return field.name + " = " + std::to_string(value); }
};

inline std::uint64_t field_value(const std::string& image, const header_field& f) {
    std::uint64_t v = 0;
    std::memcpy(&v, image.data() + f.at, f.width);
    return v;
}

// Draws damage of the headers of `image`: the program headers, the dynamic table and the section headers in
// equal shares, each field of a kind alike; or of the fields of other kinds given.
class header_damager {
public:
    explicit header_damager(const std::string& image)
        : header_damager(image, {program_header_fields(image), dynamic_fields(image), section_header_fields(image)}) {}
    header_damager(const std::string& image, std::vector<std::vector<header_field>> kinds)
        : image_(image), kinds_(std::move(kinds)), span_(segments_end(image)) {
        for (auto& kind : kinds_)
            for (auto& f : kind) values_.push_back(field_value(image, f));
    }

    header_damage draw(std::mt19937_64& rng) const {
        std::vector<const std::vector<header_field>*> kinds;
        for (auto& k : kinds_)
            if (!k.empty()) kinds.push_back(&k);
        const auto& fields = *kinds[pick(rng, kinds.size())];
        header_damage d{fields[pick(rng, fields.size())]};
        const std::uint64_t v = field_value(image_, d.field);
        constexpr std::int64_t steps[] = {1, -1, 8, -8, 16, -16, 24, -24, 0x1000, -0x1000};
        constexpr std::uint64_t tags[] = {DT_NEEDED,
                                          DT_PLTRELSZ,
                                          DT_PLTGOT,
                                          DT_HASH,
                                          DT_STRTAB,
                                          DT_SYMTAB,
                                          DT_RELA,
                                          DT_RELASZ,
                                          DT_RELAENT,
                                          DT_STRSZ,
                                          DT_SYMENT,
                                          DT_INIT,
                                          DT_FINI,
                                          DT_SONAME,
                                          DT_RPATH,
                                          DT_SYMBOLIC,
                                          DT_REL,
                                          DT_RELSZ,
                                          DT_RELENT,
                                          DT_PLTREL,
                                          DT_DEBUG,
                                          DT_TEXTREL,
                                          DT_JMPREL,
                                          DT_BIND_NOW,
                                          DT_INIT_ARRAY,
                                          DT_FINI_ARRAY,
                                          DT_INIT_ARRAYSZ,
                                          DT_FINI_ARRAYSZ,
                                          DT_RUNPATH,
                                          DT_FLAGS,
                                          DT_PREINIT_ARRAY,
                                          DT_PREINIT_ARRAYSZ,
                                          35,
                                          36,
                                          37,  // DT_RELR...
                                          DT_GNU_HASH,
                                          DT_VERSYM,
                                          DT_RELACOUNT,
                                          DT_RELCOUNT,
                                          DT_FLAGS_1,
                                          DT_VERDEF,
                                          DT_VERDEFNUM,
                                          DT_VERNEED,
                                          DT_VERNEEDNUM,
                                          DT_LOOS,
                                          DT_NULL,
                                          DT_AUXILIARY,
                                          DT_FILTER,
                                          0x60000011};
        constexpr std::uint64_t segment_types[] = {PT_NULL,      PT_LOAD,      PT_DYNAMIC,     PT_INTERP,
                                                   PT_NOTE,      PT_PHDR,      PT_TLS,         PT_GNU_EH_FRAME,
                                                   PT_GNU_STACK, PT_GNU_RELRO, PT_GNU_PROPERTY};
        constexpr std::uint64_t section_types[] = {
            SHT_NULL, SHT_PROGBITS, SHT_SYMTAB,     SHT_STRTAB,      SHT_RELA,       SHT_HASH,       SHT_DYNAMIC,
            SHT_NOTE, SHT_NOBITS,   SHT_REL,        SHT_DYNSYM,      SHT_INIT_ARRAY, SHT_FINI_ARRAY, SHT_PREINIT_ARRAY,
            SHT_RELR, SHT_GNU_HASH, SHT_GNU_verdef, SHT_GNU_verneed, SHT_GNU_versym};
        switch (pick(rng, 7)) {
        case 0: d.value = 0; break;
        case 1: d.value = v + static_cast<std::uint64_t>(steps[pick(rng, std::size(steps))]); break;
        case 2: d.value = values_[pick(rng, values_.size())]; break;  // another value of the headers
        case 3: d.value = pick(rng, span_ + 1); break;                // an address or size inside the image
        case 4: d.value = std::uniform_int_distribution<std::uint64_t>()(rng); break;
        case 5: d.value = v ^ (std::uint64_t{1} << pick(rng, d.field.width * 8)); break;
        default:
            switch (d.field.what) {
            case header_field::dynamic_tag: d.value = tags[pick(rng, std::size(tags))]; break;
            case header_field::segment_type: d.value = segment_types[pick(rng, std::size(segment_types))]; break;
            case header_field::section_type: d.value = section_types[pick(rng, std::size(section_types))]; break;
            default: d.value = v ^ (std::uint64_t{1} << pick(rng, 4)); break;
            }
        }
        if (d.field.width < 8) d.value &= (std::uint64_t{1} << (d.field.width * 8)) - 1;
        return d;
    }

private:
    static std::size_t pick(std::mt19937_64& rng, std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    }

    std::string image_;
    std::vector<std::vector<header_field>> kinds_;
    std::vector<std::uint64_t> values_;
    std::size_t span_;
};

// How the damaged copies fared; a copy that died is told by the seed, its number, the field and the value.
struct damage_tally {
    int refused = 0, worked = 0;
    std::vector<std::string> deaths;
};

// `copies` copies of `image`, each with one field damaged as `damager` draws it from `seed`, written in turn at
// `path` and loaded, used and unloaded in a process of their own by load_and_use.
inline damage_tally load_damaged_copies(const std::string& image, const header_damager& damager,
                                        const std::string& path, std::uint64_t seed, int copies,
                                        const library_use& use) {
    damage_tally tally;
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << image; }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        tally.deaths.push_back("cannot write " + path);
        return tally;
    }
    std::mt19937_64 rng(seed);
    for (int copy = 0; copy < copies; ++copy) {
        const header_damage d = damager.draw(rng);
        bool written = ::pwrite(fd, &d.value, d.field.width, static_cast<off_t>(d.field.at)) ==
                       static_cast<ssize_t>(d.field.width);
        const copy_outcome o = load_and_use(path, use);
        written = ::pwrite(fd, image.data() + d.field.at, d.field.width, static_cast<off_t>(d.field.at)) ==
                      static_cast<ssize_t>(d.field.width) &&
                  written;
        if (!written) tally.deaths.push_back("cannot write " + path);
        if (o.end == copy_outcome::refused) ++tally.refused;
        if (o.end == copy_outcome::worked) ++tally.worked;
        if (o.end == copy_outcome::died)
            tally.deaths.push_back("seed " + std::to_string(seed) + ", copy " + std::to_string(copy) + ": " + d.told() +
                                   ": " + o.told());
    }
    ::close(fd);
    return tally;
}

// ... with one field of its headers damaged.
inline damage_tally load_damaged_copies(const std::string& image, const std::string& path, std::uint64_t seed,
                                        int copies, const library_use& use) {
    return load_damaged_copies(image, header_damager(image), path, seed, copies, use);
}

}  // namespace testing_support
