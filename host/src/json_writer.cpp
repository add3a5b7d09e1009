#include "host/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

namespace host {

namespace {

// Quotes, backslashes and control characters are escaped; every other byte stands as it is.
constexpr bool plain(unsigned c) { return c >= 0x20 && c != '"' && c != '\\'; }

// Writes the escape of c (one of the bytes that are not plain) at p; returns the end.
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

// ",\n" and the indentation of the deepest level a dump reaches, and then some: one append writes both.
constexpr std::string_view breaks = ",\n                                                                ";
}  // namespace

// ",\n" (or "\n" for the first member) and the indentation of the current level, in one append.
void json_writer::line_break() {
    std::size_t indent = 2 * counts_.size();
    bool first = counts_.back()++ == 0;
    if (indent + 2 <= breaks.size()) {
        out_.append(breaks.data() + first, indent + 2 - first);
        return;
    }
    out_ += first ? "\n" : ",\n";
    out_.append(indent, ' ');
}

void json_writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!counts_.empty()) line_break();
}

void json_writer::key(std::string_view name) {
    line_break();
    // Names are short and plain as a rule: quoted and followed by ": " in one append.
    char buf[128];
    if (name.size() + 4 <= sizeof buf &&
        std::all_of(name.begin(), name.end(), [](char c) { return plain(static_cast<unsigned char>(c)); })) {
        buf[0] = '"';
        std::memcpy(buf + 1, name.data(), name.size());
        std::memcpy(buf + 1 + name.size(), "\": ", 3);
        out_.append(buf, name.size() + 4);
    } else {
        escaped(name);
        out_ += ": ";
    }
    after_key_ = true;
}

void json_writer::begin_object() {
    before_value();
    out_ += '{';
    counts_.push_back(0);
}

void json_writer::begin_array() {
    before_value();
    out_ += '[';
    counts_.push_back(0);
}

void json_writer::close(char bracket) {
    bool empty = counts_.back() == 0;
    counts_.pop_back();
    std::size_t indent = 2 * counts_.size();
    if (!empty && indent + 2 <= breaks.size()) {
        out_.append(breaks.data() + 1, indent + 1);
    } else if (!empty) {
        out_ += '\n';
        out_.append(indent, ' ');
    }
    out_ += bracket;
    if (flush_ && out_.size() >= chunk_) {
        flush_(out_);
        out_.clear();
    }
}

void json_writer::end_object() { close('}'); }
void json_writer::end_array() { close(']'); }

void json_writer::string(std::string_view utf8) {
    before_value();
    escaped(utf8);
}

void json_writer::integer(std::int64_t v) {
    before_value();
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

// The shortest text that reads back as the same number, in the library's usual notation.
void json_writer::number(double v) {
    before_value();
    if (!std::isfinite(v)) {
        out_ += "null";
        return;
    }
    char buf[64];
    char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, end);
}

void json_writer::boolean(bool v) {
    before_value();
    out_ += v ? "true" : "false";
}

void json_writer::null() {
    before_value();
    out_ += "null";
}

void json_writer::escaped(std::string_view utf8) {
    out_ += '"';
    const char* run = utf8.data();
    const char* end = run + utf8.size();
    for (const char* p = run; p != end; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (plain(c)) continue;
        out_.append(run, p);
        char buf[8];
        out_.append(buf, escape(buf, c));
        run = p + 1;
    }
    out_.append(run, end);
    out_ += '"';
}

// Converted to UTF-8 (a lone surrogate as U+FFFD, as comrt::to_utf8 does) and escaped in one pass, through a
// small buffer: texts are the bulk of a dump.
void json_writer::string(std::u16string_view text) {
    before_value();
    char buf[512];
    char* p = buf;
    *p++ = '"';
    // Room for the longest form of one unit (an escape, or four bytes of a pair).
    constexpr std::size_t longest = 7;  // and the closing quote
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<std::size_t>(buf + sizeof buf - p) < longest) {
            out_.append(buf, p);
            p = buf;
        }
        char32_t c = text[i];
        if (c < 0x80) {
            if (plain(static_cast<unsigned>(c))) *p++ = static_cast<char>(c);
            else p = escape(p, static_cast<unsigned>(c));
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (c >> 18));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    *p++ = '"';  // the check above left room for it
    out_.append(buf, p);
}

}  // namespace host
