#include "terminal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace ddhost {

namespace {

// The handler's state: what a signal handler may touch. The handler writes to a pipe that every wait polls, so
// that a Ctrl-C that comes before a wait begins is not lost.
volatile std::sig_atomic_t interrupts = 0;
volatile std::sig_atomic_t wake_fd = -1;
// Whether a terminal holds that state: a second would take it over under the first.
std::atomic<bool> taken_by_one{false};

extern "C" void on_interrupt(int) {
    interrupts = interrupts + 1;
    if (wake_fd >= 0) {
        int saved = errno;
        [[maybe_unused]] ssize_t n = ::write(wake_fd, "!", 1);
        errno = saved;
    }
    if (interrupts >= 2) {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
}

}  // namespace

terminal::terminal(int fd) : fd_(fd) {
    if (taken_by_one.exchange(true)) throw std::logic_error("a second terminal while one takes Ctrl-C");
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int e = errno;
        taken_by_one = false;
        throw std::runtime_error(std::string("cannot wait for Ctrl-C: ") + std::strerror(e));
    }
    interrupts = 0;
    wake_fd = wake_[1];
    struct sigaction a{};
    a.sa_handler = on_interrupt;  // no SA_RESTART: a wait for the person returns
    sigemptyset(&a.sa_mask);
    sigaction(SIGINT, &a, &before_);
}

terminal::~terminal() {
    sigaction(SIGINT, &before_, nullptr);
    wake_fd = -1;
    for (int fd : wake_) ::close(fd);
    taken_by_one = false;
}

bool terminal::pending() const { return !taken_ && interrupts > 0; }

bool terminal::interrupted() {
    if (!pending()) return false;
    taken_ = true;
    return true;
}

void terminal::drain() {
    char drained[16];
    while (::read(wake_[0], drained, sizeof drained) > 0) {
    }
}

// Ctrl-C throws away what was typed and not yet taken, as a terminal's own line discipline does: a half-typed
// line must not become the start of the answer to the next prompt.
// A file read as the input is a script, not typing: it is kept whole.
void terminal::discard_typed() {
    struct stat st{};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) return;
    buffer_.clear();
    searched_ = 0;
    if (::isatty(fd_)) {
        ::tcflush(fd_, TCIFLUSH);
        return;
    }
    pollfd p{fd_, POLLIN, 0};
    char chunk[4096];
    while (!ended_ && ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP))) {
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n == 0) ended_ = true;
        else if (n < 0 && errno != EINTR && errno != EAGAIN) read_failed();
        else if (n < 0) break;
    }
}

void terminal::read_failed() {
    error_ = std::strerror(errno);
    ended_ = true;
}

// The next whole line, its end searched for only in what came since the last search: a long line read in many
// pieces is searched once, not again from its start after each piece. The line is moved out, not copied: what
// follows it is less than one read.
std::optional<std::string> terminal::take_line() {
    const std::size_t end = buffer_.find('\n', searched_);
    if (end == std::string::npos) {
        searched_ = buffer_.size();
        return std::nullopt;
    }
    searched_ = 0;
    std::string rest = buffer_.substr(end + 1);
    buffer_.resize(end);
    return std::exchange(buffer_, std::move(rest));
}

// A line longer than a script holds ends the input: no person types it, and it is not held to learn where it ends.
void terminal::too_long() {
    error_ = "standard input line " + std::to_string(lines_ + 1) + ": longer than " + host::script_bound_text +
             ", the most a line may hold";
    ended_ = true;
    buffer_.clear();
    searched_ = 0;
}

host::line_read terminal::read_line() {
    for (;;) {
        if (pending()) {
            discard_typed();
            return {.what = host::line_read::kind::interrupted};
        }
        if (auto line = take_line()) {
            if (line->size() > host::script_bound) {
                too_long();
                return {};
            }
            ++lines_;
            return {.what = host::line_read::kind::line, .text = std::move(*line)};
        }
        if (searched_ > host::script_bound) {
            too_long();
            return {};
        }
        if (ended_) {
            // A last line without its end is still a line.
            if (buffer_.empty()) return {};
            searched_ = 0;
            ++lines_;
            return {.what = host::line_read::kind::line, .text = std::exchange(buffer_, {})};
        }
        pollfd p[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno != EINTR) read_failed();  // nothing more can be read
            continue;
        }
        drain();
        if (!p[0].revents || pending()) continue;
        char chunk[4096];
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) buffer_.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0) ended_ = true;
        else if (errno != EINTR && errno != EAGAIN) read_failed();
    }
}

void terminal::wait(std::int32_t seconds) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::seconds(seconds);
    while (!pending()) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(end - clock::now()).count();
        if (left <= 0) return;
        pollfd p{wake_[0], POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60'000)));
        drain();
    }
}

namespace {

// What the first Ctrl-C does to the run, and what a second one would leave behind: only what holds now.
std::string interrupt_notice(const abort_outlook& o) {
    using steps = abort_outlook::steps;
    std::string n = "\nCtrl-C: ";
    switch (o.abort_steps) {
    case steps::none: n += "aborting; the method has no abort steps."; break;
    case steps::to_run: n += "aborting; the method's abort steps run first."; break;
    case steps::running: n += "the method's abort steps are running already and go on."; break;
    }
    n += " A second Ctrl-C ends ddhost at once";
    if (o.abort_steps != steps::none) n += ", before they end,";
    n += " and leaves the device as it is";
    if (o.current_fixed) n += ", its loop current fixed";
    return n + ".\n";
}

}  // namespace

bool interruptible::interrupted() {
    if (!terminal_.interrupted()) return false;
    if (aborted_.empty() && !cancelled_) aborted_ = "by Ctrl-C";
    out_ << interrupt_notice(outlook_()) << std::flush;
    return true;
}

host::answer interruptible::ask(const host::prompt& p) {
    if (interrupted()) return {.abort = true};
    host::answer a = user_.ask(p);
    if (interrupted()) return {.abort = true};
    // Answers that ran out abort as a cancel does: no abort of the user's, nor is a Ctrl-C in the abort steps then.
    if (a.abort && aborted_.empty() && !cancelled_) {
        if (a.none_left) cancelled_ = true;
        else aborted_ = "at the " + host::what_is_asked(p);
    }
    return a;
}

}  // namespace ddhost
