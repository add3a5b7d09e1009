// The users of a method run: answers from lines of text, and a person at a terminal.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "host/method_run.h"

namespace host {

namespace {

std::string trimmed(std::string_view s) {
    std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    std::size_t b = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(a, b - a + 1));
}

bool skipped(const std::string& line) { return line.empty() || line.front() == '#'; }

std::optional<long long> integer_of(const std::string& s) { return decimal_integer(s); }
bool is_number(const std::string& s) { return decimal_number(s).has_value(); }

// A line that scripts the device rather than answering a prompt.
struct directive_line {
    enum class kind : std::uint8_t { respond, device } what;
    std::int32_t command = 0;
    std::optional<std::int32_t> transaction;
    std::vector<comrt::BYTE> codes;
    std::string name;
    comrt::variant value;
};

// "respond COMMAND[/TRANSACTION] CODE..." or "device NAME VALUE"; nothing for any other line.
std::optional<directive_line> directive(const std::string& line) {
    auto words_of = [](const std::string& rest) {
        std::vector<std::string> w;
        std::size_t i = 0;
        while ((i = rest.find_first_not_of(" \t", i)) != std::string::npos) {
            std::size_t end = rest.find_first_of(" \t", i);
            w.push_back(rest.substr(i, end == std::string::npos ? end : end - i));
            i = end;
        }
        return w;
    };
    if (line.starts_with("device ")) {
        std::string rest = trimmed(line.substr(7));
        std::size_t gap = rest.find_first_of(" \t");
        if (gap == std::string::npos) throw std::runtime_error("\"" + shown(line) + "\": device wants NAME VALUE");
        directive_line d{directive_line::kind::device};
        d.name = rest.substr(0, gap);
        d.value = value_from_text(trimmed(rest.substr(gap)));
        return d;
    }
    if (!line.starts_with("respond ")) return std::nullopt;
    auto w = words_of(line.substr(8));
    auto bad = [&] {
        return std::runtime_error("\"" + shown(line) +
                                  "\": respond wants COMMAND[/TRANSACTION] and one or more codes from 0 to 255");
    };
    if (w.size() < 2) throw bad();
    directive_line d{directive_line::kind::respond};
    std::string target = w[0];
    std::size_t slash = target.find('/');
    auto command = integer_of(target.substr(0, slash));
    if (!command || *command < 0 || *command > 65535) throw bad();
    d.command = static_cast<std::int32_t>(*command);
    if (slash != std::string::npos) {
        auto t = integer_of(target.substr(slash + 1));
        if (!t || *t < 0 || *t > 32767) throw bad();
        d.transaction = static_cast<std::int32_t>(*t);
    }
    for (std::size_t i = 1; i < w.size(); ++i) {
        auto code = integer_of(w[i]);
        if (!code || *code < 0 || *code > 255) throw bad();
        d.codes.push_back(static_cast<comrt::BYTE>(*code));
    }
    return d;
}

// The prompt as a terminal shows it; the input hint follows on the last line.
void show(std::ostream& out, const prompt& p) {
    switch (p.what) {
    case prompt::kind::acknowledge: out << p.text << '\n'; break;
    case prompt::kind::delay: out << p.text << "  (" << p.seconds << " s)\n"; break;
    case prompt::kind::status: out << "[response] " << p.text << '\n'; break;
    case prompt::kind::device_value:
        if (!p.refused.empty()) out << "refused: " << p.refused << '\n';
        out << p.text << '\n';
        for (std::size_t i = 0; i < p.options.size(); ++i) out << "  " << i << ": " << p.options[i] << '\n';
        out << p.variable << (p.limits.empty() ? "" : " (" + p.limits + ")") << " [" << p.current << "]: ";
        break;
    case prompt::kind::local_value: out << p.text << "\n[" << p.current << "]: "; break;
    case prompt::kind::select:
        out << p.text << '\n';
        for (std::size_t i = 0; i < p.options.size(); ++i) out << "  " << i << ": " << p.options[i] << '\n';
        out << "choice: ";
        break;
    }
}

bool waits(const prompt& p) { return p.what != prompt::kind::delay && p.what != prompt::kind::status; }

}  // namespace

// ---- scripted -------------------------------------------------------------------------------------------------

scripted_operator::scripted_operator(std::vector<std::string> lines, simulated_device* device, std::ostream* echo)
    : device_(device), echo_(echo) {
    for (const std::string& l : lines) {
        lines_.push_back(trimmed(l));
        if (directive(lines_.back()) && !device_)
            throw std::runtime_error("\"" + host::shown(lines_.back()) + "\": no device to script");
    }
    apply_directives();
}

std::vector<std::string> scripted_operator::read_lines(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw std::runtime_error("the answers file " + host::shown(path) + " is a directory");
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the answers file " + host::shown(path));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

void scripted_operator::apply_directives() {
    for (; next_ < lines_.size(); ++next_) {
        const std::string& l = lines_[next_];
        if (skipped(l)) continue;
        auto d = directive(l);
        if (!d) return;
        if (d->what == directive_line::kind::respond) device_->respond(d->command, d->codes, d->transaction);
        else device_->set(comrt::to_utf16(d->name), d->value);
    }
}

std::vector<std::string> scripted_operator::device_names() const {
    std::vector<std::string> names;
    for (const std::string& l : lines_)
        if (auto d = directive(l); d && d->what == directive_line::kind::device) names.push_back(d->name);
    return names;
}

std::size_t scripted_operator::left() const {
    std::size_t n = 0;
    for (std::size_t i = next_; i < lines_.size(); ++i)
        if (!skipped(lines_[i]) && !directive(lines_[i])) ++n;
    return n;
}

void scripted_operator::fail(const std::string& why) {
    problem_ = why;
    if (echo_) *echo_ << '\n';
    throw comrt::hresult_error(comrt::E_FAIL);
}

answer scripted_operator::ask(const prompt& p) {
    shown_.push_back(p);
    if (echo_) show(*echo_, p);
    if (!waits(p)) return {};
    if (next_ >= lines_.size())
        fail("no answer left for the " + std::string(kind_name(p.what)) + " \"" + p.text + "\"");
    std::string line = lines_[next_++];
    auto refuse = [&] {
        fail("\"" + host::shown(line) + "\" does not answer the " + std::string(kind_name(p.what)) + " \"" + p.text + "\"");
    };
    answer a;
    if (is_abort_word(line)) {
        a.abort = true;
    } else {
        switch (p.what) {
        case prompt::kind::acknowledge:
            if (line != "ok") refuse();
            break;
        case prompt::kind::device_value:
            // What fits the variable is the builtin's to judge: it refuses and asks again.
            if (line == "ok") {
                a.keep = true;
            } else if (!p.options.empty()) {
                auto n = integer_of(line);
                a.choice = n && *n >= 0 && *n <= INT32_MAX ? static_cast<std::int32_t>(*n) : -1;
            } else {
                a.value = line;
            }
            break;
        case prompt::kind::local_value:
            if (line == "ok") break;
            if (p.numeric && !is_number(line)) refuse();
            a.value = line;
            break;
        case prompt::kind::select: {
            auto n = integer_of(line);
            if (!n || *n < 0 || static_cast<std::size_t>(*n) >= p.options.size()) refuse();
            a.choice = static_cast<std::int32_t>(*n);
            break;
        }
        default: break;
        }
    }
    if (echo_) *echo_ << (p.what == prompt::kind::acknowledge ? "> " : "") << line << '\n';
    apply_directives();
    return a;
}

// ---- terminal -------------------------------------------------------------------------------------------------

answer terminal_operator::ask(const prompt& p) {
    show(out_, p);
    if (p.what == prompt::kind::delay && wait_) std::this_thread::sleep_for(std::chrono::seconds(p.seconds));
    if (!waits(p)) return {};
    for (;;) {
        if (p.what == prompt::kind::acknowledge) out_ << "[Enter: go on, " << abort_words << ": abort] ";
        out_.flush();
        std::string line;
        answer a;
        // The end of the input is the user walking away: abort.
        if (!std::getline(in_, line)) {
            out_ << '\n';
            a.abort = true;
            return a;
        }
        line = trimmed(line);
        if (echo_) out_ << line << '\n';
        if (is_abort_word(line)) {
            a.abort = true;
            return a;
        }
        switch (p.what) {
        case prompt::kind::acknowledge: return a;
        case prompt::kind::device_value:
            if (line.empty()) {
                a.keep = true;
                return a;
            }
            if (!p.options.empty()) {
                auto n = integer_of(line);
                a.choice = n && *n >= 0 && *n <= INT32_MAX ? static_cast<std::int32_t>(*n) : -1;
                return a;
            }
            a.value = line;
            return a;
        case prompt::kind::local_value:
            if (line.empty() || !p.numeric || is_number(line)) {
                a.value = line;
                return a;
            }
            out_ << "a number, please (" << abort_words << ": abort): ";
            break;
        case prompt::kind::select: {
            auto n = integer_of(line);
            if (n && *n >= 0 && static_cast<std::size_t>(*n) < p.options.size()) {
                a.choice = static_cast<std::int32_t>(*n);
                return a;
            }
            out_ << "one of 0 to " << p.options.size() - 1 << ", please (" << abort_words << ": abort): ";
            break;
        }
        default: return a;
        }
    }
}

}  // namespace host
