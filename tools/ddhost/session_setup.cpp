#include "session_setup.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "host/session.h"
#include "host/values.h"
#include "languages.h"

namespace ddhost {

host::session& kept_session::keep(std::unique_ptr<host::session> s) {
    if (kept_) throw std::logic_error("a second session to keep to the exit");
    kept_ = s.release();
    return *kept_;
}

comrt::variant read_value(host::session& s, const std::string& where, const std::string& name, const std::string& text) {
    host::item* it = s.items().find(comrt::to_utf16(name), hostapi::value_of(hostapi::ItemKind::VARIABLE));
    if (!it) throw std::invalid_argument(where + "no variable is named \"" + host::escaped(name) + "\"");
    // The variable's own type decides how the text is read.
    const host::value_type type = s.type_of(name);
    const std::string value = type.setting_text(text);
    host::value_type::entry e = type.parse(value);
    if (!e.value)
        throw std::invalid_argument(where + name + " cannot hold \"" + host::escaped(value) + "\": " + e.refusal);
    return std::move(*e.value);
}

std::pair<std::string, comrt::variant> parse_assignment(host::session& s, std::string_view option,
                                                        const std::string& text) {
    auto [name, value] = host::split_assignment(option, text);
    return {name, read_value(s, std::string(option) + " " + host::escaped(text) + ": ", name, value)};
}

namespace {

// The --set values, as the host's current values.
void set_values(host::session& s, const std::vector<std::string>& values) {
    for (const std::string& v : values) {
        auto [name, value] = parse_assignment(s, "--set", v);
        s.set_value(name, value);
    }
}

// Gives the simulated device the values of a file of "device NAME VALUE" lines, read by the rules of an answers
// file's lines, each value as parse_assignment reads it; an error names the file and line.
void load_device_file(host::session& s, const std::string& path) {
    const std::string file = "the simulated device's values " + host::escaped(path, 4096);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(file + ": " + std::strerror(errno) + " (--empty-device starts it without them)");
    host::read_device_values(s.device(), in, file, [&](const std::string& name, const std::string& text) {
        return read_value(s, "", name, text);
    });
}

}  // namespace

std::unique_ptr<host::session> open(const session_options& opt) {
    auto s = std::make_unique<host::session>(opt.library);
    if (comrt::HRESULT hr = s->register_all(); comrt::failed(hr))
        throw host::load_error(hr, opt.library, std::string("IDDDataModel.") + s->failed_registration() + " answered " + host::hresult_text(hr));
    // Before any value is read: labels are taken in the language chosen.
    s->language(chosen_language(*s, opt.language));
    set_values(*s, opt.values);
    return s;
}

void connect(host::session& s, const session_options& opt) {
    s.connect();
    set_values(s, opt.values);
}

void start_device(host::session& s, const device_options& opt) {
    if (!opt.empty) load_device_file(s, opt.file);
    // Device values and response codes, as the script lines "device NAME VALUE" and "respond ..." give them.
    for (const std::string& v : opt.values) {
        auto [name, text] = host::split_assignment("--device", v);
        host::device_directive::device(name, text, [&](const std::string& n, const std::string& t) {
            return read_value(s, "--device " + host::escaped(v) + ": ", n, t);
        }).apply_to(s.device());
    }
    for (const std::string& r : opt.responses) {
        auto [target, codes] = host::split_assignment("--respond", r, "COMMAND[/TRANSACTION]=CODE[,CODE...]");
        for (char& c : codes)
            if (c == ',') c = ' ';
        try {
            host::device_directive::respond(target, codes).apply_to(s.device());
        } catch (const std::runtime_error&) {
            throw std::invalid_argument("--respond " + host::escaped(r) +
                                        ": wants COMMAND[/TRANSACTION]=CODE[,CODE...] with a command from 0 to 65535 "
                                        "and codes from 0 to 255");
        }
    }
}

}  // namespace ddhost
