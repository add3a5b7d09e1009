#include "host/json_writer.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "comrt/comrt.h"

namespace host {

void json_writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (counts_.empty()) return;
    out_ += counts_.back()++ ? ",\n" : "\n";
    out_.append(2 * counts_.size(), ' ');
}

void json_writer::key(std::string_view name) {
    out_ += counts_.back()++ ? ",\n" : "\n";
    out_.append(2 * counts_.size(), ' ');
    escaped(name);
    out_ += ": ";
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
    if (!empty) {
        out_ += '\n';
        out_.append(2 * counts_.size(), ' ');
    }
    out_ += bracket;
}

void json_writer::end_object() { close('}'); }
void json_writer::end_array() { close(']'); }

void json_writer::string(std::string_view utf8) {
    before_value();
    escaped(utf8);
}

void json_writer::string(std::u16string_view text) { string(comrt::to_utf8(text)); }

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

// Quotes, backslashes and control characters escaped; everything else as it is.
void json_writer::escaped(std::string_view utf8) {
    out_ += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out_.append(utf8.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            out_ += "\\u00";
            out_ += hex[c >> 4];
            out_ += hex[c & 0xF];
        }
        }
    }
    out_.append(utf8.substr(plain));
    out_ += '"';
}

}  // namespace host
