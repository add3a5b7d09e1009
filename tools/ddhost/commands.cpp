#include "commands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "host/method_operators.h"
#include "host/session.h"
#include "host/values.h"
#include "menu_tree.h"
#include "terminal.h"

namespace ddhost {

namespace {

// A command that ends the process leaves its session to the exit: taking thousands of objects apart one by
// one only to end right after costs more than the command's own output. The session stays reachable from a
// plain pointer, which nothing destroys before a leak checker looks at the exit; the library stays loaded
// until the process ends.
host::session* left_to_exit = nullptr;
void leave_to_exit(std::unique_ptr<host::session> s) {
    if (left_to_exit) delete left_to_exit;  // one a process as a rule
    left_to_exit = s.release();
}
// The same for a command that goes on using it.
host::session* kept_to_exit(std::unique_ptr<host::session> s) {
    leave_to_exit(std::move(s));
    return left_to_exit;
}

// The host call trace of what follows, kept in `lines` when it ends (with --trace).
class traced {
public:
    traced(bool on, std::vector<std::string>& lines) : on_(on), lines_(lines) {
        if (!on_) return;
        host::reset();
        host::record_nested(false);
        host::start_recording();
    }
    ~traced() {
        if (!on_) return;
        host::stop_recording();
        lines_ = host::take_lines();
        host::reset();
    }
    traced(const traced&) = delete;
    traced& operator=(const traced&) = delete;

private:
    bool on_;
    std::vector<std::string>& lines_;
};

void print_trace(const std::vector<std::string>& lines, std::ostream& out) {
    out << "== trace ==\n";
    for (const std::string& line : lines) out << line << '\n';
}

// The run's trace, written to a temporary file as it goes (a run that loops would otherwise hold it in memory
// without bound) and copied to the output when the run ends.
class trace_file {
public:
    explicit trace_file(bool on) {
        if (!on) return;
        file_ = std::tmpfile();
        if (!file_) throw std::runtime_error(std::string("--trace: no temporary file for the trace: ") + std::strerror(errno));
        host::reset();
        host::record_nested(false);
        host::send_lines_to([f = file_](const std::string& line) {
            std::fwrite(line.data(), 1, line.size(), f);
            std::fputc('\n', f);
        });
        host::start_recording();
    }
    ~trace_file() {
        if (!file_) return;
        host::reset();
        std::fclose(file_);
    }
    trace_file(const trace_file&) = delete;
    trace_file& operator=(const trace_file&) = delete;

    // Ends the trace and copies it out.
    void write_to(std::ostream& out) {
        if (!file_) return;
        host::stop_recording();
        host::send_lines_to(nullptr);
        out << "== trace ==\n";
        std::rewind(file_);
        char buf[1 << 14];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, file_)) out.write(buf, static_cast<std::streamsize>(n));
        if (std::ferror(file_)) throw std::runtime_error("--trace: the trace could not be kept in its temporary file");
    }

private:
    std::FILE* file_ = nullptr;
};

// A number read as the value layer shows it: a 4-byte float (under "R4") by its own shortest digits, not those
// of the double the JSON form carries it as.
void print_scalar(const nlohmann::ordered_json& j, std::ostream& out, bool single = false) {
    const host::value_type as_it_looks;
    if (j.is_string()) out << j.get<std::string>();
    else if (j.is_number_float() && single) out << as_it_looks.bare(comrt::variant(j.get<float>()));
    else if (j.is_number_float()) out << as_it_looks.bare(comrt::variant(j.get<double>()));
    else out << j.dump();
}

}  // namespace

comrt::variant read_value(host::session& s, const std::string& where, const std::string& name, const std::string& text) {
    host::item* it = s.items().find(comrt::to_utf16(name), hostapi::value_of(hostapi::ItemKind::VARIABLE));
    if (!it) throw std::invalid_argument(where + "no variable is named \"" + host::shown(name) + "\"");
    // The variable's own type decides how the text is read.
    const host::value_type type = s.type_of(name);
    const std::string value = type.is_text() ? host::unquoted(text) : text;
    host::value_type::entry e = type.parse(value);
    if (!e.value)
        throw std::invalid_argument(where + name + " cannot hold \"" + host::shown(value) + "\": " + e.refusal);
    return std::move(*e.value);
}

std::pair<std::string, comrt::variant> parse_assignment(host::session& s, std::string_view option,
                                                        const std::string& text) {
    auto [name, value] = host::split_assignment(option, text);
    return {name, read_value(s, std::string(option) + " " + host::shown(text) + ": ", name, value)};
}

namespace {

// The --set values, as the host's current values.
void set_values(host::session& s, const std::vector<std::string>& values) {
    for (const std::string& v : values) {
        auto [name, value] = parse_assignment(s, "--set", v);
        s.set_value(name, value);
    }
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

namespace {

// Gives the simulated device the values of a file of "device NAME VALUE" lines, read by the rules of an answers
// file's lines, each value as parse_assignment reads it; an error names the file and line.
void load_device_file(host::session& s, const std::string& path) {
    const std::string file = "the simulated device's values " + host::shown(path, 4096);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(file + ": " + std::strerror(errno) + " (--empty-device starts it without them)");
    host::read_device_values(s.device(), in, file, [&](const std::string& name, const std::string& text) {
        return read_value(s, "", name, text);
    });
}

}  // namespace

void start_device(host::session& s, const device_options& opt) {
    if (!opt.empty) load_device_file(s, opt.file);
    // Device values and response codes, as the script lines "device NAME VALUE" and "respond ..." give them.
    for (const std::string& v : opt.values) {
        auto [name, text] = host::split_assignment("--device", v);
        host::device_directive::device(name, text, [&](const std::string& n, const std::string& t) {
            return read_value(s, "--device " + host::shown(v) + ": ", n, t);
        }).apply_to(s.device());
    }
    for (const std::string& r : opt.responses) {
        auto [target, codes] = host::split_assignment("--respond", r, "COMMAND[/TRANSACTION]=CODE[,CODE...]");
        for (char& c : codes)
            if (c == ',') c = ' ';
        try {
            host::device_directive::respond(target, codes).apply_to(s.device());
        } catch (const std::runtime_error&) {
            throw std::invalid_argument("--respond " + host::shown(r) +
                                        ": wants COMMAND[/TRANSACTION]=CODE[,CODE...] with a command from 0 to 65535 "
                                        "and codes from 0 to 255");
        }
    }
}

std::string chosen_language(host::session& s, const std::string& code) {
    std::string lower;
    for (char c : code) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty() || lower == "en") return lower;
    // The codes of the pieces of the texts the description gives, item by item until one has the code asked
    // for: a language the description has shows in its first items, and only a code it has not costs every item.
    std::vector<std::string> codes{"en"};
    std::function<void(const nlohmann::ordered_json&)> walk = [&](const nlohmann::ordered_json& j) {
        if (j.is_string()) {
            for (std::string& c : host::language_codes(comrt::to_utf16(j.get<std::string>())))
                if (std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(std::move(c));
        } else if (j.is_structured()) {
            for (const auto& e : j) walk(e);
        }
    };
    auto found = [&] { return std::find(codes.begin(), codes.end(), lower) != codes.end(); };
    walk(s.identity());
    {
        host::nested own_work;
        for (host::item* it : s.items().items()) {
            if (found()) break;
            s.compute(*it);
            walk(it->to_json());
        }
    }
    if (found()) return lower;
    std::string listed;
    for (const std::string& c : codes) listed += (listed.empty() ? "" : ", ") + c;
    throw std::invalid_argument("--language " + host::shown(code) + ": the description has the languages " + listed);
}

bool has_attributes(const host::item& it) {
    for (const std::string& name : it.props().names())
        if (name != "ItemRef") return true;
    return false;
}

bool described(host::session& s, host::item& it) {
    s.compute(it);
    return has_attributes(it);
}

void print_text(const nlohmann::ordered_json& j, std::ostream& out, int indent) {
    std::string pad(static_cast<std::size_t>(indent), ' ');
    if (j.is_object()) {
        for (auto& [k, v] : j.items()) {
            out << pad << k << ':';
            if (v.is_structured() && !v.empty()) {
                out << '\n';
                print_text(v, out, indent + 2);
            } else {
                out << ' ';
                print_scalar(v, out, k == "R4");
                out << '\n';
            }
        }
    } else if (j.is_array()) {
        for (auto& v : j) {
            if (v.is_structured() && !v.empty()) {
                out << pad << "-\n";
                print_text(v, out, indent + 2);
            } else {
                out << pad << "- ";
                print_scalar(v, out);
                out << '\n';
            }
        }
    } else {
        out << pad;
        print_scalar(j, out);
        out << '\n';
    }
}

int info(const std::string& library, std::ostream& out) {
    host::session s(library);
    nlohmann::ordered_json j = s.identity();
    // A standard menu entry may name a menu the host builds itself; menu and show know only the description's
    // items, so such a name is marked.
    if (auto entries = j.find("StdMenuEntry");
        entries != j.end() && entries->is_object() && comrt::succeeded(s.register_all()))
        for (auto& [key, name] : entries->items())
            if (name.is_string() && !name.get<std::string>().empty() && !s.find(name.get<std::string>()))
                name = name.get<std::string>() + " (a host's own)";
    print_text(j, out);
    // The version block, as the runtime reads it from the library's resources.
    const comrt::resource* r = nullptr;
    if (comrt::succeeded(comrt::FindModuleResource(comrt::ModuleAddress(s.library()), comrt::RT_VERSION, 1, &r))) {
        auto* v = static_cast<const comrt::version_info*>(r->data);
        auto dotted = [](const std::uint16_t (&n)[4]) {
            return std::to_string(n[0]) + "." + std::to_string(n[1]) + "." + std::to_string(n[2]) + "." +
                   std::to_string(n[3]);
        };
        out << "version:\n  file version: " << dotted(v->file_version)
            << "\n  product version: " << dotted(v->product_version) << '\n';
        for (std::size_t i = 0; i < v->string_count; ++i)
            out << "  " << comrt::to_utf8(v->strings[i].key) << ": " << comrt::to_utf8(v->strings[i].value) << '\n';
    }
    return 0;
}

int version(const std::string& library, std::ostream& out) {
    out << "ddhost " << DD_TOOL_VERSION << '\n';
    host::session s(library);
    nlohmann::ordered_json id = s.identity();
    out << "library: " << library << '\n';
    for (const char* key : {"ServerName", "ManufacturerName", "DeviceName", "DeviceDescription", "GetLocalVersion"})
        if (id.contains(key)) out << key << ": " << (id[key].is_string() ? id[key].get<std::string>() : id[key].dump()) << '\n';
    return 0;
}

int dump(const session_options& session, const output_options& opt, std::ostream& out) {
    auto s = open(session);
    comrt::HRESULT hr = comrt::S_OK;
    std::vector<std::string> trace;
    {
        traced t(opt.trace, trace);
        hr = s->compute_all();
    }
    if (opt.json) {
        // Written out in pieces as it goes: a whole dump is about a megabyte, never held at once. The trace is a
        // member of the document, so that it stays one document.
        constexpr std::size_t chunk = std::size_t{1} << 16;
        std::string text;
        text.reserve(2 * chunk);
        host::json_writer w(text, [&](std::string& t) { out.write(t.data(), static_cast<std::streamsize>(t.size())); },
                            chunk);
        s->write_dump(w, [&](host::json_writer& w) {
            if (!opt.trace) return;
            w.key("trace");
            w.begin_array();
            for (const std::string& line : trace) w.string(std::string_view(line));
            w.end_array();
        });
        text += '\n';
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    } else {
        if (opt.trace) print_trace(trace, out);  // before the dump: it is what made it
        print_text(s->dump(), out);
    }
    out.flush();
    leave_to_exit(std::move(s));
    return comrt::failed(hr) ? 2 : 0;
}

int show(const session_options& session, const output_options& opt, const std::string& name, std::ostream& out) {
    auto s = open(session);
    host::item* it = s->find(name);
    if (!it) throw std::invalid_argument("no item is named \"" + host::shown(name) + "\"");
    std::vector<std::string> trace;
    comrt::HRESULT hr = comrt::S_OK;
    {
        traced t(opt.trace, trace);
        hr = s->compute(*it);
    }
    nlohmann::ordered_json j = it->to_json();
    if (comrt::failed(hr)) j["error"] = host::hresult_text(hr);
    else if (!has_attributes(*it)) j["note"] = "not described";
    const auto reports = s->reports();
    // The current value as a person reads it (scaled, by its label, a date as a date, with its unit); the JSON
    // form keeps the held value alone.
    if (!opt.json && j.contains("Value") && it->kind() == hostapi::value_of(hostapi::ItemKind::VARIABLE)) {
        const host::value_type t = s->type_with_unit(name);
        j["Shown"] = t.show(s->value(name)) + (t.unit().empty() ? "" : " " + t.unit());
    }
    j["reports"] = reports;
    if (opt.json) {
        if (opt.trace) j["trace"] = trace;
        out << j.dump(2) << '\n';
    } else {
        print_text(j, out);
        if (opt.trace) print_trace(trace, out);
    }
    return comrt::failed(hr) ? 2 : 0;
}

int menu(const session_options& session, const device_options& device, const std::string& menu_name,
         std::ostream& out) {
    host::session* s = kept_to_exit(open(session));
    std::string name = menu_name.empty() ? "root_menu" : menu_name;
    if (!s->items().find(comrt::to_utf16(name), hostapi::value_of(hostapi::ItemKind::MENU)))
        throw std::invalid_argument("no menu is named \"" + host::shown(name) + "\"");
    start_device(*s, device);
    connect(*s, session);
    out << print_menu_tree(*s, comrt::to_utf16(name));
    return 0;
}

namespace {

int list_methods(host::session& s, const std::string& name, std::ostream& out) {
    if (!name.empty())
        throw std::invalid_argument("run --list names every method; it takes no name (\"" + host::shown(name) + "\")");
    for (host::item* it : s.items().items())
        if (it->kind() == hostapi::value_of(hostapi::ItemKind::METHOD))
            out << comrt::to_utf8(it->name()) << (described(s, *it) ? "" : " (not described)") << '\n';
    return 0;
}

// The method to run; std::invalid_argument when there is none of that name.
host::item& method_named(host::session& s, const std::string& name) {
    if (name.empty()) throw std::runtime_error("run wants the name of a method, or --list");
    host::item* method = s.items().find(comrt::to_utf16(name), hostapi::value_of(hostapi::ItemKind::METHOD));
    if (!method)
        throw std::invalid_argument("no method is named \"" + host::shown(name) + "\" (ddhost run --list names them)");
    return *method;
}

void check_variables(host::session& s, const std::string& option, const std::vector<std::string>& names) {
    for (const std::string& v : names)
        if (!s.items().find(comrt::to_utf16(v), hostapi::value_of(hostapi::ItemKind::VARIABLE)))
            throw std::invalid_argument(option + " " + host::shown(v) + ": no variable is named \"" + host::shown(v) + "\"");
}

// Who answers the run's prompts: the answers file, else the person at the terminal.
struct run_user {
    std::unique_ptr<host::method_operator> op;
    host::scripted_operator* script = nullptr;
    host::terminal_operator* terminal = nullptr;
};

run_user user_of(host::session& s, const std::string& answers, terminal& at_terminal, std::ostream& out) {
    run_user u;
    if (answers.empty()) {
        auto t = std::make_unique<host::terminal_operator>(at_terminal, out, !isatty(STDIN_FILENO));
        u.terminal = t.get();
        u.op = std::move(t);
        return u;
    }
    auto lines = host::scripted_operator::read_lines(answers);
    // Device lines are read by their variable's type, as --device reads them.
    auto reader = [&s](const std::string& name, const std::string& value) { return read_value(s, "", name, value); };
    std::unique_ptr<host::scripted_operator> scripted;
    try {
        scripted = std::make_unique<host::scripted_operator>(std::move(lines), &s.device(), &out, reader);
    } catch (const std::runtime_error& e) {
        throw std::invalid_argument("--answers " + host::shown(answers) + " " + e.what());
    }
    u.script = scripted.get();
    u.op = std::move(scripted);
    return u;
}

void show_device_values(host::session& s, const std::vector<std::string>& names, std::ostream& out) {
    for (const std::string& v : names) {
        const std::u16string name = comrt::to_utf16(v);
        comrt::variant value = s.device().value(name);
        out << "device " << v << ": ";
        if (value.vt == comrt::VT_EMPTY) out << "(no value)";
        else {
            // An enumeration's value by its label (a bit enumeration's by its bits'), with the value held.
            host::value_type t = s.type_of(name);
            std::string held = t.bare(value), label = t.named(value);
            out << (label.empty() || label == held ? held : label + " (" + held + ")");
        }
        out << '\n';
    }
}

}  // namespace

int run(const session_options& session, const output_options& output, const run_options& opt, std::ostream& out,
        std::ostream& err) {
    host::session* s = kept_to_exit(open(session));
    if (opt.list) return list_methods(*s, opt.method, out);
    const std::string& name = opt.method;
    if (!described(*s, method_named(*s, name))) {
        err << "ddhost: " << name << " is not described\n";
        return 2;
    }
    check_variables(*s, "--device-after", opt.device_after);
    start_device(*s, opt.device);
    terminal at_terminal(STDIN_FILENO);
    run_user user = user_of(*s, opt.answers, at_terminal, out);
    // The answers file's device lines before its first answer are part of the device the host connects to.
    connect(*s, session);

    interruptible user_or_interrupt(*user.op, at_terminal, out);
    out << "== " << name << " ==\n";
    trace_file trace(output.trace);
    comrt::HRESULT hr = s->run_method(name, user_or_interrupt);
    trace.write_to(out);
    if (comrt::failed(hr)) {
        // The device as the failure left it: what a technician looks at next.
        out << "== " << name << " failed ==\n";
        show_device_values(*s, opt.device_after, out);
        out.flush();
        err << "ddhost: " << name << " failed: " << host::failure_text(hr) << '\n';
        return 2;
    }
    bool aborted = !s->method_runs().empty() && s->method_runs().front()->aborted();
    out << "== " << name << (aborted ? " aborted, ended ==" : " ended ==") << '\n';
    show_device_values(*s, opt.device_after, out);
    if (user.script && user.script->left() > 0) err << "ddhost: " << user.script->left() << " answer(s) not used\n";
    // Answers that ran out, like the end of the input, aborted the run as a cancel does.
    const std::string& ran_out = user.script ? user.script->ran_out() : user.terminal->ended();
    if (!ran_out.empty()) {
        out.flush();
        const std::string why = user.script ? "the answers ran out"
                                : at_terminal.error().empty()
                                    ? "the input ended"
                                    : "the input could not be read (" + at_terminal.error() + ")";
        err << "ddhost: " << name << ": " << why << " at the " << ran_out << "; the method was aborted\n";
        return 3;
    }
    return 0;
}

}  // namespace ddhost
