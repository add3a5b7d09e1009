#include "elf_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <ranges>

namespace comrt::elf {

std::uint64_t page_size() { return static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)); }

std::optional<page_range> read_only_pages(const ElfW(Phdr) & relro) {
    const std::uint64_t page = page_size();
    if (relro.p_vaddr + relro.p_memsz < relro.p_vaddr) return std::nullopt;
    return page_range{relro.p_vaddr / page * page, (relro.p_vaddr + relro.p_memsz) / page * page};
}

// ---- the image ------------------------------------------------------------------------------------------------

const ElfW(Phdr) * image_layout::in_memory(std::uint64_t address, std::uint64_t size) const {
    // The loads are in order and apart: only the last that starts at or before `address` can hold it.
    auto after = std::ranges::upper_bound(loads, address, {}, &ElfW(Phdr)::p_vaddr);
    if (after == loads.begin()) return nullptr;
    const ElfW(Phdr)& l = *std::prev(after);
    return inside(address - l.p_vaddr, size, l.p_memsz) ? &l : nullptr;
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

std::uint64_t image_layout::file_bytes_from(std::uint64_t address) const {
    const ElfW(Phdr)* l = in_memory(address, 0);
    return l && address - l->p_vaddr < l->p_filesz ? l->p_filesz - (address - l->p_vaddr) : 0;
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

std::optional<std::string_view> string_table::at(std::uint64_t offset) const {
    const auto end = std::ranges::lower_bound(ends, offset);
    if (end == ends.end()) return std::nullopt;
    return std::string_view(bytes.data() + offset, *end - offset);
}

// ---- the file -------------------------------------------------------------------------------------------------

library_file::library_file(int fd, std::uint64_t size) : fd_(fd), size_(size) {
    read(&header_, std::min<std::uint64_t>(sizeof header_, size_), 0);
}

std::string_view library_file::identification() const {
    return {reinterpret_cast<const char*>(header_.e_ident), std::min<std::uint64_t>(EI_NIDENT, size_)};
}

bool library_file::read(void* buffer, std::uint64_t count, std::uint64_t offset) const {
    if (!inside(offset, count, size_)) return false;
    auto* p = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        ssize_t n = ::pread(fd_, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw unreadable();
        p += n;
        count -= static_cast<std::uint64_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

const std::vector<ElfW(Phdr)>& library_file::segments() const {
    if (!segments_) {
        segments_.emplace(header_.e_phnum);
        read(segments_->data(), segments_->size() * sizeof(ElfW(Phdr)), header_.e_phoff);
    }
    return *segments_;
}

const image_layout& library_file::image() const {
    if (!image_) {
        image_.emplace();
        for (const ElfW(Phdr) & p : segments())
            if (p.p_type == PT_LOAD) image_->loads.push_back(p);
    }
    return *image_;
}

const ElfW(Phdr) * library_file::segment(ElfW(Word) type) const {
    auto found = std::ranges::find(segments() | std::views::reverse, type, &ElfW(Phdr)::p_type);
    return found == segments().rend() ? nullptr : &*found;
}

const ElfW(Phdr) * library_file::thread_local_data() const {
    const ElfW(Phdr)* tls = segment(PT_TLS);
    return tls && tls->p_memsz > 0 ? tls : nullptr;
}

std::span<const ElfW(Dyn)> library_file::dynamic_table() const {
    if (!dynamic_table_) {
        const ElfW(Phdr)& dynamic = *segment(PT_DYNAMIC);
        std::vector<ElfW(Dyn)> table(dynamic.p_filesz / sizeof(ElfW(Dyn)));
        read(table.data(), table.size() * sizeof(ElfW(Dyn)), dynamic.p_offset);
        auto end = std::ranges::find(table, DT_NULL, &ElfW(Dyn)::d_tag);
        if (end != table.end()) table.erase(std::next(end), table.end());
        dynamic_table_ = std::move(table);
    }
    const bool ends = !dynamic_table_->empty() && dynamic_table_->back().d_tag == DT_NULL;
    return {dynamic_table_->data(), dynamic_table_->size() - (ends ? 1 : 0)};
}

bool library_file::dynamic_table_ends() const {
    dynamic_table();
    return !dynamic_table_->empty() && dynamic_table_->back().d_tag == DT_NULL;
}

const dynamic_values& library_file::values() const {
    if (!values_) values_.emplace(dynamic_table());
    return *values_;
}

const library_file::section_table& library_file::section_headers() const {
    if (!section_table_) {
        const ElfW(Ehdr)& h = header_;
        section_table t{h.e_shoff != 0 || h.e_shnum != 0, h.e_shoff, h.e_shnum, h.e_shstrndx};
        // A file with more sections than e_shnum counts, or a names' index past what e_shstrndx holds, gives the
        // number in its first section header's size and the index in its link.
        ElfW(Shdr) first{};
        if (t.present && (h.e_shnum == 0 || h.e_shstrndx == SHN_XINDEX) && h.e_shoff != 0 &&
            h.e_shentsize == sizeof first && read(&first, sizeof first, h.e_shoff)) {
            if (h.e_shnum == 0) t.count = first.sh_size;
            if (h.e_shstrndx == SHN_XINDEX) t.names = first.sh_link;
        }
        section_table_ = t;
    }
    return *section_table_;
}

const std::vector<ElfW(Shdr)>& library_file::sections() const {
    if (!sections_) {
        sections_.emplace();
        const section_table& t = section_headers();
        if (t.present && header_.e_shentsize == sizeof(ElfW(Shdr)) && t.in_file(size_)) {
            sections_->resize(t.count);
            read(sections_->data(), t.count * sizeof(ElfW(Shdr)), t.offset);
        }
        for (const ElfW(Shdr) & s : *sections_)
            if (s.sh_flags & SHF_ALLOC) by_address_.push_back(&s);
        std::ranges::stable_sort(by_address_, {}, [](const ElfW(Shdr) * s) { return s->sh_addr; });
    }
    return *sections_;
}

std::span<const ElfW(Shdr) * const> library_file::starting_at(std::uint64_t address) const {
    sections();
    return std::ranges::equal_range(by_address_, address, {}, [](const ElfW(Shdr) * s) { return s->sh_addr; });
}

const ElfW(Shdr) * library_file::section_at(std::uint64_t address, std::span<const ElfW(Word)> types) const {
    for (const ElfW(Shdr) * s : starting_at(address))
        if (std::ranges::find(types, s->sh_type) != types.end()) return s;
    return nullptr;
}

bool library_file::section_names_readable() const {
    if (!section_names_) {
        section_names_.emplace();
        const std::uint64_t index = section_headers().names;
        if (index < sections().size() && sections()[index].sh_type == SHT_STRTAB) {
            const ElfW(Shdr)& names = sections()[index];
            if (inside(names.sh_offset, names.sh_size, size_)) {
                std::vector<char> bytes(names.sh_size);
                read(bytes.data(), names.sh_size, names.sh_offset);
                if (!bytes.empty() && bytes.back() == '\0') section_names_ = std::move(bytes);
            }
        }
    }
    return !section_names_->empty();
}

std::string_view library_file::section_name(const ElfW(Shdr) & s) const {
    section_names_readable();
    return s.sh_name < section_names_->size() ? std::string_view(section_names_->data() + s.sh_name)
                                              : std::string_view();
}

const string_table* library_file::strings() const {
    if (!strings_) {
        strings_.emplace();
        if (auto bytes = read_image<char>(values().value(DT_STRTAB), values().value(DT_STRSZ))) {
            string_table strings{std::move(*bytes), {}};
            for (std::uint64_t i = 0; i < strings.bytes.size(); ++i)
                if (strings.bytes[i] == '\0') strings.ends.push_back(i);
            strings_->emplace(std::move(strings));
        }
    }
    return *strings_ ? &**strings_ : nullptr;
}

namespace {

// The GNU hash table's layout. The whole table, from its header through its bloom words and buckets to the end of
// its latest chain, lies in the part of one loadable segment that the file gives, where the loader reads every word
// of it in a lookup.
void read_gnu_hash(const library_file& file, hash_table& hash) {
    hash.fault = hash_fault::unusable;
    const auto header = file.read_image<std::uint32_t>(hash.address, 4);
    if (!header) return;
    // The loader asserts a power of two of bloom words, takes none for all of them, and divides by the number of
    // buckets.
    const std::uint64_t bloom = (*header)[2];
    if (bloom == 0 || (bloom & (bloom - 1)) != 0 || (*header)[0] == 0) return;
    const std::uint64_t given = file.image().file_bytes_from(hash.address) / 4;  // the words it may take
    const std::uint64_t buckets_at = 4 + bloom * (sizeof(ElfW(Addr)) / 4), chains = buckets_at + (*header)[0];
    if (chains > given) return;
    const auto buckets = file.read_image<std::uint32_t>(hash.address + 4 * buckets_at, (*header)[0]);
    if (!buckets) return;
    hash.first = (*header)[1];
    std::uint64_t latest = 0;
    bool below_first = false;
    for (std::uint32_t b : *buckets) {
        below_first = below_first || (b != 0 && b < hash.first);
        latest = std::max<std::uint64_t>(latest, b);
    }
    if (latest < hash.first) {  // no bucket leads to a chain
        hash.fault = below_first ? hash_fault::beyond_symbols : hash_fault::none;
        hash.words = chains, hash.symbols = hash.first;
        return;
    }
    // The latest bucket's chain, read in growing parts as far as the table may run: a chain that runs on past that
    // is one the loader cannot use (it reads it to count the symbols).
    std::uint64_t symbol = latest;
    for (std::uint64_t part = 16;; part *= 2) {
        const std::uint64_t word = chains + (symbol - hash.first);
        if (word >= given) return;
        const auto words = file.read_image<std::uint32_t>(hash.address + 4 * word, std::min(part, given - word));
        if (!words) return;
        for (std::uint32_t w : *words) {
            if (w & 1) {  // the chain's last
                hash.fault = below_first ? hash_fault::beyond_symbols : hash_fault::none;
                hash.symbols = symbol + 1;
                hash.words = chains + (symbol + 1 - hash.first);
                return;
            }
            ++symbol;
        }
    }
}

// The SysV hash table: its header, buckets and chains in the part of one loadable segment that the file gives, each
// entry below the number of chains (which is the number of symbols), and no chain running back into itself. The
// loader walks a bucket's chain until it reaches 0.
void read_sysv_hash(const library_file& file, hash_table& hash) {
    hash.fault = hash_fault::unusable;
    const auto header = file.read_image<std::uint32_t>(hash.address, 2);
    if (!header || (*header)[0] == 0) return;  // the loader divides by the number of buckets
    const std::uint64_t buckets = (*header)[0], symbols = (*header)[1];
    const auto table = file.read_image<std::uint32_t>(hash.address, 2 + buckets + symbols);
    if (!table) return;
    const std::span<const std::uint32_t> entries(table->data() + 2, buckets + symbols);
    hash.words = 2 + buckets + symbols, hash.symbols = symbols;
    hash.fault = hash_fault::beyond_symbols;
    if (std::ranges::any_of(entries, [&](std::uint32_t e) { return e >= symbols; })) return;
    // Each symbol marked by the bucket whose chain reached it first: a chain that reaches a symbol of its own
    // bucket again loops, one that reaches another bucket's goes on as that one did. Every symbol is walked once.
    hash.fault = hash_fault::loops;
    const std::span<const std::uint32_t> chain = entries.subspan(buckets);
    std::vector<std::uint32_t> reached_by(symbols);
    for (std::uint32_t b = 0; b < buckets; ++b) {
        for (std::uint32_t y = entries[b]; y != 0; y = chain[y]) {
            if (reached_by[y] == b + 1) return;
            if (reached_by[y] != 0) break;
            reached_by[y] = b + 1;
        }
    }
    hash.fault = hash_fault::none;
}

}  // namespace

hash_table read_hash_table(const library_file& file, ElfW(Sxword) tag) {
    hash_table hash;
    hash.given = file.values().given(tag);
    hash.gnu = tag == DT_GNU_HASH;
    hash.address = file.values().value(tag);
    if (hash.given && hash.gnu) {
        read_gnu_hash(file, hash);
    } else if (hash.given) {
        read_sysv_hash(file, hash);
    }
    return hash;
}

const hash_table& library_file::hash() const {
    if (!hash_) hash_ = read_hash_table(*this, values().given(DT_GNU_HASH) ? DT_GNU_HASH : DT_HASH);
    return *hash_;
}

version_fault library_file::versions() const {
    if (!versions_) versions_ = walk_versions(*this);
    return *versions_;
}

}  // namespace comrt::elf
