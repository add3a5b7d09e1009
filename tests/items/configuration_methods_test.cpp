// The alarm and saturation, process alert, alarm direction, polling address and status methods, run end to end
// through a host session on the built library against the scripted operator and the simulated device: how the
// current levels classify, the order the levels are written in (at the separation boundaries too), the
// retries of command 38, the alert methods on and off and their return methods, the commands performed on
// every refusal and abort, what the device holds afterwards, and a failure injected into every host call of
// one run of each body.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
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
using device_values = std::vector<std::pair<std::u16string, comrt::variant>>;
using scripted_codes = std::vector<std::pair<int, std::vector<comrt::BYTE>>>;

using outcome = method_outcome;

// Fixture shared by every table-driven test below. It keeps the most recent outcome in last_, and
// acknowledged() and texts() read only that. A test that stores its run in a local outcome
// therefore cannot use those helpers, which is why the prompt-checking tests assign to last_.
class ConfigurationMethods : public ItemTest {
protected:
    // One run of `method` on a device holding `device` and answering `codes`, the user answering `answers`
    // ("abort" aborts at that prompt).
    outcome run(const std::string& method, std::vector<std::string> answers, const device_values& device = {},
                const scripted_codes& codes = {}, bool in_abort = false) {
        // The device values are set before the scripted response codes and before the run starts,
        // so the method's first read already sees them.
        for (auto& [name, v] : device) session().device().set(name, v);
        // Each entry lists codes for that command; the tests give one code per expected send, e.g.
        // {32, 32, 0} for three sends of 38 (see Command38IsSentAgainWhileBusy, which expects as
        // many 38s as codes).
        for (auto& [command, c] : codes) session().device().respond(command, c);
        // The caller decides whether to keep the result in last_; in_abort runs the method as an
        // abort method, which changes how refusals and EXIT behave below.
        return run_recorded(session(), method, std::move(answers), 0, in_abort);
    }
    // Rebuilds the session from nothing, so each row of a table starts with an empty device and
    // host; without it, values set or written by an earlier row would decide a later row's
    // classification or write order.
    void fresh() {
        TearDown();
        SetUp();
    }
    // -999 stands for "no number here", and tests compare against it to prove a host variable was
    // never assigned (see the refused and abort rows).
    double host_number(const char* name) { return host::number_in(session().value(name)).value_or(-999); }
    // Same -999 convention for values held by the simulated device.
    double device_number(std::u16string_view name) {
        return host::number_in(session().device().value(name)).value_or(-999);
    }
    // The label of `value` in the enumeration of `variable`, as the library describes it.
    std::string label_of(const char* variable, int value) {
        // Linear scan of the library's described EnumValues for the entry whose key equals
        // `value`; returns "?" when none matches, so a missing value shows up as a mismatch rather
        // than an exception.
        const json described = attributes(variable);
        for (const json& e : described.at("TypeInfo").at("EnumValues"))
            if (e.at("key") == value) return e.at("value").at("Description");
        return "?";
    }
    // Only acknowledge prompts, in the order they were shown, so index 1 in a run is the second
    // acknowledgement, not the second prompt of any kind.
    std::vector<std::string> acknowledged() const { return texts(host::prompt::kind::acknowledge); }
    // Filters last_.shown by prompt kind; used with status kind to count the response texts a
    // refusal shows.
    std::vector<std::string> texts(host::prompt::kind k) const {
        std::vector<std::string> r;
        for (const host::prompt& p : last_.shown)
            if (p.what == k) r.push_back(p.text);
        return r;
    }
    // Outcome of the latest run a test chose to keep; read by acknowledged() and texts().
    outcome last_;
};

// Wraps the value as a single byte, e.g. 0x40 for device_status or 1 for a lock code.
comrt::variant byte_value(int v) { return comrt::variant(static_cast<comrt::BYTE>(v)); }
comrt::variant double_value(double v) { return comrt::variant(v); }

// Formats with the host's own number routine, so an expected fassign line prints a value exactly
// as the library's trace does.
std::string number(double v) {
    std::string s;
    host::detail::append_number(s, v);
    return s;
}
// Builds one expected trace line for a builtin taking a single traced variable name.
std::string builtin(const std::string& name, const std::string& variable) {
    return "IDDBuiltins." + name + "(" + traced_text(variable) + ")";
}
// Expected trace line for an integer assignment to a variable.
std::string assign(const std::string& variable, int value) {
    return "IDDBuiltins.iassign(" + traced_text(variable) + ", " + std::to_string(value) + ")";
}
// The value passes through float before formatting, so the expected text is that of the
// single-precision value, matching the levels the method assigns.
std::string fassign(const std::string& variable, float value) {
    return "IDDBuiltins.fassign(" + traced_text(variable) + ", " + number(value) + ")";
}
// One fvar_value read per name, in the given order; order matters because traces are compared
// element by element.
steps_t reads(std::initializer_list<const char*> variables) {
    steps_t s;
    for (const char* v : variables) s.push_back(builtin("fvar_value", v));
    return s;
}
// The send-and-check pair the return methods use: no response byte is read, only whether the run
// was aborted.
steps_t send_command(int command) {
    return {"IDDBuiltins.send_command(" + std::to_string(command) + ")", "IDDBuiltins.get_Aborted()"};
}

// ---- attributes --------------------------------------------------------------------------------------------

TEST_F(ConfigurationMethods, MethodsSetALabelThenTheirHelpExceptTwoWithoutHelpAndTheAlertReturnsEmptyBoth) {
    // These two methods trace a label and nothing else.
    for (const char* name : {"refresh_alerts", "clear_configuration_changed_status_method"}) {
        SCOPED_TRACE(name);
        lines calls = trace(name);
        // Exactly one attribute call, so no help is set at all.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0].starts_with("IDDMethod.put_Label(\""));
        EXPECT_NE(attributes(name)["Label"], "");
    }
    // These six set both label and help, in that order.
    for (const char* name : {"dd_revision_method", "change_polling_address_method",
                             "configure_alarm_and_saturation_method", "configure_pressure_alert_method",
                             "configure_temperature_alert_method", "method_config_alarm_direction_hh"}) {
        SCOPED_TRACE(name);
        lines calls = trace(name);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_TRUE(calls[0].starts_with("IDDMethod.put_Label(\""));
        EXPECT_TRUE(calls[1].starts_with("IDDMethod.put_Help(\""));
        EXPECT_NE(attributes(name)["Label"], "");
        EXPECT_NE(attributes(name)["Help"], "");
    }
    // The return methods set an empty label and an empty help, still as two calls.
    for (const char* name : {"return_pressure_alert", "return_temperature_alert", "return_alert"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(trace(name), (lines{"IDDMethod.put_Label(\"\")", "IDDMethod.put_Help(\"\")"}));
    }
    // Only their item names tell the two alert configurations apart.
    json pressure = attributes("configure_pressure_alert_method");
    json temperature = attributes("configure_temperature_alert_method");
    // Dropping the names lets the comparison cover every other attribute of the two alert methods.
    pressure.erase("name");
    temperature.erase("name");
    EXPECT_EQ(pressure, temperature);
    // The polling-address method's label is checked by length only: 17 characters.
    EXPECT_EQ(attributes("change_polling_address_method")["Label"].get<std::string>().size(), 17u);
}

// Eight local enumerations of one label: four of the three settings (one of them with EXIT as well), three of
// one setting numbered 0 whatever its label, read-only.
TEST_F(ConfigurationMethods, TheSelectionWorkingCopiesAreLocalEnumerationsOfTheThreeSettings) {
    // One row per local enumeration: its name, whether it is read-only, its highest value and, for
    // each value, which value of alarm_saturation_type_local has the same label.
    struct row {
        const char* name;
        bool read_only_;
        int highest;
        std::vector<int> same_labels_as;  // the value of alarm_saturation_type_local whose label each value has
    };
    // -1 marks the EXIT value of the extended selection, which has no counterpart and is skipped
    // when comparing labels.
    const row rows[] = {
        {"alarm_saturation_type_local", false, 2, {0, 1, 2}},
        {"alarm_saturation_type_local_n", false, 2, {0, 1, 2}},
        {"alarm_saturation_type_local_r", false, 2, {0, 1, 2}},
        {"alarm_saturation_type_local_o", false, 2, {0, 1, 2}},
        {"alarm_saturation_type_local_numur", true, 0, {0}},
        {"alarm_saturation_type_local_quarndale", true, 0, {1}},
        {"alarm_saturation_type_local_other", true, 0, {2}},
        {"alarm_saturation_type_ext_local", false, 3, {0, 1, 2, -1}},
    };
    // The reference all the others are compared with.
    const json first = attributes("alarm_saturation_type_local");
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        steps_t values;
        // One "value N" step per value, N from 0, so a single-value row expects only "value 0"
        // although its label matches value 1 or 2.
        for (std::size_t v = 0; v < r.same_labels_as.size(); ++v) values.push_back("value " + std::to_string(v));
        // Expected description: a label, an empty help, class 12, read_only only for the three
        // fixed ones, then the highest value and the value steps.
        const steps_t expected = steps_t{"label", "help \"\""} + classes({12}) +
                                 (r.read_only_ ? read_only : steps_t{}) + enumerated(r.highest) + values;
        EXPECT_EQ(steps_of(trace(r.name)), expected);
        const json a = attributes(r.name);
        EXPECT_EQ(a["Label"], first["Label"]);
        EXPECT_EQ(a["Help"], "");
        for (std::size_t v = 0; v < r.same_labels_as.size(); ++v) {
            // EXIT has its own label, checked separately below.
            if (r.same_labels_as[v] < 0) continue;
            EXPECT_EQ(label_of(r.name, static_cast<int>(v)),
                      label_of("alarm_saturation_type_local", r.same_labels_as[v]));
        }
        for (const json& e : a.at("TypeInfo").at("EnumValues")) EXPECT_EQ(e.at("value").at("Help"), "");
    }
    // EXIT's label must differ from OTHER's, otherwise the selection could not tell them apart.
    EXPECT_NE(label_of("alarm_saturation_type_ext_local", 3), label_of("alarm_saturation_type_ext_local", 2));
    // One writable and one read-only local are checked through the request path as well.
    expect_request_fails_cleanly("alarm_saturation_type_ext_local");
    expect_request_fails_cleanly("alarm_saturation_type_local_quarndale");
}

// ---- the alarm and saturation method: classification -------------------------------------------------------

constexpr const char* alarm_method = "configure_alarm_and_saturation_method";
// First argument to every step helper of the alarm method, so its expected trace matches the
// library's.
constexpr int alarm_locals = 11;

// Field order is high alarm, high saturation, low alarm, low saturation; the presets below and
// aggregate rows rely on it.
struct levels {
    double high_alarm, high_saturation, low_alarm, low_saturation;
};
// The two presets serve both as starting device levels and as the targets the classification
// compares against.
constexpr levels namur{22.5, 20.5, 3.6, 3.8};
constexpr levels quarndale{21.75, 20.8, 3.75, 3.9};

// With as_singles the device holds floats, so 3.6 arrives as the float nearest 3.6 rather than the
// double; the "as singles" rows show the classification still matches.
device_values device_levels(const levels& l, bool as_singles = false) {
    auto v = [&](double x) { return as_singles ? comrt::variant(static_cast<float>(x)) : double_value(x); };
    return {{u"high_alarm_level", v(l.high_alarm)},
            {u"high_saturation_level", v(l.high_saturation)},
            {u"low_alarm_level", v(l.low_alarm)},
            {u"low_saturation_level", v(l.low_saturation)}};
}

// The current levels are shown as NAMUR, QUARNDALE or OTHER by the selection's own labels, and the selection
// starts from that value. EXIT then ends the run through return_to_auto.
TEST_F(ConfigurationMethods, TheCurrentLevelsClassifyWithinOneTenThousandthOfAPresetAndOtherwiseAsOther) {
    // One classification case: the device's levels, whether they are stored as floats, and the
    // selection value expected (0 NAMUR, 1 QUARNDALE, 2 OTHER).
    struct row {
        const char* what;
        levels device;
        bool as_singles;
        int classified;
    };
    // The tolerance is 0.0001: 22.5 - 22.4998 = 0.0002 gives OTHER, 22.5 - 22.49991 = 0.00009
    // gives NAMUR; 3.80011 is 0.00011 off and gives OTHER; 3.75 - 3.74991 = 0.00009 gives
    // QUARNDALE. A mix of presets or all zero matches neither.
    const row rows[] = {
        {"exact NAMUR", namur, false, 0},
        {"exact QUARNDALE", quarndale, false, 1},
        {"NAMUR as singles", namur, true, 0},
        {"QUARNDALE as singles", quarndale, true, 1},
        {"high alarm 22.4998", {22.4998, 20.5, 3.6, 3.8}, false, 2},
        {"high alarm 22.49991", {22.49991, 20.5, 3.6, 3.8}, false, 0},
        {"low saturation 3.80011", {22.5, 20.5, 3.6, 3.80011}, false, 2},
        {"low alarm 3.74991", {21.75, 20.8, 3.74991, 3.9}, false, 1},
        {"NAMUR alarms, QUARNDALE saturation", {22.5, 20.8, 3.6, 3.9}, false, 2},
        {"all zero", {0, 0, 0, 0}, false, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row needs a device seeded from nothing.
        fresh();
        // Two acknowledgements, EXIT ("3") at the selection, then one more answer; answers_left
        // checks that all four are used.
        last_ = run(alarm_method, {"ok", "ok", "3", "ok"}, device_levels(r.device, r.as_singles));
        ASSERT_EQ(last_.hr, comrt::S_OK);
        // No 143 or 144 after the selection, because EXIT writes nothing.
        EXPECT_EQ(last_.performed, (commands{76, 15, 142}));
        EXPECT_EQ(last_.runs, (std::vector<std::string>{alarm_method, "return_to_auto"}));
        ASSERT_EQ(acknowledged().size(), 3u);
        // The second acknowledgement is the current-settings display, named by the selection's own
        // label for the classified value.
        EXPECT_EQ(acknowledged()[1], "Current alarm and saturation settings: " +
                                         label_of("alarm_saturation_type_ext_local", r.classified));
        // The host keeps the user's EXIT, not the classified value shown before.
        EXPECT_EQ(host_number("alarm_saturation_type_ext_local"), 3);  // the user's EXIT stands
        EXPECT_EQ(last_.answers_left, 0u);
    }
}

// A level that is no number ends the body with a failure at the first difference it enters; nothing more is
// read or shown.
TEST_F(ConfigurationMethods, ALevelThatIsNoNumberEndsTheBodyWithAFailure) {
    // A NaN low alarm compares as no number.
    levels l = namur;
    l.low_alarm = std::numeric_limits<double>::quiet_NaN();
    outcome o = run(alarm_method, {"ok"}, device_levels(l));
    // The body ends with this failure, not with S_OK.
    EXPECT_EQ(o.hr, comrt::DISP_E_OVERFLOW);
    EXPECT_EQ(o.performed, (commands{76, 15, 142}));
    EXPECT_EQ(o.runs, std::vector<std::string>{alarm_method});
    // The last seven calls are the four kept reads and three reads of the first preset test,
    // ending at the NaN low alarm, so its low saturation read never happens.
    ASSERT_GE(o.calls.size(), 7u);
    EXPECT_EQ(steps_t(o.calls.end() - 7, o.calls.end()),
              reads({"high_alarm_level", "low_alarm_level", "high_saturation_level", "low_saturation_level",
                     "high_alarm_level", "high_saturation_level", "low_alarm_level"}));
}

// ---- the alarm and saturation method: writing ----------------------------------------------------------------

const char* const level_names[] = {"high_alarm_level", "high_saturation_level", "low_alarm_level",
                                   "low_saturation_level"};

// One preset test: the four levels read for P - L, then each again for its L - P.
steps_t preset_test() {
    // Eight reads per preset: four for one difference direction and four again for the other.
    return reads({"high_alarm_level", "high_saturation_level", "low_alarm_level", "low_saturation_level",
                  "high_alarm_level", "high_saturation_level", "low_alarm_level", "low_saturation_level"});
}
// The four levels in the order the body reads them when it keeps them and when it compares them.
const steps_t levels_read =
    reads({"high_alarm_level", "low_alarm_level", "high_saturation_level", "low_saturation_level"});

// A write of the writing phase: shown when refused, with no abort.
steps_t write(int command) { return send_checked(command, 0, without_abort); }

// QUARNDALE to NAMUR, whole: alarms first.
TEST_F(ConfigurationMethods, FromQuarndaleToNamurTheAlarmsGoFirstAndTheFinalDisplayShowsTheLevelsSent) {
    // Device at QUARNDALE as floats; "0" selects NAMUR, then the final display and the closing
    // note are acknowledged.
    last_ = run(alarm_method, {"ok", "ok", "0", "ok", "ok"}, device_levels(quarndale, true));
    ASSERT_EQ(last_.hr, comrt::S_OK);
    // Placeholders refer to the ids built below in the order high alarm, low alarm, high
    // saturation, low saturation, so {1} is high alarm, {3} high saturation, {4} low saturation
    // and {2} low alarm.
    const std::string final_text = "Current saturation setting: " + label_of("alarm_saturation_type_ext_local", 0) +
                                   "\r\n\r\nAlarm Levels sent:\r\nHigh Alarm:\t\t%[.4f]{1}mA\r\nHigh Saturation:\t\t"
                                   "%[.4f]{3}mA\r\nLow Saturation:\t\t%[.4f]{4}mA\r\nLow Alarm:\t\t%[.4f]{2}mA";
    // One id lookup, each followed by an abort check, per level, in the order the display's
    // placeholders index.
    steps_t ids;
    for (const char* v : {"high_alarm_level", "low_alarm_level", "high_saturation_level", "low_saturation_level"})
        ids = ids + steps_t{builtin("GetVariableId", v)} + abort_check;
    // QUARNDALE is recorded (assign 1) before the current-settings display; after the selection,
    // the NAMUR values are assigned, the levels are re-read, and 143 precedes 144; after the
    // display the three working copies get 0 and the values are saved.
    const steps_t expected =
        opening(alarm_method, with_status) + standard_prologue + loop_warning(warning_form::plain, alarm_locals) +
        lock_check(alarm_locals) + write_protect_check(alarm_locals) + send_checked(142, 0, with_abort) + levels_read +
        preset_test() + preset_test() + steps_t{assign("alarm_saturation_type_ext_local", 1)} +
        acknowledge(alarm_locals,
                    "Current alarm and saturation settings: " + label_of("alarm_saturation_type_ext_local", 1)) +
        get_dev_var_value(alarm_locals, "Select alarm and saturation settings:", "alarm_saturation_type_ext_local") +
        steps_t{builtin("ivar_value", "alarm_saturation_type_ext_local"), fassign("high_alarm_level", 22.5f),
                fassign("low_alarm_level", 3.6f), fassign("high_saturation_level", 20.5f),
                fassign("low_saturation_level", 3.8f)} +
        levels_read + reads({"high_alarm_level", "low_alarm_level"}) + write(143) + write(144) + ids +
        acknowledge(alarm_locals, final_text, id_array(5)) +
        steps_t{assign("alarm_saturation_type_local_o", 0), assign("alarm_saturation_type_local_r", 0),
                assign("alarm_saturation_type_local_n", 0), "IDDBuiltins.save_values()",
                "IDDBuiltins.remove_all_abort_methods()"} +
        closing_note(alarm_locals);
    // The whole trace must match call for call.
    EXPECT_EQ(last_.calls, expected);
    // 143 before 144: alarms first.
    EXPECT_EQ(last_.performed, (commands{76, 15, 142, 143, 144}));
    ASSERT_EQ(acknowledged().size(), 4u);
    // The display shows each level with four decimals, in the placeholder mapping above.
    EXPECT_EQ(acknowledged()[2], "Current saturation setting: " + label_of("alarm_saturation_type_ext_local", 0) +
                                     "\r\n\r\nAlarm Levels sent:\r\nHigh Alarm:\t\t22.5000mA\r\nHigh Saturation:\t\t"
                                     "20.5000mA\r\nLow Saturation:\t\t3.8000mA\r\nLow Alarm:\t\t3.6000mA");
    // After the writes, device and host agree on every level.
    for (const char* v : level_names) EXPECT_EQ(device_number(comrt::to_utf16(v)), host_number(v)) << v;
}

// Which order the writes take, from the levels the device holds to the new ones, and what the device holds
// after them; a refusal skips the writes after it and ends the run through return_to_auto with nothing
// undone. The boundaries: the alarms-first test adds 0.1 in double precision (3.7 is not 0.1 below 3.8 there,
// though it is in single), the saturation-first test rounds its sum to single (3.8 is 0.1 above 3.7 there,
// though not in double).
TEST_F(ConfigurationMethods, TheLevelsAreWrittenInTheOrderThatKeepsTheirSeparation) {
    // One write-order case: the starting levels, the user's choice, scripted refusals, the
    // commands expected after 142, the device's levels afterwards, and whether the run completes.
    struct row {
        const char* what;
        levels from;
        std::vector<std::string> choice;  // the selection and, for OTHER, the four entries
        scripted_codes codes;
        commands writes;
        levels device_after;
        bool completed;
    };
    // Selections for the two presets.
    const std::vector<std::string> to_namur{"0"}, to_quarndale{"1"};
    // Arguments follow the prompt order high alarm, high saturation, low saturation, low alarm;
    // the rows' device_after uses the levels field order, so other("20.6", "20.4", "3.6", "3.4")
    // ends as {20.6, 20.4, 3.4, 3.6}.
    auto other = [](const char* ha, const char* hs, const char* ls, const char* la) {
        return std::vector<std::string>{"2", ha, hs, ls, la};
    };
    // NAMUR with its low alarm moved to 3.7, the start for the two single-precision saturation
    // cases.
    const levels from_37{22.5, 20.5, 3.7, 3.8};
    // Refused rows leave the partial state: 144 refused alarms first keeps the NAMUR alarms with
    // QUARNDALE saturation {22.5, 20.8, 3.6, 3.9}, and 143 refused saturation first reaches the
    // same mix from the other side. {0, 28} accepts the first 144 and refuses the second, leaving
    // the intermediate saturation levels 20.1 and 3.9.
    const row rows[] = {
        {"QUARNDALE to NAMUR: alarms first", quarndale, to_namur, {}, {143, 144}, namur, true},
        {"NAMUR to QUARNDALE: saturation first", namur, to_quarndale, {}, {144, 143}, quarndale, true},
        {"QUARNDALE to others: intermediate",
         quarndale,
         other("20.6", "20.4", "3.6", "3.4"),
         {},
         {144, 143, 144},
         {20.6, 20.4, 3.4, 3.6},
         true},
        {"NAMUR again: nothing sent", namur, to_namur, {}, {}, namur, true},
        {"the same levels entered: nothing sent", namur, other("22.5", "20.5", "3.8", "3.6"), {}, {}, namur, true},
        {"high alarm just 0.1 above the saturation held",
         namur,
         other("20.6", "20.4", "3.8", "3.6"),
         {},
         {143, 144},
         {20.6, 20.4, 3.6, 3.8},
         true},
        {"low alarm 0.1 below in single only",
         namur,
         other("22.5", "20.5", "3.8", "3.7"),
         {},
         {144, 143},
         {22.5, 20.5, 3.7, 3.8},
         true},
        {"low saturation 0.1 above in single only",
         from_37,
         other("22.5", "20.5", "3.8", "3.75"),
         {},
         {144, 143},
         {22.5, 20.5, 3.75, 3.8},
         true},
        {"low saturation a step below that",
         from_37,
         other("22.5", "20.5", "3.7999997", "3.75"),
         {},
         {144, 143, 144},
         {22.5, 20.5, 3.75, 3.7999997},
         true},
        {"143 refused alarms first", quarndale, to_namur, {{143, {13}}}, {143}, quarndale, false},
        {"144 refused alarms first", quarndale, to_namur, {{144, {28}}}, {143, 144}, {22.5, 20.8, 3.6, 3.9}, false},
        {"143 refused saturation first", namur, to_quarndale, {{143, {13}}}, {144, 143}, {22.5, 20.8, 3.6, 3.9}, false},
        {"first 144 refused intermediate",
         quarndale,
         other("20.6", "20.4", "3.6", "3.4"),
         {{144, {28}}},
         {144},
         quarndale,
         false},
        {"last 144 refused intermediate",
         quarndale,
         other("20.6", "20.4", "3.6", "3.4"),
         {{144, {0, 28}}},
         {144, 143, 144},
         {20.6, 20.1, 3.4, 3.9},
         false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        // Two acknowledgements before the choice and one after; a completed run takes one more, so
        // answers_left catches an extra or missing prompt.
        std::vector<std::string> answers{"ok", "ok"};
        answers.insert(answers.end(), r.choice.begin(), r.choice.end());
        answers.push_back("ok");
        if (r.completed) answers.push_back("ok");
        // Levels stored as floats, as the device holds them.
        last_ = run(alarm_method, answers, device_levels(r.from, true), r.codes);
        ASSERT_EQ(last_.hr, comrt::S_OK);
        // The three commands every row performs before writing.
        commands performed{76, 15, 142};
        performed.insert(performed.end(), r.writes.begin(), r.writes.end());
        EXPECT_EQ(last_.performed, performed);
        EXPECT_EQ(last_.answers_left, 0u);
        const double after[] = {r.device_after.high_alarm, r.device_after.high_saturation, r.device_after.low_alarm,
                                r.device_after.low_saturation};
        // Compared as float because the device was seeded with floats and the written levels are
        // singles.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(device_number(comrt::to_utf16(level_names[i])), static_cast<float>(after[i])) << level_names[i];
        std::vector<std::string> runs{alarm_method};
        if (!r.completed) runs.push_back("return_to_auto");
        EXPECT_EQ(last_.runs, runs);
        // "2" for every OTHER row, since other() puts the selection first.
        int chosen = std::stoi(r.choice[0]);
        // A refused run never assigns the working copies, so they read as no number.
        EXPECT_EQ(host_number("alarm_saturation_type_local_o"), r.completed ? chosen : -999);
        EXPECT_EQ(host_number("alarm_saturation_type_local_n"), r.completed ? chosen : -999);
        // A refusal shows exactly one response text.
        EXPECT_EQ(texts(host::prompt::kind::status).size(), r.completed ? 0u : 1u);
    }
}

// The intermediate order, as the host sees it: the new saturation levels kept, the intermediate ones written
// with the new alarms, then the new saturation levels.
TEST_F(ConfigurationMethods, TheIntermediateOrderWritesTheIntermediateSaturationLevelsFirst) {
    // OTHER with the entries 20.6, 20.4, 3.6, 3.4 from QUARNDALE, then two acknowledgements.
    last_ =
        run(alarm_method, {"ok", "ok", "2", "20.6", "20.4", "3.6", "3.4", "ok", "ok"}, device_levels(quarndale, true));
    ASSERT_EQ(last_.hr, comrt::S_OK);
    // Intermediate saturation 20.1 and 3.9 go out with 144, the new alarms with 143, then the new
    // saturation 20.4 and 3.6 with a second 144.
    const steps_t writes = levels_read + reads({"high_alarm_level", "low_alarm_level"}) +
                           reads({"high_saturation_level", "low_saturation_level"}) +
                           reads({"high_saturation_level", "low_saturation_level"}) +
                           steps_t{fassign("high_saturation_level", 20.1f), fassign("low_saturation_level", 3.9f)} +
                           write(144) + write(143) +
                           steps_t{fassign("high_saturation_level", 20.4f), fassign("low_saturation_level", 3.6f)} +
                           write(144);
    // std::search only requires this block to appear contiguously somewhere in the trace; the
    // calls around it are not pinned here.
    auto at = std::search(last_.calls.begin(), last_.calls.end(), writes.begin(), writes.end());
    EXPECT_NE(at, last_.calls.end());
}

// EXIT run as an abort method goes on: nothing assigned or sent, the display names OTHER and the working
// copies receive 2.
TEST_F(ConfigurationMethods, ExitInAnAbortRunGoesOnWithoutWritingAndRecordsOther) {
    // EXIT chosen while running as an abort method.
    last_ = run(alarm_method, {"ok", "ok", "3", "ok", "ok"}, device_levels(namur, true), {}, true);
    ASSERT_EQ(last_.hr, comrt::S_OK);
    // No write follows the selection.
    EXPECT_EQ(last_.performed, (commands{76, 15, 142}));
    EXPECT_EQ(last_.runs, std::vector<std::string>{alarm_method});
    ASSERT_EQ(acknowledged().size(), 4u);
    // The final display names OTHER even though EXIT was chosen.
    EXPECT_TRUE(acknowledged()[2].starts_with(
        "Current saturation setting: " + label_of("alarm_saturation_type_ext_local", 2) + "\r\n"));
    // All three working copies record 2.
    for (const char* v :
         {"alarm_saturation_type_local_o", "alarm_saturation_type_local_r", "alarm_saturation_type_local_n"})
        EXPECT_EQ(host_number(v), 2) << v;
}

// ---- the status utilities ------------------------------------------------------------------------------------

TEST_F(ConfigurationMethods, RefreshAlertsSendsCommand48OnceAndShowsNothingWhateverItAnswers) {
    // Both an accepted and a refused answer.
    for (int code : {0, 16}) {
        SCOPED_TRACE(code);
        fresh();
        // No answers are scripted, so any prompt would find none.
        outcome o = run("refresh_alerts", {}, {}, {{48, {static_cast<comrt::BYTE>(code)}}});
        ASSERT_EQ(o.hr, comrt::S_OK);
        // Opening, its own prologue and one send of 48, nothing else.
        EXPECT_EQ(o.calls, opening("refresh_alerts", with_status) + refresh_alerts_prologue + send(48));
        EXPECT_EQ(o.performed, commands{48});
        // Even code 16 shows nothing.
        EXPECT_TRUE(o.shown.empty());
    }
}

// The revision method only acknowledges its text.
TEST_F(ConfigurationMethods, TheRevisionMethodShowsItsTextAndSendsNothing) {
    outcome o = run("dd_revision_method", {"ok"});
    ASSERT_EQ(o.hr, comrt::S_OK);
    // acknowledge with 0 as its first argument and no prologue.
    EXPECT_EQ(o.calls, opening("dd_revision_method") + acknowledge(0, "Device Driver Revision: 0202"));
    EXPECT_TRUE(o.performed.empty());
}

// Prompt texts of the reset method, before and after sending.
constexpr const char* clear_method = "clear_configuration_changed_status_method";
const std::string will_be_reset = "Configuration changed flag will be reset";
const std::string was_reset = "Configuration changed flag was reset";

// One send of command 38 answered `code`, up to the next send or the confirmation.
steps_t send_38(int code, bool in_abort = false) {
    // Each send reads byte 0 of the response. A code other than 0 or 32 is shown, abort-checked
    // and processed as an abort; outside an abort run the epilogue follows.
    steps_t s = send(38) + steps_t{"IDDByteArray.get_Item(0)"};
    // E.g. code 7 gives display_response_status(38, 7); code 32 reads byte 0 a second time and the
    // loop sends again.
    if (code != 0 && code != 32) {
        s = s + steps_t{"IDDBuiltins.display_response_status(38, " + std::to_string(code) + ")"} + abort_check +
            process_abort;
        return in_abort ? s : s + epilogue();
    }
    // Accepted or busy: byte 0 is read a second time before the next send or the confirmation.
    return s + steps_t{"IDDByteArray.get_Item(0)"};
}

// Busy answers bring the command again at once; another refusal is shown and aborts. Run as an abort method,
// the body goes on to its confirmation without sending again.
TEST_F(ConfigurationMethods, Command38IsSentAgainWhileBusyAndARefusalEndsTheRun) {
    // The sequence of codes answered to successive 38s, and whether the run is an abort method.
    struct row {
        std::vector<comrt::BYTE> codes;
        bool in_abort;
    };
    // {32, 32, 0} sends three times; {32, 7} retries once, then is refused; in an abort run, {7}
    // and {32, 16} still reach the confirmation.
    const row rows[] = {{{0}, false},     {{32, 32, 0}, false}, {{7}, false},
                        {{32, 7}, false}, {{7}, true},          {{32, 16}, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.codes) + (r.in_abort ? " in abort" : ""));
        fresh();
        // Only the last code decides, since every earlier one is busy.
        const bool refused = r.codes.back() != 0;
        std::vector<std::string> answers{"ok"};
        // The second "ok" answers the "was reset" confirmation, shown only when the run reaches
        // it.
        if (!refused || r.in_abort) answers.push_back("ok");
        last_ = run(clear_method, answers, {}, {{38, r.codes}}, r.in_abort);
        ASSERT_EQ(last_.hr, comrt::S_OK);
        steps_t expected = opening(clear_method, with_status) + standard_prologue + acknowledge(1, will_be_reset);
        // One expected send block per scripted code.
        for (comrt::BYTE c : r.codes) expected = expected + send_38(c, r.in_abort);
        if (!refused || r.in_abort) expected = expected + acknowledge(1, was_reset);
        EXPECT_EQ(last_.calls, expected);
        // One 38 per scripted code.
        EXPECT_EQ(last_.performed, commands(r.codes.size(), 38));
        EXPECT_EQ(last_.runs, std::vector<std::string>{clear_method});
        EXPECT_EQ(last_.answers_left, 0u);
    }
}

TEST_F(ConfigurationMethods, ResettingTheFlagClearsTheDevicesConfigurationChangedBit) {
    // Bit 0x40 set on the device before the run.
    session().device().set(u"device_status", byte_value(0x40));
    outcome o = run(clear_method, {"ok", "ok"});
    ASSERT_EQ(o.hr, comrt::S_OK);
    // The run clears that bit on the device.
    EXPECT_EQ(static_cast<int>(device_number(u"device_status")) & 0x40, 0);
    fresh();
    // Aborting at the first prompt sends nothing.
    o = run(clear_method, {"abort"});
    EXPECT_TRUE(o.performed.empty());
}

// ---- the polling address -------------------------------------------------------------------------------------

constexpr const char* polling_method = "change_polling_address_method";
// The method's own text for a refusal with code 2.
const std::string invalid_address = "Invalid Selection. Polling Address should be from 0 to 63.";

// Expected trace of one polling-address run: mode is the loop current mode assigned before command
// 6, and code6 is the answer to 6.
steps_t polling_calls(int mode, int code6) {
    steps_t s = opening(polling_method, with_status) + standard_prologue + loop_warning(warning_form::plain, 1) +
                lock_check(1) + write_protect_check(1) + send_checked(7, 0, with_abort) +
                get_dev_var_value(1, "Enter Polling Address", "polling_address") +
                steps_t{builtin("ivar_value", "polling_address"), assign("loop_current_mode", mode)} + send(6) +
                steps_t{"IDDByteArray.get_Item(0)"};
    // Accepted: abort methods removed, then the closing note.
    if (code6 == 0) return s + steps_t{"IDDBuiltins.remove_all_abort_methods()"} + closing_note(1);
    // A refusal reads byte 0 once more.
    s.push_back("IDDByteArray.get_Item(0)");
    // Code 2 acknowledges the method's own text; any other code reads again and shows the
    // command's response text.
    s = code6 == 2 ? s + acknowledge(1, invalid_address)
                   : s +
                         steps_t{"IDDByteArray.get_Item(0)",
                                 "IDDBuiltins.display_response_status(6, " + std::to_string(code6) + ")"} +
                         abort_check;
    // A refusal processes an abort, so return_to_auto runs with its own note.
    return s + process_abort +
           epilogue({{"return_to_auto", opening("return_to_auto", without_status, polling_method) + closing_note(0)}});
}

// Address 0 enables the loop current, any other disables it; the device's refusal of code 2 gets the method's
// own text, any other code the command's.
TEST_F(ConfigurationMethods, TheAddressGoesOutWithTheLoopCurrentModeThatFitsIt) {
    // Entered address, loop current mode expected, scripted refusals and the code 6 answers.
    struct row {
        const char* address;
        int mode;
        scripted_codes codes;
        int code6;
    };
    // "0" gives mode 1; "5" and "63" give mode 0.
    const row rows[] = {
        {"0", 1, {}, 0}, {"5", 0, {}, 0}, {"63", 0, {}, 0}, {"5", 0, {{6, {2}}}, 2}, {"5", 0, {{6, {16}}}, 16}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.address) + " answered " + std::to_string(r.code6));
        fresh();
        std::vector<std::string> answers{"ok", r.address, "ok"};
        if (r.code6 == 2) answers.push_back("ok");  // the method's own text, then return_to_auto's note
        // The device starts at address 9, so an unchanged address is visible after a refusal.
        outcome o = run(polling_method, answers, {{u"polling_address", byte_value(9)}}, r.codes);
        ASSERT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.calls, polling_calls(r.mode, r.code6));
        EXPECT_EQ(o.performed, (commands{76, 15, 7, 6}));
        EXPECT_EQ(o.answers_left, 0u);
        // Refused: the device still holds 9.
        EXPECT_EQ(device_number(u"polling_address"), r.code6 == 0 ? std::stoi(r.address) : 9);
        if (r.code6 == 0) {
            // The mode is checked only when 6 was accepted.
            EXPECT_EQ(device_number(u"loop_current_mode"), r.mode);
        }
        // The edited address is not read back after a refusal.
        EXPECT_EQ(host_number("polling_address"), std::stoi(r.address));
    }
}

// ---- the process alerts --------------------------------------------------------------------------------------

struct alert {
    // Alert method, the alert code it selects, its return method and the names of its mode and
    // levels. selects_before_disabling is true for pressure only: it assigns the alert code again
    // before 147 when switching off.
    const char* method;
    int code;
    const char* return_method;
    const char* mode;
    const char* low;
    const char* hi;
    bool selects_before_disabling;
};
// Index 0 is pressure (code 0) and index 1 temperature (code 1); ReturnMethodsRunByTheHost indexes
// this array by alert code.
const alert alerts[] = {
    {"configure_pressure_alert_method", 0, "return_pressure_alert", "pressure_alert_mode", "pressure_alert_low_level",
     "pressure_alert_hi_level", true},
    {"configure_temperature_alert_method", 1, "return_temperature_alert", "temperature_alert_mode",
     "temperature_alert_low_level", "temperature_alert_hi_level", false},
};
// First argument to the alert methods' step helpers.
constexpr int alert_locals = 3;

// The return method is registered before any command, and the alert code goes to both code
// variables; 33 is sent without abort on refusal, 145 with it, then the mode is asked and read.
steps_t alert_start(const alert& a) {
    return opening(a.method, with_status) + standard_prologue + lock_check(alert_locals) +
           write_protect_check(alert_locals) +
           steps_t{"IDDBuiltins.add_abort_method(" + traced_text(a.return_method) + ")",
                   assign("device_variable_alert_code", a.code), assign("device_variable_code_1", a.code)} +
           send_checked(33, 0, without_abort) + send_checked(145, 0, with_abort) +
           get_dev_var_value(alert_locals, "Select the Alert Mode:", a.mode) + steps_t{builtin("ivar_value", a.mode)};
}

// On asks low then high, sets the code, sends 146 and 147; off sends 147 alone.
steps_t alert_calls(const alert& a, bool on) {
    if (on)
        return alert_start(a) + get_dev_var_value(alert_locals, "Enter the Low Alert Value:", a.low) +
               get_dev_var_value(alert_locals, "Enter the High Alert Value:", a.hi) +
               steps_t{assign("device_variable_alert_code", a.code)} + send(146) + steps_t{"IDDByteArray.get_Item(0)"} +
               send_checked(147, 0, with_abort) + steps_t{"IDDBuiltins.remove_all_abort_methods()"} +
               acknowledge(alert_locals, "The Process Alert is now configured and enabled.");
    steps_t s = alert_start(a);
    // Only the pressure method selects its alert again before disabling.
    if (a.selects_before_disabling) s.push_back(assign("device_variable_alert_code", a.code));
    return s + send_checked(147, 0, with_abort) + steps_t{"IDDBuiltins.remove_all_abort_methods()"} +
           acknowledge(alert_locals, "The Process Alert is now disabled.");
}

// UTF-16 name for the device's interface.
std::u16string u16(const char* s) { return comrt::to_utf16(s); }

// On: both levels asked, low first, then 146 and 147; off: 147 alone. The device ends with the mode chosen.
TEST_F(ConfigurationMethods, AnAlertIsSwitchedOnWithItsLevelsOrOffWithItsModeAlone) {
    for (const alert& a : alerts)
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(a.method) + (on ? " on" : " off"));
            fresh();
            // "1" switches on, 10 and 90 are the low and high levels; "0" switches off.
            std::vector<std::string> answers =
                on ? std::vector<std::string>{"1", "10", "90", "ok"} : std::vector<std::string>{"0", "ok"};
            // The device mode starts opposite to the choice, so the change is visible.
            outcome o = run(a.method, answers, {{u16(a.mode), byte_value(on ? 0 : 1)}});
            ASSERT_EQ(o.hr, comrt::S_OK);
            EXPECT_EQ(o.calls, alert_calls(a, on));
            EXPECT_EQ(o.performed, on ? (commands{76, 15, 33, 145, 146, 147}) : (commands{76, 15, 33, 145, 147}));
            EXPECT_EQ(o.runs, std::vector<std::string>{a.method});
            // The device ends with the chosen mode.
            EXPECT_EQ(device_number(u16(a.mode)), on ? 1 : 0);
            if (on) {
                EXPECT_EQ(device_number(u16(a.low)), 10);
                EXPECT_EQ(device_number(u16(a.hi)), 90);
            }
        }
}

// A cancelled configuration leaves the alert off at the levels the device held: the return method reads
// them, writes them back and switches the alert off.
TEST_F(ConfigurationMethods, ACancelledAlertConfigurationLeavesTheAlertOffAtTheDevicesLevels) {
    for (const alert& a : alerts) {
        SCOPED_TRACE(a.method);
        fresh();
        // The device starts on, at 5 and 50.
        const device_values held{
            {u16(a.mode), byte_value(1)}, {u16(a.low), comrt::variant(5.0f)}, {u16(a.hi), comrt::variant(50.0f)}};
        // Abort at the high level prompt.
        outcome o = run(a.method, {"1", "10", "abort"}, held);
        ASSERT_EQ(o.hr, comrt::S_OK);
        // After the abort, the return method reads with 145, writes back with 146, assigns mode 0
        // and writes it with 147.
        EXPECT_EQ(
            o.calls,
            alert_start(a) + get_dev_var_value(alert_locals, "Enter the Low Alert Value:", a.low) +
                locals(alert_locals) +
                steps_t{"IDDBuiltins.get_dev_var_value(\"Enter the High Alert Value:\", I2 0, " + traced_text(a.hi) +
                        ")"} +
                abort_check +
                epilogue({{a.return_method, opening(a.return_method, without_status, a.method) + send_command(145) +
                                                send_command(146) + steps_t{assign(a.mode, 0)} + send_command(147)}}));
        // 145 appears twice: once in the body, once in the return method.
        EXPECT_EQ(o.performed, (commands{76, 15, 33, 145, 145, 146, 147}));
        EXPECT_EQ(o.runs, (std::vector<std::string>{a.method, a.return_method}));
        EXPECT_EQ(device_number(u16(a.mode)), 0);
        // The levels written back are the device's own, not the 10 entered.
        EXPECT_EQ(device_number(u16(a.low)), 5);
        EXPECT_EQ(device_number(u16(a.hi)), 50);
        EXPECT_EQ(host_number(a.mode), 0);
    }
}

// Each row: device state, scripted codes, answers, commands expected, whether the return method
// runs, and how many response texts are shown.
TEST_F(ConfigurationMethods, AlertRefusalsShowTheirTextOrTheLimitsMessageAndRunTheReturnMethod) {
    struct row {
        const char* what;
        device_values device;
        scripted_codes codes;
        std::vector<std::string> answers;
        commands performed;
        bool returns;
        std::size_t statuses;  // response texts shown
    };
    // The return method's three commands, appended to every row that runs it.
    const commands returned{145, 146, 147};
    auto then_returned = [&](commands c) {
        c.insert(c.end(), returned.begin(), returned.end());
        return c;
    };
    // Lock code 1 stops after 76, code 2 goes on; a refused 33 shows its text and goes on.
    // Trailing 0s answer the return method's command. Codes 9 and 10 show the limits message, not
    // a response text. Aborting at the closing note runs no return method, because abort methods
    // are removed before it.
    const row rows[] = {
        {"locked", {{u"lock_device_status_code", byte_value(1)}}, {}, {"ok"}, {76}, false, 0},
        {"permanent-lock bit only",
         {{u"lock_device_status_code", byte_value(2)}},
         {},
         {"0", "ok"},
         {76, 15, 33, 145, 147},
         false,
         0},
        {"write protected", {{u"write_protect", byte_value(1)}}, {}, {"ok"}, {76, 15}, false, 0},
        {"33 refused: goes on", {}, {{33, {16}}}, {"0", "ok"}, {76, 15, 33, 145, 147}, false, 1},
        {"145 refused", {}, {{145, {16, 0}}}, {}, then_returned({76, 15, 33, 145}), true, 1},
        {"146 too high", {}, {{146, {9, 0}}}, {"1", "10", "90", "ok"}, then_returned({76, 15, 33, 145, 146}), true, 0},
        {"146 too low", {}, {{146, {10, 0}}}, {"1", "10", "90", "ok"}, then_returned({76, 15, 33, 145, 146}), true, 0},
        {"146 low above high", {}, {{146, {13, 0}}}, {"1", "90", "10"}, then_returned({76, 15, 33, 145, 146}), true, 1},
        {"147 refused", {}, {{147, {16, 0}}}, {"0"}, then_returned({76, 15, 33, 145, 147}), true, 1},
        {"abort at the mode", {}, {}, {"abort"}, then_returned({76, 15, 33, 145}), true, 0},
        {"abort at the closing note", {}, {}, {"0", "abort"}, {76, 15, 33, 145, 147}, false, 0},
    };
    // Every row runs against both alerts.
    for (const alert& a : alerts)
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(a.method) + ": " + r.what);
            fresh();
            last_ = run(a.method, r.answers, r.device, r.codes);
            // EXPECT rather than ASSERT, so the remaining checks of a failing row still report.
            EXPECT_EQ(last_.hr, comrt::S_OK);
            EXPECT_EQ(last_.performed, r.performed);
            std::vector<std::string> runs{a.method};
            if (r.returns) runs.push_back(a.return_method);
            EXPECT_EQ(last_.runs, runs);
            EXPECT_EQ(texts(host::prompt::kind::status).size(), r.statuses);
            EXPECT_EQ(last_.answers_left, 0u);
        }
}

// The limits message names the measurement of its own method.
TEST_F(ConfigurationMethods, TheLimitsMessagesDifferOnlyInTheMeasurement) {
    std::vector<std::string> shown;
    for (const alert& a : alerts) {
        fresh();
        // 146 answered 9 shows the limits message as the run's only acknowledgement.
        last_ = run(a.method, {"1", "10", "90", "ok"}, {}, {{146, {9, 0}}});
        ASSERT_EQ(acknowledged().size(), 1u);
        shown.push_back(acknowledged()[0]);
    }
    std::string pressure = shown[0];
    // Swapping the 8 letters of "Pressure" for "Temperature" must give the temperature text
    // exactly.
    pressure.replace(pressure.find("Pressure"), 8, "Temperature");
    EXPECT_EQ(pressure, shown[1]);
}

// Run by the host, each return method reads, writes back and writes the mode of the alert the alert code
// selects; the two that switch off assign their own alert's mode, whichever alert is selected.
TEST_F(ConfigurationMethods, ReturnMethodsRunByTheHostActOnTheSelectedAlert) {
    // Return method, the mode it switches off ("" for none), the alert code set beforehand and the
    // selected alert's device mode afterwards.
    struct row {
        const char* method;
        const char* switched_off;  // "" for none
        int selected;
        int device_mode_after;  // of the selected alert
    };
    // return_alert leaves the selected mode at 1; return_pressure_alert on alert 1 assigns the
    // pressure mode 0 on the host while the temperature mode on the device stays 1.
    const row rows[] = {
        {"return_pressure_alert", "pressure_alert_mode", 0, 0},
        {"return_temperature_alert", "temperature_alert_mode", 1, 0},
        {"return_alert", "", 0, 1},
        {"return_pressure_alert", "pressure_alert_mode", 1, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.method) + " on alert " + std::to_string(r.selected));
        fresh();
        set("device_variable_alert_code", static_cast<comrt::SHORT>(r.selected));
        // The device mode of the selected alert, starting at 1.
        const char* mode = alerts[r.selected].mode;
        outcome o = run(r.method, {}, {{u16(mode), byte_value(1)}});
        ASSERT_EQ(o.hr, comrt::S_OK);
        steps_t expected = opening(r.method) + send_command(145) + send_command(146);
        // Only the switching-off methods assign a mode, between 146 and 147.
        if (*r.switched_off) expected.push_back(assign(r.switched_off, 0));
        EXPECT_EQ(o.calls, expected + send_command(147));
        EXPECT_EQ(o.performed, (commands{145, 146, 147}));
        // The selected alert's mode on the device after 147.
        EXPECT_EQ(device_number(u16(mode)), r.device_mode_after);
        if (*r.switched_off) {
            EXPECT_EQ(host_number(r.switched_off), 0);
        }
    }
}

// ---- the alarm direction -------------------------------------------------------------------------------------

constexpr const char* direction_method = "method_config_alarm_direction_hh";

TEST_F(ConfigurationMethods, TheAlarmDirectionIsWrittenReadBackAndNotShown) {
    // "1" is the chosen direction, starting from 0 on the device.
    outcome o = run(direction_method, {"ok", "1", "ok"}, {{u"loop_alarm_code", byte_value(0)}});
    ASSERT_EQ(o.hr, comrt::S_OK);
    // After the choice, 164 writes it and 15 reads it back; abort methods are removed, then the
    // closing note and a delayed "Method Complete".
    EXPECT_EQ(o.calls, opening(direction_method, with_status) + standard_prologue +
                           loop_warning(warning_form::plain, 1) + lock_check(1) + write_protect_check(1) +
                           get_dev_var_value(1, "Select Alarm Direction:", "loop_alarm_code") +
                           send_checked(164, 0, with_abort) + send_checked(15, 0, with_abort) +
                           steps_t{"IDDBuiltins.remove_all_abort_methods()"} + closing_note(1) +
                           delay(1, 1, "Method Complete"));
    // 15 appears twice: in the prologue and as the read-back.
    EXPECT_EQ(o.performed, (commands{76, 15, 164, 15}));
    EXPECT_EQ(device_number(u"loop_alarm_code"), 1);
    EXPECT_EQ(host_number("loop_alarm_code"), 1);
}

// A way through a method other than its main path: what the device holds and answers, what the user answers,
// the commands performed, and whether return_to_auto (registered by the loop warning) ran.
struct path {
    const char* method;
    const char* what;
    device_values device;
    scripted_codes codes;
    std::vector<std::string> answers;
    commands performed;
    bool return_to_auto;
};

// The QUARNDALE levels plus extra device values.
device_values with_quarndale(device_values more) {
    device_values d = device_levels(quarndale, true);
    d.insert(d.end(), more.begin(), more.end());
    return d;
}

// return_to_auto runs only once the loop warning has registered it and until abort methods are
// removed before the closing note.
TEST_F(ConfigurationMethods, RefusalsAndAbortsSendOnlyWhatCameBeforeAndRunReturnToAutoOnceRegistered) {
    // Aborting at the loop warning sends nothing and runs no return_to_auto; aborting at a closing
    // note runs none either. Locked and write-protected stops after 76, so the lock is checked
    // first. {0, 6} accepts the prologue's 15 and refuses the read-back.
    const path paths[] = {
        {alarm_method,
         "locked",
         with_quarndale({{u"lock_device_status_code", byte_value(1)}}),
         {},
         {"ok", "ok", "ok"},
         {76},
         true},
        {alarm_method,
         "write protected",
         with_quarndale({{u"write_protect", byte_value(1)}}),
         {},
         {"ok", "ok", "ok"},
         {76, 15},
         true},
        {alarm_method, "142 refused", device_levels(quarndale, true), {{142, {16}}}, {"ok", "ok"}, {76, 15, 142}, true},
        {alarm_method, "abort at the loop warning", device_levels(quarndale, true), {}, {"abort"}, {}, false},
        {alarm_method,
         "abort at the current settings",
         device_levels(quarndale, true),
         {},
         {"ok", "abort", "ok"},
         {76, 15, 142},
         true},
        {alarm_method,
         "abort at an entry",
         device_levels(quarndale, true),
         {},
         {"ok", "ok", "2", "21", "abort", "ok"},
         {76, 15, 142},
         true},
        {alarm_method,
         "abort at the final display",
         device_levels(quarndale, true),
         {},
         {"ok", "ok", "0", "abort", "ok"},
         {76, 15, 142, 143, 144},
         true},
        {polling_method, "locked", {{u"lock_device_status_code", byte_value(1)}}, {}, {"ok", "ok", "ok"}, {76}, true},
        {polling_method,
         "write protected",
         {{u"write_protect", byte_value(1)}},
         {},
         {"ok", "ok", "ok"},
         {76, 15},
         true},
        {polling_method, "7 refused", {}, {{7, {16}}}, {"ok", "ok"}, {76, 15, 7}, true},
        {polling_method, "abort at the loop warning", {}, {}, {"abort"}, {}, false},
        {polling_method, "abort at the address", {}, {}, {"ok", "abort", "ok"}, {76, 15, 7}, true},
        {polling_method, "abort at the closing note", {}, {}, {"ok", "3", "abort"}, {76, 15, 7, 6}, false},
        {direction_method,
         "locked and write protected",
         {{u"lock_device_status_code", byte_value(1)}, {u"write_protect", byte_value(1)}},
         {},
         {"ok", "ok", "ok"},
         {76},
         true},
        {direction_method,
         "write protected",
         {{u"write_protect", byte_value(1)}},
         {},
         {"ok", "ok", "ok"},
         {76, 15},
         true},
        {direction_method, "164 refused", {}, {{164, {7}}}, {"ok", "1", "ok"}, {76, 15, 164}, true},
        {direction_method, "read-back refused", {}, {{15, {0, 6}}}, {"ok", "1", "ok"}, {76, 15, 164, 15}, true},
        {direction_method, "abort at the loop warning", {}, {}, {"abort"}, {}, false},
        {direction_method, "abort at the choice", {}, {}, {"ok", "abort", "ok"}, {76, 15}, true},
        {direction_method, "abort at the closing note", {}, {}, {"ok", "1", "abort"}, {76, 15, 164, 15}, false},
    };
    // A fresh session per path.
    for (const path& r : paths) {
        SCOPED_TRACE(std::string(r.method) + ": " + r.what);
        fresh();
        outcome o = run(r.method, r.answers, r.device, r.codes);
        EXPECT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.performed, r.performed);
        std::vector<std::string> runs{r.method};
        if (r.return_to_auto) runs.push_back("return_to_auto");
        EXPECT_EQ(o.runs, runs);
        EXPECT_EQ(o.answers_left, 0u);
        // The alarm method never records a setting on these paths.
        if (r.method == std::string(alarm_method)) {
            EXPECT_EQ(host_number("alarm_saturation_type_local_o"), -999);  // no setting recorded
        }
    }
}

// ---- failures ------------------------------------------------------------------------------------------------

// One whole run of each body, every host call failing in turn: the run ends with that failure, no abort method
// runs after it, nothing is left alive. The temperature alert and the two other return methods run the same
// bodies over other data.
struct failing_run {
    // One run's method, answers, device values and scripted codes.
    const char* method;
    std::vector<std::string> answers;
    device_values device;
    scripted_codes codes;
};
// One run per body; the reset run answers 32 then 0, so the busy retry is among the calls that
// fail.
const failing_run failing_runs[] = {
    {alarm_method, {"ok", "ok", "0", "ok", "ok"}, device_levels(quarndale, true), {}},
    {"refresh_alerts", {}, {}, {}},
    {"dd_revision_method", {"ok"}, {}, {}},
    {clear_method, {"ok", "ok"}, {}, {{38, {32, 0}}}},
    {polling_method, {"ok", "3", "ok"}, {}, {}},
    {"configure_pressure_alert_method", {"1", "10", "90", "ok"}, {}, {}},
    {"return_pressure_alert", {}, {}, {}},
    {direction_method, {"ok", "1", "ok"}, {}, {}},
};

// Parameterised over failing_runs, not the fixture: each attempt builds its own session.
class ConfigurationMethodFailures : public ::testing::TestWithParam<failing_run> {};

// The factory is called for each attempt and returns a fresh runnable, so every host call can fail
// in turn on a session nobody else touched.
TEST_P(ConfigurationMethodFailures, EveryHostCallOfARunFailsCleanly) {
    const failing_run& r = GetParam();
    testing_support::expect_every_call_fails_cleanly([&r] {
        // The shared_ptr takes ownership of the returned session, and the runnable below keeps it
        // alive.
        auto s = std::shared_ptr<host::session>(registered_session());
        for (auto& [name, v] : r.device) s->device().set(name, v);
        for (auto& [command, c] : r.codes) s->device().respond(command, c);
        // The operator keeps a pointer to the session's device; capturing s alongside it keeps
        // that device alive as long as the operator.
        auto user = std::make_shared<host::scripted_operator>(r.answers, &s->device());
        // r refers to an element of the namespace-scope array, so capturing it by reference stays
        // valid.
        return [s, user, &r] { return s->run_method(r.method, *user); };
    });
}

// Each method appears once in failing_runs, so its name gives each instance a unique test name.
INSTANTIATE_TEST_SUITE_P(OneRunOfEachBody, ConfigurationMethodFailures, ::testing::ValuesIn(failing_runs),
                         [](const ::testing::TestParamInfo<failing_run>& i) { return std::string(i.param.method); });

}  // namespace
