#include "commands.h"

#include <functional>
#include <stdexcept>
#include <string>

#include "call_trace.h"
#include "host/session.h"
#include "host/values.h"
#include "json_as_text.h"
#include "menu_tree.h"

namespace ddhost {

bool has_attributes(const host::item& it) {
    for (const std::string& name : it.props().names())
        if (name != "ItemRef") return true;
    return false;
}

bool described(host::session& s, host::item& it) {
    s.compute(it);
    return has_attributes(it);
}

int info(host::session& s, std::ostream& out) {
    nlohmann::ordered_json j = s.identity();
    // A standard menu entry may name a menu the host builds itself; menu and show know only the description's
    // items, so such a name is marked.
    if (auto entries = j.find("StdMenuEntry");
        entries != j.end() && entries->is_object() && comrt::succeeded(s.register_all()))
        for (auto& [key, name] : entries->items())
            if (name.is_string() && !name.get<std::string>().empty() && !s.find(name.get<std::string>()))
                name = name.get<std::string>() + " (a host's own)";
    print_as_text(j, out);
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

std::unique_ptr<host::session> version(const std::string& library, std::ostream& out) {
    out << "ddhost " << DD_TOOL_VERSION << '\n';  // before the load: shown when the library cannot be loaded too
    auto s = std::make_unique<host::session>(library);
    nlohmann::ordered_json id = s->identity();
    out << "library: " << library << '\n';
    for (const char* key : {"ServerName", "ManufacturerName", "DeviceName", "DeviceDescription", "GetLocalVersion"})
        if (id.contains(key)) out << key << ": " << (id[key].is_string() ? id[key].get<std::string>() : id[key].dump()) << '\n';
    return s;
}

namespace {

// A JSON document written to `out` in pieces as it goes: a whole dump is about a megabyte, never held at once.
void stream_json(std::ostream& out, const std::function<void(host::json_writer&)>& write) {
    constexpr std::size_t chunk = std::size_t{1} << 16;
    std::string text;
    text.reserve(2 * chunk);
    host::json_writer w(text, [&](std::string& t) { out.write(t.data(), static_cast<std::streamsize>(t.size())); },
                        chunk);
    write(w);
    text += '\n';
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The trace as a member of the document, so that the document stays one.
void write_trace(host::json_writer& w, call_trace& trace) {
    w.key("trace");
    w.begin_array();
    for (const std::string& line : trace.lines()) w.string(std::string_view(line));
    w.end_array();
}

// show's document: the item with every attribute the library wrote; the failure of its request ("error"), or a
// note when the library does not describe it; what `before_reports` adds; the reports of the request; what
// `after_reports` adds.
void write_shown(host::json_writer& w, host::session& s, host::item& it, comrt::HRESULT hr,
                 const std::function<void(host::json_writer&)>& before_reports,
                 const std::function<void(host::json_writer&)>& after_reports) {
    w.begin_object();
    it.write_members(w);
    if (comrt::failed(hr)) {
        w.key("error");
        w.string(host::failure_text(s.failure_of(it)));
    } else if (!has_attributes(it)) {
        w.key("note");
        w.string(std::string_view("not described"));
    }
    if (before_reports) before_reports(w);
    w.key("reports");
    s.reporter().write_json(w);
    if (after_reports) after_reports(w);
    w.end_object();
}

}  // namespace

int dump(std::unique_ptr<host::session> loaded, const session_options& session, const output_options& opt,
         kept_session& kept, std::ostream& out) {
    auto s = open(std::move(loaded), session);
    call_trace trace(opt.trace);
    const comrt::HRESULT hr = s->compute_all();
    trace.stop();
    if (opt.json) {
        stream_json(out, [&](host::json_writer& w) {
            s->write_dump(w, [&](host::json_writer& w) {
                if (opt.trace) write_trace(w, trace);
            });
        });
    } else {
        trace.write_to(out);  // before the dump: it is what made it
        print_as_text(s->dump(), out);
    }
    out.flush();
    kept.keep(std::move(s));
    return comrt::failed(hr) ? 2 : 0;
}

int show(std::unique_ptr<host::session> loaded, const session_options& session, const output_options& opt,
         const std::string& name, std::ostream& out) {
    auto s = open(std::move(loaded), session);
    host::item* it = s->find(name);
    if (!it) throw std::invalid_argument("no item is named \"" + host::escaped(name) + "\"");
    call_trace trace(opt.trace);
    const comrt::HRESULT hr = s->compute(*it);
    trace.stop();
    if (opt.json) {
        stream_json(out, [&](host::json_writer& w) {
            write_shown(w, *s, *it, hr, nullptr, [&](host::json_writer& w) {
                if (opt.trace) write_trace(w, trace);
            });
        });
        return comrt::failed(hr) ? 2 : 0;
    }
    // The current value as a person reads it (scaled, by its label, a date as a date, with its unit); the JSON
    // form keeps the held value alone.
    std::string text;
    {
        host::json_writer w(text);
        write_shown(w, *s, *it, hr,
                    [&](host::json_writer& w) {
                        if (it->kind() != hostapi::value_of(hostapi::ItemKind::VARIABLE) ||
                            s->value(name).vt == comrt::VT_EMPTY)
                            return;
                        w.key("Shown");
                        w.string(s->type_with_unit(name).readable_with_unit(s->value(name)));
                    },
                    nullptr);
    }
    print_as_text(nlohmann::ordered_json::parse(text), out);
    trace.write_to(out);
    return comrt::failed(hr) ? 2 : 0;
}

int menu(std::unique_ptr<host::session> loaded, const session_options& session, const device_options& device,
         const std::string& menu_name, kept_session& kept, std::ostream& out) {
    host::session& s = kept.keep(open(std::move(loaded), session));
    std::string name = menu_name.empty() ? "root_menu" : menu_name;
    if (!s.items().find(comrt::to_utf16(name), hostapi::value_of(hostapi::ItemKind::MENU)))
        throw std::invalid_argument("no menu is named \"" + host::escaped(name) + "\"");
    start_device(s, device);
    connect(s, session);
    out << print_menu_tree(s, comrt::to_utf16(name));
    return 0;
}

}  // namespace ddhost
