// The user of a method run: the prompts the run shows, the answers taken, and the two users the host has, one
// answering from lines of text (answers files, tests) and a person at a terminal.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/device_script.h"
#include "host/simulated_device.h"
#include "host/text_input.h"

namespace host {

struct prompt {
    enum class kind : std::uint8_t { acknowledge, delay, device_value, local_value, select, status };
    kind what = kind::acknowledge;
    std::string text;                  // placeholders filled in, UTF-8
    std::int32_t seconds = 0;          // delay
    std::string variable;              // device_value: the variable's item name
    std::string label;                 // device_value: the variable's label in the user's language (else its name)
    std::string unit;                  // device_value: the unit of its value, "" when it has none
    std::string current;               // device_value, local_value: the value before the prompt
    bool text_entry = false;           // device_value: the value wanted is text (abort words are text there)
    // select: the options as they stand between the ";"; device_value: the labels of an enumeration or the
    // elements of an INDEX, one of which is chosen (answered like a select)
    std::vector<std::string> options;
    std::string limits;                // device_value, local_value: what is taken ("a whole number 0 to 63")
    std::string refused;               // the answer before and why it was not taken; it is asked again
};

struct answer {
    bool abort = false;       // the user aborts the run here
    bool none_left = false;   // abort: no answer was left (the answers ran out, the input ended), not the user's word
    std::string value;        // the line entered (acknowledge, device_value, local_value, select)
    std::int32_t choice = 0;  // select, and device_value with options: the 0-based option, -1 when no number
    bool keep = false;        // device_value, local_value: the value stays as it is
};

// How a line answers a prompt, the same for the terminal and answers files: an abort word (a, abort, q, quit
// in any case) aborts, except at a text prompt, where every line is the text; "\a" (or "\abort", ...)
// aborts at every prompt, and a leading backslash is otherwise dropped, so that any text can be typed ("\ok"
// is the text ok). An empty line or "ok" keeps a value (confirms an acknowledge) at every prompt.
answer answer_from(const prompt& p, const std::string& line);

// A prompt as a person names it, by its text on one line, a blank between its lines: prompt "Enter Polling Address".
std::string what_is_asked(const prompt& p);

// The user at the host. Every prompt of a run reaches ask(), status texts and delays included (their answer
// counts only when it aborts). An operator that cannot answer throws comrt::hresult_error; the builtin then
// fails with that code.
class method_operator {
public:
    virtual ~method_operator() = default;
    virtual answer ask(const prompt& p) = 0;
    // Whether the person asked to abort between prompts (Ctrl-C); each abort check asks. True once per request.
    virtual bool interrupted() { return false; }
};

// Answers from lines of text, one for each prompt that waits for the user (acknowledge, device_value,
// local_value, select), read as answer_from says. Delays and status texts take no line. The lines are read as a
// script (read_script): blanks around a line dropped, blank lines and "#" comments skipped. The lines of a
// device_directive script the device from that point of the run on (each is applied as soon as the answer before
// it has been given), read against `description`; there are none without a device. A line refused throws
// std::runtime_error from the constructor, naming `source` (where the lines come from) and the line. When a
// prompt finds no line left, the answers have run out: the prompt is aborted, as a person's cancel, and ran_out()
// tells where. With `echo`, every prompt, refusal and answer taken is written there as a terminal would show it.
class scripted_operator final : public method_operator {
public:
    explicit scripted_operator(const std::vector<std::string>& lines, simulated_device* device = nullptr,
                               std::ostream* echo = nullptr, const script_description& description = {},
                               std::string_view source = {});
    ~scripted_operator() override;
    scripted_operator(const scripted_operator&) = delete;
    scripted_operator& operator=(const scripted_operator&) = delete;

    answer ask(const prompt& p) override;

    // Every prompt it was asked, in order.
    const std::vector<prompt>& prompts() const { return prompts_; }
    // "" while answers remain; else the prompt that found none ("the acknowledge \"Go on?\"").
    const std::string& ran_out() const { return ran_out_; }
    // Answers not used yet.
    std::size_t left() const;

private:
    void apply_directives();

    std::vector<script_line> lines_;
    std::size_t next_ = 0;
    simulated_device* device_;
    std::ostream* echo_;
    std::vector<prompt> prompts_;
    std::string ran_out_;
};

// One line read for a prompt.
struct line_read {
    enum class kind : std::uint8_t { line, ended, interrupted };
    kind what = kind::ended;  // ended: the input has no more; interrupted: the person aborted the read (Ctrl-C)
    std::string text;         // line: the line without its end
};

// Where the person's lines come from: ddhost's terminal, or a script standing in for it.
class line_source {
public:
    virtual ~line_source() = default;
    virtual line_read read_line() = 0;
    // A delay of the run, waited here; a source that does not wait returns at once.
    virtual void wait(std::int32_t /*seconds*/) {}
};

// The user at a terminal: prompts written to `out`, answers read from `in` a line each (answer_from). The end
// of the input aborts, and ended() then tells where; an interrupted read aborts without ending it. Delays wait
// as `in` waits. With `echo`, each line read is written back (input that is not a terminal shows nothing by
// itself). A stream given as `in` is read a line at a time and never waits.
class terminal_operator final : public method_operator {
public:
    terminal_operator(line_source& in, std::ostream& out, bool echo = false);
    terminal_operator(std::istream& in, std::ostream& out, bool echo = false);
    ~terminal_operator() override;
    answer ask(const prompt& p) override;
    const std::string& ended() const { return ended_; }

private:
    std::unique_ptr<line_source> own_;  // the lines of a stream given
    line_source& in_;
    std::ostream& out_;
    bool echo_;
    std::string ended_;
};

}  // namespace host
