// The host's JSON writer: texts of every kind and length (runs of plain text, escapes and UTF-16 pairs across
// the writer's internal runs) against the JSON library's own rendering, deep nesting, and a document handed
// out in pieces as it is written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "comrt/comrt.h"
#include "host/json_writer.h"

namespace {

// Long enough to cross the writer's runs (a thousand units) and its buffer.
std::u16string long_text(std::size_t n, char16_t c) { return std::u16string(n, c); }

std::vector<std::u16string> texts() {
    std::u16string pair_across = long_text(1023, u'a') + u"\U0001F600" + u"tail";  // a pair at units 1023-1024
    std::u16string escapes_across = long_text(1021, u'b') + u"\"\\\n\t\x01\x1f" + long_text(1500, u'c');
    return {u"",
            u"plain",
            u"eight ch",
            u"seven c",
            u"quote \" backslash \\ slash /",
            u"\b\f\n\r\t\x01\x1f\x7f",
            u"caf\u00e9 \u20ac \u4e2d",
            u"lone high \xd800 and low \xdc00 and a pair \U0001F600",
            u"ends with a lone high \xd800",
            long_text(3000, u'x'),
            pair_across,
            escapes_across,
            long_text(2049, u'\u00e9')};
}

std::string written(void (*write)(host::json_writer&, const std::u16string&), const std::u16string& text) {
    std::string out;
    host::json_writer w(out);
    write(w, text);
    return out;
}

// The text as a value, as UTF-8, and as the name of a member: the JSON library's rendering of the same text
// (lone surrogates as U+FFFD, as the runtime converts them).
TEST(JsonWriter, WritesEveryTextAsTheJsonLibraryDoes) {
    for (const std::u16string& text : texts()) {
        const std::string utf8 = comrt::to_utf8(text);
        SCOPED_TRACE(utf8.substr(0, 40));
        const std::string expected = nlohmann::ordered_json(utf8).dump();
        EXPECT_EQ(written([](host::json_writer& w, const std::u16string& t) { w.string(std::u16string_view(t)); }, text),
                  expected);
        EXPECT_EQ(written([](host::json_writer& w, const std::u16string& t) { w.string(std::string_view(comrt::to_utf8(t))); },
                          text),
                  expected);
        nlohmann::ordered_json member;
        member[utf8] = 1;
        EXPECT_EQ(written(
                      [](host::json_writer& w, const std::u16string& t) {
                          w.begin_object();
                          w.key(comrt::to_utf8(t));
                          w.integer(1);
                          w.end_object();
                      },
                      text),
                  member.dump(2));
    }
}

// Nesting far deeper than any dump, into indentation wider than the writer takes in one run. Built by hand
// (the JSON library's own rendering recurses as deep as the nesting).
TEST(JsonWriter, IndentsNestingDeeperThanItsRuns) {
    constexpr int depth = 3200;
    std::string out;
    {
        host::json_writer w(out);
        for (int i = 0; i < depth; ++i) {
            w.begin_array();
            w.integer(i);
        }
        for (int i = 0; i < depth; ++i) w.end_array();
    }
    std::string expected;
    auto line = [&](int level) {
        expected += '\n';
        expected.append(2 * static_cast<std::size_t>(level), ' ');
    };
    for (int i = 0; i < depth; ++i) {
        expected += '[';
        line(i + 1);
        expected += std::to_string(i);
        if (i + 1 < depth) {
            expected += ',';
            line(i + 1);
        }
    }
    for (int i = depth - 1; i >= 0; --i) {
        line(i);
        expected += ']';
    }
    EXPECT_EQ(out, expected);
}

// Pieces handed out as objects close, then the rest: together the same text as written whole, and no piece
// held back once it reached the size asked for.
TEST(JsonWriter, HandsOutADocumentInPiecesThatMakeUpTheWholeText) {
    auto write = [](host::json_writer& w) {
        w.begin_object();
        w.key("items");
        w.begin_array();
        for (int i = 0; i < 300; ++i) {
            w.begin_object();
            w.key("name");
            w.string(std::u16string_view(long_text(static_cast<std::size_t>(i % 40), u'n')));
            w.key("value");
            w.number(i / 8.0);
            w.key("flag");
            w.boolean(i % 2 == 0);
            w.key("none");
            w.null();
            w.end_object();
        }
        w.end_array();
        w.end_object();
    };
    std::string whole;
    {
        host::json_writer w(whole);
        write(w);
    }
    constexpr std::size_t chunk = 500;
    std::vector<std::string> pieces;
    std::string rest;
    {
        host::json_writer w(rest, [&](std::string& text) { pieces.push_back(text); }, chunk);
        write(w);
    }
    ASSERT_GT(pieces.size(), 10u);
    std::string joined;
    for (const std::string& p : pieces) {
        EXPECT_GE(p.size(), chunk);
        joined += p;
    }
    EXPECT_EQ(joined + rest, whole);
}

}  // namespace
