// The users of a method run: answers from lines of text, and a person at a terminal.
#include <algorithm>
#include <istream>
#include <ostream>

#include "host/method_operators.h"
#include "host/simulated_device.h"

namespace host {

namespace {

std::optional<long long> integer_of(const std::string& s) { return decimal_integer(s); }

// How to abort at the prompt, for its hint.
std::string abort_hint(const prompt& p) {
    return p.text_entry ? "\\a: abort" : std::string(abort_words) + ": abort";
}

// How to pick an option of a list, for its hint.
constexpr const char* option_hint = "number or text of an option";

// A method's text with its line breaks as a terminal writes them: the description writes CR LF.
std::string as_lines(std::string text) {
    for (std::size_t at = 0; (at = text.find('\r', at)) != std::string::npos;)
        text.replace(at, at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1, "\n"), ++at;
    return text;
}

// The prompt as a terminal shows it; the input hint follows on the last line.
void print_prompt(std::ostream& out, const prompt& asked) {
    prompt p = asked;
    p.text = as_lines(std::move(p.text));
    if (!p.refused.empty()) out << "refused " << p.refused << '\n';
    switch (p.what) {
    case prompt::kind::acknowledge: out << p.text << '\n'; break;
    case prompt::kind::delay: out << p.text << "  (" << p.seconds << " s)\n"; break;
    case prompt::kind::status: out << "[response] " << p.text << '\n'; break;
    case prompt::kind::device_value: {
        out << p.text << '\n';
        for (std::size_t i = 0; i < p.options.size(); ++i) out << "  " << i << ": " << p.options[i] << '\n';
        std::string hint = p.unit;
        for (const std::string& part : {p.limits, std::string(p.options.empty() ? "" : option_hint), abort_hint(p)})
            if (!part.empty()) hint += (hint.empty() ? "" : "; ") + part;
        out << (p.label.empty() ? p.variable : p.label) << " (" << hint << ") [" << p.current << "]: ";
        break;
    }
    case prompt::kind::local_value:
        out << p.text << "\n(" << (p.limits.empty() ? "" : p.limits + "; ") << abort_hint(p) << ") [" << p.current << "]: ";
        break;
    case prompt::kind::select:
        out << p.text << '\n';
        for (std::size_t i = 0; i < p.options.size(); ++i) out << "  " << i << ": " << p.options[i] << '\n';
        out << "choice (" << option_hint << "; " << abort_hint(p) << "): ";
        break;
    }
}

bool waits(const prompt& p) { return p.what != prompt::kind::delay && p.what != prompt::kind::status; }

// An answer echoed as the file or the terminal holds it: a control byte escaped, a backslash as itself.
std::string echoed(std::string_view text) {
    std::string out = escaped(text, 1000);
    for (std::size_t at = out.find("\\\\"); at != std::string::npos; at = out.find("\\\\", at + 1)) out.erase(at, 1);
    return out;
}

}  // namespace

std::string what_is_asked(const prompt& p) {
    // On one line, as a terminal shows a text of several: a blank between its lines.
    std::string text = as_lines(p.text);
    std::ranges::replace(text, '\n', ' ');
    return "prompt \"" + escaped(text) + "\"";
}

answer answer_from(const prompt& p, const std::string& line) {
    answer a;
    std::string_view text = line;
    if (text.starts_with('\\')) {
        text.remove_prefix(1);
        if (is_abort_word(text)) {
            a.abort = true;
            return a;
        }
    } else if (line.empty() || line == "ok") {
        a.keep = true;
        return a;
    } else if (!p.text_entry && is_abort_word(line)) {
        a.abort = true;
        return a;
    }
    a.value = std::string(text);
    auto n = integer_of(a.value);
    a.choice = n && *n >= 0 && *n <= INT32_MAX ? static_cast<std::int32_t>(*n) : -1;
    return a;
}

// ---- scripted -------------------------------------------------------------------------------------------------

scripted_operator::scripted_operator(const std::vector<std::string>& lines, simulated_device* device,
                                     std::ostream* echo, const script_description& description, std::string_view source)
    : lines_(read_script(lines, source, device ? script_holds::answers_and_directives : script_holds::answers,
                         description)),
      device_(device),
      echo_(echo) {
    apply_directives();
}

scripted_operator::~scripted_operator() = default;

void scripted_operator::apply_directives() {
    for (; next_ < lines_.size(); ++next_) {
        const script_line& l = lines_[next_];
        if (l.says_nothing()) continue;
        if (!l.directive) return;
        l.directive->apply_to(*device_);
    }
}

std::size_t scripted_operator::left() const {
    std::size_t n = 0;
    for (std::size_t i = next_; i < lines_.size(); ++i)
        if (lines_[i].answers()) ++n;
    return n;
}

answer scripted_operator::ask(const prompt& p) {
    prompts_.push_back(p);
    if (echo_) print_prompt(*echo_, p);
    if (!waits(p)) return {};
    if (next_ >= lines_.size()) {
        if (ran_out_.empty()) ran_out_ = what_is_asked(p);
        if (echo_) *echo_ << "\n(no answer left: aborted)\n";
        return {.abort = true, .none_left = true};
    }
    std::string text = lines_[next_++].text;
    answer a = answer_from(p, text);
    if (echo_) *echo_ << (p.what == prompt::kind::acknowledge ? "> " : "") << echoed(text) << '\n';
    apply_directives();
    return a;
}

// ---- terminal -------------------------------------------------------------------------------------------------

namespace {

class stream_lines final : public line_source {
public:
    explicit stream_lines(std::istream& in) : in_(in) {}
    line_read read_line() override {
        line_read r;
        if (std::getline(in_, r.text)) r.what = line_read::kind::line;
        return r;
    }

private:
    std::istream& in_;
};

}  // namespace

terminal_operator::terminal_operator(line_source& in, std::ostream& out, bool echo) : in_(in), out_(out), echo_(echo) {}

terminal_operator::terminal_operator(std::istream& in, std::ostream& out, bool echo)
    : own_(std::make_unique<stream_lines>(in)), in_(*own_), out_(out), echo_(echo) {}

terminal_operator::~terminal_operator() = default;

answer terminal_operator::ask(const prompt& p) {
    print_prompt(out_, p);
    if (p.what == prompt::kind::delay) {
        out_.flush();  // the text shows while the delay lasts
        in_.wait(p.seconds);
    }
    if (!waits(p)) return {};
    if (p.what == prompt::kind::acknowledge) out_ << "[Enter: go on, " << abort_hint(p) << "] ";
    out_.flush();
    // The end of the input is the user walking away: abort. An interrupted read aborts too, but the input has
    // not ended: that abort is the interrupt's.
    line_read r = in_.read_line();
    if (r.what != line_read::kind::line) {
        out_ << '\n';
        const bool ended = r.what == line_read::kind::ended;
        if (ended && ended_.empty()) ended_ = what_is_asked(p);
        return {.abort = true, .none_left = ended};
    }
    std::string line = trimmed(r.text);
    if (echo_) out_ << echoed(line) << '\n';
    return answer_from(p, line);
}

}  // namespace host
