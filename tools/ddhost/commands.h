// The subcommands of ddhost, each writing to a stream; the exit code is their result.
#pragma once

#include <istream>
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

struct options {
    std::string library;
    std::string name;
    bool json = false;
    std::vector<std::string> values;  // NAME=VALUE
    // run
    bool list = false;
    std::string answers;                     // the answers file; none: the terminal answers
    std::vector<std::string> device_values;  // NAME=VALUE on the simulated device
    std::string device_file;                 // the device's starting values, "device NAME VALUE" lines
    bool empty_device = false;               // start the device without them
    std::vector<std::string> responses;      // COMMAND[/TRANSACTION]=CODE[,CODE...]
    std::string language;                    // run, menu: the language texts are shown in; "" English
    bool trace = false;                      // show, dump, run: the host call trace after the output
    std::vector<std::string> device_after;   // run: device variables whose values are shown after the run
};

// Whether the library describes the item: a request for it writes anything at all. A registered item whose
// attribute function is not written has nothing but its name and kind. `described` computes the item first;
// `has_attributes` looks at what its last request left.
bool described(host::session& s, host::item& it);
bool has_attributes(const host::item& it);

int info(const options& opt, std::ostream& out);
// The tool's version and the identity of the library it loads.
int version(const options& opt, std::ostream& out);
int dump(const options& opt, std::ostream& out);
int show(const options& opt, std::ostream& out);
int menu(const options& opt, std::ostream& out);
// Runs a method, its prompts answered at the terminal (`in`) or from the answers file; with --list, names
// the methods instead.
int run(const options& opt, std::istream& in, std::ostream& out, std::ostream& err);

// The variable and value of a NAME=VALUE option: NAME must be a registered variable, and VALUE one it can hold,
// read by its type (quotes around a text taken off). Errors name `option`, the variable, the value and why.
std::pair<std::string, comrt::variant> parse_assignment(host::session& s, std::string_view option,
                                                        const std::string& text);

// The language code as the session shows texts in it: lower case, "" for English; std::invalid_argument
// listing the codes the description has when it has none of that code.
std::string chosen_language(host::session& s, const std::string& code);

// Gives the simulated device the values of a file of "device NAME VALUE" lines (blank lines and "#" comments
// skipped), each read as parse_assignment reads it; an error names the file and line.
void start_device(host::session& s, const std::string& path);

// The JSON of the dump as indented text, one property a line.
void print_text(const nlohmann::ordered_json& j, std::ostream& out, int indent = 0);

}  // namespace ddhost
