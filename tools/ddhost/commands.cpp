#include "commands.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include <unistd.h>

#include "host/method_run.h"
#include "host/session.h"
#include "menu_tree.h"

namespace ddhost {

namespace {

std::unique_ptr<host::session> open(const options& opt) {
    auto s = std::make_unique<host::session>(opt.library);
    comrt::check(s->register_all());
    for (const std::string& v : opt.values) {
        auto [name, value] = parse_assignment(v);
        if (!s->find(name)) throw std::runtime_error("--set " + v + ": no item is named " + name);
        s->set_value(name, value);
    }
    return s;
}

std::string hex(comrt::HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

void print_scalar(const nlohmann::ordered_json& j, std::ostream& out) {
    if (j.is_string()) out << j.get<std::string>();
    else out << j.dump();
}

}  // namespace

std::pair<std::string, comrt::variant> parse_assignment(const std::string& text) {
    auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) throw std::runtime_error("--set wants NAME=VALUE, not " + text);
    std::string name = text.substr(0, eq), value = text.substr(eq + 1);
    if (value == "true" || value == "false") return {name, comrt::variant(value == "true")};
    if (!value.empty()) {
        errno = 0;
        char* end = nullptr;
        long long i = std::strtoll(value.c_str(), &end, 10);
        if (*end == 0 && errno == 0) {
            if (i >= -32768 && i <= 32767) return {name, comrt::variant(static_cast<comrt::SHORT>(i))};
            if (i >= INT32_MIN && i <= INT32_MAX) return {name, comrt::variant(static_cast<comrt::LONG>(i))};
        }
        errno = 0;
        double d = std::strtod(value.c_str(), &end);
        if (*end == 0 && errno == 0) return {name, comrt::variant(d)};
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return {name, comrt::variant(std::u16string_view(comrt::to_utf16(value)))};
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
                print_scalar(v, out);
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

int info(const options& opt, std::ostream& out) {
    host::session s(opt.library);
    nlohmann::ordered_json j = s.identity();
    print_text(j, out);
    // The standard menu entries 1 to 12, in order.
    out << "StdMenuEntry:\n";
    for (comrt::LONG id = 1; id <= 12; ++id) {
        comrt::bstr name;
        comrt::HRESULT hr = s.kernel_information()->get_StdMenuEntry(id, name.put());
        out << "  " << id << ": " << (comrt::failed(hr) ? "error " + hex(hr) : name.utf8()) << '\n';
    }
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

int dump(const options& opt, std::ostream& out) {
    auto s = open(opt);
    comrt::HRESULT hr = s->compute_all();
    nlohmann::ordered_json j = s->dump();
    if (opt.json) out << j.dump(2) << '\n';
    else print_text(j, out);
    return comrt::failed(hr) ? 2 : 0;
}

int show(const options& opt, std::ostream& out) {
    auto s = open(opt);
    host::item* it = s->find(opt.name);
    if (!it) throw std::runtime_error("no item is named " + opt.name);
    comrt::HRESULT hr = s->compute(*it);
    nlohmann::ordered_json j = it->to_json();
    if (comrt::failed(hr)) j["error"] = hex(hr);
    j["reports"] = s->reports();
    if (opt.json) out << j.dump(2) << '\n';
    else print_text(j, out);
    return comrt::failed(hr) ? 2 : 0;
}

int menu(const options& opt, std::ostream& out) {
    auto s = open(opt);
    std::string name = opt.name.empty() ? "root_menu" : opt.name;
    out << print_menu_tree(*s, comrt::to_utf16(name));
    return 0;
}

int run(const options& opt, std::istream& in, std::ostream& out, std::ostream& err) {
    auto s = open(opt);
    const auto method_kind = hostapi::value_of(hostapi::ItemKind::METHOD);
    if (opt.list) {
        for (host::item* it : s->items().items())
            if (it->kind() == method_kind) out << comrt::to_utf8(it->name()) << '\n';
        return 0;
    }
    if (opt.name.empty()) throw std::runtime_error("run wants the name of a method, or --list");
    if (!s->items().find(comrt::to_utf16(opt.name), method_kind))
        throw std::runtime_error("no method is named " + opt.name + " (ddhost run --list names them)");
    for (const std::string& v : opt.device_values) {
        auto [name, value] = parse_assignment(v);
        s->device().set(comrt::to_utf16(name), value);
    }
    for (const std::string& r : opt.responses) {
        auto [command, code] = parse_assignment(r);
        if ((command.empty() || command.find_first_not_of("0123456789") != std::string::npos) ||
            (code.vt != comrt::VT_I2) || code.iVal < 0 || code.iVal > 255)
            throw std::runtime_error("--respond wants COMMAND=CODE with a code from 0 to 255, not " + r);
        s->device().respond(std::stoi(command), static_cast<comrt::BYTE>(code.iVal));
    }

    std::unique_ptr<host::method_operator> user;
    host::scripted_operator* script = nullptr;
    if (opt.answers.empty()) {
        bool terminal = &in == &std::cin && isatty(STDIN_FILENO);
        user = std::make_unique<host::terminal_operator>(in, out, true, !terminal);
    } else {
        auto lines = host::scripted_operator::read_lines(opt.answers);
        auto scripted = std::make_unique<host::scripted_operator>(std::move(lines), &s->device(), &out);
        script = scripted.get();
        user = std::move(scripted);
    }

    out << "== " << opt.name << " ==\n";
    comrt::HRESULT hr = s->run_method(opt.name, *user);
    if (comrt::failed(hr)) {
        out.flush();
        err << "ddhost: " << opt.name << " failed with " << hex(hr);
        if (script && !script->problem().empty()) err << ": " << script->problem();
        err << '\n';
        return 2;
    }
    bool aborted = !s->method_runs().empty() && s->method_runs().front()->aborted();
    out << "== " << opt.name << (aborted ? " aborted, ended ==" : " ended ==") << '\n';
    if (script && script->left() > 0) err << "ddhost: " << script->left() << " answer(s) not used\n";
    return 0;
}

}  // namespace ddhost
