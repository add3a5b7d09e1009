// Self-registration owns only its own keys in the registry file: everything else stays byte for byte, a
// link stays a link, and what the registry cannot be (a FIFO, a folder, binary data) is refused, unchanged.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "library_fixture.h"

using namespace comrt;
namespace fs = std::filesystem;

namespace {

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("t88-registry-dir-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        use(dir_ / "registry");
    }
    void TearDown() override {
        ::unsetenv("COMRT_REGISTRY");
        fs::remove_all(dir_);
    }

    void use(const fs::path& p) { ::setenv("COMRT_REGISTRY", p.c_str(), 1); }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void write(const fs::path& p, const std::string& content) { std::ofstream(p, std::ios::binary) << content; }

    std::size_t our_keys() {
        std::vector<std::pair<std::string, std::string>> lines;
        EXPECT_EQ(RegistryRead(&lines), S_OK);
        std::size_t n = 0;
        for (auto& [k, v] : lines) n += v.find("DDCQRVH48150202") != std::string::npos || k.find("DDCQRVH") == 0;
        return n;
    }

    fs::path dir_;
    testing_support::loaded_library lib_;
};

// Comments, blank lines, lines without a tab, a foreign key under a name ours begin with, CR LF endings and
// a last line without its line feed.
const std::string foreign = "# the host's registry\n\nUnrelated\\Key\tkept\nno tab here\r\n"
                            "DDCQRVH48150202.KernelInformationX\tnot ours\n\tempty key\nlast line";

TEST_F(Registry, ARegisterUnregisterPairLeavesForeignContentByteIdentical) {
    write(dir_ / "registry", foreign);
    ASSERT_EQ(ModuleRegisterServer(lib_.module), S_OK);
    std::string registered = read(dir_ / "registry");
    EXPECT_EQ(registered.substr(0, foreign.size()), foreign) << "foreign lines kept in place";
    EXPECT_GT(our_keys(), 0u);
    ASSERT_EQ(ModuleRegisterServer(lib_.module), S_OK);  // a second registration replaces, never duplicates
    EXPECT_EQ(read(dir_ / "registry"), registered);
    ASSERT_EQ(ModuleUnregisterServer(lib_.module), S_OK);
    EXPECT_EQ(read(dir_ / "registry"), foreign + "\n");  // only the line feed that ours needed stays
}

TEST_F(Registry, ALinkIsFollowedAndTheTargetUpdatedInPlace) {
    fs::create_directories(dir_ / "real");
    write(dir_ / "real" / "target", foreign + "\n");
    fs::create_symlink(dir_ / "real" / "target", dir_ / "link");
    ::chmod((dir_ / "real" / "target").c_str(), 0640);
    use(dir_ / "link");
    ASSERT_EQ(ModuleRegisterServer(lib_.module), S_OK);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
    EXPECT_GT(our_keys(), 0u);
    ASSERT_EQ(ModuleUnregisterServer(lib_.module), S_OK);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
    EXPECT_EQ(read(dir_ / "real" / "target"), foreign + "\n");
    EXPECT_EQ(fs::status(dir_ / "real" / "target").permissions(), fs::perms(0640));
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()), 1);
}

TEST_F(Registry, WhatCannotBeARegistryIsRefusedAndLeftAlone) {
    struct refused {
        const char* name;
        HRESULT code;
    };
    fs::path fifo = dir_ / "fifo", folder = dir_ / "folder", binary = dir_ / "binary", latin1 = dir_ / "latin1",
             dangling = dir_ / "dangling";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // reading it would block: it must not be opened for that
    fs::create_directories(folder);
    const std::string binary_content("Key\tva\0lue\n", 11), latin1_content = "Key\tcaf\xe9\n";
    write(binary, binary_content);
    write(latin1, latin1_content);
    fs::create_symlink(dir_ / "nowhere", dangling);
    for (const refused& r : {refused{"fifo", REGDB_E_READREGDB}, refused{"folder", REGDB_E_READREGDB},
                             refused{"binary", REGDB_E_INVALIDVALUE}, refused{"latin1", REGDB_E_INVALIDVALUE},
                             refused{"dangling", REGDB_E_READREGDB}}) {
        use(dir_ / r.name);
        EXPECT_EQ(ModuleRegisterServer(lib_.module), r.code) << r.name;
        EXPECT_EQ(ModuleUnregisterServer(lib_.module), r.code) << r.name;
        std::vector<std::pair<std::string, std::string>> lines;
        EXPECT_EQ(RegistryRead(&lines), r.code) << r.name;
    }
    EXPECT_EQ(read(binary), binary_content);
    EXPECT_EQ(read(latin1), latin1_content);
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

TEST_F(Registry, UnregisteringWithoutARegistryMakesNone) {
    ASSERT_EQ(ModuleUnregisterServer(lib_.module), S_OK);
    EXPECT_FALSE(fs::exists(dir_ / "registry"));
    ASSERT_EQ(ModuleRegisterServer(lib_.module), S_OK);
    EXPECT_EQ(fs::status(dir_ / "registry").permissions(), fs::perms(0644));
}

}  // namespace
