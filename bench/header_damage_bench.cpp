// Random damage of one field of library files' headers, many more copies than the test takes, each loaded, used on
// two threads and unloaded in a process of its own: how many were refused, how many worked, and every copy that
// killed its process, with those deaths counted by the field damaged.
//
// The subjects are the product and a small library built by this build's compiler and linker, each as built or
// stripped of its section headers. Stripped, what only section headers tell is left to the system loader: its
// deaths are listed, each with what the same damage does to the library with its section headers, but only a
// death of a library with its section headers fails the run.
//
//     ddbench_header_damage [--program-headers] [--subject NAME]... [COPIES [SEED]]
//
// 2000 copies of each subject, seed 1, the subjects product, small and product-stripped unless others are named;
// with --program-headers, the program headers alone are damaged.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "command_line.h"
#include "copy_in_child.h"
#include "header_damage.h"
#include "small_library.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr const char* usage = "[--program-headers] [--subject NAME]... [COPIES [SEED]]";

struct subject {
    const char* name;
    const char* words;
    bool small, stripped;
};

constexpr subject subjects[] = {
    {"product", "product", false, false},
    {"small", "small library", true, false},
    {"product-stripped", "product without section headers", false, true},
    {"small-stripped", "small library without section headers", true, true},
};

// The deaths of `tally` counted by the field damaged, the most first.
void print_by_field(const damage_tally& tally) {
    std::map<std::string, int> by_field;
    for (const header_damage& d : tally.fatal) ++by_field[d.group()];
    std::multimap<int, std::string, std::greater<>> most_first;
    for (const auto& [field, deaths] : by_field) most_first.emplace(deaths, field);
    std::cout << "  by field:\n";
    for (const auto& [deaths, field] : most_first) std::cout << "    " << deaths << " " << field << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Damages one field of a library's headers at random in each copy, and loads each in a process of "
        "its own"};
    int copies = 2000;
    std::uint64_t seed = 1;
    bool program_headers_only = false;
    std::vector<std::string> chosen;
    std::vector<std::string> names;
    for (const subject& s : subjects) names.push_back(s.name);
    app.add_option("COPIES", copies, "copies of each subject (2000)")->check(CLI::PositiveNumber);
    app.add_option("SEED", seed, "the seed the damage is drawn from (1)");
    app.add_flag("--program-headers", program_headers_only, "damage the program headers alone");
    app.add_option("--subject", chosen, "a library to damage (product, small and product-stripped unless named)")
        ->check(CLI::IsMember(names))
        ->allow_extra_args(false);
    if (const auto status = refused_arguments(app, argc, argv, "ddbench_header_damage", usage)) return *status;
    if (chosen.empty()) chosen = {"product", "small", "product-stripped"};

    const fs::path dir = fs::temp_directory_path() / ("t88-damage-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ifstream in(DD_LIBRARY_PATH, std::ios::binary);
    const std::string product{std::istreambuf_iterator<char>(in), {}};
    std::string small;
    std::size_t deaths = 0;
    for (const subject& s : subjects) {
        if (std::ranges::find(chosen, s.name) == chosen.end()) continue;
        if (s.small && small.empty())
            small = build_small_library(DD_CXX_COMPILER, DD_SHARED_LINKER_FLAGS, dir / "small.so", {});
        const std::string& whole = s.small ? small : product;
        if (whole.empty()) {
            std::cerr << s.words << ": could not be read or built\n";
            fs::remove_all(dir);
            return 2;
        }
        const std::string image = s.stripped ? without_section_headers(whole) : whole;
        const header_damager damager =
            program_headers_only ? header_damager(image, {program_header_fields(image)}) : header_damager(image);
        const library_use& use = s.small ? use_small_library : use_product;
        const auto start = std::chrono::steady_clock::now();
        const damage_tally tally = load_damaged_copies(image, damager, (dir / "copy.so").string(), seed, copies, use);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::cout << s.words << ", seed " << seed << ": " << copies << " copies"
                  << (program_headers_only ? " (program headers alone)" : "") << ", " << tally.refused << " refused, "
                  << tally.worked << " loaded and used, " << tally.deaths.size() << " crashes (" << took.count()
                  << " s)\n";
        if (!s.stripped) {
            for (const std::string& death : tally.deaths) std::cout << "  " << death << "\n";
            deaths += tally.deaths.size();
        } else {
            // The same damage of the library with its section headers, which lie past what was damaged.
            int refused = 0, worked = 0, died = 0;
            for (std::size_t i = 0; i < tally.deaths.size(); ++i) {
                std::cout << "  " << tally.deaths[i];
                if (i < tally.fatal.size()) {
                    const auto o = load_with_damage(whole, tally.fatal[i], (dir / "whole.so").string(), use);
                    std::cout << "; with its section headers: " << (o ? o->told() : "could not be written");
                    if (o)
                        (o->end == copy_outcome::refused ? refused : o->end == copy_outcome::worked ? worked : died)++;
                    if (!o || o->end == copy_outcome::died) ++deaths;
                } else {
                    ++deaths;  // a copy that could not be written, which ended the run
                }
                std::cout << "\n";
            }
            if (!tally.fatal.empty())
                std::cout << "  the same damages with its section headers: " << refused << " refused, " << worked
                          << " loaded and used, " << died << " crashes\n";
        }
        if (!tally.fatal.empty()) print_by_field(tally);
    }
    fs::remove_all(dir);
    return deaths == 0 ? 0 : 1;
}
