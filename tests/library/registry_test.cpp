// Self-registration owns only its own keys in the registry file: everything else stays byte for byte, a
// link stays a link, and what the registry cannot be (a FIFO, a folder, binary data) is refused, unchanged.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

// A server of its own for every number: class, interface and type library differ from every other's.
struct numbered_server {
    explicit numbered_server(std::uint32_t n) : name("Server" + std::to_string(n)) {
        cls = {"Part", GUID{0x5E000000u + n, 1, 0, {}}, GUID{0x5E000000u + n, 2, 0, {}}, nullptr};
        data = {name.c_str(), "Apartment", &cls, 1, GUID{0x5E000000u + n, 3, 0, {}}, 1, 0, 0, nullptr};
    }
    std::string name;
    server_class cls{};
    server_data data{};
};

TEST_F(Registry, ProcessesUpdatingAtOnceLoseNothing) {
    constexpr std::uint32_t processes = 8, rounds = 4;
    write(dir_ / "registry", foreign);
    ASSERT_EQ(ModuleRegisterServer(lib_.module), S_OK);
    const std::string before = read(dir_ / "registry");
    const void* address = ModuleAddress(lib_.module);
    // Process p registers server (p, round) in every round and unregisters the one of the round before.
    auto server_of = [](std::uint32_t p, std::uint32_t round) { return numbered_server(p * rounds + round); };

    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (std::uint32_t p = 0; p < processes; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            char c;
            (void)::read(start[0], &c, 1);  // all begin when the parent closes its end
            bool ok = true;
            for (std::uint32_t round = 0; round < rounds; ++round) {
                ok = ServerRegister(address, server_of(p, round).data) == S_OK && ok;
                if (round > 0) ok = ServerUnregister(address, server_of(p, round - 1).data) == S_OK && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an update reported failure: " << status;
    }

    const std::string after = read(dir_ / "registry");
    EXPECT_EQ(after.substr(0, before.size()), before) << "foreign lines and the library's own entries kept";
    std::vector<std::pair<std::string, std::string>> lines;
    ASSERT_EQ(RegistryRead(&lines), S_OK);
    for (std::uint32_t p = 0; p < processes; ++p) {
        for (std::uint32_t round = 0; round < rounds; ++round) {
            numbered_server s = server_of(p, round);
            std::string progid = "CLSID\\" + to_string(s.cls.clsid) + "\\ProgID";
            auto mentions = std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
                return l.first.find(to_string(s.cls.clsid)) != std::string::npos || l.second == s.name;
            });
            if (round + 1 < rounds) {
                EXPECT_EQ(mentions, 0) << s.name << " was unregistered";
            } else {
                EXPECT_NE(std::find(lines.begin(), lines.end(), std::make_pair(progid, s.name + ".Part")), lines.end())
                    << s.name << " was registered";
            }
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "registry.lock"));
}

TEST_F(Registry, AnUpdateThatCannotTakeTheLockFailsAndWritesNothing) {
    write(dir_ / "registry", foreign);
    int held = ::open((dir_ / "registry.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);  // another open of the file: a holder like another process
    EXPECT_EQ(ModuleRegisterServer(lib_.module), REGDB_E_WRITEREGDB);
    EXPECT_EQ(read(dir_ / "registry"), foreign);
    ::close(held);
    EXPECT_EQ(ModuleRegisterServer(lib_.module), S_OK);
    EXPECT_GT(our_keys(), 0u);
}

// The library's own path is a value: a folder name with a line feed, a tab or another control character, or
// that is not UTF-8, cannot be written as it is; registration from there fails and leaves the registry alone.
TEST_F(Registry, AFolderNameTheRegistryCannotHoldIsRefused) {
    struct folder {
        std::string name;
        HRESULT code;
    };
    write(dir_ / "registry", foreign);
    const folder folders[] = {
        {"line\nfeed", REGDB_E_INVALIDVALUE},        {"tab\there", REGDB_E_INVALIDVALUE},
        {"carriage\rreturn", REGDB_E_INVALIDVALUE},  {"escape\x1b", REGDB_E_INVALIDVALUE},
        {"next line \xC2\x85", REGDB_E_INVALIDVALUE}, {"latin1 caf\xE9", REGDB_E_INVALIDVALUE},
        {"overlong \xE0\x80\xAF", REGDB_E_INVALIDVALUE},  {"surrogate \xED\xA0\x80", REGDB_E_INVALIDVALUE},
        {"caf\xC3\xA9 \xE2\x82\xAC", S_OK},  // UTF-8 beyond ASCII is text
    };
    for (const folder& f : folders) {
        fs::path copy = dir_ / f.name / "library.so";
        fs::create_directories(copy.parent_path());
        fs::copy_file(testing_support::library_path(), copy);
        testing_support::loaded_library lib(copy.c_str());
        ASSERT_NE(lib.module, nullptr) << f.name;
        EXPECT_EQ(ModuleRegisterServer(lib.module), f.code) << f.name;
        if (f.code == S_OK) {
            std::vector<std::pair<std::string, std::string>> lines;
            ASSERT_EQ(RegistryRead(&lines), S_OK);
            auto server = std::find_if(lines.begin(), lines.end(),
                                       [](const auto& l) { return l.first.ends_with("\\InprocServer32"); });
            ASSERT_NE(server, lines.end());
            EXPECT_EQ(server->second, fs::canonical(copy).string());
            ASSERT_EQ(ModuleUnregisterServer(lib.module), S_OK);
            EXPECT_EQ(read(dir_ / "registry"), foreign + "\n");
        } else {
            EXPECT_EQ(read(dir_ / "registry"), foreign) << f.name;
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "registry.lock"));
}

TEST_F(Registry, UnregisteringWithoutARegistryMakesNone) {
    ASSERT_EQ(ModuleUnregisterServer(lib_.module), S_OK);
    EXPECT_FALSE(fs::exists(dir_ / "registry"));
    ASSERT_EQ(ModuleRegisterServer(lib_.module), S_OK);
    EXPECT_EQ(fs::status(dir_ / "registry").permissions(), fs::perms(0644));
}

}  // namespace
