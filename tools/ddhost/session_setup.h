// The session a command works in: opened with its options, its simulated device started, connected, and left
// to the process's exit.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comrt/comrt.h"

namespace host {
class session;
}

namespace ddhost {

// What a command that opens a session is given: the library, the host's current values, the language.
struct session_options {
    std::string library;
    std::vector<std::string> values;  // --set NAME=VALUE, set before any request
    std::string language;             // menu, run: the language values are read and texts shown in; "" English
};

// The simulated device that menu and run start.
struct device_options {
    std::string file;                     // its starting values, "device NAME VALUE" lines
    bool empty = false;                   // start without them
    std::vector<std::string> values;      // NAME=VALUE over them
    std::vector<std::string> responses;   // COMMAND[/TRANSACTION]=CODE[,CODE...]
};

// The session `loaded` (of the library opt.library names) with every item registered, its language chosen and the
// --set values given. Every command but info builds its session here.
std::unique_ptr<host::session> open(std::unique_ptr<host::session> loaded, const session_options& opt);

// Starts the session's simulated device as the options say: the file's values (unless `empty`), the --device
// values over them, the --respond codes.
void start_device(host::session& s, const device_options& opt);
// The host reads the device it is connected to, as a host does when it connects (session::connect); the --set
// values then stand over what it read.
void connect(host::session& s, const session_options& opt);

// The session of dump, menu and run, left to the process's exit: they compute every item, or every item a menu
// tree or a run reaches, and taking thousands of objects apart one by one only to end right after costs more
// than the command's own output. main holds the keeper in static storage, so that the session stays reachable
// from a plain pointer, which nothing destroys before a leak checker looks at the exit; the library stays loaded
// until the process ends. show computes one item and takes its session apart as it returns.
class kept_session {
public:
    kept_session() = default;
    kept_session(const kept_session&) = delete;
    kept_session& operator=(const kept_session&) = delete;

    // Takes the session; the command goes on using it through the reference returned. One session a keeper: a
    // second is refused (std::logic_error), as the first may still be in use.
    host::session& keep(std::unique_ptr<host::session> s);

private:
    host::session* kept_ = nullptr;
};

// The variable and value of a NAME=VALUE option: NAME must be a registered variable, and VALUE one it can hold,
// read by its type (quotes around a text taken off). Errors name `option`, the variable, the value and why.
std::pair<std::string, comrt::variant> parse_assignment(host::session& s, std::string_view option,
                                                        const std::string& text);

}  // namespace ddhost
