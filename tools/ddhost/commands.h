// The subcommands of ddhost, each writing to a stream; the exit code is their result.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "comrt/comrt.h"

namespace host {
class item;
class session;
}

namespace ddhost {

// What a command that opens a session is given: the library, the host's current values, the language.
struct session_options {
    std::string library;
    std::vector<std::string> values;  // --set NAME=VALUE, set before any request
    std::string language;             // menu, run: the language values are read and texts shown in; "" English
};

// How dump, show and run write what they show.
struct output_options {
    bool json = false;   // dump, show: one JSON document
    bool trace = false;  // dump, show, run: the host call trace of the command too
};

// The simulated device that menu and run start.
struct device_options {
    std::string file;                     // its starting values, "device NAME VALUE" lines
    bool empty = false;                   // start without them
    std::vector<std::string> values;      // NAME=VALUE over them
    std::vector<std::string> responses;   // COMMAND[/TRANSACTION]=CODE[,CODE...]
};

struct run_options {
    std::string method;
    bool list = false;                      // name the methods instead
    std::string answers;                    // the answers file; none: the terminal answers
    device_options device;
    std::vector<std::string> device_after;  // device variables whose values are shown after the run
};

// Whether the library describes the item: a request for it writes anything at all. A registered item whose
// attribute function is not written has nothing but its name and kind. `described` computes the item first;
// `has_attributes` looks at what its last request left.
bool described(host::session& s, host::item& it);
bool has_attributes(const host::item& it);

int info(const std::string& library, std::ostream& out);
// The tool's version and the identity of the library it loads.
int version(const std::string& library, std::ostream& out);
int dump(const session_options& session, const output_options& output, std::ostream& out);
int show(const session_options& session, const output_options& output, const std::string& name, std::ostream& out);
// The menu `name`, root_menu when "", with the values the host reads from the simulated device.
int menu(const session_options& session, const device_options& device, const std::string& name, std::ostream& out);
// Runs a method, its prompts answered at the terminal (standard input) or from the answers file; with --list,
// names the methods instead.
int run(const session_options& session, const output_options& output, const run_options& opt, std::ostream& out,
        std::ostream& err);

// A session of the library with every item registered, its language chosen and the --set values given. Every
// command but info and --version builds its session here.
std::unique_ptr<host::session> open(const session_options& opt);

// Starts the session's simulated device as the options say: the file's values (unless `empty`), the --device
// values over them, the --respond codes.
void start_device(host::session& s, const device_options& opt);
// The host reads the device it is connected to, as a host does when it connects (session::connect); the --set
// values then stand over what it read.
void connect(host::session& s, const session_options& opt);

// The variable and value of a NAME=VALUE option: NAME must be a registered variable, and VALUE one it can hold,
// read by its type (quotes around a text taken off). Errors name `option`, the variable, the value and why.
std::pair<std::string, comrt::variant> parse_assignment(host::session& s, std::string_view option,
                                                        const std::string& text);

// The language code as the session shows texts in it: lower case, "" for English; std::invalid_argument
// listing the codes the description has when it has none of that code.
std::string chosen_language(host::session& s, const std::string& code);

// The JSON of the dump as indented text, one property a line.
void print_text(const nlohmann::ordered_json& j, std::ostream& out, int indent = 0);

}  // namespace ddhost
