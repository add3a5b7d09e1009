// Property names, each held once.
#include "host/property_names.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <unordered_map>

namespace host {

namespace {

// Equal texts, compared by words: names are short, and a library call costs more than the comparison.
bool same_text(std::string_view a, std::string_view b) {
    std::size_t n = a.size();
    if (n != b.size()) return false;
    auto word = [](const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    auto half = [](const char* p) {
        std::uint32_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8) {
        // Whole words, then the last word (overlapping the one before).
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            if (word(x + i) != word(y + i)) return false;
        return word(x + n - 8) == word(y + n - 8);
    }
    if (n >= 4) return half(x) == half(y) && half(x + n - 4) == half(y + n - 4);
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

// Names come mostly as literals, the same address each time: a small cache by address answers them without
// hashing the text (the text is compared all the same, as another string may have taken the address since). One
// cache per thread, so that the common path takes no lock.
struct cached_name {
    const char* at = nullptr;
    property_name name = nullptr;
};
constinit thread_local cached_name name_cache[512];

cached_name& cache_entry(std::string_view name) {
    return name_cache[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % std::size(name_cache)];
}

// The table itself, one for the process, under its lock.
struct name_table {
    std::mutex lock;
    std::deque<std::string> texts;  // node-based: the texts never move, and the keys view them
    std::unordered_map<std::string_view, property_name> by_text;
};

// For a name the cache does not hold; kept apart so that the common path stays light.
[[gnu::noinline]] property_name intern_in_table(std::string_view name) {
    static auto* table = new name_table;  // never destroyed: stores that outlive the statics still hold names
    property_name found;
    {
        std::lock_guard held(table->lock);
        if (auto it = table->by_text.find(name); it != table->by_text.end()) {
            found = it->second;
        } else {
            const std::string& text = table->texts.emplace_back(name);
            table->by_text.emplace(text, &text);
            found = &text;
        }
    }
    cache_entry(name) = {name.data(), found};
    return found;
}

}  // namespace

property_name intern(std::string_view name) {
    const cached_name& c = cache_entry(name);
    if (c.at == name.data() && c.name && same_text(*c.name, name)) return c.name;
    return intern_in_table(name);
}

}  // namespace host
