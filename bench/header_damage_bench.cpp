// Random damage of one field of the headers of the product and of a small library built by this build's
// compiler and linker, many more copies than the test takes, each loaded, used on two threads and unloaded in a
// process of its own: how many were refused, how many worked, and every copy that killed its process. Then the
// product stripped of its section headers, its program headers and dynamic table damaged alike: what only section
// headers tell is left to the system loader there, so its deaths are listed but do not fail the run.
//
//     ddbench_header_damage [COPIES [SEED]]      (2000 copies of each, seed 1)
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "copy_in_child.h"
#include "header_damage.h"
#include "small_library.h"

using namespace testing_support;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const int copies = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const fs::path dir = fs::temp_directory_path() / ("t88-damage-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ifstream in(DD_LIBRARY_PATH, std::ios::binary);
    const std::string product{std::istreambuf_iterator<char>(in), {}};
    struct subject {
        const char* name;
        std::string image;
        library_use use;
        bool deaths_fail;
    };
    const subject subjects[] = {
        {"product", product, use_product, true},
        {"small library", build_small_library(DD_CXX_COMPILER, DD_SHARED_LINKER_FLAGS, dir / "small.so", {}),
         use_small_library, true},
        {"product without section headers", product.empty() ? product : without_section_headers(product), use_product,
         false},
    };
    std::size_t deaths = 0;
    for (const auto& [name, image, use, deaths_fail] : subjects) {
        if (image.empty()) {
            std::cerr << name << ": could not be read or built\n";
            fs::remove_all(dir);
            return 2;
        }
        const auto start = std::chrono::steady_clock::now();
        const damage_tally tally = load_damaged_copies(image, (dir / "copy.so").string(), seed, copies, use);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::cout << name << ", seed " << seed << ": " << copies << " copies, " << tally.refused << " refused, "
                  << tally.worked << " loaded and used, " << tally.deaths.size() << " crashes (" << took.count()
                  << " s)\n";
        for (const std::string& death : tally.deaths) std::cout << "  " << death << "\n";
        if (deaths_fail) deaths += tally.deaths.size();
    }
    fs::remove_all(dir);
    return deaths == 0 ? 0 : 1;
}
