// The lines that script the simulated device, read by one reader for answers files, the device's file and the
// options.
#include "host/device_script.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/session.h"
#include "host/simulated_device.h"
#include "host/text_input.h"
#include "host/values.h"

namespace host {

using namespace comrt;

namespace {

// The words of a text, between blanks and tabs.
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> w;
    std::size_t i = 0;
    while ((i = s.find_first_not_of(" \t", i)) != std::string_view::npos) {
        std::size_t end = s.find_first_of(" \t", i);
        w.emplace_back(s.substr(i, end == std::string_view::npos ? end : end - i));
        i = end;
    }
    return w;
}

// The rest of a line that starts with `word` and a blank or tab; nothing for any other line.
std::optional<std::string_view> after_word(std::string_view line, std::string_view word) {
    if (!line.starts_with(word) || line.size() == word.size()) return std::nullopt;
    if (line[word.size()] != ' ' && line[word.size()] != '\t') return std::nullopt;
    return line.substr(word.size());
}

device_directive device_value(std::string name, const std::string& text, const script_description& d) {
    device_directive r;
    if (d.value) {
        r.value = d.value(name, text);
    } else {
        const value_type untyped;
        r.value = *untyped.parse(untyped.setting_text(text)).value;
    }
    r.name = std::move(name);
    return r;
}

// COMMAND[/TRANSACTION] and the codes, each a whole number within its range, the command (and transaction) one
// the description has.
device_directive respond(std::string_view target, const std::vector<std::string>& codes, const script_description& d) {
    auto whole = [](std::string_view text, std::int32_t highest, const char* what) {
        auto n = decimal_integer(text);
        if (!n || *n < 0 || *n > highest)
            throw std::invalid_argument("wants " + std::string(what) + " from 0 to " + std::to_string(highest) +
                                        ", not \"" + escaped(text) + "\"");
        return static_cast<std::int32_t>(*n);
    };
    device_directive r{device_directive::kind::respond};
    const std::size_t slash = target.find('/');
    r.command = whole(target.substr(0, slash), 65535, "a command");
    if (slash != std::string_view::npos) r.transaction = whole(target.substr(slash + 1), 32767, "a transaction");
    if (codes.empty()) throw std::invalid_argument("wants one or more codes after the command");
    for (const std::string& c : codes) r.codes.push_back(static_cast<BYTE>(whole(c, 255, "codes")));
    // A command the description lacks is never sent: its codes would never be used.
    if (d.has_command && !d.has_command(r.command, std::nullopt))
        throw std::invalid_argument("no command is numbered " + std::to_string(r.command));
    if (d.has_command && r.transaction && !d.has_command(r.command, r.transaction))
        throw std::invalid_argument("command " + std::to_string(r.command) + " has no transaction " +
                                    std::to_string(*r.transaction));
    return r;
}

}  // namespace

std::optional<device_directive> device_directive::read(std::string_view line, const script_description& d) {
    if (auto rest = after_word(line, "device")) {
        std::string words = trimmed(*rest);
        std::size_t gap = words.find_first_of(" \t");
        if (gap == std::string::npos) throw std::invalid_argument("wants a value after the name");
        return device_value(words.substr(0, gap), trimmed(std::string_view(words).substr(gap)), d);
    }
    auto rest = after_word(line, "respond");
    if (!rest) return std::nullopt;
    std::vector<std::string> codes = words(*rest);
    const std::string target = codes.empty() ? std::string() : codes.front();
    if (!codes.empty()) codes.erase(codes.begin());
    return respond(target, codes, d);
}

device_directive device_directive::option(std::string_view option, const std::string& text,
                                          const script_description& d) {
    const bool responds = option == "--respond";
    auto [left, right] =
        split_assignment(option, text, responds ? "COMMAND[/TRANSACTION]=CODE[,CODE...]" : "NAME=VALUE");
    try {
        if (!responds) return device_value(left, right, d);
        // Every piece between commas is a code, blanks around it aside: an empty one is refused as any other that
        // is no number.
        std::vector<std::string> codes;
        for (std::size_t at = 0; !right.empty() && at <= right.size();) {
            const std::size_t comma = std::min(right.find(',', at), right.size());
            codes.push_back(trimmed(std::string_view(right).substr(at, comma - at)));
            at = comma + 1;
        }
        return respond(left, codes, d);
    } catch (const std::exception& e) {
        throw std::invalid_argument(std::string(option) + " " + escaped(text) + ": " + e.what());
    }
}

void device_directive::apply_to(simulated_device& d) const {
    if (what == kind::respond)
        d.respond(command, codes, transaction);
    else
        d.set(to_utf16(name), value);
}

namespace {

// The directive of a line that says something, where the script may hold it.
std::optional<device_directive> directive_in(std::string_view text, script_holds holds, const script_description& d) {
    if (holds == script_holds::device_lines && !after_word(text, "device"))
        throw std::invalid_argument("wants \"device NAME VALUE\"");
    std::optional<device_directive> directive = device_directive::read(text, d);
    if (directive && holds == script_holds::answers) throw std::invalid_argument("no device to script");
    return directive;
}

}  // namespace

std::vector<script_line> read_script(const std::vector<std::string>& lines, std::string_view source, script_holds holds,
                                     const script_description& d) {
    std::vector<script_line> out;
    out.reserve(lines.size());
    for (const std::string& text : lines) {
        script_line l{out.size() + 1, trimmed(text), std::nullopt};
        if (l.number == 1 && l.text.starts_with("\xEF\xBB\xBF")) l.text = trimmed(std::string_view(l.text).substr(3));
        try {
            if (!l.says_nothing()) l.directive = directive_in(l.text, holds, d);
        } catch (const std::exception& e) {
            throw std::runtime_error((source.empty() ? "" : std::string(source) + " ") + "line " +
                                     std::to_string(l.number) + " \"" + escaped(l.text) + "\": " + e.what());
        }
        out.push_back(std::move(l));
    }
    return out;
}

script_file script_file::read(const std::string& path, std::string_view what) {
    script_file f{std::string(what) + " " + escaped(path, 4096), {}};
    auto cannot = [&f](int error) {
        return std::runtime_error("cannot read " + f.name + (error ? std::string(": ") + std::strerror(error) : ""));
    };
    // A folder opens as a file that reads as nothing: it would pass for an empty script.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw cannot(EISDIR);
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw cannot(errno);
    // Read up to one byte past the bound, which tells a file that passes it.
    std::string text;
    char chunk[1 << 16];
    while (text.size() <= script_bound) {
        in.read(chunk, static_cast<std::streamsize>(std::min(sizeof chunk, script_bound + 1 - text.size())));
        if (in.gcount() == 0) break;
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) throw cannot(errno);
    if (text.size() > script_bound) {
        const auto line = std::count(text.begin(), text.begin() + script_bound, '\n') + 1;
        throw std::runtime_error(f.name + " line " + std::to_string(line) + ": larger than " + script_bound_text +
                                 ", the most a script file may hold");
    }
    // Lines as getline gives them: the last needs no end, and an end closes a line but opens none.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        f.lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return f;
}

comrt::variant typed_value(session& s, const std::string& name, const std::string& text) {
    if (!s.items().find(to_utf16(name), hostapi::value_of(hostapi::ItemKind::VARIABLE)))
        throw std::invalid_argument("no variable is named \"" + escaped(name) + "\"");
    const value_type type = s.type_of(name);
    const std::string value = type.setting_text(text);
    value_type::entry e = type.parse(value);
    if (!e.value) throw std::invalid_argument(name + " cannot hold \"" + escaped(value) + "\": " + e.refusal);
    return std::move(*e.value);
}

script_description script_description_of(session& s) {
    return {[&s](const std::string& name, const std::string& text) { return typed_value(s, name, text); },
            [&s](std::int32_t command, std::optional<std::int32_t> transaction) {
                return s.has_command(command, transaction);
            }};
}

void read_device_values(simulated_device& device, const script_file& file, const script_description& d) {
    for (const script_line& l : read_script(file.lines, file.name, script_holds::device_lines, d))
        if (l.directive) l.directive->apply_to(device);
}

}  // namespace host
