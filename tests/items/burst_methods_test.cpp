// The burst configuration methods run end to end through a host session on the built library, against the
// scripted operator and the simulated device: the exact calls of each main path, the slot choices and update
// periods as the device ends up holding them and command 105 reads them back, the response codes each write
// lets pass, aborts, and a failure injected into every host call of one run of each body. The working copies
// are checked step by step and against the variables whose values they carry.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/values.h"
#include "method_runs.h"
#include "method_steps.h"
#include "step_reader.h"

namespace {

using namespace item_testing;
using namespace item_testing::method_steps;
using comrt::HRESULT;
using lines = std::vector<std::string>;
using commands = std::vector<std::int32_t>;
using device_values = std::vector<std::pair<std::u16string, comrt::variant>>;

using outcome = method_outcome;

// An abort at the n-th prompt of any kind: the commands sent by then, and whether return_to_auto ran.
struct abort_row {
    const char* what;
    std::size_t abort_at;
    std::vector<std::int32_t> performed;
    bool return_to_auto;
};

comrt::variant number(int v) { return comrt::variant(static_cast<comrt::LONG>(v)); }

std::string assign(const std::string& variable, long value) {
    return "IDDBuiltins.iassign(" + traced_text(variable) + ", " + std::to_string(value) + ")";
}
std::string read(const std::string& variable) { return "IDDBuiltins.ivar_value(" + traced_text(variable) + ")"; }
const std::string code_read = "IDDByteArray.get_Item(0)";

class BurstMethods : public ItemTest {
protected:
    outcome run(const std::string& method, std::vector<std::string> answers, const device_values& device = {},
                std::size_t abort_at = 0) {
        for (auto& [name, v] : device) session().device().set(name, v);
        return run_recorded(session(), method, std::move(answers), abort_at);
    }
    // The answer that picks `value` at a prompt on the variable: its position among the values offered.
    std::string option(const char* variable, int value) {
        const json type = attributes(variable).at("TypeInfo");
        int i = 0;
        if (type.contains("EnumValues"))
            for (const json& e : type.at("EnumValues")) {
                if (e.at("key") == value) return std::to_string(i);
                ++i;
            }
        else
            for (const json& e : type.at("IndexValues")) {
                if (e.at("I2") == value) return std::to_string(i);
                ++i;
            }
        ADD_FAILURE() << variable << " offers no " << value;
        return "?";
    }
    double host_number(const std::string& name) { return host::number_in(session().value(name)).value_or(-999); }
    double device_number(const std::string& name) {
        return host::number_in(session().device().value(comrt::to_utf16(name))).value_or(-999);
    }
    // Command 105 for the message after the run, through the run's builtins: the device's settings of it read
    // into the host.
    void read_back(int index) {
        set("burst_message_number", static_cast<comrt::SHORT>(index));
        ASSERT_FALSE(session().method_runs().empty());
        comrt::LONG result = 0;
        EXPECT_EQ(session().method_runs().front()->send_command(105, &result), comrt::S_OK);
    }
};

// ---- the two messages --------------------------------------------------------------------------------------

struct message {
    const char* method;
    int index;
    std::string suffix;
    const char* content_prompt;
    std::string var(const std::string& stem) const { return stem + suffix; }
    std::string slot(int k) const { return "compat_burst_vars_" + std::to_string(k) + suffix; }
};
const message messages[] = {
    {"configure_message_2_method", 1, "_1", "Enter 'Message 2 Content'"},
    {"configure_message_3_method", 2, "_2", "Enter 'Message 3 Content'"},
};

const char* const slot_copies[] = {"compat_burst_vars_0_local", "compat_burst_vars_1_local",
                                   "compat_burst_vars_2_local", "compat_burst_vars_3_local"};
const char* const slot_prompts[] = {"Enter First and Trigger Variable", "Enter 'Second Variable'",
                                    "Enter 'Third Variable'", "Enter 'Fourth Variable'"};
const int old_slots[] = {0, 0, 0, 0};
const int chosen_slots[] = {1, 2, 244, 245};
constexpr int message_locals = 8;

// One successful run's choices: content, trigger mode, level (entered when the mode is not 0) and periods.
struct choices {
    int content;
    int mode;
    float level = 0;
    long rate = 16000;
    long default_rate = 32000;  // entered when the mode is not 0
};

bool has_slots(int content) { return content == 9 || content == 33; }

// The device's message before the run: content 1, old slots, mode 0, level 0, both periods 8000.
device_values device_before(const message& g) {
    device_values d{{comrt::to_utf16(g.var("compat_burst_cmd")), number(1)},
                    {comrt::to_utf16(g.var("compat_burst_trig_mode")), number(0)},
                    {comrt::to_utf16(g.var("compat_burst_trig_level")), comrt::variant(0.0f)},
                    {comrt::to_utf16(g.var("compat_update_per_int")), number(8000)},
                    {comrt::to_utf16(g.var("compat_max_update_per_int")), number(8000)}};
    for (int k = 0; k < 4; ++k) d.push_back({comrt::to_utf16(g.slot(k)), number(old_slots[k])});
    return d;
}

// The calls of a run that every write accepts with 0. Periods up to 32767 pass as themselves.
steps_t message_calls(const message& g, const choices& c) {
    const std::string cmd = g.var("compat_burst_cmd"), trig = g.var("compat_burst_trig_mode"),
                      level = g.var("compat_burst_trig_level"), rate = g.var("compat_update_per_int"),
                      max_rate = g.var("compat_max_update_per_int");
    const bool slots = has_slots(c.content);
    steps_t s = opening(g.method, with_status) + standard_prologue + loop_warning(warning_form::plain, message_locals) +
                lock_check(message_locals) + write_protect_check(message_locals) +
                steps_t{assign("burst_message_number", g.index)} + send_checked(105, 0, with_abort) +
                get_dev_var_value(message_locals, g.content_prompt, cmd) + steps_t{read(cmd), read(cmd), read(cmd)};
    steps_t copy_out;
    for (int k = 0; k < 4; ++k) copy_out = copy_out + steps_t{read(slot_copies[k]), assign(g.slot(k), chosen_slots[k])};
    if (slots) {
        for (int k = 0; k < 4; ++k) s = s + steps_t{read(g.slot(k)), assign(slot_copies[k], old_slots[k])};
        for (int k = 0; k < 4; ++k) s = s + get_dev_var_value(message_locals, slot_prompts[k], slot_copies[k]);
        s = s + copy_out;
    }
    s.push_back(read(cmd));
    if (c.content != 48)
        s = s + steps_t{read(trig), assign("burst_message_trigger_mode_local", 0)} +
            get_dev_var_value(message_locals, "Enter 'Trigger Mode'", "burst_message_trigger_mode_local") +
            steps_t{read("burst_message_trigger_mode_local"), assign(trig, c.mode)};
    else
        s.push_back(assign(trig, 0));
    s = s + steps_t{read(trig), assign("burst_message_number", g.index), assign(cmd, c.content)} + send(108) +
        steps_t{code_read, code_read} + send(105) + steps_t{read(cmd), read(cmd)};
    if (slots) s = s + copy_out + send(107) + steps_t{code_read, code_read};
    s = s + send(105) + steps_t{assign(trig, c.mode), read(trig)};
    if (c.mode != 0) s = s + get_dev_var_value(message_locals, "Enter 'Trigger Level'", level);
    s = s + get_dev_var_value(message_locals, "Enter Triggered Update Rate", rate) + steps_t{read(trig)};
    if (c.mode != 0) s = s + get_dev_var_value(message_locals, "Enter 'Default Update Rate'", max_rate);
    s = s + steps_t{read(rate), read(trig)};
    if (c.mode != 0) s.push_back(read(max_rate));
    char level_text[32];
    std::snprintf(level_text, sizeof level_text, "%g", c.level);
    s = s + steps_t{"IDDBuiltins.fvar_value(" + traced_text(level) + ")", assign(g.var("compat_burst_mode"), 1)} +
        send(109) + steps_t{code_read, assign(max_rate, c.mode != 0 ? c.default_rate : c.rate), assign(rate, c.rate)} +
        send(103) + steps_t{code_read} + send(105) +
        steps_t{assign(trig, c.mode), "IDDBuiltins.fassign(" + traced_text(level) + ", " + level_text + ")"} +
        send(104) + steps_t{code_read, "IDDBuiltins.remove_all_abort_methods()"} + closing_note(message_locals);
    return s;
}

class MessageMethods : public BurstMethods {
protected:
    // A period as a person types it: the device's counts of 1/32000 s in seconds.
    static std::string seconds(long counts) {
        char text[32];
        std::snprintf(text, sizeof text, "%.10g", counts / 32000.0);
        return text;
    }

    // The answers of a successful run with these choices.
    std::vector<std::string> answers(const message& g, const choices& c) {
        std::vector<std::string> a{"ok", option(g.var("compat_burst_cmd").c_str(), c.content)};
        if (has_slots(c.content))
            for (int k = 0; k < 4; ++k) a.push_back(option(slot_copies[k], chosen_slots[k]));
        if (c.content != 48) a.push_back(option("burst_message_trigger_mode_local", c.mode));
        char level[32];
        std::snprintf(level, sizeof level, "%g", c.level);
        if (c.mode != 0) a.push_back(level);
        a.push_back(seconds(c.rate));
        if (c.mode != 0) a.push_back(seconds(c.default_rate));
        a.push_back("ok");
        return a;
    }
};

// Content with and without slots, the device-status content without a trigger mode, and a triggered mode
// with its level and default period: the exact calls, and the device left with what was chosen.
TEST_F(MessageMethods, EachContentSendsItsCommandsAndTheDeviceKeepsTheChoices) {
    const choices cases[] = {
        {9, 0}, {33, 1, 12.5f, 16000, 3200}, {1, 0}, {48, 0}, {2, 3, -4.25f, 100, 200},
    };
    for (const message& g : messages)
        for (const choices& c : cases) {
            SCOPED_TRACE(std::string(g.method) + " content " + std::to_string(c.content) + " mode " +
                         std::to_string(c.mode));
            TearDown();
            SetUp();
            std::vector<std::string> a = answers(g, c);
            outcome o = run(g.method, a, device_before(g));
            ASSERT_EQ(o.hr, comrt::S_OK);
            EXPECT_EQ(o.calls, message_calls(g, c));
            commands expected = has_slots(c.content) ? commands{76, 15, 105, 108, 105, 107, 105, 109, 103, 105, 104}
                                                     : commands{76, 15, 105, 108, 105, 105, 109, 103, 105, 104};
            EXPECT_EQ(o.performed, expected);
            EXPECT_EQ(o.runs, std::vector<std::string>{g.method});
            EXPECT_EQ(o.answers_left, 0u);
            EXPECT_EQ(device_number(g.var("compat_burst_cmd")), c.content);
            EXPECT_EQ(device_number(g.var("compat_burst_mode")), 1);
            EXPECT_EQ(device_number(g.var("compat_burst_trig_mode")), c.content == 48 ? 0 : c.mode);
            EXPECT_EQ(device_number(g.var("compat_burst_trig_level")), c.level);
            EXPECT_EQ(device_number(g.var("compat_update_per_int")), c.rate);
            EXPECT_EQ(device_number(g.var("compat_max_update_per_int")), c.mode != 0 ? c.default_rate : c.rate);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(device_number(g.slot(k)), has_slots(c.content) ? chosen_slots[k] : old_slots[k]) << k;
            // The other message is left alone.
            const message& other = messages[g.index == 1 ? 1 : 0];
            EXPECT_EQ(device_number(other.var("compat_burst_mode")), -999);
        }
}

// The device's old slots are what command 105 reads back before command 107; the request of 107 still
// carries the user's choices, and command 105 afterwards reads the choices back from the device.
TEST_F(MessageMethods, TheSlotChoicesReachCommand107AndAreReadBack) {
    for (const message& g : messages) {
        SCOPED_TRACE(g.method);
        TearDown();
        SetUp();
        const choices c{9, 0};
        outcome o = run(g.method, answers(g, c), device_before(g));
        ASSERT_EQ(o.hr, comrt::S_OK);
        for (int k = 0; k < 4; ++k) {
            set(g.slot(k), comrt::variant(comrt::SHORT{-7}));
            EXPECT_EQ(device_number(g.slot(k)), chosen_slots[k]) << k;
        }
        read_back(g.index);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(host_number(g.slot(k)), chosen_slots[k]) << k;
    }
}

// Periods beyond 16 bits go through the builtins as the host's tokens and reach the device exactly, in the
// mode where both periods are entered and in the mode where the update period stands for both.
TEST_F(MessageMethods, UpdatePeriodsOfAnyLengthReachTheDeviceExactly) {
    struct row {
        const char* what;
        long rate;
        long default_rate;
    };
    const row rows[] = {
        {"0.5 s", 16000, 16000},
        {"1.024 s", 32768, 32768},
        {"2 s", 64000, 16000},
        {"60 s, default 2 s", 1920000, 64000},
    };
    const message& g = messages[0];
    for (const row& r : rows)
        for (int mode : {0, 1}) {
            SCOPED_TRACE(std::string(r.what) + " mode " + std::to_string(mode));
            TearDown();
            SetUp();
            const choices c{1, mode, 1.5f, r.rate, r.default_rate};
            outcome o = run(g.method, answers(g, c), device_before(g));
            ASSERT_EQ(o.hr, comrt::S_OK);
            const long expected_default = mode != 0 ? r.default_rate : r.rate;
            EXPECT_EQ(device_number(g.var("compat_update_per_int")), r.rate);
            EXPECT_EQ(device_number(g.var("compat_max_update_per_int")), expected_default);
            // What the method assigned before command 103: a value that fits as itself, a longer one as a token,
            // one per distinct value, in the order first read.
            std::vector<long> distinct;
            auto passed = [&](long v) -> long {
                if (v <= 32767) return v;
                auto it = std::find(distinct.begin(), distinct.end(), v);
                if (it == distinct.end()) it = distinct.insert(distinct.end(), v);
                return -1 - (it - distinct.begin());
            };
            const long rate_passed = passed(r.rate);
            const long default_passed = passed(expected_default);
            const lines tail{assign(g.var("compat_max_update_per_int"), default_passed),
                             assign(g.var("compat_update_per_int"), rate_passed),
                             "IDDBuiltins.send(103, DDByteArray)"};
            EXPECT_NE(std::search(o.calls.begin(), o.calls.end(), tail.begin(), tail.end()), o.calls.end());
            set(g.var("compat_update_per_int"), comrt::variant(comrt::SHORT{0}));
            set(g.var("compat_max_update_per_int"), comrt::variant(comrt::SHORT{0}));
            read_back(g.index);
            EXPECT_EQ(host_number(g.var("compat_update_per_int")), r.rate);
            EXPECT_EQ(host_number(g.var("compat_max_update_per_int")), expected_default);
        }
}

// The response codes each command of the message methods lets pass, as one table: the commands the device
// performs, whether the run ends through return_to_auto, and whether "Update Times Adjusted." was shown.
TEST_F(MessageMethods, EachCommandLetsPassOnlyItsOwnCodes) {
    enum class reach { early, after_slots, full, adjusted };
    struct row {
        int command;
        std::vector<comrt::BYTE> codes;  // in the order the command is sent
        reach answered;
        commands performed;
        bool aborted;
    };
    const commands all{76, 15, 105, 108, 105, 107, 105, 109, 103, 105, 104};
    const row rows[] = {
        {76, {16}, reach::early, {76}, true},
        {15, {6}, reach::early, {76, 15}, true},
        {105, {2}, reach::early, {76, 15, 105}, true},
        {105, {0, 2, 2, 2}, reach::full, all, false},
        {108, {8}, reach::full, all, false},
        {108, {3}, reach::after_slots, {76, 15, 105, 108}, true},
        {107, {8}, reach::full, all, false},
        {107, {3}, reach::after_slots, {76, 15, 105, 108, 105, 107}, true},
        {109, {8}, reach::full, {76, 15, 105, 108, 105, 107, 105, 109}, true},
        {103, {8}, reach::adjusted, all, false},
        {103, {3}, reach::full, {76, 15, 105, 108, 105, 107, 105, 109, 103}, true},
        {104, {8}, reach::full, all, true},
    };
    const message& g = messages[0];
    const choices c{9, 0};
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.command) + " answering " + std::to_string(r.codes.back()));
        TearDown();
        SetUp();
        std::vector<std::string> full = answers(g, c);
        std::vector<std::string> a;
        switch (r.answered) {
        case reach::early: a = {"ok", "ok"}; break;
        case reach::after_slots: a.assign(full.begin(), full.end() - 2), a.push_back("ok"); break;
        case reach::full: a = full; break;
        case reach::adjusted: a = full, a.push_back("ok"); break;
        }
        session().device().respond(r.command, r.codes);
        outcome o = run(g.method, a, device_before(g));
        ASSERT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.performed, r.performed);
        EXPECT_EQ(o.runs, (r.aborted ? std::vector<std::string>{g.method, "return_to_auto"}
                                     : std::vector<std::string>{g.method}));
        EXPECT_EQ(o.answers_left, 0u);
        bool adjusted = std::any_of(o.shown.begin(), o.shown.end(),
                                    [](const host::prompt& p) { return p.text == "Update Times Adjusted."; });
        EXPECT_EQ(adjusted, r.answered == reach::adjusted);
        int statuses = static_cast<int>(std::count_if(o.shown.begin(), o.shown.end(), [](const host::prompt& p) {
            return p.what == host::prompt::kind::status;
        }));
        EXPECT_EQ(statuses, r.aborted ? 1 : 0);
    }
}

// Aborts at the loop warning, the content prompt, a slot prompt and the update period prompt: what was sent
// by then, which abort methods ran, and the message's slots untouched by an abort among the slot prompts.
TEST_F(MessageMethods, AnAbortEndsTheRunWhereItFalls) {
    const abort_row rows[] = {
        {"loop warning", 1, {}, false},
        {"content", 2, {76, 15, 105}, true},
        {"third slot", 5, {76, 15, 105}, true},
        {"update period", 8, {76, 15, 105, 108, 105, 107, 105}, true},
        {"closing note", 9, {76, 15, 105, 108, 105, 107, 105, 109, 103, 105, 104}, false},
    };
    const choices c{9, 0};
    for (const message& g : messages)
        for (const abort_row& r : rows) {
            SCOPED_TRACE(std::string(g.method) + " at the " + r.what);
            TearDown();
            SetUp();
            std::vector<std::string> a = answers(g, c);
            a.resize(r.abort_at - 1);
            if (r.return_to_auto) a.push_back("ok");
            outcome o = run(g.method, a, device_before(g), r.abort_at);
            ASSERT_EQ(o.hr, comrt::S_OK);
            EXPECT_EQ(o.performed, r.performed);
            EXPECT_EQ(o.runs, (r.return_to_auto ? std::vector<std::string>{g.method, "return_to_auto"}
                                                : std::vector<std::string>{g.method}));
            if (r.abort_at == 5) {
                for (int k = 0; k < 4; ++k) EXPECT_EQ(host_number(g.slot(k)), old_slots[k]) << k;
            }
        }
}

// ---- communication change ----------------------------------------------------------------------------------

constexpr int change_locals = 3;
const char* const message_1_codes[] = {"burst_variable_code_1", "burst_variable_code_2", "burst_variable_code_3",
                                       "burst_variable_code_4"};
const char* const message_1_prompts[] = {"Select message 1 variable 1:", "Select message 1 variable 2:",
                                         "Select message 1 variable 3:", "Select message 1 variable 4:"};

device_values message_1_before() {
    device_values d{{u"burst_command_number", number(1)}, {u"compat_burst_mode_0", number(1)}};
    for (int k = 0; k < 4; ++k) d.push_back({comrt::to_utf16(message_1_codes[k]), number(old_slots[k])});
    return d;
}

steps_t change_start() {
    return opening("communication_change_method", with_status) + standard_prologue +
           loop_warning(warning_form::plain, change_locals) + lock_check(change_locals) +
           write_protect_check(change_locals) + steps_t{assign("burst_message_number", 0)} +
           send_checked(105, 0, with_abort) +
           get_dev_var_value(change_locals, "Burst Mode:", "compat_burst_mode_0") +
           steps_t{read("compat_burst_mode_0")};
}

steps_t return_to_auto_run() {
    return opening("return_to_auto", without_status, "communication_change_method") + closing_note(0);
}

steps_t change_calls(std::optional<int> content) {
    steps_t s = change_start();
    if (!content) {
        s = s + steps_t{assign("compat_burst_mode_1", 0), assign("compat_burst_mode_2", 0)};
        for (int i = 0; i < 3; ++i) s = s + steps_t{assign("burst_message_number", i)} + send_checked(109, 0, with_abort);
        return s + process_abort + epilogue({{"return_to_auto", return_to_auto_run()}});
    }
    s = s + get_dev_var_value(change_locals, "Message 1 Content:", "burst_command_number") +
        steps_t{read("burst_command_number"), read("burst_command_number")};
    if (has_slots(*content)) {
        for (int k = 0; k < 4; ++k) s = s + steps_t{read(message_1_codes[k]), assign(slot_copies[k], old_slots[k])};
        for (int k = 0; k < 4; ++k) s = s + get_dev_var_value(change_locals, message_1_prompts[k], slot_copies[k]);
        for (int k = 0; k < 4; ++k) s = s + steps_t{read(slot_copies[k]), assign(message_1_codes[k], chosen_slots[k])};
    }
    s = s + steps_t{assign("burst_message_number", 0)} + send_checked(108, 0, with_abort) +
        steps_t{read("burst_command_number"), read("burst_command_number")};
    if (has_slots(*content)) s = s + send_checked(107, 0, with_abort);
    return s + send_checked(109, 0, with_abort) + steps_t{"IDDBuiltins.remove_all_abort_methods()"} +
           closing_note(change_locals);
}

class CommunicationChange : public BurstMethods {
protected:
    std::vector<std::string> answers(std::optional<int> content) {
        std::vector<std::string> a{"ok", option("compat_burst_mode_0", content ? 1 : 0)};
        if (!content) {
            a.push_back("ok");  // return_to_auto's note
            return a;
        }
        a.push_back(option("burst_command_number", *content));
        if (has_slots(*content))
            for (int k = 0; k < 4; ++k) a.push_back(option(slot_copies[k], chosen_slots[k]));
        a.push_back("ok");
        return a;
    }
};

// Disabled: every message off, one after another, and the end through return_to_auto. Enabled: content,
// slots for 9 and 33, then content, slots and burst mode written for message 1 alone.
TEST_F(CommunicationChange, DisabledTurnsEveryMessageOffAndEnabledWritesMessageOne) {
    struct row {
        const char* what;
        std::optional<int> content;
        commands performed;
    };
    const row rows[] = {
        {"disabled", std::nullopt, {76, 15, 105, 109, 109, 109}},
        {"content 9", 9, {76, 15, 105, 108, 107, 109}},
        {"content 33", 33, {76, 15, 105, 108, 107, 109}},
        {"content 1", 1, {76, 15, 105, 108, 109}},
        {"content 48", 48, {76, 15, 105, 108, 109}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        session().device().set(u"compat_burst_mode_1", number(1));
        session().device().set(u"compat_burst_mode_2", number(1));
        outcome o = run("communication_change_method", answers(r.content), message_1_before());
        ASSERT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.calls, change_calls(r.content));
        EXPECT_EQ(o.performed, r.performed);
        EXPECT_EQ(o.answers_left, 0u);
        // Disabled leaves every message off; enabled turns message 1 on and leaves the others as they were.
        EXPECT_EQ(device_number("compat_burst_mode_0"), r.content ? 1 : 0);
        EXPECT_EQ(device_number("compat_burst_mode_1"), r.content ? 1 : 0);
        EXPECT_EQ(device_number("compat_burst_mode_2"), r.content ? 1 : 0);
        if (r.content) {
            EXPECT_EQ(device_number("burst_command_number"), *r.content);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(device_number(message_1_codes[k]), has_slots(*r.content) ? chosen_slots[k] : old_slots[k]);
        }
    }
}

// Any code but 0 ends the method, warnings included; a refusal in the loop stops it at that message.
TEST_F(CommunicationChange, AnyCodeButZeroEndsTheMethod) {
    struct row {
        int command;
        std::vector<comrt::BYTE> codes;
        std::optional<int> content;
        commands performed;
    };
    const row rows[] = {
        {109, {0, 8}, std::nullopt, {76, 15, 105, 109, 109}},
        {108, {8}, 9, {76, 15, 105, 108}},
        {107, {8}, 9, {76, 15, 105, 108, 107}},
        {109, {8}, 9, {76, 15, 105, 108, 107, 109}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.command));
        TearDown();
        SetUp();
        session().device().respond(r.command, r.codes);
        outcome o = run("communication_change_method", answers(r.content), message_1_before());
        ASSERT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.performed, r.performed);
        EXPECT_EQ(o.runs, (std::vector<std::string>{"communication_change_method", "return_to_auto"}));
        EXPECT_EQ(o.answers_left, 0u);
    }
}

TEST_F(CommunicationChange, AnAbortEndsTheRunWhereItFalls) {
    const abort_row rows[] = {
        {"loop warning", 1, {}, false},
        {"mode", 2, {76, 15, 105}, true},
        {"third slot", 6, {76, 15, 105}, true},
        {"closing note", 8, {76, 15, 105, 108, 107, 109}, false},
    };
    for (const abort_row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        std::vector<std::string> a = answers(9);
        a.resize(r.abort_at - 1);
        if (r.return_to_auto) a.push_back("ok");
        outcome o = run("communication_change_method", a, message_1_before(), r.abort_at);
        ASSERT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.performed, r.performed);
        EXPECT_EQ(o.runs, (r.return_to_auto ? std::vector<std::string>{"communication_change_method", "return_to_auto"}
                                            : std::vector<std::string>{"communication_change_method"}));
        if (r.abort_at == 6) {
            for (int k = 0; k < 4; ++k) EXPECT_EQ(host_number(message_1_codes[k]), old_slots[k]) << k;
        }
    }
}

// ---- attributes and working copies -------------------------------------------------------------------------

TEST_F(BurstMethods, EachMethodWritesItsLabelThenItsHelp) {
    for (const char* name : {"communication_change_method", "configure_message_2_method", "configure_message_3_method"}) {
        SCOPED_TRACE(name);
        lines calls = trace(name);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_TRUE(calls[0].starts_with("IDDMethod.put_Label(\""));
        EXPECT_TRUE(calls[1].starts_with("IDDMethod.put_Help(\""));
    }
    // The two message methods differ in their message's number alone.
    json two = attributes("configure_message_2_method"), three = attributes("configure_message_3_method");
    for (const char* a : {"Label", "Help"}) {
        std::string t = two[a];
        ASSERT_NE(t.find('2'), std::string::npos);
        t[t.find('2')] = '3';
        EXPECT_EQ(t, three[a].get<std::string>());
    }
}

TEST_F(BurstMethods, TheWriteProtectionCopyWritesHandlingFirstAndNoTexts) {
    EXPECT_EQ(steps_of(trace("write_protect_local")),
              (read_write + classes({12}) + enumerated(1) + steps_t{"value 0", "value 1"}));
    json v = attributes("write_protect_local");
    EXPECT_FALSE(v.contains("Label"));
    EXPECT_FALSE(v.contains("Help"));
}

// The trigger-mode copy is the messages' trigger mode as a LOCAL without "On Change".
TEST_F(BurstMethods, TheTriggerModeCopyOffersTheMessagesModesButTheLast) {
    EXPECT_EQ(steps_of(trace("burst_message_trigger_mode_local")),
              (steps_t{"label", "help"} + classes({12}) + enumerated(3) +
               steps_t{"value 0", "value 1", "value 2", "value 3"}));
    json copy = attributes("burst_message_trigger_mode_local");
    for (const char* mode : {"compat_burst_trig_mode_1", "compat_burst_trig_mode_2"}) {
        SCOPED_TRACE(mode);
        json own = attributes(mode);
        EXPECT_EQ(copy.at("Label"), own.at("Label"));
        EXPECT_EQ(copy.at("Help"), own.at("Help"));
        json values = own.at("TypeInfo").at("EnumValues");
        ASSERT_EQ(values.size(), 5u);
        values.erase(4);
        EXPECT_EQ(copy.at("TypeInfo").at("EnumValues"), values);
        EXPECT_FALSE(copy.contains("Handling"));
    }
}

// The slot copies carry the labels and help of the message slots they stand for, but offer every burst
// variable, with no handling; a second request lists the same values again, not twice.
TEST_F(BurstMethods, TheSlotCopiesOfferEveryBurstVariable) {
    const steps_t burst_index = index_type("burstVariables", {0, 1, 2, 244, 245, 246, 247, 248, 249, 250});
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(slot_copies[k]);
        EXPECT_EQ(steps_of(trace(slot_copies[k])), (steps_t{"label", "help"} + classes({12}) + burst_index));
        EXPECT_EQ(steps_of(trace(slot_copies[k])), (steps_t{"label", "help"} + classes({12}) + burst_index));
        json copy = attributes(slot_copies[k]);
        json slot = attributes(messages[1].slot(k));
        EXPECT_EQ(copy.at("Label"), slot.at("Label"));
        EXPECT_EQ(copy.at("Help"), slot.at("Help"));
        EXPECT_EQ(copy.at("TypeInfo").at("IndexValues"), slot.at("TypeInfo").at("IndexValues"));
        EXPECT_FALSE(copy.contains("Handling"));
    }
}

TEST_F(BurstMethods, EveryHostCallOfAWorkingCopyFailsCleanly) {
    for (const char* name : {"write_protect_local", "burst_message_trigger_mode_local", "compat_burst_vars_0_local"}) {
        SCOPED_TRACE(name);
        expect_request_fails_cleanly(name);
    }
}

// ---- ddhost's answers file ---------------------------------------------------------------------------------

// The answers file that ddhost runs configure_message_2_method with leaves the device with the chosen slots and
// a 2 s update period, which command 105 reads back.
TEST_F(BurstMethods, TheDdhostAnswersFileLeavesTheChosenSlotsAndATwoSecondPeriod) {
    auto path = std::filesystem::path(DD_LIBRARY_SOURCE_DIR).parent_path() / "tests" / "ddhost" / "configure_message_2.answers";
    host::scripted_operator user(host::script_file::read(path.string(), "the answers file").lines, &session().device());
    ASSERT_EQ(session().run_method("configure_message_2_method", user), comrt::S_OK);
    EXPECT_EQ(user.left(), 0u);
    for (int k = 0; k < 4; ++k) set(messages[0].slot(k), comrt::variant(comrt::SHORT{0}));
    set("compat_update_per_int_1", comrt::variant(comrt::SHORT{0}));
    read_back(1);
    EXPECT_EQ(host_number("compat_update_per_int_1"), 64000);  // 2 s in counts of 1/32000 s
    for (int k = 0; k < 4; ++k) EXPECT_EQ(host_number(messages[0].slot(k)), chosen_slots[k]) << k;
}

// ---- failures ----------------------------------------------------------------------------------------------

// One run of each body, every host call failing in turn: the run ends with that failure and leaves nothing
// alive. The message run enters periods beyond 16 bits, so the host's tokens are part of it.
const failing_run failing_runs[] = {
    {"communication_change_method", {"ok", "1", "3", "1", "2", "3", "4", "ok"}},
    {"configure_message_2_method", {"ok", "3", "1", "2", "3", "4", "1", "12.5", "2", "60", "ok"}},
};

class BurstMethodFailures : public ::testing::TestWithParam<failing_run> {};

TEST_P(BurstMethodFailures, EveryHostCallOfARunFailsCleanly) {
    expect_run_fails_cleanly(GetParam(), registered_session);
}

INSTANTIATE_TEST_SUITE_P(OneRunOfEachBody, BurstMethodFailures, ::testing::ValuesIn(failing_runs),
                         [](const ::testing::TestParamInfo<failing_run>& i) { return std::string(i.param.method); });

}  // namespace
