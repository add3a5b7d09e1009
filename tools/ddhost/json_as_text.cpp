#include "json_as_text.h"

#include <string>

#include "host/values.h"

namespace ddhost {

namespace {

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

void print_as_text(const nlohmann::ordered_json& j, std::ostream& out, int indent) {
    std::string pad(static_cast<std::size_t>(indent), ' ');
    if (j.is_object()) {
        for (auto& [k, v] : j.items()) {
            out << pad << k << ':';
            if (v.is_structured() && !v.empty()) {
                out << '\n';
                print_as_text(v, out, indent + 2);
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
                print_as_text(v, out, indent + 2);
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

}  // namespace ddhost
