// JSON written as it goes, indented by two spaces per level, a member or element per line: the form in
// which the host shows its objects (ddhost dump --json). Nothing is held but the open levels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class json_writer {
public:
    // Appends to `out`.
    explicit json_writer(std::string& out) : out_(out) {}
    // Appends to `out`, and whenever an object or array closes with `out` at `chunk` bytes or more, hands it
    // to `flush` and empties it: a large document is then never held whole.
    json_writer(std::string& out, std::function<void(std::string&)> flush, std::size_t chunk)
        : out_(out), flush_(std::move(flush)), chunk_(chunk) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The name of the next member of the open object (UTF-8).
    void key(std::string_view name);

    void string(std::string_view utf8);
    void string(std::u16string_view text);
    void integer(std::int64_t v);
    void number(double v);  // non-finite: null
    void boolean(bool v);
    void null();

private:
    void before_value();
    void line_break();
    void close(char bracket);
    void escaped(std::string_view utf8);

    std::string& out_;
    std::function<void(std::string&)> flush_;
    std::size_t chunk_ = 0;
    std::vector<std::uint32_t> counts_;  // members or elements so far, per open level
    bool after_key_ = false;
};

}  // namespace host
