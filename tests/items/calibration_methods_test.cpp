// The calibration methods run end to end through a host session on the built library, against the scripted
// operator and the simulated device: the sensor trims and their trim write over every answer of command 82,
// the zero trim, the factory trim recall, the rerange with the primary variable found at run time, and the
// analog output calibration with its plain and scaled trims; the exact calls of each main path, the commands
// the device performs on every refusal and abort, which abort methods run, and a failure injected into every
// host call of one run of each body.
#include <algorithm>
#include <cmath>
#include <functional>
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
using comrt::HRESULT;
using lines = std::vector<std::string>;
using commands = std::vector<std::int32_t>;
using names = std::vector<std::string>;

using device_values = std::vector<std::pair<const char16_t*, comrt::variant>>;

class CalibrationMethods : public ItemTest {
protected:
    // One run of `method`: the device values set first, `answers` given in turn (a prompt of any kind that is
    // the `abort_at`-th one shown aborts instead, when not 0).
    method_outcome run(const std::string& method, std::vector<std::string> answers, const device_values& device = {},
                       std::size_t abort_at = 0) {
        for (auto& [name, v] : device) session().device().set(name, v);
        return run_recorded(session(), method, std::move(answers), abort_at);
    }
    double host_number(const char* name) { return host::number_in(session().value(name)).value_or(-999); }
    double device_number(const char16_t* name) {
        return host::number_in(session().device().value(name)).value_or(-999);
    }
    // The English text command `number` defines for a response code, from the command's own attributes.
    std::string response_text(const char* command, int code) {
        const json attrs = attributes(command);
        for (const json& rc : attrs.at("ResponseCodes"))
            if (rc.at("Value").get<int>() == code) {
                std::string text = rc.at("Description").get<std::string>();
                return text.substr(0, text.find('|'));
            }
        return "(none)";
    }
};

comrt::variant byte_value(int v) { return comrt::variant(static_cast<comrt::BYTE>(v)); }

std::string call(const std::string& builtin, const std::string& args) { return "IDDBuiltins." + builtin + "(" + args + ")"; }
std::string assign_int(const std::string& variable, int value) {
    return call("iassign", traced_text(variable) + ", " + std::to_string(value));
}
std::string assign_float(const std::string& variable, const std::string& value) {
    return call("fassign", traced_text(variable) + ", " + value);
}
// An entry into a float local, which shows the local's value before the entry.
steps_t get_local_var_value(int local_count, std::string_view text, const std::string& before,
                            const std::string& ids = no_ids) {
    return prompt(local_count, call("get_local_var_value", traced_text(text) + ", " + ids + ", BYREF|R4 " + before));
}
steps_t variable_id(const std::string& variable) { return steps_t{call("GetVariableId", traced_text(variable))} + abort_check; }
const steps_t closing_sequence = steps_t{"IDDBuiltins.remove_all_abort_methods()"};

// ---- attributes --------------------------------------------------------------------------------------------

const char* const calibration_methods[] = {"lower_trim",         "upper_trim",      "zero_trim",
                                           "factory_trim_recall_method", "applied_rerange",
                                           "analog_output_calibration_method"};

TEST_F(CalibrationMethods, EachHasALabelThenAHelpAndNothingElse) {
    for (const char* name : calibration_methods) {
        SCOPED_TRACE(name);
        lines calls = trace(name);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_TRUE(calls[0].starts_with("IDDMethod.put_Label(\""));
        EXPECT_TRUE(calls[1].starts_with("IDDMethod.put_Help(\""));
        EXPECT_NE(attributes(name)["Label"], "");
        EXPECT_NE(attributes(name)["Help"], "");
        expect_request_fails_cleanly(name);
    }
    EXPECT_NE(attributes("lower_trim")["Label"], attributes("upper_trim")["Label"]);
}

// ---- the sensor trims and their trim write -----------------------------------------------------------------

struct sensor_trim {
    const char* method;
    const char* apply;
    int point;
    const char* succeeded;
};
const sensor_trim lower{"lower_trim", "Apply low pressure.", 1, "Lower Trim Succeded."};
const sensor_trim upper{"upper_trim", "Apply high pressure.", 2, "Upper Trim Succeded."};

// The trim write of `value` at `point`, command 82 answering `code82`: nothing more for 0; else the own
// message (or, with none, the command's text) and the abort.
steps_t trim_write(int local_count, const std::string& value, int point, int code82, const std::string& own = {}) {
    steps_t s = steps_t{assign_float("pressure_value", value), assign_int("device_variable_trim_code", 0),
                        assign_int("pressure_trim_support", point)} +
                send(82) + steps_t{"IDDByteArray.get_Item(0)"};
    if (code82 == 0) return s;
    s.push_back("IDDByteArray.get_Item(0)");
    s = s + (own.empty() ? steps_t{call("display_response_status", "82, " + std::to_string(code82)), "IDDBuiltins.get_Aborted()"}
                         : acknowledge(local_count, own));
    return s + process_abort;
}

steps_t sensor_trim_start(const sensor_trim& t) {
    return opening(t.method, with_status) + standard_prologue + loop_warning(warning_form::method_cancelled, 3) +
           lock_check(3) + write_protect_check(3) +
           get_dev_var_value(3, "Select pressure units:", "pressure_trim_units") + acknowledge(3, t.apply) +
           acknowledge(3, "Press Next when pressure is stable.") + variable_id("pressure_trim_units") +
           get_local_var_value(3, "Enter applied pressure value in %{0}:", "0", id_array(1));
}

steps_t sensor_trim_calls(const sensor_trim& t, int code80) {
    return sensor_trim_start(t) + trim_write(3, "12.5", t.point, 0) + acknowledge(3, "Remove Pressure.") +
           send_checked(80, code80, without_abort) + delay(3, 3, t.succeeded) + closing_sequence + closing_note(3);
}

const std::vector<std::string> sensor_trim_answers = {"ok", "7", "ok", "ok", "12.5", "ok", "ok"};

// The device takes the value entered as the trim point of the method, in the units picked, and reports it
// back through command 80; a refused read-back is shown and the run still ends as a success.
TEST_F(CalibrationMethods, ASensorTrimWritesTheEnteredValueAsItsTrimPointAndReadsTheTrimPointsBack) {
    for (const sensor_trim& t : {lower, upper})
        for (int code80 : {0, 32}) {
            SCOPED_TRACE(std::string(t.method) + ", command 80 answering " + std::to_string(code80));
            TearDown();
            SetUp();
            session().device().respond(80, static_cast<comrt::BYTE>(code80));
            method_outcome o = run(t.method, sensor_trim_answers);
            ASSERT_EQ(o.hr, comrt::S_OK);
            EXPECT_EQ(o.calls, sensor_trim_calls(t, code80));
            EXPECT_EQ(o.performed, (commands{76, 15, 82, 80}));
            EXPECT_EQ(o.runs, names{t.method});
            EXPECT_EQ(o.answers_left, 0u);
            ASSERT_EQ(session().device().trims().size(), 1u);
            const auto& trim = session().device().trims()[0];
            EXPECT_EQ(host::number_in(trim.point), t.point);
            EXPECT_EQ(host::number_in(trim.value), 12.5);
            EXPECT_EQ(device_number(t.point == 1 ? u"pressure_lower_trim_point" : u"pressure_upper_trim_point"), 12.5);
            EXPECT_EQ(device_number(u"pressure_trim_units"), host_number("pressure_trim_units"));
            // The value entered stays in the host's pressure value: nothing restores it.
            EXPECT_EQ(host_number("pressure_value"), 12.5);
        }
}

// Every answer of command 82: the trim write's own message for six codes (which are not the command's texts
// for them), the command's text for any other, and the run aborted through return_to_auto for all but 0.
TEST_F(CalibrationMethods, TheTrimWriteShowsItsOwnMessageOrTheCommandsTextAndAbortsOnEveryCodeButZero) {
    struct row {
        int code;
        const char* own;  // the message shown, or null: command 82's own text for the code
    };
    const row rows[] = {
        {0, nullptr},
        {3, "Passed parameter too large."},
        {4, "Passed parameter too small."},
        {9, "Value was too high."},
        {10, "Value was too low."},
        {11, "Excess correction."},
        {14, "Span too small."},
        {7, nullptr},
        {32, nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        TearDown();
        SetUp();
        session().device().respond(82, static_cast<comrt::BYTE>(r.code));
        // Up to the entry; then "Remove Pressure." and the closing note, the own message and return_to_auto's
        // note, or return_to_auto's note alone after the command's text.
        std::vector<std::string> answers(sensor_trim_answers.begin(), sensor_trim_answers.begin() + 5);
        answers.push_back("ok");
        if (r.code == 0 || r.own) answers.push_back("ok");
        method_outcome o = run("lower_trim", answers);
        ASSERT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.answers_left, 0u);
        auto entry = std::find_if(o.shown.begin(), o.shown.end(),
                                  [](const host::prompt& p) { return p.what == host::prompt::kind::local_value; });
        ASSERT_NE(entry, o.shown.end());
        ASSERT_GE(o.shown.end() - entry, 3);
        const host::prompt& after = entry[1];
        if (r.code == 0) {
            EXPECT_EQ(o.performed, (commands{76, 15, 82, 80}));
            EXPECT_EQ(o.runs, names{"lower_trim"});
            continue;
        }
        EXPECT_EQ(o.performed, (commands{76, 15, 82}));
        EXPECT_EQ(o.runs, (names{"lower_trim", "return_to_auto"}));
        const std::string command_text = response_text("write_device_variable_trim_point", r.code);
        if (r.own) {
            EXPECT_EQ(after.what, host::prompt::kind::acknowledge);
            EXPECT_EQ(after.text, r.own);
            EXPECT_NE(after.text, command_text);
        } else {
            EXPECT_EQ(after.what, host::prompt::kind::status);
            EXPECT_EQ(after.text, command_text);
        }
        EXPECT_EQ(entry[2].text, closing_note_text);
        EXPECT_EQ(o.shown.end() - entry, 3);
    }
    // The crossing: the message for 9 is, but for its stop, the command's text for 3.
    EXPECT_EQ(response_text("write_device_variable_trim_point", 3) + ".", rows[3].own);
}

TEST_F(CalibrationMethods, ARefusedTrimWriteShowsItsMessageAndRunsReturnToAuto) {
    session().device().respond(82, 9);
    method_outcome o = run("upper_trim", {"ok", "7", "ok", "ok", "12.5", "ok", "ok"});
    ASSERT_EQ(o.hr, comrt::S_OK);
    EXPECT_EQ(o.calls, sensor_trim_start(upper) + trim_write(3, "12.5", 2, 9, "Value was too high.") +
                           epilogue({return_to_auto_run("upper_trim")}));
}

// ---- the zero trim -----------------------------------------------------------------------------------------

// The lower trim point written as 0 in the units the host holds, unchanged.
TEST_F(CalibrationMethods, TheZeroTrimWritesZeroAsTheLowerTrimPointInTheUnitsHeld) {
    set("pressure_trim_units", comrt::variant(comrt::BYTE{12}));
    method_outcome o = run("zero_trim", {"ok", "ok", "ok", "ok", "ok"});
    ASSERT_EQ(o.hr, comrt::S_OK);
    EXPECT_EQ(o.calls, opening("zero_trim", with_status) + standard_prologue +
                           loop_warning(warning_form::method_cancelled, 1) + lock_check(1) + write_protect_check(1) +
                           acknowledge(1, "Warning - This will affect sensor calibration.") +
                           acknowledge(1, "Apply 0 input to sensor.") + acknowledge(1, "Sensor input stabilizing.") +
                           trim_write(1, "0", 1, 0) + send_checked(80, 0, without_abort) +
                           delay(1, 3, "Zero Trim Succeded.") + closing_sequence + closing_note(1));
    EXPECT_EQ(o.performed, (commands{76, 15, 82, 80}));
    EXPECT_EQ(o.runs, names{"zero_trim"});
    EXPECT_EQ(device_number(u"pressure_lower_trim_point"), 0.0);
    EXPECT_EQ(device_number(u"pressure_trim_units"), 12);
    EXPECT_EQ(host_number("pressure_trim_units"), 12);
}

// ---- the factory trim recall -------------------------------------------------------------------------------

steps_t recall_calls(int location, bool reads_back) {
    return opening("factory_trim_recall_method", with_status) + standard_prologue + loop_warning(warning_form::plain, 2) +
           lock_check(2) + write_protect_check(2) +
           select_from_list(2, "Select trim to recall:", "Sensor trim;Analog output trim") +
           steps_t{assign_int("factory_trim_recall_location", location)} + send_checked(138, 0, with_abort) +
           (reads_back ? send_checked(80, 0, with_abort) : steps_t{}) +
           acknowledge(2, "Restoration of trim values complete.") + closing_sequence + closing_note(2);
}

// The sensor trim (choice 0) is recalled at location 0 and read back; every other choice recalls the output
// trim at 128 without reading back.
TEST_F(CalibrationMethods, TheFactoryRecallSendsTheLocationOfTheChoiceAndReadsBackOnlyTheSensorTrim) {
    struct row {
        int choice;
        int location;
        commands performed;
    };
    for (const row& r : {row{0, 0, {76, 15, 138, 80}}, row{1, 128, {76, 15, 138}}}) {
        SCOPED_TRACE(r.choice);
        TearDown();
        SetUp();
        method_outcome o = run("factory_trim_recall_method", {"ok", std::to_string(r.choice), "ok", "ok"});
        ASSERT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.calls, recall_calls(r.location, r.choice == 0));
        EXPECT_EQ(o.performed, r.performed);
        EXPECT_EQ(o.runs, names{"factory_trim_recall_method"});
        EXPECT_EQ(device_number(u"factory_trim_recall_location"), r.location);
        EXPECT_EQ(o.answers_left, 0u);
    }
}

// The device gives back the factory's trim of the location chosen, after the trims of both: the sensor's
// trim point gone, or the output trims of 45 and 46; the other trim stays.
TEST_F(CalibrationMethods, TheFactoryRecallGivesBackTheTrimOfTheChoiceOnly) {
    for (int choice : {0, 1}) {
        SCOPED_TRACE(choice);
        TearDown();
        SetUp();
        ASSERT_EQ(run("lower_trim", sensor_trim_answers).hr, comrt::S_OK);
        ASSERT_EQ(run("analog_output_calibration_method",
                      {"0", "ok", "ok", "ok", "4.25", "0", "ok", "19.5", "0", "ok"}).hr, comrt::S_OK);
        ASSERT_EQ(run("factory_trim_recall_method", {"ok", std::to_string(choice), "ok", "ok"}).hr, comrt::S_OK);
        commands trims;
        for (const auto& t : session().device().trims()) trims.push_back(t.command);
        EXPECT_EQ(trims, choice == 0 ? (commands{82, 45, 46}) : (commands{82}));
        EXPECT_EQ(session().device().value(u"pressure_lower_trim_point").vt == comrt::VT_EMPTY, choice == 0);
    }
}

// ---- the rerange -------------------------------------------------------------------------------------------

const std::string range_list = "Select range value to set:";
const std::string range_options = "4mA;20mA;Exit";
const std::string process_value = "Current applied process value: %{0} %{1}";
const std::string set_4ma_options = "Set as 4mA value; Read new value; Leave as found";
const std::string set_20ma_options = "Set as 20mA value; Read new value; Leave as found";

// One member resolved on the pressure: deviceVariables[0].MEMBER to its variable's name.
steps_t pressure_member(const std::string& member, const std::string& variable) {
    return steps_t{"create DDItemRef",
                   "IDDItemRef.Init(\"deviceVariables\", 8)",
                   "IDDKernel.ResolveReferenceArray(deviceVariables/REFERENCE_ARRAY)",
                   "IDDBuiltins.ivar_value(\"primary_variable_code\")",
                   "IDDKernel.GetElement(deviceVariables/REFERENCE_ARRAY, I2 0)",
                   "IDDItem.get_ItemRef()",
                   "IDDItemRef.get_Kind()",
                   "IDDItem.get_Collection()",
                   "IDDKernel.GetMember(devPressure/COLLECTION, BSTR " + traced_text(member) + ")",
                   "IDDItem.get_ItemRef()",
                   "IDDItemRef.get_Kind()",
                   "IDDItem.get_ItemRef()",
                   "IDDItemRef.get_Name()"} +
           variable_id(variable);
}

steps_t read_process_value(const std::string& options) {
    return send_checked(1, 0, with_abort) + select_from_list(4, process_value, options, id_array(2));
}

// 4 mA: a value read twice and set; 20 mA: left as found, which ends the method the normal way.
TEST_F(CalibrationMethods, TheRerangeReadsTheProcessValueUntilSetOrLeftAndEndsWhenLeft) {
    session().device().set(u"pressure_value", comrt::variant(2.5f));
    method_outcome o = run("applied_rerange", {"ok", "0", "ok", "1", "0", "1", "ok", "2", "ok"});
    ASSERT_EQ(o.hr, comrt::S_OK);
    EXPECT_EQ(o.calls, opening("applied_rerange", with_status) + standard_prologue +
                           loop_warning(warning_form::method_cancelled, 4) + lock_check(4) + write_protect_check(4) +
                           pressure_member("DIGITAL_VALUE", "pressure_value") +
                           pressure_member("DIGITAL_UNITS", "pressure_units") +
                           select_from_list(4, range_list, range_options) + acknowledge(4, "Apply new 4mA input.") +
                           read_process_value(set_4ma_options) + read_process_value(set_4ma_options) +
                           send_checked(37, 0, without_abort) + send_checked(15, 0, with_abort) +
                           select_from_list(4, range_list, range_options) + acknowledge(4, "Apply new 20mA input.") +
                           read_process_value(set_20ma_options) + closing_sequence + closing_note(4));
    EXPECT_EQ(o.performed, (commands{76, 15, 1, 1, 37, 15, 1}));
    EXPECT_EQ(o.runs, names{"applied_rerange"});
    EXPECT_EQ(o.answers_left, 0u);
    // The prompt shows the value command 1 has just read.
    auto shown = std::find_if(o.shown.begin(), o.shown.end(),
                              [](const host::prompt& p) { return p.text.starts_with("Current applied process value: "); });
    ASSERT_NE(shown, o.shown.end());
    EXPECT_NE(shown->text.find("2.5"), std::string::npos) << shown->text;
    EXPECT_TRUE(take_reports().empty());
}

// A kernel of the session that can lose the array, answer an element of another kind, or lose a member.
class altered_kernel final : public comrt::implements<altered_kernel, hostapi::IDDKernel> {
public:
    explicit altered_kernel(host::session& s) : s_(s) {}
    bool no_array = false;
    std::u16string element_as;      // the item every element step gives instead
    std::u16string missing_member;  // the member that no collection has
    std::u16string member_as_for;   // the member that gives the item `member_as` instead
    std::u16string member_as;

    comrt::HRESULT ResolveVariable(hostapi::IDDItemRef** r, comrt::IDispatch** result) override {
        return s_.kernel()->ResolveVariable(r, result);
    }
    comrt::HRESULT ResolveReferenceArray(hostapi::IDDItemRef** r, comrt::IDispatch** result) override {
        comrt::HRESULT hr = s_.kernel()->ResolveReferenceArray(r, result);
        if (no_array && comrt::succeeded(hr) && *result) {
            (*result)->Release();
            *result = nullptr;
        }
        return hr;
    }
    comrt::HRESULT GetElement(hostapi::IDDReferenceArray** a, comrt::VARIANT* i, hostapi::IDDItem** result) override {
        comrt::HRESULT hr = s_.kernel()->GetElement(a, i, result);
        return comrt::succeeded(hr) && *result && !element_as.empty() ? instead(element_as, result) : hr;
    }
    comrt::HRESULT GetMember(hostapi::IDDCollection** c, comrt::VARIANT* m, hostapi::IDDItem** result) override {
        comrt::HRESULT hr = s_.kernel()->GetMember(c, m, result);
        if (comrt::failed(hr) || !*result || m->vt != comrt::VT_BSTR) return hr;
        std::u16string name(comrt::bstr_view(m->bstrVal));
        if (name == missing_member) {
            (*result)->Release();
            *result = nullptr;
        } else if (name == member_as_for) {
            return instead(member_as, result);
        }
        return hr;
    }
    comrt::HRESULT ResolveMethod(hostapi::IDDItemRef** r, comrt::IDispatch** result) override {
        return s_.kernel()->ResolveMethod(r, result);
    }

private:
    comrt::HRESULT instead(const std::u16string& name, hostapi::IDDItem** result) {
        (*result)->Release();
        *result = nullptr;
        return s_.items().find(name)->identity()->QueryInterface(hostapi::IDDItem::iid, reinterpret_cast<void**>(result));
    }
    host::session& s_;
};

std::string reference_report(int line, int column, const std::string& message) {
    std::string col = std::to_string(column);
    return "../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_H7.dd:" + std::to_string(line) +
           "," + std::string(3 - col.size(), ' ') + col + ": " + message;
}

// The two names the prompt's ids are asked for, and the reports made, for each way the reference can go.
TEST_F(CalibrationMethods, TheRerangeFindsThePrimaryVariablesValueAndUnitsOrGoesOnWithNothing) {
    struct row {
        const char* what;
        int pv_code;
        std::function<void(altered_kernel&)> alter;
        names ids;
        names reports;
        bool reads_index;
        std::size_t members;  // member steps taken
    };
    const std::string collections = "reference must evaluate to collections";
    const std::string nothing = "reference evaluates to Nothing";
    const std::string variable = "reference must evaluate to Variable";
    const row rows[] = {
        {"pressure", 0, [](altered_kernel&) {}, {"pressure_value", "pressure_units"}, {}, true, 2},
        {"scaled variable", 2, [](altered_kernel&) {}, {"scaled_value", "scaled_variable_units"}, {}, true, 2},
        {"no element 3", 3, [](altered_kernel&) {}, {"!Nothing!", "!Nothing!"}, {}, true, 0},
        {"no array", 0, [](altered_kernel& k) { k.no_array = true; }, {"!Nothing!", "!Nothing!"}, {}, false, 0},
        {"element no collection", 0, [](altered_kernel& k) { k.element_as = u"pressure_value"; },
         {"!Nothing!", "!Nothing!"}, {reference_report(1569, 50, collections), reference_report(1570, 50, collections)},
         true, 0},
        {"no units member", 0, [](altered_kernel& k) { k.missing_member = u"DIGITAL_UNITS"; },
         {"pressure_value", "!Nothing!"}, {reference_report(1570, 86, nothing)}, true, 2},
        {"value member no variable", 0,
         [](altered_kernel& k) {
             k.member_as_for = u"DIGITAL_VALUE";
             k.member_as = u"devScaled";
         },
         {"!Nothing!", "pressure_units"}, {reference_report(1569, 86, variable)}, true, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        set("primary_variable_code", comrt::SHORT(r.pv_code));
        auto k = comrt::make_object<altered_kernel>(session());
        r.alter(*k);
        take_reports();
        // "Exit" at once: an abort, and return_to_auto's note.
        host::scripted_operator user({"ok", "2", "ok"}, &session().device());
        session().answer_with(&user);
        host::reset();
        host::record_nested(false);
        host::start_recording();
        HRESULT hr = comrt::guarded([&] {
            host::item* method = session().items().find(u"applied_rerange", 4);
            comrt::com_ptr<hostapi::IDDItem> obj;
            comrt::check(method->identity()->QueryInterface(hostapi::IDDItem::iid, obj.put_void()));
            comrt::bstr name(u"applied_rerange");
            comrt::BSTR raw_name = name.get();
            hostapi::IDDItem* raw_obj = obj.get();
            comrt::VARIANT_BOOL in_abort = comrt::VARIANT_FALSE;
            comrt::check(session().data_model()->ExecuteMethodBody(k.get(), session().component_model(), &raw_name,
                                                                    &raw_obj, &in_abort));
        });
        host::stop_recording();
        lines calls = host::take_lines();
        host::reset();
        session().answer_with(nullptr);
        ASSERT_EQ(hr, comrt::S_OK);
        names ids, reports;
        std::size_t index_reads = 0, members = 0;
        for (const std::string& l : calls) {
            if (l.starts_with("IDDBuiltins.GetVariableId(")) ids.push_back(l);
            if (l == "IDDBuiltins.ivar_value(\"primary_variable_code\")") ++index_reads;
            if (l.starts_with("IDDKernel.GetMember(")) ++members;
        }
        names expected_ids;
        for (const std::string& id : r.ids) expected_ids.push_back(call("GetVariableId", traced_text(id)));
        EXPECT_EQ(ids, expected_ids);
        EXPECT_EQ(index_reads, r.reads_index ? 2u : 0u);
        EXPECT_EQ(members, r.members);
        for (const std::string& rep : take_reports())
            if (rep.find("4815_0202_H7.dd:1569,") != std::string::npos ||
                rep.find("4815_0202_H7.dd:1570,") != std::string::npos)
                reports.push_back(rep);
        EXPECT_EQ(reports, r.reports);
        EXPECT_EQ(session().device().performed(), (commands{76, 15}));
        EXPECT_EQ(user.left(), 0u);
    }
}

// ---- the analog output calibration -------------------------------------------------------------------------

const std::string calibration_choice = "Select the analog calibration you want to perform:";
const std::string calibration_options = "Digital to Analog Trim;Scaled Digital to Analog Trim";
const std::string scale_dialog = "Trim will be scaled from %{fLow} to %{fHigh}";

// One end of the output: its announcement, level, trim command and confirmation.
struct output_end {
    const char* announcement;
    const char* level;
    bool first;
    int trim_command;
    std::string confirmation;
};
const output_end plain_4{"Setting field device output to 4mA", "4", true, 45,
                         "Field device output 4mA equal to reference meter?"};
const output_end plain_20{"Setting field device output to 20mA", "20", false, 46,
                          "Field device output 20mA equal to reference meter?"};
const output_end scaled_4{"Setting field device output to 4mA", "4", true, 45, "Scaled output: %{fLow} equal readout device?"};
const output_end scaled_20{"Setting field device output to 20mA", "20", false, 46,
                           "Scaled output: %{fHigh} equal readout device?"};

// The calls of one end: `preset` is the reading local before the first entry, each reading entered assigns
// the loop current of the same place in `currents` (every reading but the last answered "No").
steps_t end_calls(const output_end& e, const std::string& preset, const std::vector<std::string>& readings,
                  const std::vector<std::string>& currents) {
    steps_t s = acknowledge(8, e.announcement) + steps_t{assign_float("loopCurrent", e.level)} +
                send_checked(40, 0, with_abort);
    if (e.first)
        s = s + steps_t{"IDDBuiltins.remove_abort_method(\"return_to_auto\")",
                        "IDDBuiltins.add_abort_method(\"return_to_auto_analog_output\")"};
    for (std::size_t i = 0; i < readings.size(); ++i)
        s = s + get_local_var_value(8, "Enter meter value", i == 0 ? preset : readings[i - 1]) +
            steps_t{assign_float("loopCurrent", currents[i])} + send_checked(e.trim_command, 0, with_abort) +
            select_from_list(8, e.confirmation, "Yes;No");
    return s;
}

steps_t calibration_start() {
    return opening("analog_output_calibration_method", with_status) + standard_prologue +
           select_from_list(8, calibration_choice, calibration_options) +
           loop_warning(warning_form::method_cancelled, 8) + lock_check(8) + write_protect_check(8);
}

steps_t calibration_end() {
    return process_abort + epilogue({return_to_auto_analog_output_run("analog_output_calibration_method")});
}

// Each reading goes to the device as entered; the run ends through the return of the analog output.
TEST_F(CalibrationMethods, ThePlainTrimSendsEachReadingAsEnteredAndEndsByReleasingTheOutput) {
    method_outcome o = run("analog_output_calibration_method",
                           {"0", "ok", "ok", "ok", "4.25", "1", "4.5", "0", "ok", "19.5", "0", "ok"});
    ASSERT_EQ(o.hr, comrt::S_OK);
    EXPECT_EQ(o.calls, calibration_start() + acknowledge(8, "Connect reference meter.") +
                           end_calls(plain_4, "4", {"4.25", "4.5"}, {"4.25", "4.5"}) +
                           end_calls(plain_20, "20", {"19.5"}, {"19.5"}) + calibration_end());
    EXPECT_EQ(o.performed, (commands{76, 15, 40, 45, 45, 40, 46, 40}));
    EXPECT_EQ(o.runs, (names{"analog_output_calibration_method", "return_to_auto_analog_output"}));
    EXPECT_EQ(o.answers_left, 0u);
    EXPECT_FALSE(session().device().current_fixed());
}

std::vector<double> trimmed_at(host::session& s) {
    std::vector<double> r;
    for (const auto& t : s.device().trims()) r.push_back(host::number_in(t.value).value_or(-999));
    return r;
}

// The readings on the user's scale become milliamperes: fLow gives 4, fHigh 20, whichever is larger.
TEST_F(CalibrationMethods, TheScaledTrimConvertsEachReadingFromTheUsersScale) {
    struct row {
        const char* what;
        std::vector<std::string> scale;  // answers of the dialog up to "Proceed"
        const char* low;                 // the scale then
        std::vector<std::string> readings;
        std::vector<std::string> currents;
    };
    const row rows[] = {
        {"as set on entry", {"0"}, "4", {"4.25", "19.5"}, {"4.25", "19.5"}},
        {"0 to 100", {"1", "0", "100", "0"}, "0", {"0", "50", "100"}, {"4", "12", "20"}},
        {"inverted", {"1", "100", "0", "0"}, "100", {"100", "50", "0"}, {"4", "12", "20"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        // At 4 mA every reading but the last is answered "No"; the last reading is the 20 mA end's.
        std::vector<std::string> answers{"1", "ok"};
        answers.insert(answers.end(), r.scale.begin(), r.scale.end());
        answers.insert(answers.end(), {"ok", "ok"});
        for (std::size_t i = 0; i + 1 < r.readings.size(); ++i) {
            answers.push_back(r.readings[i]);
            answers.push_back(i + 2 < r.readings.size() ? "1" : "0");
        }
        answers.insert(answers.end(), {"ok", r.readings.back(), "0", "ok"});
        method_outcome o = run("analog_output_calibration_method", answers);
        ASSERT_EQ(o.hr, comrt::S_OK);
        steps_t dialog = select_from_list(8, scale_dialog, "Proceed;Change");
        steps_t scale = dialog;
        if (r.scale.size() > 1)
            scale = scale + get_local_var_value(8, "Set scale - Low output value", "4") +
                    get_local_var_value(8, "Set scale - High output value", "20") + dialog;
        std::vector<std::string> readings_4(r.readings.begin(), r.readings.end() - 1);
        std::vector<std::string> at_4(r.currents.begin(), r.currents.end() - 1);
        // The 20 mA end starts from the high end of the scale.
        std::string high = r.scale.size() > 1 ? r.scale[2] : "20";
        EXPECT_EQ(o.calls, calibration_start() + scale + acknowledge(8, "Connect reference meter.") +
                               end_calls(scaled_4, r.low, readings_4, at_4) +
                               end_calls(scaled_20, high, {r.readings.back()}, {r.currents.back()}) +
                               calibration_end());
        // The dialog shows the scale as it stands: after a change, the values just entered.
        std::vector<std::string> dialogs;
        for (const host::prompt& p : o.shown)
            if (p.text.starts_with("Trim will be scaled from ")) dialogs.push_back(p.text);
        ASSERT_EQ(dialogs.size(), r.scale.size() > 1 ? 2u : 1u);
        if (dialogs.size() == 2) {
            EXPECT_NE(dialogs[0], dialogs[1]);
        }
        EXPECT_EQ(o.answers_left, 0u);
        EXPECT_FALSE(session().device().current_fixed());
    }
}

// Equal ends fail the run with a division by zero at "Proceed": nothing is sent, no abort method runs.
TEST_F(CalibrationMethods, EqualScaleEndsFailTheRunBeforeAnyOutputIsFixed) {
    method_outcome o = run("analog_output_calibration_method", {"1", "ok", "1", "50", "50", "0"});
    EXPECT_EQ(o.hr, comrt::DISP_E_DIVBYZERO);
    EXPECT_EQ(o.calls, calibration_start() + select_from_list(8, scale_dialog, "Proceed;Change") +
                           get_local_var_value(8, "Set scale - Low output value", "4") +
                           get_local_var_value(8, "Set scale - High output value", "20") +
                           select_from_list(8, scale_dialog, "Proceed;Change"));
    EXPECT_EQ(o.performed, (commands{76, 15}));
    EXPECT_EQ(o.runs, names{"analog_output_calibration_method"});
    EXPECT_EQ(o.answers_left, 0u);
}

// A narrow scale and a reading far outside it: past the single range, the current goes to the device as an
// infinity and the trim command follows.
TEST_F(CalibrationMethods, AReadingPastTheSingleRangeIsSentAsAnInfinity) {
    method_outcome o = run("analog_output_calibration_method",
                           {"1", "ok", "1", "0", "1e-30", "0", "ok", "ok", "3e38", "0", "ok", "1e-30", "0", "ok"});
    ASSERT_EQ(o.hr, comrt::S_OK);
    EXPECT_EQ(o.performed, (commands{76, 15, 40, 45, 40, 46, 40}));
    std::vector<double> trims = trimmed_at(session());
    ASSERT_EQ(trims.size(), 2u);
    EXPECT_EQ(trims[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(trims[1], 20.0);
}

// ---- refusals and aborts -----------------------------------------------------------------------------------

// One way through a method other than its main path: what the device holds and answers, what the user answers
// (`abort_at`: the prompt of any kind that aborts), the commands performed and the abort methods that ran.
struct path {
    const char* method;
    const char* what;
    device_values device;
    std::vector<std::pair<int, std::vector<comrt::BYTE>>> responses;
    std::vector<std::string> answers;
    std::size_t abort_at;
    commands performed;
    names abort_methods;
};

const std::vector<path> paths = {
    {"lower_trim", "locked", {{u"lock_device_status_code", byte_value(3)}}, {}, {"ok", "ok", "ok"}, 0, {76},
     {"return_to_auto"}},
    {"lower_trim", "write protected", {{u"write_protect", byte_value(1)}}, {}, {"ok", "ok", "ok"}, 0, {76, 15},
     {"return_to_auto"}},
    {"lower_trim", "76 refused", {}, {{76, {16}}}, {"ok", "ok"}, 0, {76}, {"return_to_auto"}},
    {"lower_trim", "15 refused", {}, {{15, {32}}}, {"ok", "ok"}, 0, {76, 15}, {"return_to_auto"}},
    {"lower_trim", "abort at the loop warning", {}, {}, {"ok"}, 1, {}, {"method_cancelled"}},
    {"lower_trim", "abort at the value entry", {}, {}, {"ok", "7", "ok", "ok", "ok"}, 5, {76, 15}, {"return_to_auto"}},
    {"lower_trim", "abort at the success delay", {}, {}, {"ok", "7", "ok", "ok", "12.5", "ok", "ok"}, 7,
     {76, 15, 82, 80}, {"return_to_auto"}},
    {"lower_trim", "abort at the closing note", {}, {}, {"ok", "7", "ok", "ok", "12.5", "ok"}, 8, {76, 15, 82, 80}, {}},
    {"zero_trim", "locked", {{u"lock_device_status_code", byte_value(1)}}, {}, {"ok", "ok", "ok"}, 0, {76},
     {"return_to_auto"}},
    {"zero_trim", "82 refused", {}, {{82, {10}}}, {"ok", "ok", "ok", "ok", "ok", "ok"}, 0, {76, 15, 82},
     {"return_to_auto"}},
    {"zero_trim", "80 refused", {}, {{80, {5}}}, {"ok", "ok", "ok", "ok", "ok"}, 0, {76, 15, 82, 80}, {}},
    {"zero_trim", "abort at the loop warning", {}, {}, {"ok"}, 1, {}, {"method_cancelled"}},
    {"zero_trim", "abort at the stabilizing note", {}, {}, {"ok", "ok", "ok", "ok"}, 4, {76, 15}, {"return_to_auto"}},
    {"factory_trim_recall_method", "write protected", {{u"write_protect", byte_value(1)}}, {}, {"ok", "ok", "ok"}, 0,
     {76, 15}, {"return_to_auto"}},
    {"factory_trim_recall_method", "138 refused", {}, {{138, {7}}}, {"ok", "0", "ok"}, 0, {76, 15, 138},
     {"return_to_auto"}},
    {"factory_trim_recall_method", "80 refused", {}, {{80, {32}}}, {"ok", "0", "ok"}, 0, {76, 15, 138, 80},
     {"return_to_auto"}},
    {"factory_trim_recall_method", "abort at the loop warning", {}, {}, {}, 1, {}, {}},
    {"factory_trim_recall_method", "abort at the selection", {}, {}, {"ok", "ok"}, 2, {76, 15}, {"return_to_auto"}},
    {"factory_trim_recall_method", "abort at the completion", {}, {}, {"ok", "0", "ok"}, 3, {76, 15, 138, 80},
     {"return_to_auto"}},
    {"applied_rerange", "locked", {{u"lock_device_status_code", byte_value(1)}}, {}, {"ok", "ok", "ok"}, 0, {76},
     {"return_to_auto"}},
    {"applied_rerange", "Exit", {}, {}, {"ok", "2", "ok"}, 0, {76, 15}, {"return_to_auto"}},
    {"applied_rerange", "command 1 refused", {}, {{1, {32}}}, {"ok", "0", "ok", "ok"}, 0, {76, 15, 1},
     {"return_to_auto"}},
    {"applied_rerange", "37 refused: shown, 15 still sent", {}, {{37, {9}}}, {"ok", "0", "ok", "0", "1", "ok", "2", "ok"},
     0, {76, 15, 1, 37, 15, 1}, {}},
    {"applied_rerange", "15 refused after a set", {}, {{15, {0, 32}}}, {"ok", "1", "ok", "0", "ok"}, 0,
     {76, 15, 1, 36, 15}, {"return_to_auto"}},
    {"applied_rerange", "abort at the loop warning", {}, {}, {"ok"}, 1, {}, {"method_cancelled"}},
    {"applied_rerange", "abort at the process value", {}, {}, {"ok", "0", "ok", "ok"}, 4, {76, 15, 1},
     {"return_to_auto"}},
    {"analog_output_calibration_method", "abort at the trim selection", {}, {}, {}, 1, {}, {}},
    {"analog_output_calibration_method", "abort at the loop warning", {}, {}, {"0", "ok"}, 2, {}, {"method_cancelled"}},
    {"analog_output_calibration_method", "locked", {{u"lock_device_status_code", byte_value(1)}}, {},
     {"0", "ok", "ok", "ok"}, 0, {76}, {"return_to_auto"}},
    {"analog_output_calibration_method", "40 refused at 4 mA", {}, {{40, {3}}}, {"0", "ok", "ok", "ok", "ok"}, 0,
     {76, 15, 40}, {"return_to_auto"}},
    {"analog_output_calibration_method", "45 refused", {}, {{45, {9}}}, {"0", "ok", "ok", "ok", "4", "ok"}, 0,
     {76, 15, 40, 45, 40}, {"return_to_auto_analog_output"}},
    {"analog_output_calibration_method", "46 refused", {}, {{46, {4}}},
     {"0", "ok", "ok", "ok", "4", "0", "ok", "20", "ok"}, 0, {76, 15, 40, 45, 40, 46, 40},
     {"return_to_auto_analog_output"}},
    {"analog_output_calibration_method", "abort at the scale dialog", {}, {}, {"1", "ok", "ok"}, 3, {76, 15},
     {"return_to_auto"}},
    {"analog_output_calibration_method", "abort at the 20 mA reading", {}, {}, {"1", "ok", "0", "ok", "ok", "4", "0", "ok"},
     8, {76, 15, 40, 45, 40}, {"return_to_auto_analog_output"}},
};

TEST_F(CalibrationMethods, RefusalsAndAbortsSendOnlyWhatCameBeforeAndRunTheListAsItStood) {
    for (const path& p : paths) {
        SCOPED_TRACE(std::string(p.method) + ": " + p.what);
        TearDown();
        SetUp();
        for (auto& [command, codes] : p.responses) session().device().respond(command, codes);
        method_outcome o = run(p.method, p.answers, p.device, p.abort_at);
        EXPECT_EQ(o.hr, comrt::S_OK);
        EXPECT_EQ(o.performed, p.performed);
        names runs{p.method};
        runs.insert(runs.end(), p.abort_methods.begin(), p.abort_methods.end());
        EXPECT_EQ(o.runs, runs);
        EXPECT_EQ(o.answers_left, 0u);
        EXPECT_FALSE(session().device().current_fixed());
    }
}

// ---- failures ----------------------------------------------------------------------------------------------

// One whole run of each body, every host call failing in turn: the run ends with that failure, no abort
// method runs after it, nothing is left alive. upper_trim runs lower_trim's body over other data.
const failing_run failing_runs[] = {
    {"lower_trim", {"ok", "7", "ok", "ok", "12.5", "ok", "ok"}},
    {"zero_trim", {"ok", "ok", "ok", "ok", "ok"}},
    {"factory_trim_recall_method", {"ok", "0", "ok", "ok"}},
    {"applied_rerange", {"ok", "0", "ok", "0", "2", "ok"}},
    // The scaled trim, which runs every statement of the plain one with others of its own.
    {"analog_output_calibration_method",
     {"1", "ok", "1", "0", "100", "0", "ok", "ok", "0", "0", "ok", "100", "0", "ok"}},
};

class CalibrationMethodFailures : public ::testing::TestWithParam<failing_run> {};

TEST_P(CalibrationMethodFailures, EveryHostCallOfARunFailsCleanly) {
    expect_run_fails_cleanly(GetParam(), registered_session);
}

INSTANTIATE_TEST_SUITE_P(OneRunOfEachBody, CalibrationMethodFailures, ::testing::ValuesIn(failing_runs),
                         [](const ::testing::TestParamInfo<failing_run>& i) { return std::string(i.param.method); });

}  // namespace
