/*
 * Implements checked_output, a streambuf over a raw descriptor that stores the first failed
 * write's errno and drops all output after it. Away from a terminal, buffer_ is the put area and
 * write_out drains it on overflow, on a full xsputn, on sync and in the destructor. At a terminal,
 * characters are appended to buffer_ and flushed at each newline or when 64 KiB have gathered.
 */
#include "output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace ddhost {

// At a terminal the put area stays empty, so that every character passes overflow or xsputn, which write out
// each line as it ends.
checked_output::checked_output(int fd) : fd_(fd), line_buffered_(isatty(fd) == 1) {
    buffer_.reserve(std::size_t{1} << 16);
    if (!line_buffered_) {
        // resize to capacity, which may exceed the reserved 65536 bytes, so the whole allocation
        // becomes the put area.
        buffer_.resize(buffer_.capacity());
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
}

checked_output::~checked_output() { write_out(); }

bool checked_output::write_out() {
    const char* p = line_buffered_ ? buffer_.data() : pbase();
    std::size_t left = line_buffered_ ? buffer_.size() : static_cast<std::size_t>(pptr() - pbase());
    while (left > 0 && error_ == 0) {
        ssize_t n = ::write(fd_, p, left);
        // A write interrupted by a signal is retried with the same bytes.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write returning 0 is recorded as EIO, so the loop cannot spin forever.
            error_ = n < 0 ? errno : EIO;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The buffer is reset even after an error. Later output then fills it again and is discarded,
    // since the loop does not run while error_ is set.
    if (line_buffered_) buffer_.clear();
    else setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

checked_output::int_type checked_output::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return write_out() ? traits_type::not_eof(c) : c;
    if (line_buffered_) {
        buffer_.push_back(traits_type::to_char_type(c));
        // A line is held until its newline arrives or the buffer reaches capacity.
        if (c != '\n' && buffer_.size() < buffer_.capacity()) return c;
        return write_out() ? c : traits_type::eof();
    }
    // The full put area is drained first, and only then is c stored. Returning eof reports the
    // failure to the stream.
    if (!write_out()) return traits_type::eof();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize checked_output::xsputn(const char* s, std::streamsize n) {
    if (error_) return 0;
    if (line_buffered_) {
        buffer_.insert(buffer_.end(), s, s + n);
        if (std::memchr(s, '\n', static_cast<std::size_t>(n)) || buffer_.size() >= buffer_.capacity()) write_out();
        return error_ ? 0 : n;
    }
    std::streamsize done = 0;
    while (done < n) {
        std::streamsize room = epptr() - pptr();
        if (room == 0) {
            if (!write_out()) return done;
            continue;
        }
        std::streamsize take = std::min(room, n - done);
        std::memcpy(pptr(), s + done, static_cast<std::size_t>(take));
        pbump(static_cast<int>(take));
        done += take;
    }
    return done;
}

int checked_output::sync() { return write_out() ? 0 : -1; }

void keep_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            int opened = ::open("/dev/null", O_RDONLY);
            // open takes the lowest free descriptor, so when it returns fd itself the slot is
            // already filled and needs no dup2.
            if (opened >= 0 && opened != fd) {
                dup2(opened, fd);
                ::close(opened);
            }
        }
}

}  // namespace ddhost
