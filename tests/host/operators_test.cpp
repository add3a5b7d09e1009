// The users of a method run: answers from lines of a script, and a person at a terminal.
#include <gtest/gtest.h>

#include <sstream>

#include "host/method_operators.h"
#include "host/simulated_device.h"

namespace {

using host::prompt;
using kind = host::prompt::kind;

prompt make(kind k, std::string text, std::vector<std::string> options = {}) {
    prompt p;
    p.what = k;
    p.text = std::move(text);
    p.options = std::move(options);
    return p;
}

TEST(ScriptedOperator, EachWaitingPromptTakesOneLineAndDirectivesApplyWhereTheyStand) {
    host::simulated_device device;
    host::scripted_operator user({"# a comment", "ok", "", "respond 76 16", "2.5", "1", "abort"}, &device);
    EXPECT_EQ(device.response_code(76), 0) << "the directive stands after the first answer";
    EXPECT_FALSE(user.ask(make(kind::acknowledge, "first")).abort);
    EXPECT_EQ(device.response_code(76), 16);
    EXPECT_FALSE(user.ask(make(kind::delay, "no line for a delay")).abort);
    EXPECT_FALSE(user.ask(make(kind::status, "nor for a status text")).abort);
    EXPECT_EQ(user.ask(make(kind::device_value, "value?")).value, "2.5");
    EXPECT_EQ(user.ask(make(kind::select, "which?", {"a", "b"})).choice, 1);
    EXPECT_TRUE(user.ask(make(kind::acknowledge, "last")).abort);
    EXPECT_EQ(user.left(), 0u);
    EXPECT_EQ(user.prompts().size(), 6u);
}

// What a line means at each kind of prompt, the same typed at the terminal and read from an answers file: abort
// words abort except at a text prompt, where they are the text; "ok" keeps the value (confirms) at every prompt; a
// backslash escapes. Only an answers file skips a line: a blank one, or one that starts with "#".
TEST(Answers, ALineMeansTheSameAtTheTerminalAndInAnAnswersFile) {
    prompt number = make(kind::device_value, "n?");
    number.current = "5";
    prompt list = make(kind::device_value, "l?", {"kPa", "bar"});
    list.current = "kPa";
    prompt text = make(kind::device_value, "t?");
    text.text_entry = true;
    prompt local = make(kind::local_value, "x?");
    local.current = "2.5";
    prompt select = make(kind::select, "which?", {"a", "b"});
    prompt ack = make(kind::acknowledge, "go?");
    struct row {
        const prompt* p;
        std::string line;
        bool abort, keep;
        std::string value;
    };
    const row rows[] = {
        {&number, "A", true, false, ""},
        {&number, "Quit", true, false, ""},
        {&list, "abort", true, false, ""},
        {&local, "q", true, false, ""},
        {&select, "QUIT", true, false, ""},
        {&ack, "a", true, false, ""},
        {&text, "A", false, false, "A"},  // amperes, not an abort
        {&text, "q", false, false, "q"},
        {&text, "\\a", true, false, ""},  // the escape aborts at every prompt
        {&text, "\\ABORT", true, false, ""},
        {&number, "\\q", true, false, ""},
        {&text, "\\\\a", false, false, "\\a"},  // a text that starts with a backslash
        {&text, "\\ok", false, false, "ok"},    // the text "ok"
        {&text, "\\#1", false, false, "#1"},    // a text that starts with "#"
        {&number, "ok", false, true, ""},
        {&list, "ok", false, true, ""},
        {&local, "ok", false, true, ""},
        {&select, "ok", false, true, ""},  // the builtin refuses it: a list has no current choice
        {&text, "ok", false, true, ""},
        {&ack, "ok", false, true, ""},
        {&ack, "no", false, false, "no"},  // the builtin refuses it
        {&number, " 3.25 ", false, false, "3.25"},
        {&select, "1", false, false, "1"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("\"" + r.line + "\" at " + r.p->text);
        std::istringstream typed(r.line + "\n");
        std::ostringstream shown;
        host::terminal_operator terminal(typed, shown);
        host::scripted_operator file({r.line});
        for (host::method_operator* user :
             {static_cast<host::method_operator*>(&terminal), static_cast<host::method_operator*>(&file)}) {
            SCOPED_TRACE(user == &terminal ? "terminal" : "answers file");
            host::answer a = user->ask(*r.p);
            EXPECT_EQ(a.abort, r.abort);
            EXPECT_EQ(a.keep, r.keep);
            EXPECT_EQ(a.value, r.value);
        }
    }
    // An answers file skips what the terminal takes: Enter keeps, "#1" is typed as it stands.
    const std::pair<std::string, host::answer> skipped[] = {
        {"", {.keep = true}}, {"# a comment", {.value = "# a comment"}}, {"  #1", {.value = "#1"}}};
    for (const auto& [line, at_terminal] : skipped) {
        SCOPED_TRACE("\"" + line + "\"");
        host::scripted_operator file({line, "next"});
        EXPECT_EQ(file.ask(text).value, "next");
        std::istringstream typed(line + "\n");
        std::ostringstream shown;
        host::answer a = host::terminal_operator(typed, shown).ask(text);
        EXPECT_EQ(a.keep, at_terminal.keep);
        EXPECT_EQ(a.value, at_terminal.value);
    }
}

TEST(ScriptedOperator, AnswersThatRunOutAbortAndSayWhere) {
    std::ostringstream echo;
    host::scripted_operator user({"ok"}, nullptr, &echo);
    EXPECT_FALSE(user.ask(make(kind::acknowledge, "First?")).abort);
    EXPECT_EQ(user.ran_out(), "");
    EXPECT_TRUE(user.ask(make(kind::acknowledge, "Go\x1b?")).abort);
    EXPECT_TRUE(user.ask(make(kind::acknowledge, "And the abort method's?")).abort);
    EXPECT_EQ(user.ran_out(), "prompt \"Go\\x1B?\"") << "the first prompt that found none, escaped";
    EXPECT_THROW(host::scripted_operator({"respond 76"}, nullptr), std::runtime_error);
}

// A prompt named in a message stands on one line, as a terminal shows a text of several lines on one: a blank
// between its lines, whichever line break the text writes; every other control stays escaped.
TEST(PromptNamed, ItsLinesStandOnOneLineABlankBetweenThem) {
    const std::pair<const char*, const char*> rows[] = {
        {"First\r\nSecond", "prompt \"First Second\""},
        {"First\nSecond", "prompt \"First Second\""},
        {"First\rSecond", "prompt \"First Second\""},
        {"First\r\n\r\nThird", "prompt \"First  Third\""},
        {"Last\r\n", "prompt \"Last \""},
        {"Tab\there\x1b", "prompt \"Tab\\x09here\\x1B\""},
        {"\n\r", "prompt \"  \""},
    };
    for (const auto& [text, named] : rows) EXPECT_EQ(host::what_is_asked(make(kind::acknowledge, text)), named);
}

TEST(ScriptedOperator, ALeadingByteOrderMarkIsSkippedAndAnswersAreEchoedEscaped) {
    std::ostringstream echo;
    host::scripted_operator user({"\xEF\xBB\xBFok", "a\x07z", "\\ok", "C:\\d"}, nullptr, &echo);
    host::answer first = user.ask(make(kind::acknowledge, "Go?"));
    EXPECT_TRUE(first.keep) << "the mark is no part of the answer";
    EXPECT_EQ(user.ask(make(kind::local_value, "How much?")).value, "a\x07z");
    EXPECT_NE(echo.str().find("a\\x07z\n"), std::string::npos) << echo.str();
    // A backslash is echoed as the file holds it, once.
    user.ask(make(kind::local_value, "How much?"));
    user.ask(make(kind::local_value, "Where?"));
    EXPECT_NE(echo.str().find(": \\ok\n"), std::string::npos) << echo.str();
    EXPECT_NE(echo.str().find(": C:\\d\n"), std::string::npos) << echo.str();
}

TEST(TerminalOperator, LinesAreHandedOverAsTypedAndTheEndOfInputAborts) {
    std::istringstream in("x\n\n  3.25  \n");
    std::ostringstream out;
    host::terminal_operator user(in, out);
    EXPECT_EQ(user.ask(make(kind::select, "Pick", {"Yes", "No"})).choice, -1);
    EXPECT_TRUE(user.ask(make(kind::acknowledge, "Go?")).keep);
    EXPECT_EQ(user.ask(make(kind::local_value, "How much?")).value, "3.25");
    EXPECT_EQ(user.ended(), "");
    EXPECT_TRUE(user.ask(make(kind::acknowledge, "Again?")).abort);
    EXPECT_EQ(user.ended(), "prompt \"Again?\"");
    prompt refused = make(kind::select, "Pick", {"Yes", "No"});
    refused.refused = "\"7\": not one of 0 to 1";
    std::istringstream more("1\n");
    host::terminal_operator again(more, out);
    again.ask(refused);
    const std::string shown = out.str();
    EXPECT_NE(shown.find("Pick\n  0: Yes\n  1: No\nchoice (number or text of an option; a/abort/q/quit: abort): "),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("refused \"7\": not one of 0 to 1\nPick\n"), std::string::npos) << shown;
}

// A scripted source stands in for ddhost's terminal: the reads it gives in turn, and the delays it was asked to wait.
class scripted_lines final : public host::line_source {
public:
    explicit scripted_lines(std::vector<host::line_read> reads) : reads_(std::move(reads)) {}
    host::line_read read_line() override {
        if (next_ == reads_.size()) return {};
        return reads_[next_++];
    }
    void wait(std::int32_t seconds) override { waited.push_back(seconds); }
    std::vector<std::int32_t> waited;

private:
    std::vector<host::line_read> reads_;
    std::size_t next_ = 0;
};

// An interrupted read aborts the prompt without ending the input; the end of the input aborts and says where;
// a delay is waited by the source, and a status text is not.
TEST(TerminalOperator, AnInterruptedReadAbortsWithoutEndingTheInputAndDelaysWaitAtTheSource) {
    using read = host::line_read;
    scripted_lines lines({{read::kind::interrupted, ""}, {read::kind::line, " 2 "}});
    std::ostringstream out;
    host::terminal_operator user(lines, out);
    prompt delay = make(kind::delay, "Wait");
    delay.seconds = 3;
    EXPECT_FALSE(user.ask(delay).abort);
    EXPECT_FALSE(user.ask(make(kind::status, "Busy")).abort);
    EXPECT_EQ(lines.waited, std::vector<std::int32_t>{3});
    EXPECT_TRUE(user.ask(make(kind::acknowledge, "Go?")).abort);
    EXPECT_EQ(user.ended(), "");
    EXPECT_EQ(user.ask(make(kind::select, "Pick", {"a", "b", "c"})).choice, 2);
    EXPECT_TRUE(user.ask(make(kind::acknowledge, "Again?")).abort);
    EXPECT_EQ(user.ended(), "prompt \"Again?\"");
}

}  // namespace
