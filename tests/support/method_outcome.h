// One method run recorded: its result, the host calls it made (the host's own work left out), the commands
// the simulated device performed, which runs there were (the method's, then each abort method's), what the
// user was shown and how many answers were left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comrt/comrt.h"
#include "host/calls.h"
#include "host/method_run.h"
#include "host/session.h"

namespace item_testing {

struct method_outcome {
    comrt::HRESULT hr = comrt::E_FAIL;
    std::vector<std::string> calls;
    std::vector<std::int32_t> performed;
    std::vector<std::string> runs;
    std::vector<host::prompt> shown;
    std::size_t answers_left = 0;
};

inline method_outcome run_recorded(host::session& session, const std::string& method, host::scripted_operator& user,
                                   bool in_abort = false) {
    method_outcome o;
    host::reset();
    host::record_nested(false);
    host::start_recording();
    o.hr = session.run_method(method, user, in_abort);
    host::stop_recording();
    o.calls = host::take_lines();
    host::reset();
    o.performed = session.device().performed();
    for (auto& b : session.method_runs()) o.runs.push_back(comrt::to_utf8(b->method()));
    o.shown = user.shown();
    o.answers_left = user.left();
    return o;
}

}  // namespace item_testing
