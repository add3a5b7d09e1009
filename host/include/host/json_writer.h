// JSON written as it goes, indented by two spaces per level, a member or element per line: the form in
// which the host shows its objects (ddhost dump --json). Nothing is held but the open levels and a small
// buffer of what was written last.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class json_writer {
public:
    // Appends to `out`. What is written goes through a buffer of the writer's own: `out` holds everything
    // once a whole value (the outermost object, array or scalar) is written, and when the writer ends.
    explicit json_writer(std::string& out);
    // Appends to `out`, and whenever an object or array closes with `out` at `chunk` bytes or more, hands it
    // to `flush` and empties it: a large document is then never held whole.
    json_writer(std::string& out, std::function<void(std::string&)> flush, std::size_t chunk);
    ~json_writer() { spill(); }
    json_writer(const json_writer&) = delete;
    json_writer& operator=(const json_writer&) = delete;

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The name of the next member of the open object (UTF-8).
    void key(std::string_view name);

    void string(std::string_view utf8);
    void string(std::u16string_view text);
    void integer(std::int64_t v);
    void unsigned_integer(std::uint64_t v);
    void number(double v);  // non-finite: null
    void boolean(bool v);
    void null();

private:
    void before_value();
    void line_break();
    void close(char bracket);
    void escaped(std::string_view utf8);
    // Where at least n (at most `piece`) bytes can be written; the caller moves at_ past what it wrote.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(buffer_ + sizeof buffer_ - at_) < n) spill();
        return at_;
    }
    // Moves the buffer to `out`.
    void spill();
    // After a value: a whole outermost value goes to `out` at once.
    void ended() {
        if (counts_.empty()) spill();
    }

    // Texts are written in runs of at most `run` characters, each taking six bytes at most; `piece` is the
    // most room asked for at once.
    static constexpr std::size_t run = 1024;
    static constexpr std::size_t piece = run * 6 + 64;

    std::string& out_;
    std::function<void(std::string&)> flush_;
    std::size_t chunk_ = 0;
    std::vector<std::uint32_t> counts_;  // members or elements so far, per open level
    bool after_key_ = false;
    char* at_ = buffer_;
    char buffer_[2 * piece];
};

}  // namespace host
