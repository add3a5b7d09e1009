// The command line of a benchmarks' program that takes arguments.
#pragma once

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <string>

// Parses the arguments by `app`: none when they are taken, else the status to end with, after the help asked for,
// or after what is wrong and the usage line on standard error (status 2).
inline std::optional<int> refused_arguments(CLI::App& app, int argc, char** argv, const std::string& program,
                                            const std::string& usage) {
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        std::cerr << program << ": " << e.what() << "\nusage: " << program << " " << usage << "\n";
        return 2;
    }
}
