// ddhost: a command-line host for the device description library. It loads the library as a host does,
// registers every item, asks for attributes and shows what it received.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "commands.h"
#include "output.h"
#include "host/session.h"
#include "host/text_input.h"

namespace {

// An installed ddhost takes the library installed with it; one in the build tree, the library built with it.
std::string default_library() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto installed = exe.parent_path().parent_path() / DD_INSTALLED_LIBRARY;
        if (std::filesystem::is_regular_file(installed, ec)) return installed.string();
    }
    return DD_DEFAULT_LIBRARY;
}

}  // namespace

int run_ddhost(int argc, char** argv) {
    CLI::App app{"ddhost: loads the T88 device description library and shows what a host sees"};
    // The subcommand is checked below, so that a word that names none is named in the error.
    app.require_subcommand(0, 1);
    app.allow_extras();
    ddhost::options opt;
    bool version = false;
    app.add_flag("--version", version, "the tool's version and the library's identity");
    opt.library = default_library();
    app.add_option("--library", opt.library, "the library file to load")->capture_default_str();

    auto* info = app.add_subcommand("info", "identity, standard menus and version block");

    auto* dump = app.add_subcommand("dump", "every item with every attribute the library wrote");
    dump->add_flag("--json", opt.json, "a JSON document {identity, items, reports}");
    dump->add_option("--set", opt.values, "NAME=VALUE: a current value, set before any request")->take_all();
    dump->add_flag("--trace", opt.trace, "the host calls of the requests, one a line, before the dump");

    auto* show = app.add_subcommand("show", "one item with its attributes");
    show->add_option("name", opt.name, "the item's name")->required();
    show->add_flag("--json", opt.json, "as JSON");
    show->add_option("--set", opt.values, "NAME=VALUE: a current value, set before the request")->take_all();
    show->add_flag("--trace", opt.trace, "the host calls of the request, one a line, after the item");

    auto* menu = app.add_subcommand("menu", "a menu tree as a host shows it");
    menu->add_option("name", opt.name, "the menu (root_menu when none)");
    menu->add_option("--set", opt.values, "NAME=VALUE: a current value, set before the requests")->take_all();

    auto* run = app.add_subcommand("run", "runs a method, its prompts answered at the terminal or from a file");
    run->add_option("name", opt.name, "the method");
    run->add_flag("--list", opt.list, "names the methods instead");
    run->add_option("--answers", opt.answers,
                    "a file of answers, one a line: ok, abort, a number, a text or an option index; "
                    "'respond COMMAND[/TRANSACTION] CODE...' lines answer the next sends with the codes in turn, "
                    "'device NAME VALUE' lines set a device value, both from there on");
    run->add_option("--set", opt.values, "NAME=VALUE: a current value, set before the run")->take_all();
    run->add_option("--device", opt.device_values, "NAME=VALUE: a value the simulated device holds")->take_all();
    run->add_option("--respond", opt.responses,
                    "COMMAND[/TRANSACTION]=CODE[,CODE...]: the device's response codes to the sends of a command, "
                    "in turn (the last stands)")
        ->take_all();
    run->add_option("--language", opt.language, "the language prompts show labels in (de, fr, ...; English when none)");
    run->add_flag("--trace", opt.trace, "the host calls of the run, one a line, when it ends");
    run->add_option("--device-after", opt.device_after, "NAME: a value the simulated device holds, shown after the run")
        ->take_all();

    CLI11_PARSE(app, argc, argv);
    try {
        if (app.get_subcommands().empty()) {
            if (version) return ddhost::version(opt, std::cout);
            if (!app.remaining().empty())
                throw std::invalid_argument("unknown command \"" + host::shown(app.remaining().front()) +
                                            "\" (info, dump, show, menu or run)");
            throw std::invalid_argument("a command is required: info, dump, show, menu or run (--help says more)");
        }
        if (auto extra = app.remaining(true); !extra.empty())
            throw std::invalid_argument("unexpected \"" + host::shown(extra.front()) + "\" after the command");
        if (*info) return ddhost::info(opt, std::cout);
        if (*dump) return ddhost::dump(opt, std::cout);
        if (*show) return ddhost::show(opt, std::cout);
        if (*menu) return ddhost::menu(opt, std::cout);
        if (*run) return ddhost::run(opt, std::cin, std::cout, std::cerr);
    } catch (const host::load_error& e) {
        std::cerr << "ddhost: cannot load " << host::shown(e.path()) << ": " << host::shown(e.reason(), 1000) << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "ddhost: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    ddhost::keep_standard_descriptors();
    ddhost::checked_output out(STDOUT_FILENO);
    std::streambuf* before = std::cout.rdbuf(&out);
    int rc = run_ddhost(argc, argv);
    std::cout.flush();
    std::cout.rdbuf(before);
    if (int e = out.error()) {
        std::cerr << "ddhost: cannot write the output: " << std::strerror(e) << '\n';
        if (rc == 0) rc = 1;
    }
    return rc;
}
