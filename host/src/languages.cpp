// The language pieces of a multilingual text.
#include "host/values.h"

#include <algorithm>
#include <utility>

namespace host {

using namespace comrt;

namespace {

bool marker_at(std::u16string_view text, std::size_t i) {
    return i + 3 < text.size() && text[i] == u'|' && text[i + 3] == u'|' && text[i + 1] >= u'a' && text[i + 1] <= u'z' &&
           text[i + 2] >= u'a' && text[i + 2] <= u'z';
}

// The pieces of a multilingual text in order, the English one first under "".
std::vector<std::pair<std::string, std::u16string_view>> pieces(std::u16string_view text) {
    std::vector<std::pair<std::string, std::u16string_view>> out;
    std::string code;
    std::size_t start = 0;
    for (std::size_t i = 0;; ++i) {
        if (i < text.size() && !marker_at(text, i)) continue;
        out.emplace_back(code, text.substr(start, std::min(i, text.size()) - start));
        if (i >= text.size()) return out;
        code = to_utf8(text.substr(i + 1, 2));
        start = i + 4;
        i += 3;
    }
}

// The text without the markers that enclose an untranscribed stretch.
std::string without_stretch_markers(std::string s) {
    for (const char* m : {".b.", ".e."})
        for (std::size_t at = s.find(m); at != std::string::npos; at = s.find(m, at)) s.erase(at, 3);
    return s;
}

}  // namespace

std::string in_language(std::u16string_view text, std::string_view language) {
    auto all = pieces(text);
    for (const auto& [code, piece] : all)
        if (code == language) return without_stretch_markers(to_utf8(piece));
    return without_stretch_markers(to_utf8(all.front().second));
}

std::vector<std::string> language_codes(std::u16string_view text) {
    std::vector<std::string> out;
    for (const auto& [code, piece] : pieces(text))
        if (!code.empty()) out.push_back(code);
    return out;
}

}  // namespace host
