// The language markers of a multilingual text, so that tests check which pieces a text carries without
// retyping the text.
#pragma once

#include <regex>
#include <string>

namespace item_testing {

// The markers in order, space-separated: "fr de kt"; "" for plain English.
inline std::string languages(const std::string& text) {
    static const std::regex marker(R"(\|([a-z]{2})\|)");
    std::string out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), marker); it != std::sregex_iterator(); ++it)
        out += (out.empty() ? "" : " ") + (*it)[1].str();
    return out;
}

}  // namespace item_testing
