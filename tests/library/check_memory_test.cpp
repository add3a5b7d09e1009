// Loading short of memory: wherever an allocation of the check or of the load fails, the file is refused for want
// of memory (E_OUTOFMEMORY) with a reason that says so, never taken for a damaged file nor left without a reason.
// The allocations fail by this test's own operator new, which fails the one allocation a test arms on its thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "elf_check.h"
#include "elf_image.h"
#include "library_fixture.h"

namespace {

// The calling thread's allocation that is to fail: the `countdown`-th from the arming; none while it is 0.
struct armed_failure {
    std::size_t countdown = 0;
    bool failed = false;
};
thread_local armed_failure armed;

void* allocate(std::size_t size) noexcept {
    if (armed.countdown && --armed.countdown == 0) {
        armed.failed = true;
        return nullptr;
    }
    return std::malloc(size ? size : 1);
}

void* allocate_or_throw(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace comrt;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// The `nth` allocation the calling thread makes from now fails, while this lives.
class failing_allocation {
public:
    explicit failing_allocation(std::size_t nth) { armed = {nth, false}; }
    ~failing_allocation() { armed = {}; }
    failing_allocation(const failing_allocation&) = delete;
    failing_allocation& operator=(const failing_allocation&) = delete;
    bool happened() const { return armed.failed; }
};

std::string product() {
    std::ifstream in(testing_support::library_path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ShortOfMemory : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("t88-short-of-memory-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        product_ = product();
        ASSERT_GT(product_.size(), 8192u);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string file(const std::string& name, const std::string& content) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }

    fs::path dir_;
    std::string product_;
};

// Runs `attempt` (which gives its result and fills its reason) with its first allocation failing, then its second,
// and so on, until it runs with none failed, when it must succeed. Every attempt refused must be refused for want of
// memory, its reason holding `says`; one that does without the allocation (a sort's spare buffer) may succeed. How
// many were refused.
template <class Attempt>
std::size_t refusals_with_each_allocation_failing(const Attempt& attempt, const char* says) {
    std::size_t refused = 0;
    for (std::size_t nth = 1;; ++nth) {
        std::string reason;
        HRESULT hr = S_OK;
        bool failed = false;
        {
            const failing_allocation fails(nth);
            hr = attempt(reason);
            failed = fails.happened();
        }
        if (!failed) {
            EXPECT_EQ(hr, S_OK) << reason;
            return refused;
        }
        if (succeeded(hr)) continue;
        ++refused;
        EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << nth << ": " << reason;
        EXPECT_THAT(reason, HasSubstr(says)) << "allocation " << nth;
    }
}

// Each allocation of the check failing in turn, until the check makes no more: every one that refuses the file
// refuses it for want of memory, with that said.
TEST_F(ShortOfMemory, EveryAllocationOfTheCheckThatFailsRefusesTheFileForWantOfMemory) {
    const std::pair<const char*, std::string> files[] = {
        {"the product", product_},
        {"without section headers", testing_support::without_section_headers(product_)},
        {"sections counted by the first", testing_support::counted_by_the_first_section_header(product_)},
    };
    for (const auto& [what, image] : files) {
        SCOPED_TRACE(what);
        const int fd = ::open(file("checked.so", image).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::size_t refused = refusals_with_each_allocation_failing(
            [&](std::string& reason) { return check_library_file(fd, &reason); }, "checked for want of memory");
        ::close(fd);
        EXPECT_GT(refused, 0u) << "the check allocates";
    }
}

// Each allocation of a whole load (and of the unload of what loaded) failing in turn, the check's and the runtime's
// own after it, until they make no more: every one that refuses the file refuses it for want of memory, with a
// reason, and leaves nothing loaded.
TEST_F(ShortOfMemory, EveryAllocationOfALoadThatFailsRefusesItWithAReason) {
    const std::string path = file("loaded.so", product_);
    const std::size_t refused = refusals_with_each_allocation_failing(
        [&](std::string& reason) {
            module* m = nullptr;
            const HRESULT hr = LoadModule(path.c_str(), &m, &reason);
            EXPECT_TRUE(succeeded(hr) || !m) << "refused, and left loaded";
            if (m) UnloadModule(m);
            return hr;
        },
        "memory");
    EXPECT_GT(refused, 0u);
}

}  // namespace
