#include "session_setup.h"

#include <stdexcept>

#include "host/device_script.h"
#include "host/session.h"
#include "host/values.h"
#include "languages.h"

namespace ddhost {

host::session& kept_session::keep(std::unique_ptr<host::session> s) {
    if (kept_) throw std::logic_error("a second session to keep to the exit");
    kept_ = s.release();
    return *kept_;
}

std::pair<std::string, comrt::variant> parse_assignment(host::session& s, std::string_view option,
                                                        const std::string& text) {
    auto [name, value] = host::split_assignment(option, text);
    try {
        return {name, host::typed_value(s, name, value)};
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string(option) + " " + host::escaped(text) + ": " + e.what());
    }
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
// file's lines; an error names the file and line.
void load_device_file(host::session& s, const std::string& path) {
    host::script_file file;
    try {
        file = host::script_file::read(path, "the simulated device's values");
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string(e.what()) + " (--empty-device starts it without them)");
    }
    host::read_device_values(s.device(), file, host::script_description_of(s));
}

}  // namespace

std::unique_ptr<host::session> open(std::unique_ptr<host::session> loaded, const session_options& opt) {
    std::unique_ptr<host::session> s = std::move(loaded);
    if (comrt::HRESULT hr = s->register_all(); comrt::failed(hr))
        throw host::load_error(hr, opt.library, std::string("IDDDataModel.") + s->failed_registration() + " answered " +
                                                    host::failure_text(host::failure_answered(hr)));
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
    // Device values and response codes, read as the script lines "device NAME VALUE" and "respond ..." are.
    const host::script_description description = host::script_description_of(s);
    for (const std::string& v : opt.values)
        host::device_directive::option("--device", v, description).apply_to(s.device());
    for (const std::string& r : opt.responses)
        host::device_directive::option("--respond", r, description).apply_to(s.device());
}

}  // namespace ddhost
