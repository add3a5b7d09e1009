// Standard output that keeps the first write error, so that output lost to a full disk or a closed descriptor
// ends ddhost with a message instead of silently.
#pragma once

#include <streambuf>
#include <string>
#include <vector>

namespace ddhost {

class checked_output final : public std::streambuf {
public:
    // Writes to descriptor `fd`; at a terminal each line goes out as it ends.
    explicit checked_output(int fd);
    ~checked_output() override;
    checked_output(const checked_output&) = delete;
    checked_output& operator=(const checked_output&) = delete;

    // The error of the first write that failed (errno), 0 while none did. Output after it is dropped.
    int error() const noexcept { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool write_out();
    int fd_;
    bool line_buffered_;
    int error_ = 0;
    std::vector<char> buffer_;  // the put area; at a terminal, the line so far
};

// Descriptors 0, 1 and 2 left closed by the caller are opened on /dev/null read-only: a file ddhost opens later
// never takes their place, and a write to a closed standard output still fails.
void keep_standard_descriptors();

}  // namespace ddhost
