// The costliest single requests of the description: the largest code table, the variable that copies the most
// labels at run time, and the longest method run, answered by a scripted user as in the tests of ddhost.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "host/calls.h"
#include "host/method_operators.h"
#include "host/session.h"

namespace {

void LargestRequest(benchmark::State& state, const char* name) {
    host::session s(DD_LIBRARY_PATH);
    comrt::check(s.register_all());
    host::item* it = s.find(name);
    if (!it) {
        state.SkipWithError("no such item");
        return;
    }
    for (auto _ : state) {
        comrt::HRESULT hr = s.compute(*it);
        if (hr != comrt::S_OK) {
            state.SkipWithError("the request failed");
            break;
        }
    }
}
// 288 rows, each with its own label.
BENCHMARK_CAPTURE(LargestRequest, manufacturer_table, "company_identification_code")->Unit(benchmark::kMicrosecond);
// 169 labels looked up in the unit table at every request.
BENCHMARK_CAPTURE(LargestRequest, copied_unit_labels, "burst_trigger_units")->Unit(benchmark::kMicrosecond);

// One whole run of a method in a fresh session (set up outside the timing), its prompts answered from a file.
void MethodRun(benchmark::State& state, const char* method, const char* answers) {
    const std::vector<std::string> lines = host::script_file::read(answers, "the answers file").lines;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<host::session>(DD_LIBRARY_PATH);
        comrt::check(s->register_all());
        host::scripted_operator user(lines, &s->device());
        state.ResumeTiming();
        comrt::HRESULT hr = s->run_method(method, user);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
        if (hr != comrt::S_OK) {
            state.SkipWithError("the run did not end normally");
            break;
        }
    }
}
BENCHMARK_CAPTURE(MethodRun, scaled_square_root, "configure_scaled_variable_method",
                  DD_ANSWERS_DIR "/scaled_square_root.answers")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MethodRun, burst_message_2, "configure_message_2_method",
                  DD_ANSWERS_DIR "/configure_message_2.answers")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
