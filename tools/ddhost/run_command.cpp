// `ddhost run`: a method run against the simulated device, its prompts answered at the terminal or from a file.
#include <memory>
#include <stdexcept>

#include <unistd.h>

#include "call_trace.h"
#include "commands.h"
#include "host/method_operators.h"
#include "host/session.h"
#include "host/values.h"
#include "session_setup.h"
#include "terminal.h"

namespace ddhost {

namespace {

int list_methods(host::session& s, const std::string& name, std::ostream& out) {
    if (!name.empty())
        throw std::invalid_argument("run --list names every method; it takes no name (\"" + host::escaped(name) +
                                    "\")");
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
        throw std::invalid_argument("no method is named \"" + host::escaped(name) +
                                    "\" (ddhost run --list names them)");
    return *method;
}

void check_variables(host::session& s, const std::string& option, const std::vector<std::string>& names) {
    for (const std::string& v : names)
        if (!s.items().find(comrt::to_utf16(v), hostapi::value_of(hostapi::ItemKind::VARIABLE)))
            throw std::invalid_argument(option + " " + host::escaped(v) + ": no variable is named \"" +
                                        host::escaped(v) + "\"");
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
    // Device lines are read as --device and --respond are.
    const host::script_file file = host::script_file::read(answers, "the answers file");
    auto scripted =
        std::make_unique<host::scripted_operator>(file.lines, &s.device(), &out, script_description_of(s), file.name);
    u.script = scripted.get();
    u.op = std::move(scripted);
    return u;
}

void print_device_values(host::session& s, const std::vector<std::string>& names, std::ostream& out) {
    for (const std::string& v : names) {
        const std::u16string name = comrt::to_utf16(v);
        comrt::variant value = s.device().value(name);
        out << "device " << v << ": ";
        if (value.vt == comrt::VT_EMPTY) out << "(no value)";
        // An enumeration's value by its label (a bit enumeration's by its bits'), with the value held.
        else out << s.type_of(name).named_with_held(value);
        out << '\n';
    }
}

// What aborting the run leads to now: the runs after the method's own are its abort steps.
abort_outlook outlook_of(host::session& s) {
    const auto& runs = s.method_runs();
    abort_outlook o{.current_fixed = s.device().current_fixed()};
    if (runs.size() > 1)
        o.abort_steps = abort_outlook::steps::running;
    else if (!runs.empty() && !runs.front()->abort_methods().empty())
        o.abort_steps = abort_outlook::steps::to_run;
    return o;
}

}  // namespace

int run(std::unique_ptr<host::session> loaded, const session_options& session, const output_options& output,
        const run_options& opt, kept_session& kept, std::ostream& out, std::ostream& err) {
    host::session& s = kept.keep(open(std::move(loaded), session));
    if (opt.list) return list_methods(s, opt.method, out);
    const std::string& name = opt.method;
    if (!described(s, method_named(s, name))) {
        err << "ddhost: " << name << " is not described\n";
        return 2;
    }
    check_variables(s, "--device-after", opt.device_after);
    start_device(s, opt.device);
    terminal at_terminal(STDIN_FILENO);
    run_user user = user_of(s, opt.answers, at_terminal, out);
    // The answers file's device lines before its first answer are part of the device the host connects to.
    connect(s, session);

    interruptible user_or_interrupt(*user.op, at_terminal, out, [&s] { return outlook_of(s); });
    out << "== " << name << " ==\n";
    call_trace trace(output.trace);
    const std::uint64_t reports_before = s.reporter().received();
    comrt::HRESULT hr = s.run_method(name, user_or_interrupt);
    trace.write_to(out);
    if (comrt::failed(hr)) {
        // The device as the failure left it: what a technician looks at next.
        out << "== " << name << " failed ==\n";
        print_device_values(s, opt.device_after, out);
        out.flush();
        // Why, as far as it is known: the failure, and what the library reported in the run.
        err << "ddhost: " << name << " failed: " << host::failure_text(s.run_failure()) << '\n';
        for (const std::u16string& report : s.reporter().received_since(reports_before))
            err << "ddhost: " << name << ": the library reported: " << comrt::to_utf8(report) << '\n';
        return 2;
    }
    bool aborted = !s.method_runs().empty() && s.method_runs().front()->aborted();
    out << "== " << name << (aborted ? " aborted, ended ==" : " ended ==") << '\n';
    print_device_values(s, opt.device_after, out);
    if (user.script && user.script->left() > 0) err << "ddhost: " << user.script->left() << " answer(s) not used\n";
    // A run the user aborted did not do its work, as one that ended through the method's own abort steps did.
    const bool user_aborted = user_or_interrupt.aborted();
    if (user_aborted) {
        out.flush();
        err << "ddhost: " << name << ": aborted " << user_or_interrupt.how_aborted() << '\n';
    }
    // Answers that ran out, like the end of the input, aborted the run as a cancel does; after the user's abort,
    // they cut its abort steps short, and the abort stands.
    const std::string& ran_out = user.script ? user.script->ran_out() : user.terminal->ended();
    if (!ran_out.empty()) {
        out.flush();
        const std::string why = user.script ? "the answers ran out"
                                : at_terminal.error().empty()
                                    ? "the input ended"
                                    : "the input could not be read (" + at_terminal.error() + ")";
        err << "ddhost: " << name << ": " << why
            << (user_aborted ? " in the abort steps at the " + ran_out : " at the " + ran_out + "; the method was aborted")
            << '\n';
    }
    if (user_aborted) return 4;
    return ran_out.empty() ? 0 : 3;
}

}  // namespace ddhost
