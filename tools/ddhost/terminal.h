// ddhost's terminal during a run: standard input read a line at a time, the run's delays, and Ctrl-C.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/device_script.h"
#include "host/method_operators.h"

namespace ddhost {

// Takes SIGINT for its life, one a process: a second made while one lives is refused (std::logic_error). The first
// Ctrl-C aborts the method as a host's abort does: a read or a delay it interrupts ends at once, or else the next
// abort check sees it. The second ends ddhost.
// Standard input is read here and nowhere else, with poll and read, so that a Ctrl-C is seen whatever the
// person has typed so far.
class terminal final : public host::line_source {
public:
    explicit terminal(int fd);
    ~terminal() override;
    terminal(const terminal&) = delete;
    terminal& operator=(const terminal&) = delete;

    host::line_read read_line() override;
    void wait(std::int32_t seconds) override;
    // A Ctrl-C not yet taken: the abort it asks for, once.
    bool interrupted();
    // Why standard input could not be read ("Is a directory"; "standard input line N: longer than 1 MiB, ..." for
    // a line longer than host::script_bound, which ends it); "" while it could, and when it simply ended.
    const std::string& error() const { return error_; }

private:
    bool pending() const;  // a Ctrl-C came and is not taken
    void drain();
    void discard_typed();  // what was typed and not yet taken, at a Ctrl-C
    std::optional<std::string> take_line();
    void read_failed();  // the input has no more, for the reason errno gives
    void too_long();     // the input has no more: the next line is longer than a script holds

    int fd_;
    int wake_[2] = {-1, -1};
    struct sigaction before_{};
    bool taken_ = false;
    std::string buffer_;        // read and not yet handed out
    std::size_t searched_ = 0;  // how much of buffer_ is known to hold no line end
    bool ended_ = false;        // the input has no more
    std::size_t lines_ = 0;     // handed out so far
    std::string error_;
};

// What aborting a run leads to at the moment, for the notice of a Ctrl-C.
struct abort_outlook {
    enum class steps : std::uint8_t { none, to_run, running };
    steps abort_steps = steps::none;  // the method's abort steps: none listed, still to run, or running already
    bool current_fixed = false;       // the device's loop current is fixed
};

// The run's user, with Ctrl-C: no prompt is asked after one, and each abort check sees it.
class interruptible final : public host::method_operator {
public:
    interruptible(host::method_operator& user, terminal& t, std::ostream& out, std::function<abort_outlook()> outlook)
        : user_(user), terminal_(t), out_(out), outlook_(std::move(outlook)) {}
    host::answer ask(const host::prompt& p) override;
    // The first Ctrl-C, once: the abort begins, and the person is told what it does now and what a second one does.
    bool interrupted() override;
    // Whether the user aborted the run: an abort answered at a prompt, or a Ctrl-C taken, before any answers ran
    // out (or the input ended), which abort as a cancel does.
    bool aborted() const { return !aborted_.empty(); }
    // How the user first aborted it: "at the prompt \"...\"" or "by Ctrl-C"; "" while not aborted.
    const std::string& how_aborted() const { return aborted_; }

private:
    host::method_operator& user_;
    terminal& terminal_;
    std::ostream& out_;
    std::function<abort_outlook()> outlook_;
    std::string aborted_;
    bool cancelled_ = false;  // the run was aborted first by no answer left
};

}  // namespace ddhost
