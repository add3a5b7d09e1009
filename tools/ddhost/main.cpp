// ddhost: a command-line host for the device description library. It loads the library as a host does,
// registers every item, asks for attributes and shows what it received.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include "commands.h"
#include "output.h"
#include "host/session.h"
#include "host/text_input.h"

namespace {

// A ddhost in the build tree takes the file of the build (`built`). Any other is an installed one: it takes the
// file installed with it (`installed`, relative to the prefix) and nothing else, so that a missing file is named
// rather than replaced by another. The library and the simulated device's values are found so.
std::string found_like_the_library(const char* built, const char* installed) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || fs::equivalent(exe, DD_BUILD_EXECUTABLE, ec)) return built;
    return (exe.parent_path().parent_path() / installed).lexically_normal().string();
}

std::size_t edits(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
            diagonal = std::exchange(row[j], std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])}));
    }
    return row[b.size()];
}

// The known option nearest to a mistyped one: one whose name it begins ("-v" for --version), else the fewest
// edits away; "" when none is near.
std::string nearest_option(std::string_view word, const std::vector<const CLI::App*>& apps) {
    std::string_view bare = word.substr(word.find_first_not_of('-') == std::string_view::npos ? word.size()
                                                                                             : word.find_first_not_of('-'));
    std::string best;
    std::size_t best_edits = 3;
    for (const CLI::App* a : apps)
        for (const CLI::Option* o : a->get_options())
            for (const std::string& name : o->get_lnames()) {
                if (!bare.empty() && name.starts_with(bare)) return "--" + name;
                if (std::size_t e = edits(bare, name); e < best_edits) {
                    best_edits = e;
                    best = "--" + name;
                }
            }
    return best;
}

}  // namespace

static int run_ddhost(int argc, char** argv, ddhost::kept_session& kept) {
    CLI::App app{"ddhost: loads the T88 device description library and shows what a host sees"};
    // The command and anything left over are checked below, so that each is named in the error. The tool's own
    // options are taken before and after the command.
    app.require_subcommand(0, 1);
    app.allow_extras();
    app.fallthrough();
    ddhost::session_options session;
    ddhost::output_options output;
    bool version = false;
    app.add_flag("--version", version, "the tool's version and the library's identity (before the command's output)");
    // Every option that names a file names one: an empty name would stand for none (for --answers, the terminal).
    const CLI::Validator names_a_file(
        [](const std::string& name) { return name.empty() ? std::string("an empty name names no file") : std::string(); },
        "");
    session.library = found_like_the_library(DD_DEFAULT_LIBRARY, DD_INSTALLED_LIBRARY);
    app.add_option("--library", session.library, "the library file to load")->capture_default_str()->check(names_a_file);

    auto* info = app.add_subcommand("info", "identity, standard menus and version block");
    // menu and run connect to the simulated device: the host reads its values first. dump and show connect to
    // none: they show what the library writes for the values --set gives.
    auto* dump = app.add_subcommand("dump", "every item with every attribute the library wrote (no device)");
    auto* show = app.add_subcommand("show", "one item with its attributes (no device)");
    auto* menu = app.add_subcommand("menu", "a menu tree as a host shows it, with the values read from the simulated device");
    auto* run = app.add_subcommand("run", "runs a method against the simulated device, whose values the host reads "
                                          "first; its prompts answered at the terminal or from a file");

    // The options more than one command takes, each declared once for all of them.
    std::string name;  // show, menu
    for (CLI::App* c : {dump, show, menu, run})
        c->add_option("--set", session.values, "NAME=VALUE: a current value, set before any request")->allow_extra_args(false)->take_all();
    for (CLI::App* c : {menu, run})
        c->add_option("--language", session.language,
                      "the language labels, values and texts are shown in, any case (de, fr, ...; English when none)");
    for (CLI::App* c : {dump, show})
        c->add_flag("--json", output.json, "as one JSON document (with --trace, its \"trace\" array inside)");
    // Each command's help speaks of its own output: only dump and show take --json.
    const std::pair<CLI::App*, const char*> traces[] = {
        {dump,
         "the host calls of the requests, one a line, before the items; with --json a \"trace\" array in the "
         "document"},
        {show,
         "the host calls of the requests, one a line, after the item; with --json a \"trace\" array in the "
         "document"},
        {run, "the host calls of the method's run, one a line, once it is over"},
    };
    for (auto [c, trace] : traces) c->add_flag("--trace", output.trace, trace);

    show->add_option("name", name, "the item's name")->required();
    menu->add_option("name", name, "the menu (root_menu when none)");

    ddhost::run_options r;
    run->add_option("name", r.method, "the method");
    run->add_flag("--list", r.list, "names the methods instead");
    run->add_option("--answers", r.answers,
                    "a file of answers, one a line: ok, abort, a number, a text or an option's index or text; "
                    "'respond COMMAND[/TRANSACTION] CODE...' lines answer the next sends with the codes in turn, "
                    "'device NAME VALUE' lines set a device value, both from there on")
        ->check(names_a_file);
    r.device.file = found_like_the_library(DD_DEFAULT_DEVICE_FILE, DD_INSTALLED_DEVICE_FILE);
    for (CLI::App* c : {menu, run}) {
        c->add_option("--device", r.device.values,
                      "NAME=VALUE: a value the simulated device holds, over the one it starts with")->allow_extra_args(false)->take_all();
        c->add_flag("--empty-device", r.device.empty,
                    "the simulated device starts with no values, not with those of " + r.device.file);
    }
    run->add_option("--respond", r.device.responses,
                    "COMMAND[/TRANSACTION]=CODE[,CODE...]: the device's response codes to the sends of a command, "
                    "in turn (the last stands)")
        ->allow_extra_args(false)->take_all();
    run->add_option("--device-after", r.device_after, "NAME: a value the simulated device holds, shown after the run")
        ->allow_extra_args(false)->take_all();

    // The tool's own options stand after a command too: each command's help names them.
    for (CLI::App* c : app.get_subcommands({}))
        c->footer("--library PATH and --version (see ddhost --help) may stand before or after the command.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        // Worded as every other refusal, naming the command it belongs to.
        std::string where;
        for (const CLI::App* c : app.get_subcommands()) where += c->get_name() + ": ";
        std::cerr << "ddhost: " << where << host::escaped(e.what(), 1000) << " (--help says more)\n";
        return 1;
    }
    try {
        CLI::App* command = app.get_subcommands().empty() ? nullptr : app.get_subcommands().front();
        const std::vector<std::string> extra = app.remaining(true);
        for (const std::string& word : extra)
            if (word.size() > 1 && word[0] == '-') {
                std::vector<const CLI::App*> apps = {&app};
                if (command) apps.push_back(command);
                std::string near = nearest_option(word, apps);
                if (near == word)
                    throw std::invalid_argument("\"" + near + "\" is an option of the command: it goes after \"" +
                                                command->get_name() + "\"");
                throw std::invalid_argument("unknown option \"" + host::escaped(word) + "\"" +
                                            (near.empty() ? "" : " (did you mean " + near + "?)"));
            }
        if (!command) {
            if (!extra.empty())
                throw std::invalid_argument("unknown command \"" + host::escaped(extra.front()) +
                                            "\" (info, dump, show, menu or run)");
            if (version) {
                ddhost::version(session.library, std::cout);
                return 0;
            }
            throw std::invalid_argument("a command is required: info, dump, show, menu or run (--help says more)");
        }
        if (!extra.empty())
            throw std::invalid_argument("unexpected \"" + host::escaped(extra.front()) + "\" after the command");
        // One load serves --version and the command.
        std::unique_ptr<host::session> loaded = version ? ddhost::version(session.library, std::cout)
                                                        : std::make_unique<host::session>(session.library);
        if (*info) return ddhost::info(*loaded, std::cout);
        if (*dump) return ddhost::dump(std::move(loaded), session, output, kept, std::cout);
        if (*show) return ddhost::show(std::move(loaded), session, output, name, std::cout);
        if (*menu) return ddhost::menu(std::move(loaded), session, r.device, name, kept, std::cout);
        if (*run) return ddhost::run(std::move(loaded), session, output, r, kept, std::cout, std::cerr);
    } catch (const host::load_error& e) {
        // The whole path: it is what the person looks for.
        std::cerr << "ddhost: cannot load " << host::escaped(e.path(), 4096) << ": " << host::escaped(e.reason(), 1000)
                  << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "ddhost: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    // The session a command leaves to the exit: static, so that it stays reachable after main returns.
    static ddhost::kept_session kept;
    ddhost::keep_standard_descriptors();
    ddhost::checked_output out(STDOUT_FILENO);
    std::streambuf* before = std::cout.rdbuf(&out);
    int rc = run_ddhost(argc, argv, kept);
    std::cout.flush();
    std::cout.rdbuf(before);
    if (int e = out.error()) {
        std::cerr << "ddhost: cannot write the output: " << std::strerror(e) << '\n';
        if (rc == 0) rc = 1;
    }
    return rc;
}
