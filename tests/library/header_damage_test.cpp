// Random damage of one field of a library's headers (a program header, a dynamic entry's tag or value, a section
// header), each copy loaded, used on two threads and unloaded in a process of its own: it is refused or it works,
// and no copy kills its process. The product and the small library built by this build's compiler and linker;
// bench/header_damage_bench.cpp runs many more.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "copy_in_child.h"
#include "header_damage.h"
#include "library_fixture.h"
#include "small_library.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The seed of the damage; DD_DAMAGE_SEED gives another, to repeat a run that failed elsewhere.
std::uint64_t damage_seed() {
    const char* given = std::getenv("DD_DAMAGE_SEED");
    return given ? std::strtoull(given, nullptr, 10) : 8815;
}

class RandomDamage : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("t88-damage-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // `copies` damaged copies of `image` (its headers, or the fields `damaged` gives): none dies, and the damage
    // drawn both refuses and spares some.
    void expect_no_death(const char* name, const std::string& image, int copies, const library_use& use,
                         const std::vector<header_field>& damaged = {}) {
        ASSERT_FALSE(image.empty()) << name << " could not be read or built";
        const std::uint64_t seed = damage_seed();
        const header_damager damager = damaged.empty() ? header_damager(image) : header_damager(image, {damaged});
        const damage_tally tally =
            load_damaged_copies(image, damager, (dir_ / (std::string(name) + ".so")).string(), seed, copies, use);
        for (const std::string& death : tally.deaths) ADD_FAILURE() << name << ": " << death;
        EXPECT_GT(tally.refused, 0) << name;
        EXPECT_GT(tally.worked, 0) << name;
        std::cout << name << ", seed " << seed << ": " << copies << " copies, " << tally.refused << " refused, "
                  << tally.worked << " worked, " << tally.deaths.size() << " died\n";
    }

    fs::path dir_;
};

// A child of an instrumented host costs many times as much, the more so loading the instrumented product: there,
// fewer.
TEST_F(RandomDamage, NoDamagedCopyKillsItsProcess) {
    std::ifstream in(library_path(), std::ios::binary);
    expect_no_death("product", std::string{std::istreambuf_iterator<char>(in), {}}, sanitized ? 20 : 100, use_product);
    expect_no_death("small", build_small_library(DD_CXX_COMPILER, DD_SHARED_LINKER_FLAGS, dir_ / "small.so", {}),
                    sanitized ? 50 : 100, use_small_library);
}

// One word of the product's needed versions: a fifth of such copies killed the process when the tables were walked
// but not checked whole.
TEST_F(RandomDamage, NoDamagedVersionTableKillsItsProcess) {
    std::ifstream in(library_path(), std::ios::binary);
    const std::string product{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(version_table_fields(product).empty()) << "the product has version tables";
    expect_no_death("product's version tables", product, sanitized ? 20 : 100, use_product,
                    version_table_fields(product));
}

// One word of a symbol hash table, of libraries with and without their section headers: a SysV table's bucket or
// chain led the loader's lookups past the table or round a loop for ever, and a GNU table's header read without
// section headers led dladdr past the file.
TEST_F(RandomDamage, NoDamagedHashTableKillsItsProcess) {
    std::ifstream in(library_path(), std::ios::binary);
    const std::string product{std::istreambuf_iterator<char>(in), {}};
    const std::string sysv = build_small_library(DD_CXX_COMPILER, DD_SHARED_LINKER_FLAGS, dir_ / "sysv.so",
                                                 {"-Wl,--hash-style=sysv"});
    const int copies = sanitized ? 20 : 60;
    for (const auto& [name, image] : {std::pair{"product", product}, {"small with a SysV hash table", sysv}}) {
        const std::vector<header_field> words = hash_table_fields(image);
        ASSERT_FALSE(words.empty()) << name << " has a hash table";
        expect_no_death(name, image, copies, use_small_library, words);
        expect_no_death((std::string(name) + " without section headers").c_str(), without_section_headers(image),
                        copies, use_small_library, words);
    }
}

}  // namespace
