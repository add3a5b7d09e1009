// A method run driven end to end as a host drives it, with what a test compares afterwards: the library's
// calls into the host, the commands the device performed, the runs (the method's own, then each abort
// method's), the prompts shown and the answers left. The user answers from lines and may abort at the n-th
// prompt of any kind, which no answers line can do; and one whole run can have every host call fail in turn.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "comrt/comrt.h"
#include "fault_harness.h"
#include "host/calls.h"
#include "host/method_operators.h"
#include "host/session.h"

namespace item_testing {

// Answers from lines like the scripted operator, and an abort at the n-th prompt of any kind (delays and
// status texts included).
class aborting_at final : public host::method_operator {
public:
    aborting_at(std::size_t n, std::vector<std::string> answers, host::simulated_device* device)
        : n_(n), inner_(std::move(answers), device) {}
    host::answer ask(const host::prompt& p) override {
        if (++seen_ == n_) return {.abort = true};
        if (p.what == host::prompt::kind::delay || p.what == host::prompt::kind::status) return {};
        return inner_.ask(p);
    }
    std::size_t left() const { return inner_.left(); }

private:
    std::size_t n_;
    std::size_t seen_ = 0;
    host::scripted_operator inner_;
};

struct method_outcome {
    comrt::HRESULT hr = comrt::E_FAIL;
    std::vector<std::string> calls;
    std::vector<std::int32_t> performed;
    std::vector<std::string> runs;  // the method's own run, then each abort method's, by name
    std::vector<host::prompt> shown;
    std::size_t answers_left = 0;
};

// One run of `method` in the session answered by `user`, its calls recorded without the host's own work.
inline method_outcome run_recorded(host::session& s, const std::string& method, host::method_operator& user,
                                   bool in_abort = false) {
    method_outcome o;
    host::reset();
    host::record_nested(false);
    host::start_recording();
    o.hr = s.run_method(method, user, in_abort);
    host::stop_recording();
    o.calls = host::take_lines();
    host::reset();
    o.performed = s.device().performed();
    for (auto& b : s.method_runs()) o.runs.push_back(comrt::to_utf8(b->method()));
    return o;
}

// The same with a scripted user, whose prompts shown and answers left come with the outcome.
inline method_outcome run_recorded(host::session& s, const std::string& method, host::scripted_operator& user,
                                   bool in_abort = false) {
    method_outcome o = run_recorded(s, method, static_cast<host::method_operator&>(user), in_abort);
    o.shown = user.prompts();
    o.answers_left = user.left();
    return o;
}

// One run of `method` in the session, `answers` given in turn (the `abort_at`-th prompt aborts instead, when
// not 0), its calls recorded without the host's own work.
inline method_outcome run_recorded(host::session& s, const std::string& method, std::vector<std::string> answers,
                                   std::size_t abort_at = 0, bool in_abort = false) {
    if (!abort_at) {
        host::scripted_operator scripted(std::move(answers), &s.device());
        return run_recorded(s, method, scripted, in_abort);
    }
    aborting_at aborting(abort_at, answers, &s.device());
    method_outcome o = run_recorded(s, method, static_cast<host::method_operator&>(aborting), in_abort);
    o.answers_left = aborting.left();
    return o;
}

// One whole run of a method from these answers, every host call failing in turn, each in a fresh session.
struct failing_run {
    const char* method;
    std::vector<std::string> answers;
};

template <class OpenSession>
void expect_run_fails_cleanly(const failing_run& r, OpenSession open) {
    testing_support::expect_every_call_fails_cleanly([&r, &open] {
        auto s = std::shared_ptr<host::session>(open());
        auto user = std::make_shared<host::scripted_operator>(r.answers, &s->device());
        return [s, user, &r] { return s->run_method(r.method, *user); };
    });
}

}  // namespace item_testing
