/*
 * Records host calls, while on, into a temporary file, then reads them back as lines or copies
 * them to a stream. Both readers stop the recording first and rewind, so the trace can be read
 * more than once.
 */
#include "call_trace.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "host/calls.h"

namespace ddhost {

call_trace::call_trace(bool on) {
    if (!on) return;
    file_ = std::tmpfile();
    if (!file_) throw std::runtime_error(std::string("--trace: no temporary file for the trace: ") + std::strerror(errno));
    host::reset();
    host::record_nested(false);
    host::send_lines_to([f = file_](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fputc('\n', f);
    });
    host::start_recording();
    recording_ = true;
}

call_trace::~call_trace() {
    if (!file_) return;
    // Recording must end before the file closes: the host's line sink still points at it.
    stop();
    std::fclose(file_);
}

void call_trace::stop() {
    // Guards against a second host reset when stop, lines and write_to are called in turn.
    if (!recording_) return;
    recording_ = false;
    host::reset();  // stops recording and sends no more lines to the file
}

std::FILE* call_trace::recorded() {
    stop();
    std::rewind(file_);
    return file_;
}

std::vector<std::string> call_trace::lines() {
    std::vector<std::string> lines;
    if (!file_) return lines;
    std::FILE* f = recorded();
    std::string line;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        // Each recorded line ends with '\n', so no partial line is left unpushed.
        if (c != '\n') line += static_cast<char>(c);
        else lines.push_back(std::exchange(line, {}));
    }
    if (std::ferror(f)) throw std::runtime_error("--trace: the trace could not be kept in its temporary file");
    return lines;
}

void call_trace::write_to(std::ostream& out) {
    if (!file_) return;
    std::FILE* f = recorded();
    out << "== trace ==\n";
    // The trace is copied in 16 KiB blocks and is never held whole in memory.
    char buf[1 << 14];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) out.write(buf, static_cast<std::streamsize>(n));
    if (std::ferror(f)) throw std::runtime_error("--trace: the trace could not be kept in its temporary file");
}

}  // namespace ddhost
