/*
 * Prints a menu depth first as indented text. print_menu_tree builds a printer and calls menu on
 * the named item. menu computes the item, prints its label and name, and hands each element of its
 * Items list to entry. entry calls menu again for references to menus and prints a single line for
 * anything else. Every line collects in out_, while open_ holds the menus on the current path.
 * finish appends the session reports that arrived after the count taken before printing, and it
 * must be called last because it moves out_ away.
 */
#include "menu_tree.h"

#include <set>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "host/values.h"

namespace ddhost {

namespace {

std::string utf8(std::u16string_view text) { return comrt::to_utf8(text); }

class printer {
public:
    printer(host::session& s, std::string language) : s_(s), language_(std::move(language)) {}

    void menu(std::u16string_view name, int depth) {
        indent(depth);
        std::string n = utf8(name);
        host::item* m = s_.find(n);
        if (!m) {
            out_ += "[" + n + "] (no such item)\n";
            return;
        }
        // insert fails only when m is already on the path from the top. The erase at the end of
        // menu lets sibling menus that share a submenu each print it in full; only a true cycle
        // stops.
        if (!open_.insert(m).second) {
            out_ += "[" + n + "] (opens itself)\n";
            return;
        }
        // The result is kept rather than returned on, so a failed request still prints whatever
        // Label and Items it left behind, followed by the failure text.
        comrt::HRESULT hr = s_.compute(*m);
        if (const std::u16string* label = m->props().text("Label")) out_ += host::in_language(*label, language_) + " ";
        out_ += "[" + n + "]";
        if (comrt::failed(hr)) out_ += " (request failed: " + host::failure_text(s_.failure_of(*m)) + ")";
        auto* list = host::object_as<host::list_base>(m->props().object("Items"));
        if (!list) {
            // A failed menu without a list is already explained by its failure text, so only a
            // successful one without Items is marked not described.
            out_ += comrt::failed(hr) ? "\n" : " (not described)\n";
        } else {
            out_ += "\n";
            // Each child goes one level deeper: an entry at depth 3 is indented by 6 blanks.
            for (std::size_t i = 0; i < list->size(); ++i) entry(list->element(i), depth + 1);
        }
        open_.erase(m);
    }

    std::string finish(std::size_t reports_before) {
        std::vector<std::string> reports = s_.reports();
        if (reports.size() > reports_before) {
            out_ += "reports:\n";
            for (std::size_t i = reports_before; i < reports.size(); ++i) out_ += "  " + reports[i] + "\n";
        }
        // Moving out_ leaves the printer empty, so a second call would return an empty string.
        return std::move(out_);
    }

private:
    void indent(int depth) { out_.append(static_cast<std::size_t>(depth) * 2, ' '); }

    void entry(host::object* e, int depth) {
        if (!e) {
            indent(depth);
            out_ += "(not a menu entry)\n";
            return;
        }
        auto* ref = host::object_as<host::item_ref>(e->props().object("Reference"));
        std::string qualifiers = qualifiers_of(*e);
        // A menu entry prints its own line through menu, which indents itself, so the qualifiers
        // computed above are not printed for it.
        if (ref && ref->kind() == comrt::LONG(hostapi::ItemKind::MENU)) {
            menu(ref->name(), depth);
            return;
        }
        indent(depth);
        if (!ref) {
            out_ += "unresolved" + qualifiers + "\n";
            return;
        }
        std::string n = utf8(ref->name());
        const char* kind = host::names::item_kind(ref->kind());
        out_ += kind_word(ref->kind(), kind) + " ";
        if (host::item* target = s_.find(n)) {
            // A target that already has a Label is not requested again, so items computed earlier
            // in the walk cost nothing.
            if (!target->props().contains("Label")) s_.compute(*target);
            if (const std::u16string* label = target->props().text("Label")) out_ += host::in_language(*label, language_) + " ";
        }
        out_ += "[" + n + "]";
        if (host::item* target = s_.find(n); target && !described(s_, *target)) out_ += " (not described)";
        out_ += qualifiers;
        // A value appears only on variable entries whose DISPLAY_VALUE flag is true, and only when
        // the session holds a non-empty value.
        if (displays_value(*e) && ref->kind() == comrt::LONG(hostapi::ItemKind::VARIABLE)) {
            comrt::variant v = s_.value(n);
            // The value as prompts show it: scaled, by its label, with its unit.
            const host::value_type type = s_.type_with_unit(n);
            if (v.vt != comrt::VT_EMPTY) out_ += " = " + type.readable_with_unit(v);
        }
        out_ += "\n";
    }

    static std::string kind_word(comrt::LONG kind, const char* name) {
        switch (kind) {
        case comrt::LONG(hostapi::ItemKind::VARIABLE): return "variable";
        case comrt::LONG(hostapi::ItemKind::METHOD): return "method";
        // Kinds without a name in the table print by number, for example "kind 7".
        default: return name ? name : "kind " + std::to_string(kind);
        }
    }

    static bool displays_value(const host::object& e) {
        const auto* flags = e.props().entries("Qualifier");
        if (!flags) return false;
        // A DISPLAY_VALUE entry holding false, or holding something other than a bool, does not
        // count.
        for (const auto& [index, v] : *flags) {
            const bool* b = std::get_if<bool>(&v);
            if (index == comrt::LONG(hostapi::MenuItemQualifier::DISPLAY_VALUE) && b && *b) return true;
        }
        return false;
    }

    // " (DISPLAY_VALUE, READ_ONLY)": the flags set True, in the order they were set.
    static std::string qualifiers_of(const host::object& e) {
        const auto* flags = e.props().entries("Qualifier");
        std::string out;
        if (!flags) return out;
        for (const auto& [index, v] : *flags) {
            const bool* b = std::get_if<bool>(&v);
            if (!b || !*b) continue;
            const char* name = host::names::menu_item_qualifier(index);
            out += out.empty() ? " (" : ", ";
            // A set flag without a name prints by its index, so a lone flag 9 gives " (9)".
            out += name ? name : std::to_string(index);
        }
        if (!out.empty()) out += ")";
        return out;
    }

    host::session& s_;
    std::string language_;
    std::string out_;
    std::set<const host::item*> open_;  // the menus on the path from the top: a menu that opens itself stops
};

}  // namespace

std::string print_menu_tree(host::session& s, std::u16string_view name) {
    // The count is taken before the walk, so finish lists only the messages this walk raised.
    std::size_t before = s.reports().size();
    printer p(s, s.language());
    p.menu(name, 0);
    return p.finish(before);
}

}  // namespace ddhost
