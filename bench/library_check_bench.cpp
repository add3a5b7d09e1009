// What the check of a library file's headers costs before the system loader maps it: the product as built, and
// copies whose headers ask the check to read more than the file holds, which it may read no more than a few times.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "elf_check.h"
#include "elf_image.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

std::string product() {
    std::ifstream in(DD_LIBRARY_PATH, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// The product with `count` more section headers, each a symbol table over the whole file: its section headers
// written anew at its end with those after them.
std::string with_symbol_tables(std::string image, std::size_t count) {
    auto h = read_at<ElfW(Ehdr)>(image, 0);
    std::string headers = image.substr(h.e_shoff, std::size_t{h.e_shnum} * sizeof(ElfW(Shdr)));
    image.resize((image.size() + 7) / 8 * 8);
    const std::size_t at = image.size();
    ElfW(Shdr) symbols{};
    symbols.sh_type = SHT_SYMTAB, symbols.sh_size = at / sizeof(ElfW(Sym)) * sizeof(ElfW(Sym));
    symbols.sh_entsize = sizeof(ElfW(Sym)), symbols.sh_addralign = 8;
    for (std::size_t i = 0; i < count; ++i)
        headers.append(reinterpret_cast<const char*>(&symbols), sizeof symbols);
    image += headers;
    h.e_shoff = at, h.e_shnum = static_cast<ElfW(Half)>(h.e_shnum + count);
    write_at(image, 0, h);
    return image;
}

// Checks the file `image` is written as, once an iteration.
void check(benchmark::State& state, const std::string& image) {
    const fs::path file = fs::temp_directory_path() / ("t88-check-" + std::to_string(::getpid()) + ".so");
    std::ofstream(file, std::ios::binary) << image;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    fs::remove(file);
    if (fd < 0) return state.SkipWithError("the copy could not be written");
    std::string reason;
    for (auto _ : state) benchmark::DoNotOptimize(comrt::check_library_file(fd, &reason));
    state.SetLabel(reason.empty() ? "loads" : reason);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
    ::close(fd);
}

void CheckTheProduct(benchmark::State& state) { check(state, product()); }
BENCHMARK(CheckTheProduct)->Unit(benchmark::kMicrosecond);

// 20,000 symbol tables over the whole file: read whole for each function the loader calls, they cost 48,540 M
// instructions.
void CheckTheProductWithManySymbolTables(benchmark::State& state) {
    check(state, with_symbol_tables(product(), static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(CheckTheProductWithManySymbolTables)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
