// What the check of a library file's headers costs before the system loader maps it, in time and in the most memory
// it holds at once: the product as built, copies whose headers ask the check to read more than the file holds, which
// it may read no more than a few times, and a file of a million section headers.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "elf_check.h"
#include "elf_image.h"

// The memory the program holds, counted by every allocation and release, and the most it held since it was last
// set back.
namespace {
std::atomic<std::size_t> held{0}, most_held{0};
}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    const std::size_t now =
        held.fetch_add(::malloc_usable_size(p), std::memory_order_relaxed) + ::malloc_usable_size(p);
    for (std::size_t most = most_held.load(std::memory_order_relaxed);
         now > most && !most_held.compare_exchange_weak(most, now, std::memory_order_relaxed);) {}
    return p;
}
// Kept out of line: inlined where the memory was allocated, it would have the compiler see a release by free() of
// memory allocated by operator new, which it warns of.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    if (!p) return;
    held.fetch_sub(::malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

std::string product() {
    std::ifstream in(DD_LIBRARY_PATH, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// The product with `count` more section headers, each `added`: its section headers written anew at its end with
// those after them, counted by the first of them where they are more than the ELF header can count.
std::string with_sections(std::string image, std::size_t count, const ElfW(Shdr) & added) {
    auto h = read_at<ElfW(Ehdr)>(image, 0);
    std::string headers = image.substr(h.e_shoff, std::size_t{h.e_shnum} * sizeof(ElfW(Shdr)));
    image.resize((image.size() + 7) / 8 * 8);
    const std::size_t at = image.size(), all = h.e_shnum + count;
    for (std::size_t i = 0; i < count; ++i) headers.append(reinterpret_cast<const char*>(&added), sizeof added);
    image += headers;
    h.e_shoff = at, h.e_shnum = static_cast<ElfW(Half)>(all);
    write_at(image, 0, h);
    return all < SHN_LORESERVE ? image : counted_by_the_first_section_header(image, all);
}

// A symbol table over the whole of the product.
ElfW(Shdr) symbol_table_over(const std::string& image) {
    ElfW(Shdr) symbols{};
    symbols.sh_type = SHT_SYMTAB, symbols.sh_size = image.size() / sizeof(ElfW(Sym)) * sizeof(ElfW(Sym));
    symbols.sh_entsize = sizeof(ElfW(Sym)), symbols.sh_addralign = 8;
    return symbols;
}

// Checks the file `image` is written as, once an iteration.
void check(benchmark::State& state, const std::string& image) {
    const fs::path file = fs::temp_directory_path() / ("t88-check-" + std::to_string(::getpid()) + ".so");
    std::ofstream(file, std::ios::binary) << image;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    fs::remove(file);
    if (fd < 0) return state.SkipWithError("the copy could not be written");
    std::string reason;
    std::size_t most = 0;
    for (auto _ : state) {
        const std::size_t before = held.load(std::memory_order_relaxed);
        most_held.store(before, std::memory_order_relaxed);
        benchmark::DoNotOptimize(comrt::check_library_file(fd, &reason));
        most = std::max(most, most_held.load(std::memory_order_relaxed) - before);
    }
    state.SetLabel(reason.empty() ? "loads" : reason);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
    state.counters["file_bytes"] = static_cast<double>(image.size());
    state.counters["memory_at_most"] = static_cast<double>(most);
    ::close(fd);
}

void CheckTheProduct(benchmark::State& state) { check(state, product()); }
BENCHMARK(CheckTheProduct)->Unit(benchmark::kMicrosecond);

// 20,000 symbol tables over the whole file: read whole for each function the loader calls, they cost 48,540 M
// instructions.
void CheckTheProductWithManySymbolTables(benchmark::State& state) {
    const std::string image = product();
    check(state, with_sections(image, static_cast<std::size_t>(state.range(0)), symbol_table_over(image)));
}
BENCHMARK(CheckTheProductWithManySymbolTables)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A million section headers in all, the product's and empty ones after them, which the check reads whole.
void CheckAFileOfAMillionSectionHeaders(benchmark::State& state) {
    const std::string image = product();
    const std::size_t own = read_at<ElfW(Ehdr)>(image, 0).e_shnum;
    check(state, with_sections(image, 1'000'000 - own, ElfW(Shdr){.sh_type = SHT_PROGBITS}));
}
BENCHMARK(CheckAFileOfAMillionSectionHeaders)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
