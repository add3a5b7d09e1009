// The subcommands of ddhost, each writing to a stream; the exit code is their result.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "session_setup.h"

namespace host {
class item;
class session;
}

namespace ddhost {

// How dump, show and run write what they show.
struct output_options {
    bool json = false;   // dump, show: one JSON document
    bool trace = false;  // dump, show, run: the host call trace of the command too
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

// The tool's version, then the identity of the library it loads from `library`: the session loaded, which the
// command goes on in, so that the version and the description come from one load of one file.
std::unique_ptr<host::session> version(const std::string& library, std::ostream& out);

// Each command works in the session `loaded` (the library loaded, nothing registered).
int info(host::session& loaded, std::ostream& out);
// dump, menu and run leave their session to `kept`.
int dump(std::unique_ptr<host::session> loaded, const session_options& session, const output_options& output,
         kept_session& kept, std::ostream& out);
// `ddhost show NAME`: one item with its attributes.
int show(std::unique_ptr<host::session> loaded, const session_options& session, const output_options& output,
         const std::string& name, std::ostream& out);
// The menu `name`, root_menu when "", with the values the host reads from the simulated device.
int menu(std::unique_ptr<host::session> loaded, const session_options& session, const device_options& device,
         const std::string& name, kept_session& kept, std::ostream& out);
// Runs a method, its prompts answered at the terminal (standard input) or from the answers file; with --list,
// names the methods instead.
int run(std::unique_ptr<host::session> loaded, const session_options& session, const output_options& output,
        const run_options& opt, kept_session& kept, std::ostream& out, std::ostream& err);

}  // namespace ddhost
