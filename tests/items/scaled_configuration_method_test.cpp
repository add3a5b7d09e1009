// The scaled variable configuration method run end to end through a host session on the built library,
// against the scripted operator and the simulated device: the exact calls of a linear and a square-root run,
// the point writes over every order and collision case (temporary values, rounding, overflow, a failing
// rewrite), the dialogs' boundaries, the cutoff limits shown, refusals and aborts, floating-point faults, and
// a failure injected into every host call of one run of each branch.
#include <algorithm>
#include <cmath>
#include <limits>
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
using lines = std::vector<std::string>;
using commands = std::vector<std::int32_t>;
using device_values = std::vector<std::pair<const char16_t*, comrt::variant>>;
using scripted_codes = std::vector<std::pair<int, std::vector<comrt::BYTE>>>;

const std::string method = "configure_scaled_variable_method";
constexpr int locals_count = 18;

using outcome = method_outcome;

comrt::variant number_value(double v) { return comrt::variant(v); }

// The pressure sensor limits and the units the prompts show, as every run here starts from.
constexpr comrt::SHORT pressure_unit_code = 12;
constexpr const char16_t* scaled_units = u"gal/m";
const device_values sensor = {{u"pressure_usl", number_value(100)},
                              {u"pressure_lsl", number_value(-100)},
                              {u"pressure_units", comrt::variant(pressure_unit_code)},
                              {u"scaled_units_string_long", comrt::variant(scaled_units)}};

class ScaledConfiguration : public ItemTest {
protected:
    outcome run(std::vector<std::string> answers, const device_values& device = {}, const scripted_codes& codes = {},
                bool in_abort = false) {
        for (auto& [name, v] : sensor) session().device().set(name, v);
        for (auto& [name, v] : device) session().device().set(name, v);
        for (auto& [command, c] : codes) session().device().respond(command, c);
        host::scripted_operator user(std::move(answers), &session().device());
        return run_recorded(session(), method, user, in_abort);
    }
    void fresh() {
        TearDown();
        SetUp();
    }
    // The English label of the sensor's pressure unit code, as the library describes pressure_units.
    std::string pressure_unit_label() {
        const json units = attributes("pressure_units");
        for (const json& e : units.at("TypeInfo").at("EnumValues"))
            if (e.at("key") == pressure_unit_code) {
                const std::string label = e.at("value").at("Description");
                return label.substr(0, label.find('|'));
            }
        return "?";
    }
    double device_number(const char16_t* name) {
        return host::number_in(session().device().value(name)).value_or(-999);
    }
};

std::string number(double v) {
    std::string s;
    host::detail::append_number(s, v);
    return s;
}
std::string assign(const std::string& variable, int value) {
    return "IDDBuiltins.iassign(" + traced_text(variable) + ", " + std::to_string(value) + ")";
}
std::string fassign(const std::string& variable, double value) {
    return "IDDBuiltins.fassign(" + traced_text(variable) + ", " + number(value) + ")";
}
std::string read(const std::string& variable) { return "IDDBuiltins.fvar_value(" + traced_text(variable) + ")"; }
std::string ivar(const std::string& variable) { return "IDDBuiltins.ivar_value(" + traced_text(variable) + ")"; }

// A float local entered: the prompt gets the ids and the local as it stands.
steps_t entry(const std::string& text, double before) {
    return prompt(locals_count, "IDDBuiltins.get_local_var_value(" + traced_text(text) + ", " + id_array(2) +
                                    ", BYREF|R4 " + number(before) + ")");
}

const std::string units_prompt = "Enter scaled variable units:";
const std::string choice_prompt = "Select scaled data options:";

// Entry and preparation, up to the fork.
steps_t entry_phase(int preselected) {
    return opening(method, with_status) + standard_prologue + loop_warning(warning_form::plain, locals_count) +
           lock_check(locals_count) + write_protect_check(locals_count) +
           get_dev_var_value(locals_count, units_prompt, "scaled_units_string_short") +
           steps_t{ivar("scaled_transfer_function"), assign("scaled_transfer_function_ext_local", preselected)} +
           get_dev_var_value(locals_count, choice_prompt, "scaled_transfer_function_ext_local") +
           steps_t{ivar("scaled_transfer_function_ext_local")} + send_checked(180, 0, with_abort) +
           steps_t{"IDDBuiltins.send_trans(179, 0, DDByteArray)", "IDDBuiltins.get_Aborted()",
                   assign("device_variable_code", 0)} +
           send_checked(54, 0, without_abort) +
           steps_t{read("pressure_usl"), read("pressure_lsl"), "IDDBuiltins.GetVariableId(\"pressure_units\")"} +
           abort_check + steps_t{"IDDBuiltins.GetVariableId(\"scaled_units_string_long\")"} + abort_check;
}

// The linear dialog from starting values all 0, each entry accepted at once.
struct linear_points {
    double p1, s1, p2, s2, offset;
};
steps_t linear_dialog() {
    return steps_t{read("scaled_point_x_1"), read("scaled_point_y_1"), read("scaled_point_x_2"),
                   read("scaled_point_y_2"), read("scaled_offset")} +
           entry("Enter pressure value position 1 in %{0}:", 0) +
           entry("Enter scaled variable value position 1 in %{1}:", 0) +
           entry("Enter pressure value position 2 in %{0}:", 0) +
           entry("Enter scaled variable value position 2 in %{1}:", 0) + entry("Enter linear offset in %{0}:", 0);
}
lines linear_answers(const linear_points& v) {
    return {"ok", "kPa", "0", number(v.p1), number(v.s1), number(v.p2), number(v.s2), number(v.offset)};
}

// A point written with (x, y), its command 181 answering `code`.
steps_t write(int point, double x, double y, int code = 0) {
    const std::string n = std::to_string(point);
    return steps_t{fassign("scaled_point_x_" + n, x), fassign("scaled_point_y_" + n, y),
                   assign("scaled_index", point - 1)} +
           send_checked(181, code, with_abort);
}
steps_t read_points() {
    return steps_t{assign("scaled_index", 0)} + send_checked(182, 0, with_abort) + steps_t{assign("scaled_index", 1)} +
           send_checked(182, 0, with_abort);
}
steps_t transfer_function_and_points(int tf) {
    return steps_t{assign("scaled_transfer_function", tf)} + send_checked(178, 0, with_abort) + read_points();
}
steps_t scaled_record() {
    return steps_t{assign("device_variable_code", 2)} + send_checked(54, 0, with_abort) +
           steps_t{read("scaled_usl"), read("scaled_lsl")};
}
const std::string final_message =
    "Changes will be displayed upon exit and return to \"Scaled Variable\" under Manual Setup.";
steps_t completion() {
    return read_points() + acknowledge(locals_count, final_message) +
           steps_t{"IDDBuiltins.remove_all_abort_methods()"} + closing_note(locals_count);
}
steps_t linear_end(double offset) {
    return scaled_record() + steps_t{fassign("scaled_offset", offset)} + send_checked(183, 0, with_abort) +
           completion();
}
const lines closing_answers{"ok", "ok"};

abort_run return_to_auto() {
    return {"return_to_auto", opening("return_to_auto", without_status, method) + closing_note(0)};
}

// The whole trace compared, the first call that differs named.
std::string first_difference(const lines& actual, const lines& expected) {
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    return "call " + std::to_string(i) + ": " + (i < actual.size() ? actual[i] : "(none)") + " instead of " +
           (i < expected.size() ? expected[i] : "(none)");
}
#define EXPECT_CALLS(actual, expected)                                                   \
    do {                                                                                 \
        const lines expected_calls_ = (expected);                                        \
        EXPECT_EQ(actual, expected_calls_) << first_difference(actual, expected_calls_); \
    } while (false)

std::string text_of(const comrt::VARIANT& v) {
    comrt::bstr s;
    return comrt::failed(comrt::VariantToString(&v, s.put())) ? "?" : s.utf8();
}

commands operator+(commands a, const commands& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

lines operator+(lines a, const lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- attributes --------------------------------------------------------------------------------------------

// The method is offered under the menus labelled as the method itself is.
TEST_F(ScaledConfiguration, TheMethodSetsTheLabelOfItsMenusThenAHelp) {
    lines calls = trace(method);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].starts_with("IDDMethod.put_Label(\""));
    EXPECT_TRUE(calls[1].starts_with("IDDMethod.put_Help(\""));
    for (const char* menu : {"manual_setup_scaled_variable_hh_menu", "manual_setup_scaled_variable_hh_menu_linear",
                             "manual_setup_scaled_variable_hh_menu_square_root"})
        EXPECT_EQ(attributes(method)["Label"], attributes(menu)["Label"]) << menu;
    EXPECT_NE(attributes(method)["Help"], "");
    expect_request_fails_cleanly(method);
}

// ---- the two main paths ------------------------------------------------------------------------------------

TEST_F(ScaledConfiguration, ALinearRunWritesTheFunctionThePointsAndTheOffsetAndReadsThePointsBack) {
    const linear_points v{-20, 4, 80, 20, 5};
    const device_values device{{u"scaled_point_x_2", number_value(90)}, {u"scaled_point_y_2", number_value(30)}};
    outcome o = run(linear_answers(v) + closing_answers, device);
    ASSERT_EQ(o.hr, comrt::S_OK);
    EXPECT_CALLS(o.calls, (entry_phase(0) + linear_dialog() + transfer_function_and_points(0) +
                           steps_t{read("scaled_point_x_2"), read("scaled_point_y_2")} + write(1, -20, 4) +
                           steps_t{read("scaled_point_y_1")} + write(2, 80, 20) + linear_end(5)));
    EXPECT_EQ(o.performed, (commands{76, 15, 180, 179, 54, 178, 182, 182, 181, 181, 54, 183, 182, 182}));
    EXPECT_EQ(o.runs, std::vector<std::string>{method});
    EXPECT_EQ(o.answers_left, 0u);
    EXPECT_EQ(device_number(u"scaled_point_x_1"), -20);
    EXPECT_EQ(device_number(u"scaled_point_y_2"), 20);
    EXPECT_EQ(device_number(u"scaled_offset"), 5);
    EXPECT_EQ(text_of(session().device().value(u"scaled_units_string_short")), "kPa");
}

// The square root writes point 1 alone, the mode, and the cutoff again after each refusal as too large or
// too small, the limits shown from the scaled variable's record.
TEST_F(ScaledConfiguration, ASquareRootRunWritesPointOneTheModeAndTheCutoffUntilTheDeviceTakesIt) {
    set("scaled_transfer_function", comrt::SHORT{1});  // preselects "Square Root"
    // The dialog starts from the host's values, which no command has refreshed yet.
    set("scaled_point_x_1", number_value(10));
    set("scaled_point_y_1", number_value(3));
    set("scaled_low_flow_cutoff", number_value(7));
    outcome o = run({"ok", "kPa", "1", "50", "25", "1", "2.5", "ok", "1.5", "ok", "0.5", "ok", "ok"},
                    {{u"scaled_usl", number_value(100)}, {u"scaled_lsl", number_value(-300)}}, {{185, {9, 10, 0}}});
    ASSERT_EQ(o.hr, comrt::S_OK);
    const std::string cutoff_prompt = "Enter low flow cutoff value in %{1}:";
    const std::string limits =
        "Low flow cutoff value should be within following limits range.\r\nUpper: "
        "%{fSV_USL} %{1}\r\nLower: %{fSV_LSL} %{1}";
    auto cutoff = [](double value) {
        return steps_t{fassign("scaled_low_flow_cutoff", value), "IDDBuiltins.send(185, DDByteArray)",
                       "IDDBuiltins.get_Aborted()", "IDDByteArray.get_Item(0)"};
    };
    auto refused = [&](double before) {
        return steps_t{"IDDByteArray.get_Item(0)"} + acknowledge(locals_count, limits, id_array(2)) +
               entry(cutoff_prompt, before);
    };
    EXPECT_CALLS(o.calls,
                 (entry_phase(1) + steps_t{read("scaled_point_x_1"), read("scaled_point_y_1")} +
                  entry("Enter pressure value in %{0}:", 10) + entry("Enter square root value in %{1}:", 3) +
                  get_dev_var_value(locals_count, "Select low flow cutoff mode:", "scaled_low_flow_cutoff_mode") +
                  steps_t{ivar("scaled_low_flow_cutoff_mode"), read("scaled_low_flow_cutoff")} +
                  entry(cutoff_prompt, 7) + transfer_function_and_points(1) + write(1, 50, 25) + scaled_record() +
                  send_checked(187, 0, with_abort) + steps_t{ivar("scaled_low_flow_cutoff_mode")} + cutoff(2.5) +
                  refused(2.5) + cutoff(1.5) + refused(1.5) + cutoff(0.5) + completion()));
    EXPECT_EQ(o.performed, (commands{76, 15, 180, 179, 54, 178, 182, 182, 181, 54, 187, 185, 185, 185, 182, 182}));
    EXPECT_EQ(o.answers_left, 0u);
    EXPECT_EQ(device_number(u"scaled_low_flow_cutoff"), 0.5);
    EXPECT_EQ(device_number(u"scaled_low_flow_cutoff_mode"), 1);
    EXPECT_EQ(device_number(u"scaled_transfer_function"), 1);
}

// With the mode off the cutoff is neither asked nor written, and the device keeps its own.
TEST_F(ScaledConfiguration, WithTheCutoffOffNoCutoffIsAskedOrSent) {
    outcome o = run({"ok", "kPa", "1", "50", "25", "0", "ok", "ok"}, {{u"scaled_low_flow_cutoff", number_value(7)}});
    ASSERT_EQ(o.hr, comrt::S_OK);
    EXPECT_EQ(o.performed, (commands{76, 15, 180, 179, 54, 178, 182, 182, 181, 54, 187, 182, 182}));
    EXPECT_EQ(device_number(u"scaled_low_flow_cutoff"), 7);
    EXPECT_EQ(o.answers_left, 0u);
}

// ---- the point writes --------------------------------------------------------------------------------------

// Point 1 goes in first when the device's x of point 2 lies above the new x of point 1; a point whose new y
// equals the y the other point holds at that moment goes in with a temporary value first and is rewritten
// last. `device` holds the points as command 182 reads them; `steps` are the calls from the order test on.
struct point_case {
    const char* what;
    double x1, y1, x2, y2;  // the device's points
    linear_points entered;
    steps_t steps;
};

const float one_above_1 = std::nextafter(1.0f, 2.0f);
const float ulp_from_4 = std::nextafter(4.0f, 5.0f);

std::vector<point_case> point_cases() {
    const steps_t x2 = {read("scaled_point_x_2")}, y1 = {read("scaled_point_y_1")}, y2 = {read("scaled_point_y_2")};
    return {
        {"x2 above, y2 apart", 0, 0, 90, 30, {-20, 4, 80, 20, 5}, x2 + y2 + write(1, -20, 4) + y1 + write(2, 80, 20)},
        {"x2 above, y2 one ulp from fS1",
         0,
         0,
         90,
         ulp_from_4,
         {-20, 4, 80, 20, 5},
         x2 + y2 + write(1, -20, 4) + y1 + write(2, 80, 20)},
        {"x2 above, y2 equal: 0/100",
         0,
         0,
         90,
         0,
         {-20, 0, 80, 100, 5},
         x2 + y2 + write(1, -20, 25) + y1 + write(2, 80, 100) + write(1, -20, 0)},
        {"x2 equal to fP1: point 2 first",
         0,
         0,
         -20,
         30,
         {-20, 4, 80, 20, 5},
         x2 + y1 + write(2, 80, 20) + y2 + write(1, -20, 4)},
        {"x2 below, y1 equal: 0/100",
         0,
         100,
         -50,
         7,
         {-20, 0, 80, 100, 5},
         x2 + y1 + write(2, 80, 125) + y2 + write(1, -20, 0) + write(2, 80, 100)},
        // Equal because point 2's write put it there: the second test reads the reply, not the first read.
        {"x2 below, y2 equal to fS1 until point 2 is written",
         0,
         3,
         -50,
         100,
         {-20, 100, 80, 100.5, 5},
         x2 + y1 + write(2, 80, 100.5) + y2 + write(1, -20, 100)},
        {"adjacent floats: the quarter is lost in the rounding",
         0,
         0,
         90,
         1,
         {-20, 1, 80, one_above_1, 5},
         x2 + y2 + write(1, -20, 1) + y1 + write(2, 80, one_above_1) + write(1, -20, 1)},
    };
}

TEST_F(ScaledConfiguration, PointsAreWrittenInTheOrderAndWithTheTemporaryValuesTheDeviceCallsFor) {
    for (const point_case& c : point_cases()) {
        SCOPED_TRACE(c.what);
        fresh();
        outcome o = run(linear_answers(c.entered) + closing_answers, {{u"scaled_point_x_1", number_value(c.x1)},
                                                                      {u"scaled_point_y_1", number_value(c.y1)},
                                                                      {u"scaled_point_x_2", number_value(c.x2)},
                                                                      {u"scaled_point_y_2", number_value(c.y2)}});
        ASSERT_EQ(o.hr, comrt::S_OK);
        // The dialog starts from the host's values, which nothing has read from the device yet.
        EXPECT_CALLS(o.calls, entry_phase(0) + linear_dialog() + transfer_function_and_points(0) + c.steps +
                                  linear_end(c.entered.offset));
        EXPECT_EQ(device_number(u"scaled_point_y_1"), static_cast<float>(c.entered.s1));
        EXPECT_EQ(device_number(u"scaled_point_y_2"), static_cast<float>(c.entered.s2));
        EXPECT_EQ(device_number(u"scaled_point_x_2"), 80);
    }
}

// A temporary value past the single range, or a NaN in the order or collision tests, ends the body with a
// floating-point fault: no abort method runs, nothing of that point is assigned, nothing more is sent.
TEST_F(ScaledConfiguration, AnOverflowingTemporaryOrANaNInATestEndsTheBodyBeforeThePointIsAssigned) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        const char* what;
        double x2, y1, y2;
        linear_points entered;
        steps_t steps;
    };
    const steps_t x2 = {read("scaled_point_x_2")}, y1 = {read("scaled_point_y_1")}, y2 = {read("scaled_point_y_2")};
    const row rows[] = {
        {"-3e38/3e38, point 2 first", -50, 3.0e38, 0, {-20, -3.0e38, 80, 3.0e38, 5}, x2 + y1},
        {"3e38/-3e38, point 2 first", -50, -3.0e38, 0, {-20, 3.0e38, 80, -3.0e38, 5}, x2 + y1},
        {"NaN x of point 2", nan, 0, 0, {-20, 4, 80, 20, 5}, x2},
        {"NaN y of point 2", 90, 0, nan, {-20, 4, 80, 20, 5}, x2 + y2},
        {"NaN y of point 1 after point 2", -50, nan, 0, {-20, 4, 80, 20, 5}, x2 + y1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        outcome o = run(linear_answers(r.entered), {{u"scaled_point_x_2", number_value(r.x2)},
                                                    {u"scaled_point_y_1", number_value(r.y1)},
                                                    {u"scaled_point_y_2", number_value(r.y2)}});
        EXPECT_EQ(o.hr, comrt::DISP_E_OVERFLOW);
        EXPECT_CALLS(o.calls, entry_phase(0) + linear_dialog() + transfer_function_and_points(0) + r.steps);
        EXPECT_EQ(o.runs, std::vector<std::string>{method});
    }
}

// A refused rewrite leaves point 1's temporary value in the device; a refused first write leaves the points.
TEST_F(ScaledConfiguration, ARefusedPointWriteAbortsAndLeavesWhatTheEarlierWritesPutInTheDevice) {
    struct row {
        const char* what;
        std::vector<comrt::BYTE> codes181;
        steps_t steps;
        commands writes;
        double y1_in_device;
    };
    const steps_t x2 = {read("scaled_point_x_2")}, y1 = {read("scaled_point_y_1")}, y2 = {read("scaled_point_y_2")};
    const row rows[] = {
        {"code 11 after the temporary write",
         {0, 11},
         x2 + y2 + write(1, -20, 25) + y1 + write(2, 80, 100, 11),
         {181, 181},
         25},
        {"code 9 at the first write", {9}, x2 + y2 + write(1, -20, 25, 9), {181}, 7},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        const linear_points v{-20, 0, 80, 100, 5};
        outcome o = run(linear_answers(v) + lines{"ok"},
                        {{u"scaled_point_y_1", number_value(7)},
                         {u"scaled_point_x_2", number_value(90)},
                         {u"scaled_point_y_2", number_value(0)}},
                        {{181, r.codes181}});
        ASSERT_EQ(o.hr, comrt::S_OK);
        EXPECT_CALLS(o.calls, entry_phase(0) + linear_dialog() + transfer_function_and_points(0) + r.steps +
                                  epilogue({return_to_auto()}));
        EXPECT_EQ(o.performed, (commands{76, 15, 180, 179, 54, 178, 182, 182} + r.writes));
        EXPECT_EQ(device_number(u"scaled_point_y_1"), r.y1_in_device);
        EXPECT_EQ(o.answers_left, 0u);
    }
}

// ---- the dialogs -------------------------------------------------------------------------------------------

// Entries at and past the sensor limits (-100 and 100 here), and the other tests of each entry: a rejected
// entry shows its message and the same prompt again; the values that pass are the ones written.
TEST_F(ScaledConfiguration, EntriesAreAskedAgainUntilTheyPassAndTheLimitsAreInclusive) {
    struct row {
        const char* what;
        lines answers;          // from the choice of the transfer function on, up to the closing answers
        lines messages;         // the beginnings of the messages shown, in turn
        double x1, y1, x2, y2;  // what the device holds afterwards
    };
    const std::string p1 = "Pressure value position 1", p2 = "Pressure value position 2",
                      s2 = "Scaled variable value 2", offset = "Linear offset", p = "Pressure value should",
                      root = "Square root value";
    const row rows[] = {
        {"linear at the limits", {"0", "-100", "0", "100", "5", "-100"}, {}, -100, 0, 100, 5},
        {"linear past the limits",
         {"0", "-100.001", "ok", "100.001", "ok", "-20", "3", "100.001", "ok", "-101", "ok", "50", "4", "100.001", "ok",
          "100"},
         {p1, p1, p2, p2, offset},
         -20,
         3,
         50,
         4},
        {"position 2 equal to position 1, then above it",
         {"0", "10", "3", "10", "ok", "11", "-3", "0"},
         {p2},
         10,
         3,
         11,
         -3},
        {"scaled value 2 equal to 1, then one ulp apart",
         {"0", "10", "1", "20", "1", "ok", number(one_above_1), "0"},
         {s2},
         10,
         1,
         20,
         one_above_1},
        {"square root: 0 and -0 refused, the lower limit taken",
         {"1", "0", "ok", "-0.0", "ok", "-100", "0", "ok", "-1e-30", "0"},
         {p, p, root},
         -100,
         -1e-30f,
         0,
         0},
        {"square root past the upper limit", {"1", "100.001", "ok", "100", "7", "0"}, {p}, 100, 7, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        outcome o = run(lines{"ok", "kPa"} + r.answers + closing_answers);
        ASSERT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.answers_left, 0u);
        // Between the loop warning and the final message and closing note: the dialog's messages.
        lines messages;
        for (const host::prompt& shown : o.shown)
            if (shown.what == host::prompt::kind::acknowledge) messages.push_back(shown.text);
        ASSERT_EQ(messages.size(), r.messages.size() + 3);
        for (std::size_t i = 0; i < r.messages.size(); ++i)
            EXPECT_TRUE(messages[i + 1].starts_with(r.messages[i])) << messages[i + 1];
        EXPECT_EQ(device_number(u"scaled_point_x_1"), static_cast<float>(r.x1));
        EXPECT_EQ(device_number(u"scaled_point_y_1"), static_cast<float>(r.y1));
        if (r.answers.front() == "0") {
            EXPECT_EQ(device_number(u"scaled_point_x_2"), static_cast<float>(r.x2));
            EXPECT_EQ(device_number(u"scaled_point_y_2"), static_cast<float>(r.y2));
        }
    }
}

// The position 2 message shows the limits and the accepted position 1 in the units the device reported, not in
// the scaled unit typed (one that differs from them).
TEST_F(ScaledConfiguration, TheMessagesShowTheLimitsAndPositionOneInThePressureUnits) {
    outcome o = run({"ok", "L/min", "0", "10", "3", "5", "ok", "abort", "ok"});
    ASSERT_EQ(o.hr, comrt::S_OK);
    const std::string unit = pressure_unit_label();
    ASSERT_NE(unit, "L/min");  // the scaled unit typed must differ, or the wrong one would read the same
    auto shown_float = [](float v) { return text_of(comrt::variant(v)); };
    const host::prompt* message = nullptr;
    for (const host::prompt& shown : o.shown)
        if (shown.text.find("\r\n") != std::string::npos) message = &shown;
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text.ends_with("\r\nUpper Sensor Limit = " + shown_float(100) + " " + unit +
                                        "\r\nLower Sensor Limit = " + shown_float(-100) + " " + unit +
                                        "\r\nPressure Position 1 = " + shown_float(10) + " " + unit))
        << message->text;
}

// ---- the cutoff limits -------------------------------------------------------------------------------------

// The limits shown with a refused cutoff: half the larger magnitude of the scaled variable's limits, and 0.
TEST_F(ScaledConfiguration, TheCutoffLimitsAreHalfTheLargerMagnitudeAndZero) {
    struct row {
        double usl, lsl;
        float upper;
    };
    for (const row& r : {row{100, -300, 150}, row{100, 0, 50}, row{-80, -20, 40}, row{-5, 3, 2.5}}) {
        SCOPED_TRACE(number(r.usl) + "/" + number(r.lsl));
        fresh();
        outcome o = run({"ok", "kPa", "1", "50", "25", "1", "2.5", "ok", "1", "ok", "ok"},
                        {{u"scaled_usl", number_value(r.usl)}, {u"scaled_lsl", number_value(r.lsl)}}, {{185, {10, 0}}});
        ASSERT_EQ(o.hr, comrt::S_OK);
        // The units entered: the device derives its long text, which the limits show, from the short one.
        const std::string units = "kPa";
        const std::string limits = "\r\nUpper: " + text_of(comrt::variant(r.upper)) + " " + units +
                                   "\r\nLower: " + text_of(comrt::variant(0.0f)) + " " + units;
        int shown = 0;
        for (const host::prompt& p : o.shown) shown += p.text.ends_with(limits);
        EXPECT_EQ(shown, 1) << limits;
    }
}

// A scaled limit read back as NaN ends the body with the floating-point fault before anything is written.
TEST_F(ScaledConfiguration, ANaNScaledLimitEndsTheBodyBeforeTheOffsetIsWritten) {
    for (const char16_t* limit : {u"scaled_usl", u"scaled_lsl"}) {
        fresh();
        const linear_points v{-20, 4, 80, 20, 5};
        outcome o = run(linear_answers(v), {{limit, number_value(std::numeric_limits<double>::quiet_NaN())}});
        EXPECT_EQ(o.hr, comrt::DISP_E_OVERFLOW);
        EXPECT_EQ(o.performed, (commands{76, 15, 180, 179, 54, 178, 182, 182, 181, 181, 54}));
        EXPECT_EQ(o.runs, std::vector<std::string>{method});
    }
}

// ---- refusals and aborts -----------------------------------------------------------------------------------

TEST_F(ScaledConfiguration, ExitAtTheChoiceEndsAfterTheChecksWithTheClosingNoteAndWritesNothing) {
    outcome o = run({"ok", "kPa", "2", "ok"});
    ASSERT_EQ(o.hr, comrt::S_OK);
    EXPECT_CALLS(o.calls,
                 (opening(method, with_status) + standard_prologue + loop_warning(warning_form::plain, locals_count) +
                  lock_check(locals_count) + write_protect_check(locals_count) +
                  get_dev_var_value(locals_count, units_prompt, "scaled_units_string_short") +
                  steps_t{ivar("scaled_transfer_function"), assign("scaled_transfer_function_ext_local", 0)} +
                  get_dev_var_value(locals_count, choice_prompt, "scaled_transfer_function_ext_local") +
                  steps_t{ivar("scaled_transfer_function_ext_local")} + process_abort + epilogue({return_to_auto()})));
    EXPECT_EQ(o.performed, (commands{76, 15}));
    EXPECT_EQ(o.runs, (std::vector<std::string>{method, "return_to_auto"}));
    EXPECT_EQ(session().device().value(u"scaled_units_string_short").vt, comrt::VT_EMPTY);
}

// Which commands the device performed and which abort methods ran, for each way a run ends early.
TEST_F(ScaledConfiguration, RefusalsAndAbortsSendOnlyWhatCameBeforeAndRunTheListAsItStood) {
    struct row {
        const char* what;
        lines answers;
        scripted_codes codes;
        device_values device;
        commands performed;
        bool return_to_auto_runs;
    };
    const lines linear = linear_answers({-20, 4, 80, 20, 5});
    const lines square_root_on{"ok", "kPa", "1", "50", "25", "1", "2.5"};
    const commands all_linear{76, 15, 180, 179, 54, 178, 182, 182, 181, 181, 54, 183, 182, 182};
    const row rows[] = {
        {"abort at the loop warning", {"abort"}, {}, {}, {}, false},
        {"abort at the units", {"ok", "\\a", "ok"}, {}, {}, {76, 15}, true},
        {"abort at the choice", {"ok", "kPa", "abort", "ok"}, {}, {}, {76, 15}, true},
        {"abort at position 1", {"ok", "kPa", "0", "abort", "ok"}, {}, {}, {76, 15, 180, 179, 54}, true},
        // Position 1 at the upper limit: no position 2 can pass, only an abort ends the dialog.
        {"abort in the endless position 2 loop",
         {"ok", "kPa", "0", "100", "1", "100", "ok", "-100", "ok", "abort", "ok"},
         {},
         {},
         {76, 15, 180, 179, 54},
         true},
        {"abort at the cutoff mode",
         {"ok", "kPa", "1", "50", "25", "abort", "ok"},
         {},
         {},
         {76, 15, 180, 179, 54},
         true},
        {"abort at a refused cutoff's message",
         square_root_on + lines{"abort", "ok"},
         {{185, {9}}},
         {},
         {76, 15, 180, 179, 54, 178, 182, 182, 181, 54, 187, 185},
         true},
        {"abort at the final message", linear + lines{"abort", "ok"}, {}, {}, all_linear, true},
        {"abort at the closing note: the list is empty", linear + lines{"ok", "abort"}, {}, {}, all_linear, false},
        {"locked", {"ok", "ok", "ok"}, {}, {{u"lock_device_status_code", comrt::variant(comrt::BYTE{3})}}, {76}, true},
        {"only the permanent-lock bit",
         linear + closing_answers,
         {},
         {{u"lock_device_status_code", comrt::variant(comrt::BYTE{2})}},
         all_linear,
         false},
        {"write protected",
         {"ok", "ok", "ok"},
         {},
         {{u"write_protect", comrt::variant(comrt::BYTE{1})}},
         {76, 15},
         true},
        {"76 refused", {"ok", "ok"}, {{76, {16}}}, {}, {76}, true},
        {"15 refused", {"ok", "ok"}, {{15, {16}}}, {}, {76, 15}, true},
        {"180 refused", {"ok", "kPa", "0", "ok"}, {{180, {2}}}, {}, {76, 15, 180}, true},
        {"179 refused: goes on", linear + closing_answers, {{179, {6}}}, {}, all_linear, false},
        // The dialog then tests against the limits the host held before: none, so 0 and 0.
        {"first 54 refused: shown, goes on",
         {"ok", "kPa", "0", "0", "4", "0", "ok", "abort", "ok"},
         {{54, {32, 0}}},
         {},
         {76, 15, 180, 179, 54},
         true},
        {"178 refused", linear + lines{"ok"}, {{178, {7}}}, {}, {76, 15, 180, 179, 54, 178}, true},
        {"182 refused", linear + lines{"ok"}, {{182, {0, 5}}}, {}, {76, 15, 180, 179, 54, 178, 182, 182}, true},
        {"second 54 refused",
         linear + lines{"ok"},
         {{54, {0, 16}}},
         {},
         {76, 15, 180, 179, 54, 178, 182, 182, 181, 181, 54},
         true},
        {"183 refused",
         linear + lines{"ok"},
         {{183, {9}}},
         {},
         {76, 15, 180, 179, 54, 178, 182, 182, 181, 181, 54, 183},
         true},
        {"187 refused",
         square_root_on + lines{"ok"},
         {{187, {16}}},
         {},
         {76, 15, 180, 179, 54, 178, 182, 182, 181, 54, 187},
         true},
        {"185 refused with 7",
         square_root_on + lines{"ok"},
         {{185, {7}}},
         {},
         {76, 15, 180, 179, 54, 178, 182, 182, 181, 54, 187, 185},
         true},
        {"read back refused",
         linear + lines{"ok"},
         {{182, {0, 0, 2}}},
         {},
         {76, 15, 180, 179, 54, 178, 182, 182, 181, 181, 54, 183, 182},
         true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh();
        outcome o = run(r.answers, r.device, r.codes);
        EXPECT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.performed, r.performed);
        std::vector<std::string> runs{method};
        if (r.return_to_auto_runs) runs.push_back("return_to_auto");
        EXPECT_EQ(o.runs, runs);
        EXPECT_EQ(o.answers_left, 0u);
    }
}

// Run as an abort method, the body is not ended by its own abort: a cutoff refused with another code than 9
// or 10 still leaves the loop, and the run goes on to its end.
TEST_F(ScaledConfiguration, InAbortARefusedCutoffStillLeavesTheLoop) {
    outcome o = run({"ok", "kPa", "1", "50", "25", "1", "2.5", "ok", "ok"}, {}, {{185, {16}}}, true);
    ASSERT_EQ(o.hr, comrt::S_OK);
    EXPECT_EQ(o.performed, (commands{76, 15, 180, 179, 54, 178, 182, 182, 181, 54, 187, 185, 182, 182}));
    EXPECT_EQ(o.runs, std::vector<std::string>{method});
}

// A host value of the transfer function outside the three choices is copied into the choice as it stands.
TEST_F(ScaledConfiguration, AnUnknownHostTransferFunctionIsPreselectedUnchanged) {
    set("scaled_transfer_function", comrt::SHORT{7});
    outcome o = run({"ok", "kPa", "abort", "ok"});
    ASSERT_EQ(o.hr, comrt::S_OK);
    EXPECT_NE(std::find(o.calls.begin(), o.calls.end(), assign("scaled_transfer_function_ext_local", 7)),
              o.calls.end());
}

// ---- failures ----------------------------------------------------------------------------------------------

// One whole run of each branch, every host call failing in turn: the run ends with that failure, no abort
// method runs after it, nothing is left alive.
struct failing_run {
    const char* name;
    lines answers;
    device_values device;
    scripted_codes codes;
};

class ScaledConfigurationFailures : public ::testing::TestWithParam<failing_run> {};

TEST_P(ScaledConfigurationFailures, EveryHostCallOfARunFailsCleanly) {
    const failing_run& r = GetParam();
    testing_support::expect_every_call_fails_cleanly([&r] {
        auto s = std::shared_ptr<host::session>(registered_session());
        for (auto& [name, v] : sensor) s->device().set(name, v);
        for (auto& [name, v] : r.device) s->device().set(name, v);
        for (auto& [command, c] : r.codes) s->device().respond(command, c);
        auto user = std::make_shared<host::scripted_operator>(r.answers, &s->device());
        return [s, user] { return s->run_method(method, *user); };
    });
}

INSTANTIATE_TEST_SUITE_P(
    OneRunOfEachBranch, ScaledConfigurationFailures,
    ::testing::Values(failing_run{"linear_with_a_temporary_point",
                                  linear_answers({-20, 0, 80, 100, 5}) + lines{"ok", "ok"},
                                  {{u"scaled_point_x_2", number_value(90)}, {u"scaled_point_y_2", number_value(0)}},
                                  {}},
                      failing_run{"square_root_with_a_refused_cutoff",
                                  {"ok", "kPa", "1", "50", "25", "1", "2.5", "ok", "1", "ok", "ok"},
                                  {},
                                  {{185, {9, 0}}}}),
    [](const ::testing::TestParamInfo<failing_run>& i) { return std::string(i.param.name); });

}  // namespace
