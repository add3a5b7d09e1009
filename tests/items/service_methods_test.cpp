// The return-to-normal, simulation, lock, reset and loop-test methods run end to end through a host session on
// the built library, against the scripted operator and the simulated device: the exact calls of each main
// path, the commands the device performs on every refusal and abort, which abort methods run, what the
// device and the host hold afterwards, and a failure injected into every host call of one run of each.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/values.h"
#include "method_runs.h"
#include "method_steps.h"

namespace {

using namespace item_testing;
using namespace item_testing::method_steps;
using comrt::HRESULT;
using lines = std::vector<std::string>;
using commands = std::vector<std::int32_t>;

using outcome = method_outcome;

class ServiceMethods : public ItemTest {
protected:
    // One run of `method`: the device values set first, `answers` given in turn (a prompt of any kind that is
    // the `abort_at`-th one shown aborts instead, when not 0).
    outcome run(const std::string& method, std::vector<std::string> answers,
                const std::vector<std::pair<const char16_t*, comrt::variant>>& device = {}, std::size_t abort_at = 0,
                bool in_abort = false) {
        // The device values are written before the recorded run starts, so the method's first read
        // already sees them; they are applied in vector order, so a name listed twice ends with
        // its later value.
        for (auto& [name, v] : device) session().device().set(name, v);
        // `abort_at` counts shown prompts from 1 and 0 turns aborting off; `in_abort` runs the
        // method as an abort method instead of as one started by the host.
        return run_recorded(session(), method, std::move(answers), abort_at, in_abort);
    }
    comrt::variant host_value(const char* name) { return session().value(name); }
    // When host::number_in gives no number, the result is -999, so a missing or non-numeric host
    // value fails the comparison instead of throwing.
    double host_number(const char* name) { return host::number_in(session().value(name)).value_or(-999); }
    // Same -999 fallback as host_number, but it reads the simulated device's own value, so tests
    // can tell what the device holds apart from what the host holds.
    double device_number(const char16_t* name) {
        return host::number_in(session().device().value(name)).value_or(-999);
    }
};

// The int is narrowed to comrt::BYTE, so values outside 0..255 wrap modulo 256; the status bytes
// used here, such as 0x40, fit unchanged.
comrt::variant byte_value(int v) { return comrt::variant(static_cast<comrt::BYTE>(v)); }
// Keeps the variant a float rather than a double, so float_value(4) stores 4.0f as the device's
// float values do.
comrt::variant float_value(float v) { return comrt::variant(v); }

// ---- attributes --------------------------------------------------------------------------------------------

TEST_F(ServiceMethods, ReturnMethodsHaveAnEmptyLabelAndNoHelpAndTheOthersALabelThenAHelp) {
    for (const char* name : {"return_to_auto_analog_output", "return_to_auto_pressure", "return_to_auto_temperature",
                             "return_to_auto_scaled"}) {
        SCOPED_TRACE(name);
        // A return method's whole attribute trace is this single empty-label call.
        EXPECT_EQ(trace(name), lines{"IDDMethod.put_Label(\"\")"});
    }
    for (const char* name : {"simulate_pressure_method", "simulate_sensor_temperature_method",
                             "simulate_scaled_variable_method", "lock_unlock_device", "device_master_reset",
                             "transmitter_loop_test"}) {
        SCOPED_TRACE(name);
        lines calls = trace(name);
        // Asserted rather than expected, so calls[1] is never read from a shorter vector.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_TRUE(calls[0].starts_with("IDDMethod.put_Label(\""));
        EXPECT_TRUE(calls[1].starts_with("IDDMethod.put_Help(\""));
        // An empty label here would also be caught by the starts_with checks only if the quote
        // closed at once, so the label is checked for emptiness directly.
        EXPECT_NE(attributes(name)["Label"], "");
    }
    // The three simulations share their help; the lock check sends the user to the lock method by its label;
    // the lock method and its working copy share their help.
    EXPECT_EQ(attributes("simulate_pressure_method")["Help"], attributes("simulate_scaled_variable_method")["Help"]);
    EXPECT_EQ(attributes("simulate_pressure_method")["Help"],
              attributes("simulate_sensor_temperature_method")["Help"]);
    std::string lock_label = attributes("lock_unlock_device")["Label"];
    EXPECT_NE(locked_text.find("\"" + lock_label + "\""), std::string::npos);
    EXPECT_EQ(attributes("lock_unlock_device")["Help"], attributes("lock_device_code_local")["Help"]);
}

// The working copy offers two of the lock code's four values, with the lock code's own numbers.
TEST_F(ServiceMethods, TheLockStateWorkingCopyIsALocalWritableChoiceOfUnlockAndLockAll) {
    // The expected steps are built by concatenating the label and help steps with the class,
    // write-only and enumeration steps, then the two enumerated values.
    EXPECT_EQ(steps_of(trace("lock_device_code_local")),
              (steps_t{"label", "help"} + classes({12}) + write_only + enumerated(3) + steps_t{"value 0", "value 3"}));
    std::vector<int> values, codes;
    const json local = attributes("lock_device_code_local"), lock_code = attributes("lock_device_code");
    // Both key lists keep the order in which EnumValues lists them.
    for (const json& e : local.at("TypeInfo").at("EnumValues")) values.push_back(e.at("key"));
    for (const json& e : lock_code.at("TypeInfo").at("EnumValues")) codes.push_back(e.at("key"));
    EXPECT_EQ(values, (std::vector<int>{0, 3}));
    // std::includes needs both ranges sorted ascending, so this check relies on the lock code
    // listing its EnumValues keys in ascending order; {0, 3} already is.
    EXPECT_TRUE(std::includes(codes.begin(), codes.end(), values.begin(), values.end()));
    expect_request_fails_cleanly("lock_device_code_local");
}

// ---- the return methods ------------------------------------------------------------------------------------

struct returned {
    // Name of the return method that is run.
    const char* method;
    // Value written to device_variable_code; it also equals this entry's index in `returns`, which
    // return_of relies on.
    int code;
    // Host variable that the return method sets back to 0.
    const char* write_code;
};
// Entry i must have code i, because return_of indexes this array by a simulation's code.
const returned returns[] = {
    {"return_to_auto_pressure", 0, "pressure_write_dev_var_code"},
    {"return_to_auto_temperature", 1, "temperature_write_dev_var_code"},
    {"return_to_auto_scaled", 2, "scaled_write_dev_var_code"},
};

// The calls of a device-variable return run, its command 79 answering `code79`.
steps_t return_calls(const returned& r, int code79, const std::string& obj = {}) {
    // Builds the traced text of an integer assignment; the free function assign further down
    // builds the same text.
    auto assign = [](const std::string& v, int x) {
        return "IDDBuiltins.iassign(" + traced_text(v) + ", " + std::to_string(x) + ")";
    };
    // Expected order: opening, the two code assignments, command 79 checked with no abort, the
    // three slots set to 0, 1 and 2, a delay, command 9 and the closing note. `obj` is empty for a
    // direct run; the simulations pass their own name when this runs as their abort method.
    return opening(r.method, with_status, obj) +
           steps_t{assign("device_variable_code", r.code), assign(r.write_code, 0)} +
           send_checked(79, code79, without_abort) +
           steps_t{assign("device_variable_code_1", 0), assign("device_variable_code_2", 1),
                   assign("device_variable_code_3", 2)} +
           delay(1, 1, "") + send(9) + closing_note(1);
}

// A refused command 79 is shown and the method goes on; the request slots of command 33 are overwritten
// whatever they held.
TEST_F(ServiceMethods, DeviceVariableReturnsWriteCodeZeroReadBackAndCloseWhateverCommand79Answers) {
    // Three methods, each run once with command 79 answering 0 and once answering 9, for six runs
    // in all.
    for (const returned& r : returns)
        for (int code : {0, 9}) {
            SCOPED_TRACE(std::string(r.method) + " answering " + std::to_string(code));
            // TearDown then SetUp gives each row a fresh session, so responses and values set for
            // one row never reach the next.
            TearDown();
            SetUp();
            set("device_variable_code_1", 7);
            set(r.write_code, 1);
            // Code 9 is the refused case; with 0 the same calls follow except for the code
            // return_calls checks for.
            session().device().respond(79, static_cast<comrt::BYTE>(code));
            outcome o = run(r.method, {"ok"});
            EXPECT_EQ(o.hr, comrt::S_OK);
            EXPECT_EQ(o.calls, return_calls(r, code));
            // Command 9 is sent even after a refused 79, since the method goes on.
            EXPECT_EQ(o.performed, (commands{79, 9}));
            EXPECT_EQ(host_number("device_variable_code"), r.code);
            EXPECT_EQ(host_number(r.write_code), 0);
            EXPECT_EQ(host_number("device_variable_code_1"), 0);
            EXPECT_EQ(host_number("device_variable_code_2"), 1);
            EXPECT_EQ(host_number("device_variable_code_3"), 2);
            // Zero answers left means the single "ok" was used up on either path.
            EXPECT_EQ(o.answers_left, 0u);
        }
}

TEST_F(ServiceMethods, TheAnalogOutputReturnReleasesTheFixedCurrentAndClosesWhateverCommand40Answers) {
    for (int code : {0, 3}) {
        SCOPED_TRACE(code);
        TearDown();
        SetUp();
        // Code 3 stands for a refusal here; the trace differs only in the response code
        // analog_output_return_calls is given.
        session().device().respond(40, static_cast<comrt::BYTE>(code));
        outcome o = run("return_to_auto_analog_output", {"ok"});
        EXPECT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.calls, analog_output_return_calls(code));
        // Only command 40 is sent, whatever it answers.
        EXPECT_EQ(o.performed, commands{40});
        EXPECT_EQ(o.answers_left, 0u);
    }
}

// Run by the host and aborted, a return method ends at the next abort check; run as an abort method it goes
// on to its end.
TEST_F(ServiceMethods, ReturnMethodsAbortedRunByTheHostEndThereAndAsAbortMethodsGoOn) {
    // One way of aborting: which method runs, whether it runs as an abort method, which prompt
    // aborts and the commands that get sent.
    struct row {
        const char* method;
        bool in_abort;
        std::size_t abort_at;
        commands performed;
    };
    // Aborting at the first prompt: run by the host, the analog output return sends nothing and
    // the pressure return stops after 79; run as abort methods, both send everything they would on
    // a normal run.
    const row rows[] = {
        {"return_to_auto_analog_output", false, 1, {}},
        {"return_to_auto_analog_output", true, 1, {40}},
        {"return_to_auto_pressure", false, 1, {79}},
        {"return_to_auto_pressure", true, 1, {79, 9}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.method) + (r.in_abort ? " in abort" : ""));
        TearDown();
        SetUp();
        outcome o = run(r.method, {"ok"}, {}, r.abort_at, r.in_abort);
        EXPECT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.performed, r.performed);
        // Only the method itself runs: aborting a return method starts no further abort method,
        // whichever way it was run.
        EXPECT_EQ(o.runs, std::vector<std::string>{r.method});
    }
}

// ---- the simulations ---------------------------------------------------------------------------------------

struct simulation {
    // Simulation method name.
    const char* method;
    // Device variable code 0, 1 or 2; it also selects the matching return through return_of.
    int code;
    // Host variable that takes the entered value.
    const char* value;
    const char* write_code;
    const char* quality;
    const char* return_method;
    // Variable whose id is fetched before the end message, for its %{0} field.
    const char* units;
    // Prompt text for the value entry.
    const char* entry_prompt;
    // Start of the end message: the entered value formatted %.2f, then the units.
    const char* fixed_at;
    // Only the pressure simulation sends command 9 again after the end message and then saves
    // values.
    bool reads_twice;
};
// Listed in code order 0, 1 and 2, the same order as `returns`.
const simulation simulations[] = {
    {"simulate_pressure_method", 0, "pressure_value", "pressure_write_dev_var_code", "pressure_data_quality",
     "return_to_auto_pressure", "pressure_units", "Enter a fixed (simulated) value for Pressure",
     "Pressure fixed at %[.2f]{1} %{0}.", true},
    {"simulate_sensor_temperature_method", 1, "temperature_value", "temperature_write_dev_var_code",
     "temperature_data_quality", "return_to_auto_temperature", "temperature_units",
     "Enter a fixed (simulated) value for Sensor Temperature", "Sensor Temperature fixed at %[.2f]{1} %{0}.", false},
    {"simulate_scaled_variable_method", 2, "scaled_value", "scaled_write_dev_var_code", "scaled_data_quality",
     "return_to_auto_scaled", "scaled_units_string_long", "Enter a fixed (simulated) value for Scaled Variable",
     "Scaled Variable fixed at %[.2f]{1} %{0}.", false},
};

// No bounds check: s.code must be 0, 1 or 2.
const returned& return_of(const simulation& s) { return returns[s.code]; }

std::string assign(const std::string& variable, int value) {
    return "IDDBuiltins.iassign(" + traced_text(variable) + ", " + std::to_string(value) + ")";
}

// A run up to and including the value entered.
steps_t simulation_start(const simulation& s) {
    // Every step shared by a successful run and by a refusal after the value entry;
    // get_dev_var_value is the step that reads the entered value into s.value.
    return opening(s.method, with_status) + standard_prologue + loop_warning(warning_form::plain, 2) +
           lock_check(2) + write_protect_check(2) + get_dev_var_value(2, s.entry_prompt, s.value);
}

// The whole successful run: the value entered, the simulation confirmed, the return method run by the body's
// own abort.
steps_t simulation_calls(const simulation& s) {
    // The fixed_at format, then a CRLF and the notice that continuing ends the simulation; the
    // test below finds this message by its CRLF.
    const std::string end_message = std::string(s.fixed_at) +
                                    "\r\nContinuing will end the simulation and return device to normal operation.";
    // Empty for temperature and scaled, so their traces and command lists are one command 9
    // shorter.
    steps_t tail = s.reads_twice ? send(9) + steps_t{"IDDBuiltins.save_values()"} : steps_t{};
    // After a successful 79 the generic return_to_auto abort method is swapped for this
    // simulation's own return. The body's process_abort then runs that return method, whose trace,
    // with command 79 answering 0, makes up the epilogue.
    return simulation_start(s) +
           steps_t{assign("device_variable_code", s.code), assign(s.write_code, 1), assign(s.quality, 2)} +
           send_checked(79, 0, with_abort) +
           steps_t{"IDDBuiltins.remove_abort_method(\"return_to_auto\")",
                   "IDDBuiltins.add_abort_method(" + traced_text(s.return_method) + ")",
                   assign("device_variable_code_1", 0), assign("device_variable_code_2", 1),
                   assign("device_variable_code_3", 2)} +
           delay(2, 1, "") + send(9) + steps_t{"IDDBuiltins.GetVariableId(" + traced_text(s.units) + ")"} +
           abort_check + steps_t{"IDDBuiltins.GetVariableId(" + traced_text(s.value) + ")"} + abort_check +
           acknowledge(2, end_message, id_array(2)) + tail + process_abort +
           epilogue({{s.return_method, return_calls(return_of(s), 0, s.method)}});
}

TEST_F(ServiceMethods, ASimulationFixesTheValueShowsItAndEndsThroughItsReturnMethod) {
    for (const simulation& s : simulations) {
        SCOPED_TRACE(s.method);
        TearDown();
        SetUp();
        // The device's own value stands until the simulation; the value seen during it is the one entered.
        session().device().set(comrt::to_utf16(s.value), comrt::variant(3.0f));
        // The answers cover, in order, the loop warning, the value entry, one further prompt
        // before the end message, and the end message.
        outcome o = run(s.method, {"ok", "12.5", "ok", "ok"});
        ASSERT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.calls, simulation_calls(s));
        // 76 and 15 come from the checks before the entry; 79 fixes the value and 9 reads it back
        // (twice for pressure); the final 79 and 9 come from the return method run as the abort
        // method.
        commands expected = s.reads_twice ? commands{76, 15, 79, 9, 9, 79, 9} : commands{76, 15, 79, 9, 79, 9};
        EXPECT_EQ(o.performed, expected);
        EXPECT_EQ(o.runs, (std::vector<std::string>{s.method, s.return_method}));
        EXPECT_EQ(o.answers_left, 0u);
        // The first shown prompt with a CRLF in its text; the end message is built with one.
        auto end_message = std::find_if(o.shown.begin(), o.shown.end(), [](const host::prompt& p) {
            return p.text.find("\r\n") != std::string::npos;
        });
        ASSERT_NE(end_message, o.shown.end());
        // 12.5 formatted %[.2f] gives "12.50", with spaces on both sides from "fixed at %[.2f]{1}
        // %{0}".
        EXPECT_NE(end_message->text.find(" 12.50 "), std::string::npos) << end_message->text;
        // Released: the device holds no simulation and its own value again; the host's write code is back at 0.
        EXPECT_TRUE(session().device().simulations().empty());
        // 3.0 again means the return method's 79 brought back the device's own value and did not
        // keep 12.5.
        EXPECT_EQ(device_number(comrt::to_utf16(s.value).c_str()), 3.0);
        EXPECT_EQ(host_number(s.write_code), 0);
    }
}


// ---- refusals and aborts of every method ---------------------------------------------------------------------

// One way through a method other than its main path: what the device holds and answers, what the user answers
// (`abort_at`: the prompt of any kind that aborts), the commands performed and the abort methods that ran.
struct path {
    // Method that is run.
    const char* method;
    // Label of the path, used in the trace message.
    const char* what;
    // Device values set before the run.
    std::vector<std::pair<const char16_t*, comrt::variant>> device;
    // For each command, the response codes it gives on successive sends: {0, 16} answers 0 first
    // and 16 the second time.
    std::vector<std::pair<int, std::vector<comrt::BYTE>>> responses;
    // Answers, each used exactly once, since every row expects none left.
    std::vector<std::string> answers;
    std::size_t abort_at;
    commands performed;
    // Abort methods expected to run after the method, in order.
    std::vector<std::string> abort_methods;
};

// Eight paths for each of the three simulations, 24 rows in all, each naming that simulation's own
// method and return.
std::vector<path> simulation_paths() {
    std::vector<path> r;
    for (const simulation& s : simulations) {
        const std::vector<path> rows = {
            {s.method, "locked", {{u"lock_device_status_code", byte_value(1)}}, {}, {"ok", "ok", "ok"}, 0, {76},
             {"return_to_auto"}},
            {s.method, "write protected", {{u"write_protect", byte_value(1)}}, {}, {"ok", "ok", "ok"}, 0, {76, 15},
             {"return_to_auto"}},
            {s.method, "76 refused", {}, {{76, {16}}}, {"ok", "ok"}, 0, {76}, {"return_to_auto"}},
            {s.method, "15 refused", {}, {{15, {6}}}, {"ok", "ok"}, 0, {76, 15}, {"return_to_auto"}},
            {s.method, "79 refused", {}, {{79, {3}}}, {"ok", "12.5", "ok"}, 0, {76, 15, 79}, {"return_to_auto"}},
            {s.method, "abort at the loop warning", {}, {}, {}, 1, {}, {}},
            {s.method, "abort at the value entry", {}, {}, {"ok", "ok"}, 2, {76, 15}, {"return_to_auto"}},
            // Cancelling the end message skips the pressure method's second read and its save alike.
            {s.method, "abort at the end message", {}, {}, {"ok", "12.5", "ok"}, 4, {76, 15, 79, 9, 79, 9},
             {s.return_method}},
        };
        // The rows are appended in table order, so each simulation's eight paths stay together.
        r.insert(r.end(), rows.begin(), rows.end());
    }
    return r;
}

// For the lock method the abort method is method_complete. Once the final 76 succeeds,
// remove_all_abort_methods runs before the closing delay, so aborting there runs none. The reset
// has no write-protect check and only bit 0 of the lock status counts as locked, so status 2 and
// write protection both let 42 go out. In the loop test, answer 4 picks End, 0 picks 4mA and 2
// picks Simulate Alarm with command 142. Once a level is fixed, the analog output return replaces
// return_to_auto.
const std::vector<path> other_paths = {
    {"lock_unlock_device", "76 refused", {}, {{76, {16}}}, {}, 0, {76}, {"method_complete"}},
    {"lock_unlock_device", "71 refused", {}, {{71, {16}}}, {"1"}, 0, {76, 71}, {"method_complete"}},
    {"lock_unlock_device", "76 refused after the lock", {}, {{76, {0, 16}}}, {"1"}, 0, {76, 71, 76},
     {"method_complete"}},
    {"lock_unlock_device", "abort at the edit", {}, {}, {}, 1, {76}, {"method_complete"}},
    {"lock_unlock_device", "abort at the closing delay", {}, {}, {"1"}, 2, {76, 71, 76}, {}},
    {"device_master_reset", "locked", {{u"lock_device_status_code", byte_value(1)}}, {}, {"ok", "ok", "ok"}, 0, {76},
     {"return_to_auto"}},
    {"device_master_reset", "write protected: no check", {{u"write_protect", byte_value(1)}}, {}, {"ok", "ok", "ok"},
     0, {76, 42}, {}},
    {"device_master_reset", "only the permanent-lock bit", {{u"lock_device_status_code", byte_value(2)}}, {},
     {"ok", "ok", "ok"}, 0, {76, 42}, {}},
    {"device_master_reset", "76 refused", {}, {{76, {16}}}, {"ok", "ok"}, 0, {76}, {"return_to_auto"}},
    {"device_master_reset", "42 refused", {}, {{42, {16}}}, {"ok", "ok", "ok"}, 0, {76, 42}, {"return_to_auto"}},
    {"device_master_reset", "abort at the loop warning", {}, {}, {}, 1, {}, {}},
    {"device_master_reset", "abort at the confirmation", {}, {}, {"ok", "ok"}, 2, {76}, {"return_to_auto"}},
    {"device_master_reset", "abort during the wait", {}, {}, {"ok", "ok", "ok"}, 3, {76, 42}, {"return_to_auto"}},
    {"transmitter_loop_test", "locked", {{u"lock_device_status_code", byte_value(1)}}, {}, {"ok", "ok", "ok"}, 0,
     {76}, {"return_to_auto"}},
    {"transmitter_loop_test", "write protected", {{u"write_protect", byte_value(1)}}, {}, {"ok", "ok", "ok"}, 0,
     {76, 15}, {"return_to_auto"}},
    {"transmitter_loop_test", "76 refused", {}, {{76, {16}}}, {"ok", "ok"}, 0, {76}, {"return_to_auto"}},
    {"transmitter_loop_test", "15 refused", {}, {{15, {6}}}, {"ok", "ok"}, 0, {76, 15}, {"return_to_auto"}},
    {"transmitter_loop_test", "End at once", {}, {}, {"ok", "4", "ok"}, 0, {76, 15}, {"return_to_auto"}},
    {"transmitter_loop_test", "first 40 refused", {}, {{40, {3}}}, {"ok", "0", "ok"}, 0, {76, 15, 40},
     {"return_to_auto"}},
    {"transmitter_loop_test", "later 40 refused", {}, {{40, {0, 4, 0}}}, {"ok", "0", "ok", "1", "ok"}, 0,
     {76, 15, 40, 40, 40}, {"return_to_auto_analog_output"}},
    {"transmitter_loop_test", "142 refused", {}, {{142, {16}}}, {"ok", "2", "ok"}, 0, {76, 15, 142},
     {"return_to_auto"}},
    {"transmitter_loop_test", "abort at the loop warning", {}, {}, {}, 1, {}, {}},
    {"transmitter_loop_test", "abort at the level list", {}, {}, {"ok", "ok"}, 2, {76, 15}, {"return_to_auto"}},
    {"transmitter_loop_test", "abort at a confirmation", {}, {}, {"ok", "0", "ok"}, 3, {76, 15, 40, 40},
     {"return_to_auto_analog_output"}},
};

// The 24 simulation paths and the other paths run through one loop. Each run must succeed as a
// host call, send exactly the listed commands and run the listed abort methods after the method
// itself.
TEST_F(ServiceMethods, RefusalsAndAbortsSendOnlyWhatCameBeforeAndRunTheListAsItStood) {
    std::vector<path> paths = simulation_paths();
    paths.insert(paths.end(), other_paths.begin(), other_paths.end());
    for (const path& p : paths) {
        SCOPED_TRACE(std::string(p.method) + ": " + p.what);
        TearDown();
        SetUp();
        // Responses are queued before the run; the device values are set inside run, just before
        // the method starts.
        for (auto& [command, codes] : p.responses) session().device().respond(command, codes);
        // `in_abort` is left false: every path here starts as a run by the host.
        outcome o = run(p.method, p.answers, p.device, p.abort_at);
        EXPECT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.performed, p.performed);
        // The expected run list starts with the method, followed by its abort methods in the order
        // they ran.
        std::vector<std::string> runs{p.method};
        runs.insert(runs.end(), p.abort_methods.begin(), p.abort_methods.end());
        EXPECT_EQ(o.runs, runs);
        EXPECT_EQ(o.answers_left, 0u);
    }
}

// A refused command 79 leaves the host's write code at "Fixed value" and data quality at "Simulated": only
// return_to_auto runs, and the device never took the value.
TEST_F(ServiceMethods, ARefusedSimulationLeavesTheHostsCodesAsTheMethodSetThem) {
    for (const simulation& s : simulations) {
        SCOPED_TRACE(s.method);
        TearDown();
        SetUp();
        // Command 79 answers 3, so the simulation is refused after the host has already set its
        // codes.
        session().device().respond(79, 3);
        // Answers for the loop warning, the value entry and the refusal's prompt; without the end
        // message the run stops before any return method is added.
        outcome o = run(s.method, {"ok", "12.5", "ok"});
        EXPECT_EQ(o.hr, comrt::S_OK);
        // The host values stay at 1 and 2 because return_to_auto, unlike the specific return
        // methods, does not reset these variables in the calls checked here.
        EXPECT_EQ(host_number(s.write_code), 1);
        EXPECT_EQ(host_number(s.quality), 2);
        EXPECT_TRUE(session().device().simulations().empty());
    }
}

// ---- the lock method ---------------------------------------------------------------------------------------

steps_t lock_calls(int offered, int chosen) {
    // `offered` is what the working copy is set to from the status read by 76; `chosen` is what
    // goes into lock_device_code for command 71. The second 76 reads the state back. All abort
    // methods are removed before the closing delay.
    return opening("lock_unlock_device", with_status) + standard_prologue +
           steps_t{"IDDBuiltins.add_abort_method(\"method_complete\")"} + send_checked(76, 0, with_abort) +
           steps_t{"IDDBuiltins.ivar_value(\"lock_device_status_code\")", assign("lock_device_code_local", offered)} +
           get_dev_var_value(2, "If locked, the device must be unlocked before changing configuration.",
                             "lock_device_code_local") +
           steps_t{"IDDBuiltins.ivar_value(\"lock_device_code_local\")", assign("lock_device_code", chosen)} +
           send_checked(71, 0, with_abort) + send_checked(76, 0, with_abort) +
           steps_t{"IDDBuiltins.remove_all_abort_methods()"} + delay(2, 1, "Method Complete");
}

// Locking: the device reports itself locked at the run's own read-back, and the next run offers "Lock all".
TEST_F(ServiceMethods, LockingThenRunningAgainOffersTheLockedStateAndUnlocks) {
    // Answer "1" picks the second of the working copy's values {0, 3}, so lock code 3 is chosen
    // while 0 was offered: lock_calls(0, 3).
    outcome lock = run("lock_unlock_device", {"1"});
    ASSERT_EQ(lock.hr, comrt::S_OK);
    EXPECT_EQ(lock.calls, lock_calls(0, 3));
    EXPECT_EQ(lock.performed, (commands{76, 71, 76}));
    EXPECT_EQ(lock.runs, std::vector<std::string>{"lock_unlock_device"});
    // Bit 0 of the host's status, set from the final 76, marks the device as locked.
    EXPECT_EQ(static_cast<int>(host_number("lock_device_status_code")) & 1, 1);
    EXPECT_EQ(device_number(u"lock_device_code"), 3);

    // No TearDown here: the second run sees the device the first run locked, so 3 is offered, and
    // answer "0" picks value 0 to unlock.
    outcome unlock = run("lock_unlock_device", {"0"});
    ASSERT_EQ(unlock.hr, comrt::S_OK);
    EXPECT_EQ(unlock.calls, lock_calls(3, 0));
    EXPECT_EQ(static_cast<int>(host_number("lock_device_status_code")) & 1, 0);
}

// Only bit 0 decides what is offered; confirming the offer sends it, so a device locked with code 1 or 2 gets
// code 3.
TEST_F(ServiceMethods, TheOfferFollowsBitZeroAloneAndConfirmingItSendsIt) {
    struct row {
        int status_bits;
        int offered;
    };
    // Bit 0 alone sets the offer: 0x01 and 0x03 give 3, while 0x02 and 0x08 give 0.
    for (const row& r : {row{0x01, 3}, row{0x03, 3}, row{0x02, 0}, row{0x08, 0}}) {
        SCOPED_TRACE(r.status_bits);
        TearDown();
        SetUp();
        // The device starts with lock code 1, so the check below proves the confirmed offer is
        // written over it.
        session().device().set(u"lock_device_code", comrt::variant(comrt::SHORT{1}));
        // "ok" confirms the offered value unchanged, which is why offered and chosen are the same
        // in the expected trace.
        outcome o = run("lock_unlock_device", {"ok"}, {{u"lock_device_status_code", byte_value(r.status_bits)}});
        ASSERT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.calls, lock_calls(r.offered, r.offered));
        EXPECT_EQ(device_number(u"lock_device_code"), r.offered);
    }
}

// ---- the reset ---------------------------------------------------------------------------------------------

TEST_F(ServiceMethods, AResetWarnsChecksTheLockConfirmsResetsWaitsAndCloses) {
    // The status starts at 0x40; the multidrop test below checks how a reset changes it.
    session().device().set(u"device_status", byte_value(0x40));
    outcome o = run("device_master_reset", {"ok", "ok", "ok"});
    ASSERT_EQ(o.hr, comrt::S_OK);
    // Unlike the simulations and the loop test, the reset has no write-protect check. Response
    // handling is set to 2 after command 42 is sent and before its response code is checked.
    EXPECT_EQ(o.calls,
              opening("device_master_reset", with_status) + standard_prologue + loop_warning(warning_form::plain, 1) +
                  lock_check(1) +
                  acknowledge(1, "Continue to reset device. There will be a delay until device begins communicating "
                                 "again. Some communication errors will appear.") +
                  send(42) + steps_t{"IDDBuiltins.SetResponseHandling2(2)"} + response_code_check(42, 0, with_abort) +
                  delay(1, 6, "Device reset in progress. Please wait...") +
                  steps_t{"IDDBuiltins.remove_all_abort_methods()"} + closing_note(1));
    // Only 76 from the lock check and the reset command 42 are sent.
    EXPECT_EQ(o.performed, (commands{76, 42}));
    EXPECT_EQ(o.runs, std::vector<std::string>{"device_master_reset"});
}

// ---- the loop test -----------------------------------------------------------------------------------------

const std::string level_list = "Select analog output level:";
// Semicolon-separated choices, picked by their index: 0 is 4mA, 1 is 20mA, 2 is Simulate Alarm, 3
// is Other and 4 is End.
const std::string levels = "4mA;20mA;Simulate Alarm;Other;End";

// Steps after a level is assigned: command 40 checked with abort, then the current's id fetched
// and the confirmation shown with the current formatted %.3f.
steps_t fixed_level(bool first) {
    steps_t s = send_checked(40, 0, with_abort);
    // Only the first fix swaps return_to_auto for the analog output return; later fixes find it
    // already in place.
    if (first)
        s = s + steps_t{"IDDBuiltins.remove_abort_method(\"return_to_auto\")",
                        "IDDBuiltins.add_abort_method(\"return_to_auto_analog_output\")"};
    return s + steps_t{"IDDBuiltins.GetVariableId(\"loopCurrent\")"} + abort_check +
           acknowledge(5, "Field device output fixed at %[.3f]{0}mA", id_array(1));
}

TEST_F(ServiceMethods, TheLoopTestFixesEachLevelSwitchesItsListOnceAndReleasesTheOutputAtEnd) {
    // A device without the process values works out no current: the release leaves the one before the fix.
    outcome o = run("transmitter_loop_test", {"ok", "0", "ok", "1", "ok", "4", "ok"},
                    {{u"loopCurrent", comrt::variant(5.5f)}});
    ASSERT_EQ(o.hr, comrt::S_OK);
    EXPECT_EQ(o.calls,
              opening("transmitter_loop_test", with_status) + standard_prologue +
                  loop_warning(warning_form::plain, 5) + lock_check(5) + write_protect_check(5) +
                  select_from_list(5, level_list, levels) +
                  steps_t{"IDDBuiltins.AssignFloat(\"loopCurrent\", 4)"} + fixed_level(true) +
                  select_from_list(5, level_list, levels) +
                  steps_t{"IDDBuiltins.AssignFloat(\"loopCurrent\", 20)"} + fixed_level(false) +
                  select_from_list(5, level_list, levels) + process_abort +
                  epilogue({{"return_to_auto_analog_output",
                             analog_output_return_calls(0, "transmitter_loop_test")}}));
    // 76 and 15 from the checks, one 40 for each fixed level, and a third 40 from the release run
    // as the abort method.
    EXPECT_EQ(o.performed, (commands{76, 15, 40, 40, 40}));
    EXPECT_EQ(o.runs, (std::vector<std::string>{"transmitter_loop_test", "return_to_auto_analog_output"}));
    EXPECT_FALSE(session().device().current_fixed());
    // The device holds the 5.5 it had before the first fix once the release has run.
    EXPECT_EQ(device_number(u"loopCurrent"), 5.5);
}

// The level each choice fixes, as the confirmation shows it from the device's reply.
TEST_F(ServiceMethods, TheLoopTestFixesTheAlarmLevelTheAlarmCodeSelectsOrTheValueEntered) {
    struct row {
        const char* what;
        std::vector<std::pair<const char16_t*, comrt::variant>> device;
        std::vector<std::string> answers;
        commands performed;
        const char* shown;
    };
    // High and low alarm currents, which are different enough that the confirmation shows which
    // one was chosen.
    const std::vector<std::pair<const char16_t*, comrt::variant>> alarm_levels = {
        {u"high_alarm_level", float_value(21.75f)}, {u"low_alarm_level", float_value(3.6f)}};
    auto with_code = [&](int code) {
        auto d = alarm_levels;
        d.push_back({u"loop_alarm_code", byte_value(code)});
        return d;
    };
    // Of the alarm codes tested, only 0 selects the high level; 1 and 7 both select the low one.
    // Alarm rows send 142, then 15, then 40 for the fix and 40 for the release; "Other" sends no
    // 142 and fixes the entered 12.5.
    const row rows[] = {
        {"alarm code 0: high", with_code(0), {"ok", "2", "ok", "4", "ok"}, {76, 15, 142, 15, 40, 40}, "21.750mA"},
        {"alarm code 1: low", with_code(1), {"ok", "2", "ok", "4", "ok"}, {76, 15, 142, 15, 40, 40}, "3.600mA"},
        {"alarm code 7: low", with_code(7), {"ok", "2", "ok", "4", "ok"}, {76, 15, 142, 15, 40, 40}, "3.600mA"},
        {"a value entered", {}, {"ok", "3", "12.5", "ok", "4", "ok"}, {76, 15, 40, 40}, "12.500mA"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        outcome o = run("transmitter_loop_test", r.answers, r.device);
        ASSERT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.performed, r.performed);
        auto confirmation = std::find_if(o.shown.begin(), o.shown.end(), [](const host::prompt& p) {
            // The confirmation is the first acknowledgement whose text ends in "mA", as the
            // fixed-level message does.
            return p.what == host::prompt::kind::acknowledge && p.text.ends_with("mA");
        });
        ASSERT_NE(confirmation, o.shown.end());
        // With %[.3f], 21.75 shows as "21.750mA" and 12.5 as "12.500mA".
        EXPECT_TRUE(confirmation->text.ends_with(std::string(" ") + r.shown)) << confirmation->text;
    }
}

// ---- multidrop -----------------------------------------------------------------------------------------------

// With loop current signalling disabled the device answers 40, 45 and 46 with code 11, one text that each of them
// describes as an error: the loop test is refused its first level and aborts, and a reset does not move the loop
// from its 4 mA either. The reset keeps the configuration-changed bit.
TEST_F(ServiceMethods, InMultidropTheLoopStaysParkedThroughTheLoopTestAndAReset) {
    std::string multidrop_text;
    // Each of the three commands must have response code 11, of type MODE_ERROR, with the same
    // description as the others.
    for (const char* command :
         {"enter_exit_fixed_pv_current_mode", "trim_pv_current_dac_zero", "trim_pv_current_dac_gain"}) {
        SCOPED_TRACE(command);
        const json codes = attributes(command).at("ResponseCodes");
        auto code = std::find_if(codes.begin(), codes.end(), [](const json& c) { return c.at("Value") == 11; });
        ASSERT_NE(code, codes.end());
        EXPECT_EQ(code->at("Type"), "MODE_ERROR");
        const std::string text = code->at("Description");
        // The first command's description becomes the text the other two are compared with.
        if (multidrop_text.empty()) multidrop_text = text;
        EXPECT_EQ(text, multidrop_text);
    }
    // Loop current mode 0 with polling address 5 puts the device in multidrop; the loop sits at 4
    // and the status starts at 0x40.
    const std::vector<std::pair<const char16_t*, comrt::variant>> multidrop = {
        {u"loop_current_mode", byte_value(0)},   {u"polling_address", byte_value(5)},
        {u"loopCurrent", float_value(4)},        {u"primary_variable_code", byte_value(0)},
        {u"pressure_value", float_value(42.5f)}, {u"upperRange_value", float_value(250)},
        {u"lowerRange_value", float_value(0)},   {u"device_status", byte_value(0x40)}};
    outcome o = run("transmitter_loop_test", {"ok", "1", "ok", "4", "ok"}, multidrop);
    ASSERT_EQ(o.hr, comrt::S_OK);
    // The first level's command 40 is refused, so the run ends with no further 40 and no release.
    EXPECT_EQ(o.performed, (commands{76, 15, 40}));
    auto refused = std::find_if(o.shown.begin(), o.shown.end(),
                                [](const host::prompt& p) { return p.what == host::prompt::kind::status; });
    ASSERT_NE(refused, o.shown.end());
    // The status prompt shows the description up to its first '|'; with no '|', find gives npos
    // and the whole text is shown.
    EXPECT_EQ(refused->text, multidrop_text.substr(0, multidrop_text.find('|')));
    EXPECT_EQ(device_number(u"loopCurrent"), 4);
    EXPECT_EQ(device_number(u"device_status"), 0x40);

    // Same session: the performed list keeps the loop test's commands, so the reset adds only 76
    // and 42.
    o = run("device_master_reset", {"ok", "ok", "ok"});
    ASSERT_EQ(o.hr, comrt::S_OK);
    EXPECT_EQ(o.performed, (commands{76, 15, 40, 76, 42}));
    EXPECT_EQ(device_number(u"loopCurrent"), 4);
    // 0x40 becomes 0x60: the reset keeps bit 0x40 and adds bit 0x20.
    EXPECT_EQ(device_number(u"device_status"), 0x60);
}

// ---- failures ----------------------------------------------------------------------------------------------

// One whole run of each body, every host call failing in turn: the run ends with that failure, no abort
// method runs after it, nothing is left alive. The temperature and scaled methods run the pressure
// methods' bodies over other data, so their runs would repeat these.
const failing_run failing_runs[] = {
    {"return_to_auto_analog_output", {"ok"}},
    {"return_to_auto_pressure", {"ok"}},
    {"simulate_pressure_method", {"ok", "12.5", "ok", "ok"}},
    {"lock_unlock_device", {"1"}},
    {"device_master_reset", {"ok", "ok", "ok"}},
    {"transmitter_loop_test", {"ok", "0", "ok", "4", "ok"}},
};

// Parameterised over failing_runs, with one test instance for each entry.
class ServiceMethodFailures : public ::testing::TestWithParam<failing_run> {};

TEST_P(ServiceMethodFailures, EveryHostCallOfARunFailsCleanly) {
    expect_run_fails_cleanly(GetParam(), registered_session);
}

// Each instance is named by its method; gtest needs these names to be unique and made only of
// letters, digits and underscores, which these are.
INSTANTIATE_TEST_SUITE_P(OneRunOfEachBody, ServiceMethodFailures, ::testing::ValuesIn(failing_runs),
                         [](const ::testing::TestParamInfo<failing_run>& i) { return std::string(i.param.method); });

}  // namespace
