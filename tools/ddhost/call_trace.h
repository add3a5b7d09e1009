// The host call trace of a command, for --trace.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace ddhost {

// Records the host calls from its making to stop() (nested work left out), when on; off, it records nothing
// and gives no lines. The lines go to a temporary file as they come: a run that loops would otherwise hold its
// trace in memory without bound.
class call_trace {
public:
    explicit call_trace(bool on);
    ~call_trace();
    call_trace(const call_trace&) = delete;
    call_trace& operator=(const call_trace&) = delete;

    // Ends the recording; the host calls after it are not in the trace.
    void stop();
    // Stops, and gives the lines recorded.
    std::vector<std::string> lines();
    // Stops, and writes "== trace ==" and the lines recorded, one a line.
    void write_to(std::ostream& out);

private:
    // Stops, and reads the file from its start.
    std::FILE* recorded();
    std::FILE* file_ = nullptr;
    bool recording_ = false;
};

}  // namespace ddhost
