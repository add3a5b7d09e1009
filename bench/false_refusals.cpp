// Which of the libraries on this machine the check a load makes before the system loader maps a file would refuse:
// every ELF file named *.so* under the folders given, checked by that check alone, so that no library's code runs.
// Each file refused is printed with its reason, then a line of counts. A library for this machine refused is a
// false refusal: the status is then 1. A folder that cannot be read is skipped and counted.
//
//     ddbench_false_refusals [FOLDER...]      (by default /, without /proc, /sys and /tmp)
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "elf_check.h"
#include "elf_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* usage = "[FOLDER...]";

// The folders a walk from the root passes by: the kernel's views of processes and devices, and passing files.
const std::set<fs::path> passed_by = {"/proc", "/sys", "/tmp"};

struct tally {
    std::uint64_t checked = 0, refused = 0, foreign = 0, unreadable_folders = 0;
};

// Whether an ELF header names another kind of machine than this one.
bool for_another_machine(const ElfW(Ehdr) & h) {
    return h.e_ident[EI_CLASS] != comrt::elf::native_class || h.e_ident[EI_DATA] != comrt::elf::native_data ||
           h.e_machine != comrt::elf::native_machine;
}

// Checks the file at `path` when it is an ELF file, printing it with its reason when it is refused.
void check(const fs::path& path, tally& t) {
    comrt::HRESULT hr = comrt::S_OK;
    std::string reason;
    const int fd = comrt::open_library_file(path.string(), &hr, &reason);
    if (fd < 0) {
        std::cerr << path.string() << ": cannot be opened: " << reason << "\n";
        return;
    }
    ElfW(Ehdr) header{};
    const ssize_t got = ::pread(fd, &header, sizeof header, 0);
    if (got >= SELFMAG && std::string_view(reinterpret_cast<const char*>(header.e_ident), SELFMAG) == ELFMAG) {
        ++t.checked;
        if (comrt::failed(comrt::check_library_file(fd, &reason))) {
            ++t.refused;
            constexpr ssize_t machine_named = offsetof(ElfW(Ehdr), e_machine) + sizeof header.e_machine;
            t.foreign += got >= machine_named && for_another_machine(header) ? 1 : 0;
            std::cout << path.string() << ": " << reason << "\n";
        }
    }
    ::close(fd);
}

// Walks `folder` and the folders in it, not through symbolic links, passing by those of `passed_by`.
void walk(const fs::path& folder, tally& t) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        ++t.unreadable_folders;
        std::cerr << folder.string() << ": cannot be read: " << error.message() << "\n";
        return;
    }
    // Stepped without exceptions: a folder that fails part way is counted too, and the walk goes on.
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::file_status status = entries->symlink_status(error);
        if (error) continue;
        const fs::path& path = entries->path();
        if (fs::is_directory(status)) {
            if (!passed_by.contains(path)) walk(path, t);
        } else if (fs::is_regular_file(status) && path.filename().string().find(".so") != std::string::npos) {
            check(path, t);
        }
    }
    if (error) {
        ++t.unreadable_folders;
        std::cerr << folder.string() << ": cannot be read to its end: " << error.message() << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Checks every ELF file named *.so* under the folders as a load checks it, running none of them"};
    std::vector<std::string> folders;
    app.add_option("FOLDER", folders, "a folder to walk (by default /, without /proc, /sys and /tmp)")
        ->check(CLI::ExistingDirectory);
    if (const auto status = refused_arguments(app, argc, argv, "ddbench_false_refusals", usage)) return *status;
    if (folders.empty()) folders.push_back("/");
    tally t;
    for (const std::string& folder : folders) walk(folder, t);
    std::cout << t.checked << " files checked, " << t.refused << " refused (" << t.foreign
              << " of them for another kind of machine), " << t.unreadable_folders << " folders could not be read\n";
    return t.refused == t.foreign ? 0 : 1;
}
