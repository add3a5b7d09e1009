#include "languages.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/session.h"
#include "host/values.h"

namespace ddhost {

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
    throw std::invalid_argument("--language " + host::escaped(code) + ": the description has the languages " + listed);
}

}  // namespace ddhost
