// The users of a method run: answers from lines of a script, and a person at a terminal.
#include <gtest/gtest.h>

#include <sstream>

#include "host/method_run.h"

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
    EXPECT_EQ(user.shown().size(), 6u);
}

TEST(ScriptedOperator, AnAnswerThatDoesNotFitOrIsMissingFailsTheBuiltinAndSaysWhy) {
    struct row {
        std::vector<std::string> lines;
        prompt p;
        std::string problem;
    };
    const row rows[] = {
        {{}, make(kind::acknowledge, "Go?"), "no answer left for the acknowledge \"Go?\""},
        {{"yes"}, make(kind::acknowledge, "Go?"), "\"yes\" does not answer the acknowledge \"Go?\""},
        {{"2"}, make(kind::select, "Pick", {"a", "b"}), "\"2\" does not answer the select \"Pick\""},
        {{"many"}, make(kind::local_value, "How much?"), "\"many\" does not answer the local_value \"How much?\""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.problem);
        host::scripted_operator user(r.lines);
        try {
            user.ask(r.p);
            ADD_FAILURE() << "answered";
        } catch (const comrt::hresult_error& e) {
            EXPECT_EQ(e.code(), comrt::E_FAIL);
        }
        EXPECT_EQ(user.problem(), r.problem);
    }
    EXPECT_THROW(host::scripted_operator({"respond 76"}, nullptr), std::runtime_error);
}

TEST(TerminalOperator, InputThatDoesNotFitIsAskedForAgainAndTheEndOfInputAborts) {
    std::istringstream in("x\n5\n1\n\nabc\n3.25\n");
    std::ostringstream out;
    host::terminal_operator user(in, out, false);
    EXPECT_EQ(user.ask(make(kind::select, "Pick", {"Yes", "No"})).choice, 1);
    EXPECT_FALSE(user.ask(make(kind::acknowledge, "Go?")).abort);
    EXPECT_EQ(user.ask(make(kind::local_value, "How much?")).value, "3.25");
    EXPECT_TRUE(user.ask(make(kind::acknowledge, "Again?")).abort);
    const std::string shown = out.str();
    EXPECT_NE(shown.find("Pick\n  0: Yes\n  1: No\nchoice: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("one of 0 to 1, please"), std::string::npos) << shown;
    EXPECT_NE(shown.find("a number, please"), std::string::npos) << shown;
}

}  // namespace
