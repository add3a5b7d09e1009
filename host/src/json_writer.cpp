#include "host/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "comrt/text.h"

namespace host {

namespace {

// Quotes, backslashes and control characters are escaped; every other byte stands as it is.
constexpr bool plain(unsigned c) { return c >= 0x20 && c != '"' && c != '\\'; }

// Writes the escape of c (one of the bytes that are not plain) at p; returns the end. At most six bytes.
char* escape(char* p, unsigned c) {
    *p++ = '\\';
    switch (c) {
    case '"': *p++ = '"'; break;
    case '\\': *p++ = '\\'; break;
    case '\b': *p++ = 'b'; break;
    case '\f': *p++ = 'f'; break;
    case '\n': *p++ = 'n'; break;
    case '\r': *p++ = 'r'; break;
    case '\t': *p++ = 't'; break;
    default: {
        static constexpr char hex[] = "0123456789abcdef";
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = hex[c >> 4];
        *p++ = hex[c & 0xF];
    }
    }
    return p;
}

// n spaces at p, eight at a time: the writer always has room for up to seven more.
char* spaces(char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 8) std::memcpy(p + i, "        ", 8);
    return p + n;
}

}  // namespace

namespace {

constexpr std::uint64_t bytes(std::uint8_t b) { return 0x0101010101010101ull * b; }
constexpr std::uint64_t units(std::uint16_t u) { return 0x0001000100010001ull * u; }

// Whether all eight bytes stand as they are (none below 0x20, no quote, no backslash).
bool plain_bytes(std::uint64_t w) {
    auto below = [](std::uint64_t x, std::uint8_t n) { return (x - bytes(n)) & ~x & bytes(0x80); };
    return !below(w, 0x20) && !below(w ^ bytes('"'), 1) && !below(w ^ bytes('\\'), 1);
}

// Whether all four UTF-16 units are plain ASCII.
bool plain_units(std::uint64_t w) {
    if (w & units(0xFF80)) return false;
    // Each unit is now below 0x80: bit 7 of unit + 0x60 tells it is at least 0x20, of (unit ^ c) + 0x7F that
    // it is not c.
    constexpr std::uint64_t high = units(0x80);
    return ((w + units(0x60)) & high) == high && (((w ^ units('"')) + units(0x7F)) & high) == high &&
           (((w ^ units('\\')) + units(0x7F)) & high) == high;
}

// The UTF-8 bytes s..e escaped at p (six bytes of room per byte); returns the end. Plain runs go a word at
// a time; a plain tail of a longer run as the last word, over bytes already copied as they are.
char* escape_run(char* p, const char* s, const char* e) {
    auto word = [](const char* at) {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    };
    if (e - s >= 8) {
        while (e - s >= 8 && plain_bytes(word(s))) {
            std::memcpy(p, s, 8);
            p += 8;
            s += 8;
        }
        if (s == e) return p;
        if (e - s < 8 && plain_bytes(word(e - 8))) {
            auto rest = e - s;
            std::memcpy(p + rest - 8, e - 8, 8);
            return p + rest;
        }
    }
    for (; s != e; ++s) {
        auto c = static_cast<unsigned char>(*s);
        if (plain(c)) *p++ = static_cast<char>(c);
        else p = escape(p, c);
    }
    return p;
}

}  // namespace

json_writer::json_writer(std::string& out) : out_(out) { counts_.reserve(32); }

json_writer::json_writer(std::string& out, std::function<void(std::string&)> flush, std::size_t chunk)
    : out_(out), flush_(std::move(flush)), chunk_(chunk) {
    counts_.reserve(32);
}

void json_writer::spill() {
    out_.append(buffer_, at_);
    at_ = buffer_;
}

// ",\n" (or "\n" for the first member) and the indentation of the current level.
void json_writer::line_break() {
    std::size_t indent = 2 * counts_.size();
    bool first = counts_.back()++ == 0;
    if (indent + 16 > piece) {  // deeper than any dump goes: through `out` directly
        spill();
        out_ += first ? "\n" : ",\n";
        out_.append(indent, ' ');
        return;
    }
    char* p = room(indent + 16);
    if (!first) *p++ = ',';
    *p++ = '\n';
    at_ = spaces(p, indent);
}

void json_writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!counts_.empty()) line_break();
}

void json_writer::key(std::string_view name) {
    // Names are short as a rule: the line break, the quoted name and ": " in one run.
    constexpr std::size_t short_name = 64;
    std::size_t indent = 2 * counts_.size();
    if (name.size() <= short_name && indent + 16 + short_name * 6 + 4 <= piece) {
        bool first = counts_.back()++ == 0;
        char* p = room(indent + 16 + short_name * 6 + 4);
        if (!first) *p++ = ',';
        *p++ = '\n';
        p = spaces(p, indent);
        *p++ = '"';
        p = escape_run(p, name.data(), name.data() + name.size());
        std::memcpy(p, "\": ", 3);
        at_ = p + 3;
        after_key_ = true;
        return;
    }
    line_break();
    escaped(name);
    char* p = room(2);
    *p++ = ':';
    *p++ = ' ';
    at_ = p;
    after_key_ = true;
}

void json_writer::begin_object() {
    before_value();
    *room(1) = '{';
    ++at_;
    counts_.push_back(0);
}

void json_writer::begin_array() {
    before_value();
    *room(1) = '[';
    ++at_;
    counts_.push_back(0);
}

void json_writer::close(char bracket) {
    bool empty = counts_.back() == 0;
    counts_.pop_back();
    if (!empty) {
        std::size_t indent = 2 * counts_.size();
        if (indent + 16 > piece) {
            spill();
            out_ += '\n';
            out_.append(indent, ' ');
        } else {
            char* p = room(indent + 16);
            *p++ = '\n';
            at_ = spaces(p, indent);
        }
    }
    *room(1) = bracket;
    ++at_;
    if (flush_ && out_.size() + static_cast<std::size_t>(at_ - buffer_) >= chunk_) {
        spill();
        flush_(out_);
        out_.clear();
    }
    ended();
}

void json_writer::end_object() { close('}'); }
void json_writer::end_array() { close(']'); }

void json_writer::string(std::string_view utf8) {
    before_value();
    escaped(utf8);
    ended();
}

void json_writer::integer(std::int64_t v) {
    before_value();
    char* p = room(24);
    at_ = std::to_chars(p, p + 24, v).ptr;
    ended();
}

void json_writer::unsigned_integer(std::uint64_t v) {
    before_value();
    char* p = room(24);
    at_ = std::to_chars(p, p + 24, v).ptr;
    ended();
}

// The shortest text that reads back as the same number, in the library's usual notation.
void json_writer::number(double v) {
    before_value();
    char* p = room(64);
    if (!std::isfinite(v)) {
        std::memcpy(p, "null", 4);
        at_ = p + 4;
        return ended();
    }
    at_ = nlohmann::detail::to_chars(p, p + 64, v);
    ended();
}

void json_writer::boolean(bool v) {
    before_value();
    char* p = room(8);
    std::memcpy(p, v ? "true" : "false", 5);  // "true" with its terminator, past the end
    at_ = p + (v ? 4 : 5);
    ended();
}

void json_writer::null() {
    before_value();
    std::memcpy(room(4), "null", 4);
    at_ += 4;
    ended();
}

// Quoted, in runs of at most a thousand bytes between two checks of room.
void json_writer::escaped(std::string_view utf8) {
    const char* s = utf8.data();
    const char* e = s + utf8.size();
    char* p = room(std::min<std::size_t>(utf8.size(), run) * 6 + 2);
    *p++ = '"';
    while (s != e) {
        const char* stop = s + std::min<std::size_t>(static_cast<std::size_t>(e - s), run);
        at_ = p;
        p = room(static_cast<std::size_t>(stop - s) * 6 + 2);
        p = escape_run(p, s, stop);
        s = stop;
    }
    *p++ = '"';
    at_ = p;
}

// Converted to UTF-8 (a lone surrogate as U+FFFD, as comrt::to_utf8 does) and escaped in one pass: texts
// are the bulk of a dump. Runs of plain ASCII go four units at a time.
void json_writer::string(std::u16string_view text) {
    before_value();
    const char16_t* s = text.data();
    const char16_t* e = s + text.size();
    char* p = room(std::min<std::size_t>(text.size(), run) * 6 + 8);
    *p++ = '"';
    while (s != e) {
        // Six bytes at most per unit (an escape; a pair takes four for two); a pair may end one past `stop`.
        const char16_t* stop = s + std::min<std::size_t>(static_cast<std::size_t>(e - s), run);
        at_ = p;
        p = room(static_cast<std::size_t>(stop - s) * 6 + 8);
        while (s < stop) {
            if (stop - s >= 4) {
                std::uint64_t w;
                std::memcpy(&w, s, 8);
                if (plain_units(w)) {
                    p[0] = static_cast<char>(w);
                    p[1] = static_cast<char>(w >> 16);
                    p[2] = static_cast<char>(w >> 32);
                    p[3] = static_cast<char>(w >> 48);
                    p += 4;
                    s += 4;
                    continue;
                }
            }
            if (const char16_t c = *s; c < 0x80) {
                ++s;
                if (plain(c)) *p++ = static_cast<char>(c);
                else p = escape(p, c);
                continue;
            }
            p = comrt::encode_utf8(comrt::next_code_point(s, e), p);
        }
    }
    *p++ = '"';
    at_ = p;
    ended();
}

}  // namespace host
