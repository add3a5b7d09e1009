// Random damage of one field of a library's headers (a program header, a dynamic entry's tag or value, a section
// header), each copy loaded, used on two threads and unloaded in a process of its own: it is refused or it works,
// and no copy kills its process. The product and the small library built by this build's compiler and linker;
// bench/header_damage_bench.cpp runs many more.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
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

// Headers of the SysV hash table that fit its section (its numbers of buckets and of chains), of a library with
// and without its section headers: refused or working, never killing the process. Chains read past the table
// killed it in the loader's lookups, and some looped there for ever, holding the loader's lock, by the number of
// buckets whatever the number of chains: every number of buckets with no chain, one, the linker's and the most that
// fit, and the linker's number of buckets with every number of chains.
TEST_F(RandomDamage, NoSysVHashHeaderThatFitsItsSectionKillsItsProcess) {
    const std::string sysv = build_small_library(DD_CXX_COMPILER, DD_SHARED_LINKER_FLAGS, dir_ / "sysv.so",
                                                 {"-Wl,--hash-style=sysv"});
    ASSERT_FALSE(sysv.empty()) << "the small library was not built";
    const auto table = section_named(sysv, ".hash");
    ASSERT_TRUE(table) << "the library has a SysV hash table";
    const std::size_t words = table->header.sh_size / 4, at = table->header.sh_offset;
    const auto linkers = read_at<std::array<std::uint32_t, 2>>(sysv, at);
    // An instrumented child costs many times as much: there, every third header, and the linker's own.
    const std::size_t every = sanitized ? 3 : 1;
    int refused = 0, worked = 0, n = 0;
    for (const bool sections : {true, false}) {
        for (std::uint32_t buckets = 0; buckets + 2 <= words; ++buckets) {
            for (std::uint32_t chains = 0; 2 + buckets + chains <= words; ++chains) {
                const bool own = buckets == linkers[0] && chains == linkers[1],
                           drawn = buckets == linkers[0] || chains <= 1 || chains == linkers[1] ||
                                   2 + buckets + chains == words;
                if (!drawn || (n++ % every != 0 && !own)) continue;
                std::string copy = sysv;
                write_at(copy, at, buckets);
                write_at(copy, at + 4, chains);
                if (!sections) copy = without_section_headers(copy);
                const fs::path file = dir_ / "header.so";
                std::ofstream(file, std::ios::binary | std::ios::trunc) << copy;
                const copy_outcome o = load_and_use(file.string(), use_small_library, std::nullopt, 10);
                EXPECT_NE(o.end, copy_outcome::died) << (sections ? "" : "without section headers, ") << buckets
                                                     << " buckets, " << chains << " chains: " << o.told();
                (o.end == copy_outcome::worked ? worked : refused) += 1;
            }
        }
    }
    EXPECT_GT(worked, 0) << "the header the linker wrote works";
    std::cout << refused << " refused, " << worked << " worked\n";
}

}  // namespace
