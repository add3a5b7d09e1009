// The lines that script the simulated device, wherever they stand: an answers file, the file of the device's
// starting values, the --device and --respond options. One reader takes them all, with one set of refusals.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comrt/comrt.h"

namespace host {

class session;
class simulated_device;

// The description whose device a script speaks to, as the caller knows it. Left empty, nothing is known of it: a
// value is read as a variable's of which nothing is known, and every command is taken.
struct script_description {
    // The value that the text of a device line gives the variable `name`, read by its type; std::invalid_argument
    // saying why when it gives none.
    std::function<comrt::variant(const std::string& name, const std::string& text)> value;
    // Whether the description has the command, and that transaction of it when one is given.
    std::function<bool(std::int32_t command, std::optional<std::int32_t> transaction)> has_command;
};

// The value `text` gives the session's variable `name`, read by the variable's own type (value_type::setting_text,
// then parse): what the host takes for a value typed, as a device line, --device or --set gives it.
// std::invalid_argument when no variable bears the name (`no variable is named "NAME"`) or the text is no value it
// can hold (`NAME cannot hold "VALUE": why`).
comrt::variant typed_value(session& s, const std::string& name, const std::string& text);

// The session's description as script lines are read against it: device values by their variable's type
// (typed_value), response codes for the commands and transactions the description has.
script_description script_description_of(session& s);

// What a line scripts the device with:
//   "device NAME VALUE" (blanks or tabs between, and after the word): the device's value of a variable;
//   "respond COMMAND[/TRANSACTION] CODE...": the codes of the next sends of the command (of that transaction
//   only, when given), answered in turn, the last standing from then on.
struct device_directive {
    enum class kind : std::uint8_t { device, respond };
    kind what = kind::device;
    std::string name;                         // device
    comrt::variant value;                     // device
    std::int32_t command = 0;                 // respond
    std::optional<std::int32_t> transaction;  // respond
    std::vector<comrt::BYTE> codes;           // respond

    // The directive of a line without blanks around it; nothing for a line that is neither kind. A line of either
    // kind that is refused throws std::invalid_argument saying why: a value the description's reader refuses, a
    // command or transaction it lacks.
    static std::optional<device_directive> read(std::string_view line, const script_description& d = {});
    // The directive of an option, "--device" NAME=VALUE (the value as it stands) or "--respond"
    // COMMAND[/TRANSACTION]=CODE[,CODE...]; std::invalid_argument `OPTION TEXT: why`, as a line is refused.
    static device_directive option(std::string_view option, const std::string& text, const script_description& d = {});

    void apply_to(simulated_device& d) const;
};

// One line of a script.
struct script_line {
    std::size_t number = 0;                     // from 1
    std::string text;                           // the line without its blanks around
    std::optional<device_directive> directive;  // when it is one
    bool says_nothing() const { return text.empty() || text.front() == '#'; }
    bool answers() const { return !says_nothing() && !directive; }
};

// The lines a script may hold besides blank lines and comments.
enum class script_holds : std::uint8_t {
    answers,                 // answers alone: there is no device to script
    answers_and_directives,  // an answers file's
    device_lines,            // the device's starting values: "device NAME VALUE" lines alone
};

// The lines of a script, each read by one set of rules: blanks and tabs at either end and a CR are no part of it,
// nor a UTF-8 byte-order mark before the first line; a blank line or one that starts with "#" says nothing. The
// first line refused throws std::runtime_error `SOURCE line N "TEXT": why` (`line N ...` without a source).
std::vector<script_line> read_script(const std::vector<std::string>& lines, std::string_view source, script_holds holds,
                                     const script_description& d = {});

// The most a script holds, far past any real one (a few hundred lines of a few words): a file of script lines, and
// a line that standard input gives. A script that goes past it, such as /dev/zero, is refused as soon as it does,
// before it is held.
inline constexpr std::size_t script_bound = std::size_t{1} << 20;
inline constexpr const char* script_bound_text = "1 MiB";

// A file of script lines, read whole.
struct script_file {
    std::string name;  // as refusals name it: "WHAT PATH"
    std::vector<std::string> lines;
    // `what` says what the file is ("the answers file"); std::runtime_error "cannot read WHAT PATH: why" when the
    // file cannot be read to its end, a folder too, and "WHAT PATH line N: larger than 1 MiB, ..." for one larger
    // than script_bound, N the line in which it passes the bound (nothing past the bound is read).
    static script_file read(const std::string& path, std::string_view what);
};

// Gives the device the values of a file of device lines; refused lines as read_script says.
void read_device_values(simulated_device& device, const script_file& file, const script_description& d = {});

}  // namespace host
