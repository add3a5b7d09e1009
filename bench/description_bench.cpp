// What a host pays: loading the library, registering every item, one attribute request, and the whole
// description. Requests go through the same door a host uses.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "host/calls.h"
#include "host/device_script.h"
#include "host/session.h"

namespace {

void LoadAndRegister(benchmark::State& state) {
    for (auto _ : state) {
        host::session s(DD_LIBRARY_PATH);
        benchmark::DoNotOptimize(s.register_all());
    }
}
BENCHMARK(LoadAndRegister)->Unit(benchmark::kMillisecond);

// The simulated T88's starting values.
host::script_file device_file() { return host::script_file::read(DD_DEVICE_FILE, "the simulated device's values"); }

// A session's start as ddhost menu and run make it: loaded and registered, the simulated T88's values read by
// their variables' types, then the host connects and reads them.
void connected(host::session& s, const host::script_file& file) {
    comrt::check(s.register_all());
    host::read_device_values(s.device(), file, host::script_description_of(s));
    s.connect();
}

void SessionStart(benchmark::State& state) {
    const host::script_file file = device_file();
    std::size_t values = 0;
    for (auto _ : state) {
        host::session s(DD_LIBRARY_PATH);
        connected(s, file);
        values = s.device().held().size();
    }
    state.counters["values"] = static_cast<double>(values);
}
BENCHMARK(SessionStart)->Unit(benchmark::kMillisecond);

// Every value the host read shown with its unit, as a menu shows them; the values stand between passes.
void EveryValueShownWithItsUnit(benchmark::State& state) {
    const host::script_file file = device_file();
    host::session s(DD_LIBRARY_PATH);
    connected(s, file);
    std::vector<std::string> names;
    for (const auto& [name, v] : s.device().held()) names.push_back(comrt::to_utf8(name));
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(s.type_with_unit(name).readable_with_unit(s.value(name)));
}
BENCHMARK(EveryValueShownWithItsUnit)->Unit(benchmark::kMillisecond);

// One request by name: the dispatch lookup plus the item's own calls.
void Request(benchmark::State& state, const char* name) {
    host::session s(DD_LIBRARY_PATH);
    comrt::check(s.register_all());
    host::item* it = s.find(name);
    for (auto _ : state) benchmark::DoNotOptimize(s.compute(*it));
}
BENCHMARK_CAPTURE(Request, first_variable, "loopCurrent")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Request, last_variable, "scaled_low_flow_cutoff_mode")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Request, largest_code_table, "units_code")->Unit(benchmark::kMicrosecond);

// A name that matches nothing: the dispatch alone.
void UnknownName(benchmark::State& state) {
    host::session s(DD_LIBRARY_PATH);
    comrt::check(s.register_all());
    host::item* it = s.find("loopCurrent");
    comrt::com_ptr<hostapi::IDDVariable> obj;
    comrt::check(it->identity()->QueryInterface(hostapi::IDDVariable::iid, obj.put_void()));
    comrt::bstr name(u"no_such_variable_name");
    for (auto _ : state) {
        comrt::BSTR raw = name.get();
        hostapi::IDDVariable* o = obj.get();
        comrt::com_ptr<hostapi::IDDVariable> r;
        benchmark::DoNotOptimize(s.data_model()->ComputeVarAttrs(s.kernel(), s.component_model(), &raw, &o, r.put()));
    }
}
BENCHMARK(UnknownName);

void WholeDescription(benchmark::State& state) {
    host::session s(DD_LIBRARY_PATH);
    comrt::check(s.register_all());
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.compute_all());
        s.reporter().clear();
    }
}
BENCHMARK(WholeDescription)->Unit(benchmark::kMillisecond);

// The library's own time against the host's: the whole description through the host, then the same requests
// with the host doing the least it can (its stores keep only what it reads back to resolve items, see
// session::keep_only_structure). The second pass must make the same host calls, or it measured another path.
// Reported: both times per pass and library / host, the host's time taken as the difference.
void LibraryAgainstHost(benchmark::State& state) {
    host::session s(DD_LIBRARY_PATH);
    comrt::check(s.register_all());
    auto pass = [&](bool minimal) {
        s.keep_only_structure(minimal);
        host::reset();
        auto start = std::chrono::steady_clock::now();
        comrt::HRESULT hr = s.compute_all();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        s.keep_only_structure(false);
        s.reporter().clear();
        return std::tuple{hr, host::calls_made(), took.count()};
    };
    auto [full_hr, full_calls, full_warm] = pass(false);
    auto [min_hr, min_calls, min_warm] = pass(true);
    if (full_hr != comrt::S_OK || min_hr != comrt::S_OK || full_calls != min_calls) {
        state.SkipWithError("the minimal host changes what the library does");
        return;
    }
    double full = 0, minimal = 0;
    for (auto _ : state) {
        full += std::get<2>(pass(false));
        minimal += std::get<2>(pass(true));
    }
    host::reset();
    // A last full pass leaves the session as a host would have it.
    comrt::check(s.compute_all());
    double n = static_cast<double>(state.iterations());
    state.counters["full_ms"] = full / n;
    state.counters["minimal_host_ms"] = minimal / n;
    state.counters["host_calls"] = static_cast<double>(full_calls);
    state.counters["library_to_host"] = full > minimal ? minimal / (full - minimal) : 0.0;
}
BENCHMARK(LibraryAgainstHost)->Unit(benchmark::kMillisecond);

// What ddhost dump --json does after loading: the whole description, then all of it written as JSON.
void DumpJson(benchmark::State& state) {
    host::session s(DD_LIBRARY_PATH);
    comrt::check(s.register_all());
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.compute_all());
        std::string text;
        host::json_writer w(text);
        s.write_dump(w);
        benchmark::DoNotOptimize(text.data());
        s.reporter().clear();
    }
}
BENCHMARK(DumpJson)->Unit(benchmark::kMillisecond);

// The writing alone, on a computed description.
void WriteJson(benchmark::State& state) {
    host::session s(DD_LIBRARY_PATH);
    comrt::check(s.register_all());
    comrt::check(s.compute_all());
    for (auto _ : state) {
        std::string text;
        host::json_writer w(text);
        s.write_dump(w);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(WriteJson)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
