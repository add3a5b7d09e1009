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
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "copy_in_child.h"
#include "elf_image.h"

namespace testing_support {

// A value of the headers with its name, as elf.h spells it.
struct named_value {
    std::uint64_t value;
    const char* name;
};
#define DD_NAMED(v) \
    named_value { v, #v }

// The tags, segment types and section types that damage sets a field of their kind to (in the order it draws
// them), which also name the fields.
inline constexpr named_value dynamic_tags[] = {
    DD_NAMED(DT_NEEDED),        DD_NAMED(DT_PLTRELSZ),   DD_NAMED(DT_PLTGOT),        DD_NAMED(DT_HASH),
    DD_NAMED(DT_STRTAB),        DD_NAMED(DT_SYMTAB),     DD_NAMED(DT_RELA),          DD_NAMED(DT_RELASZ),
    DD_NAMED(DT_RELAENT),       DD_NAMED(DT_STRSZ),      DD_NAMED(DT_SYMENT),        DD_NAMED(DT_INIT),
    DD_NAMED(DT_FINI),          DD_NAMED(DT_SONAME),     DD_NAMED(DT_RPATH),         DD_NAMED(DT_SYMBOLIC),
    DD_NAMED(DT_REL),           DD_NAMED(DT_RELSZ),      DD_NAMED(DT_RELENT),        DD_NAMED(DT_PLTREL),
    DD_NAMED(DT_DEBUG),         DD_NAMED(DT_TEXTREL),    DD_NAMED(DT_JMPREL),        DD_NAMED(DT_BIND_NOW),
    DD_NAMED(DT_INIT_ARRAY),    DD_NAMED(DT_FINI_ARRAY), DD_NAMED(DT_INIT_ARRAYSZ),  DD_NAMED(DT_FINI_ARRAYSZ),
    DD_NAMED(DT_RUNPATH),       DD_NAMED(DT_FLAGS),      DD_NAMED(DT_PREINIT_ARRAY), DD_NAMED(DT_PREINIT_ARRAYSZ),
    {35, "DT_RELRSZ"},          {36, "DT_RELR"},         {37, "DT_RELRENT"},         DD_NAMED(DT_GNU_HASH),
    DD_NAMED(DT_VERSYM),        DD_NAMED(DT_RELACOUNT),  DD_NAMED(DT_RELCOUNT),      DD_NAMED(DT_FLAGS_1),
    DD_NAMED(DT_VERDEF),        DD_NAMED(DT_VERDEFNUM),  DD_NAMED(DT_VERNEED),       DD_NAMED(DT_VERNEEDNUM),
    DD_NAMED(DT_LOOS),          DD_NAMED(DT_NULL),       DD_NAMED(DT_AUXILIARY),     DD_NAMED(DT_FILTER),
    {0x60000011, "0x60000011"},  // another system's packed relocations
};
inline constexpr named_value segment_types[] = {
    DD_NAMED(PT_NULL),      DD_NAMED(PT_LOAD),      DD_NAMED(PT_DYNAMIC),      DD_NAMED(PT_INTERP),
    DD_NAMED(PT_NOTE),      DD_NAMED(PT_PHDR),      DD_NAMED(PT_TLS),          DD_NAMED(PT_GNU_EH_FRAME),
    DD_NAMED(PT_GNU_STACK), DD_NAMED(PT_GNU_RELRO), DD_NAMED(PT_GNU_PROPERTY),
};
inline constexpr named_value section_types[] = {
    DD_NAMED(SHT_NULL),       DD_NAMED(SHT_PROGBITS),      DD_NAMED(SHT_SYMTAB),     DD_NAMED(SHT_STRTAB),
    DD_NAMED(SHT_RELA),       DD_NAMED(SHT_HASH),          DD_NAMED(SHT_DYNAMIC),    DD_NAMED(SHT_NOTE),
    DD_NAMED(SHT_NOBITS),     DD_NAMED(SHT_REL),           DD_NAMED(SHT_DYNSYM),     DD_NAMED(SHT_INIT_ARRAY),
    DD_NAMED(SHT_FINI_ARRAY), DD_NAMED(SHT_PREINIT_ARRAY), DD_NAMED(SHT_RELR),       DD_NAMED(SHT_GNU_HASH),
    DD_NAMED(SHT_GNU_verdef), DD_NAMED(SHT_GNU_verneed),   DD_NAMED(SHT_GNU_versym),
};
#undef DD_NAMED

// `v` by its name in `names`, or as a number where it has none there.
template <std::size_t N>
std::string name_of(const named_value (&names)[N], std::uint64_t v) {
    for (const named_value& n : names)
        if (n.value == v) return n.name;
    return std::to_string(v);
}

struct header_field {
    std::size_t at;  // where in the file
    unsigned width;  // in bytes
    std::string name;
    enum kind { number, segment_type, dynamic_tag, section_type, flags } what = number;
    std::string group = name;  // the name of such fields of every entry: a dynamic entry's, whatever its place
};

inline std::vector<header_field> program_header_fields(const std::string& image) {
    std::vector<header_field> fields;
    int n = 0;
    for (auto [at, p] : program_headers(image)) {
        const std::string name =
            "program header " + std::to_string(n++) + " (" + name_of(segment_types, p.p_type) + ") ";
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
        const std::string tag = "(" + name_of(dynamic_tags, static_cast<std::uint64_t>(d.d_tag)) + ") ";
        const std::string name = "dynamic entry " + std::to_string(n++) + " " + tag;
        fields.push_back(
            {at, sizeof(ElfW(Sxword)), name + "d_tag", header_field::dynamic_tag, "dynamic entry " + tag + "d_tag"});
        fields.push_back({at + sizeof(ElfW(Sxword)), sizeof(ElfW(Addr)), name + "d_val", header_field::number,
                          "dynamic entry " + tag + "d_val"});
    }
    return fields;
}

inline std::vector<header_field> section_header_fields(const std::string& image) {
    std::vector<header_field> fields;
    int n = 0;
    for (auto [at, s] : section_headers(image)) {
        const std::string name =
            "section header " + std::to_string(n++) + " (" + name_of(section_types, s.sh_type) + ") ";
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
    // The damage of such fields of every entry: a tag by the one it was set to.
    std::string group() const {
        return field.what == header_field::dynamic_tag ? field.group + " = " + name_of(dynamic_tags, value)
                                                       : field.group;
    }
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
        switch (pick(rng, 7)) {
        case 0: d.value = 0; break;
        case 1: d.value = v + static_cast<std::uint64_t>(steps[pick(rng, std::size(steps))]); break;
        case 2: d.value = values_[pick(rng, values_.size())]; break;  // another value of the headers
        case 3: d.value = pick(rng, span_ + 1); break;                // an address or size inside the image
        case 4: d.value = std::uniform_int_distribution<std::uint64_t>()(rng); break;
        case 5: d.value = v ^ (std::uint64_t{1} << pick(rng, d.field.width * 8)); break;
        default:
            switch (d.field.what) {
            case header_field::dynamic_tag: d.value = dynamic_tags[pick(rng, std::size(dynamic_tags))].value; break;
            case header_field::segment_type: d.value = segment_types[pick(rng, std::size(segment_types))].value; break;
            case header_field::section_type: d.value = section_types[pick(rng, std::size(section_types))].value; break;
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

// How the damaged copies fared; a copy that died is told by the seed, its number, the field and the value, and its
// damage is kept (a copy that could not be written ends the run, told last).
struct damage_tally {
    int refused = 0, worked = 0;
    std::vector<std::string> deaths;
    std::vector<header_damage> fatal;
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
        if (!written) {
            tally.deaths.push_back("cannot write " + path);
            break;
        }
        if (o.end == copy_outcome::refused) ++tally.refused;
        if (o.end == copy_outcome::worked) ++tally.worked;
        if (o.end == copy_outcome::died) {
            tally.deaths.push_back("seed " + std::to_string(seed) + ", copy " + std::to_string(copy) + ": " + d.told() +
                                   ": " + o.told());
            tally.fatal.push_back(d);
        }
    }
    ::close(fd);
    return tally;
}

// `image` with the damage `d`, written at `path` and loaded, used and unloaded in a process of its own; none when
// it could not be written.
inline std::optional<copy_outcome> load_with_damage(std::string image, const header_damage& d, const std::string& path,
                                                    const library_use& use) {
    std::memcpy(image.data() + d.field.at, &d.value, d.field.width);
    if (!(std::ofstream(path, std::ios::binary | std::ios::trunc) << image)) return std::nullopt;
    return load_and_use(path, use);
}

// ... with one field of its headers damaged.
inline damage_tally load_damaged_copies(const std::string& image, const std::string& path, std::uint64_t seed,
                                        int copies, const library_use& use) {
    return load_damaged_copies(image, header_damager(image), path, seed, copies, use);
}

}  // namespace testing_support
