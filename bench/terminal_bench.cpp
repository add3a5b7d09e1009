// ddhost's terminal reading one long line from a file: the cost should grow with the line, not with its square. The
// lines go up to the longest the terminal takes (host::script_bound).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "host/device_script.h"
#include "terminal.h"

namespace {

void OneLongLine(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    char path[] = "/tmp/ddbench-line-XXXXXX";
    const int written = ::mkstemp(path);
    const std::string line = std::string(length, 'x') + '\n';
    if (written < 0 || ::write(written, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        state.SkipWithError("cannot write the input file");
        return;
    }
    ::close(written);
    for (auto _ : state) {
        const int fd = ::open(path, O_RDONLY);
        ddhost::terminal t(fd);
        host::line_read r = t.read_line();
        if (r.text.size() != length) state.SkipWithError("the line was not read whole");
        ::close(fd);
    }
    ::unlink(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(OneLongLine)
    ->RangeMultiplier(4)
    ->Range(16 << 10, static_cast<std::int64_t>(host::script_bound))
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
