// The ending and cancel methods through a host session on the built library: their attributes, the exact
// calls of each run, what the user sees, aborts during their message, a failure injected into every host
// call of each; and the session's side of a run (the builtins' commands against the simulated device).
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/values.h"

namespace {

using namespace item_testing;
using comrt::BSTR;
using comrt::bstr;
using comrt::com_ptr;
using comrt::HRESULT;
using namespace hostapi;
using lines = std::vector<std::string>;

struct ending_method {
    const char* name;
    host::prompt::kind kind;
    const char* text;
    lines statement;  // the call of its one statement and the abort check after it
};

const ending_method ending_methods[] = {
    {"method_complete",
     host::prompt::kind::delay,
     "Method Complete",
     {"IDDBuiltins.delay(1, \"Method Complete\", I2 0)", "IDDBuiltins.get_Aborted()"}},
    {"method_cancelled",
     host::prompt::kind::acknowledge,
     "Method Cancelled.",
     {"IDDBuiltins.acknowledge(\"Method Cancelled.\", I2 0)", "IDDBuiltins.get_Aborted()"}},
    {"return_to_auto",
     host::prompt::kind::acknowledge,
     "Note - Loop may be returned to automatic control.",
     {"IDDBuiltins.acknowledge(\"Note - Loop may be returned to automatic control.\", I2 0)",
      "IDDBuiltins.get_Aborted()"}},
};

// Answers for a run of `m`: a confirmation where its prompt waits for one, `abort` instead when asked.
std::vector<std::string> answers_for(const ending_method& m, bool abort = false) {
    if (m.kind == host::prompt::kind::delay) return {};
    return {abort ? "abort" : "ok"};
}

// The whole run: the builtins, the empty locals before the message, the message and its abort check, and
// the abort epilogue over the run's empty list when the run was aborted and is no abort method itself.
lines run_calls(const ending_method& m, bool epilogue = false) {
    lines r = {"IDDComponentModel.GetBuiltins(" + std::string(m.name) + "/METHOD, \"" + m.name + "\")",
               "create Collection", "IDDBuiltins.SetLocals(Collection[0])"};
    r.insert(r.end(), m.statement.begin(), m.statement.end());
    if (epilogue)
        r.insert(r.end(), {"IDDBuiltins.get_AbortMethods()", "IDDItemRefList._NewEnum()",
                           "IDDBuiltins.get_AbortMethods()", "IDDItemRefList._NewEnum()"});
    return r;
}

class EndingMethods : public ItemTest {
protected:
    // One run, recording the library's calls into the host.
    lines run_traced(const ending_method& m, host::method_operator& user, HRESULT& hr, bool in_abort = false) {
        host::reset();
        host::record_nested(false);
        host::start_recording();
        hr = session().run_method(m.name, user, in_abort);
        host::stop_recording();
        auto r = host::take_lines();
        host::reset();
        return r;
    }
};

TEST_F(EndingMethods, HaveAnEmptyLabelAndNoHelp) {
    for (const ending_method& m : ending_methods) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(trace(m.name), lines{"IDDMethod.put_Label(\"\")"});
        json a = attributes(m.name);
        EXPECT_EQ(a["Label"], "");
        EXPECT_FALSE(a.contains("Help"));
    }
}

TEST_F(EndingMethods, EachShowsItsOneMessageWithAnEmptyLocalsCollectionBeforeIt) {
    for (const ending_method& m : ending_methods) {
        SCOPED_TRACE(m.name);
        host::scripted_operator user(answers_for(m));
        HRESULT hr = comrt::E_FAIL;
        lines calls = run_traced(m, user, hr);
        EXPECT_EQ(hr, comrt::S_OK);
        EXPECT_EQ(calls, run_calls(m));
        ASSERT_EQ(user.prompts().size(), 1u);
        EXPECT_EQ(user.prompts()[0].what, m.kind);
        EXPECT_EQ(user.prompts()[0].text, m.text);
        EXPECT_EQ(user.left(), 0u);
        ASSERT_EQ(session().method_runs().size(), 1u);
        ASSERT_EQ(session().method_runs()[0]->locals().size(), 1u);
        comrt::LONG count = -1;
        comrt::check(session().method_runs()[0]->locals()[0]->Count(&count));
        EXPECT_EQ(count, 0);
    }
}

// Aborted during their message, run by the host or as an abort method, they end there and report success.
TEST_F(EndingMethods, AnAbortDuringTheMessageEndsTheRunWithSuccess) {
    struct user_aborting final : host::method_operator {
        host::answer ask(const host::prompt&) override { return {.abort = true}; }
    };
    for (const ending_method& m : ending_methods)
        for (bool in_abort : {false, true}) {
            SCOPED_TRACE(std::string(m.name) + (in_abort ? " in abort" : ""));
            user_aborting user;
            HRESULT hr = comrt::E_FAIL;
            lines calls = run_traced(m, user, hr, in_abort);
            EXPECT_EQ(hr, comrt::S_OK);
            ASSERT_EQ(session().method_runs().size(), 1u);
            EXPECT_TRUE(session().method_runs()[0]->aborted());
            EXPECT_EQ(calls, run_calls(m, !in_abort));
        }
}

TEST_F(EndingMethods, EveryHostCallOfARunFailsCleanly) {
    for (const ending_method& m : ending_methods) {
        SCOPED_TRACE(m.name);
        testing_support::expect_every_call_fails_cleanly(
            [&m] {
                auto s = std::shared_ptr<host::session>(registered_session());
                auto user = std::make_shared<host::scripted_operator>(answers_for(m));
                return [s, user, &m] { return s->run_method(m.name, *user); };
            },
            5);
    }
}

TEST_F(EndingMethods, ANameThatIsNoMethodRunsNothing) {
    for (const char16_t* name : {u"Method_complete", u"method_complete ", u"", u"loopCurrent"}) {
        SCOPED_TRACE(comrt::to_utf8(name));
        bstr n(name);
        BSTR raw = n.get();
        com_ptr<IDDItem> obj;
        comrt::check(session().find("method_complete")->identity()->QueryInterface(IDDItem::iid, obj.put_void()));
        IDDItem* raw_obj = obj.get();
        comrt::VARIANT_BOOL flag = comrt::VARIANT_FALSE;
        host::reset();
        host::start_recording();
        HRESULT hr = session().data_model()->ExecuteMethodBody(session().kernel(), session().component_model(), &raw,
                                                               &raw_obj, &flag);
        host::stop_recording();
        EXPECT_EQ(hr, comrt::S_OK);
        EXPECT_TRUE(host::take_lines().empty());
    }
}

// ---- failures and their words ----------------------------------------------------------------------------------

class FailureWords : public ItemTest {};

// A run ends with the failure of the host call that failed, as a person reads it: an unexpected one (no result
// code, an exception of the host's own; here the user's) with the words it left, a failure code alone, and none
// of the words an earlier unexpected failure left on the thread.
TEST_F(FailureWords, ARunsFailureKeepsTheWordsOfAnUnexpectedOne) {
    struct row {
        const char* what;
        std::function<void()> fails;
        const char* shown;
    };
    const row rows[] = {
        {"an exception with words", [] { throw std::runtime_error("the answers are gone"); },
         "unexpected failure (0x8000FFFF): the answers are gone"},
        {"an exception without words", [] { throw 42; }, "unexpected failure (0x8000FFFF)"},
        {"the code of an unexpected failure", [] { throw comrt::hresult_error(comrt::E_UNEXPECTED); },
         "unexpected failure (0x8000FFFF)"},
        {"a code without words here", [] { throw comrt::hresult_error(comrt::E_ACCESSDENIED); }, "0x80070005"},
    };
    struct failing_user final : host::method_operator {
        std::function<void()> fails;
        host::answer ask(const host::prompt&) override {
            fails();
            return {};
        }
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        comrt::SetErrorText("an earlier failure's words");
        failing_user user;
        user.fails = r.fails;
        EXPECT_TRUE(comrt::failed(session().run_method("return_to_auto", user)));
        EXPECT_EQ(host::failure_text(session().run_failure()), r.shown);
    }
    comrt::SetErrorText({});
}

// The same for a request: its failure, in the dump too, carries none of the words an earlier unexpected failure
// left on the thread.
TEST_F(FailureWords, ARequestsFailureCarriesNoEarlierWords) {
    host::item* it = session().find("pressure_units");
    comrt::SetErrorText("an earlier failure's words");
    host::fail_call(1, comrt::E_UNEXPECTED);
    ASSERT_EQ(session().compute(*it), comrt::E_UNEXPECTED);
    comrt::SetErrorText({});
    EXPECT_EQ(host::failure_text(session().failure_of(*it)), "unexpected failure (0x8000FFFF)");
    const json dump = session().dump();
    auto in_dump = std::find_if(dump["items"].begin(), dump["items"].end(),
                                [](const json& x) { return x["name"] == "pressure_units"; });
    ASSERT_NE(in_dump, dump["items"].end());
    EXPECT_EQ((*in_dump)["error"], "unexpected failure (0x8000FFFF)");
}

// ---- the session's builtins: commands go to the simulated device -----------------------------------------------

class SessionBuiltins : public ItemTest {
protected:
    com_ptr<IDDBuiltins> builtins() {
        com_ptr<IDDItem> obj;
        comrt::check(session().find("method_complete")->identity()->QueryInterface(IDDItem::iid, obj.put_void()));
        IDDItem* raw_obj = obj.get();
        bstr name(u"method_complete");
        BSTR raw = name.get();
        com_ptr<comrt::IDispatch> b;
        comrt::check(session().component_model()->GetBuiltins(&raw_obj, &raw, b.put()));
        return b.as<IDDBuiltins>();
    }
    static com_ptr<IDDByteArray> status_buffer() {
        auto s = comrt::create<IDDByteArray>(CLSID_DDByteArray);
        comrt::check(s->put_Size(3));
        return s;
    }
};

TEST_F(SessionBuiltins, ASendPutsTheDevicesResponseCodeIntoByteZero) {
    auto b = builtins();
    struct row {
        comrt::SHORT command;
        int respond;  // -1: not set
        comrt::BYTE expected;
    };
    const row rows[] = {{76, -1, 0}, {15, 128, 128}, {48, 255, 255}, {48, 0, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.command);
        if (r.respond >= 0) session().device().respond(r.command, static_cast<comrt::BYTE>(r.respond));
        auto status = status_buffer();
        IDDByteArray* raw = status.get();
        comrt::LONG result = -1;
        ASSERT_EQ(b->send(r.command, &raw, &result), comrt::S_OK);
        comrt::BYTE code = 1;
        comrt::check(status->get_Item(0, &code));
        EXPECT_EQ(code, r.expected);
    }
    EXPECT_EQ(session().device().performed(), (std::vector<std::int32_t>{76, 15, 48, 48}));
}

// The host learns the command from the library as it stands (its own work, outside the run's calls) and the
// device's values of its reply items come back; what the device lacks stays as the host had it.
TEST_F(SessionBuiltins, ACommandBringsBackTheDevicesValuesOfItsReplyItems) {
    auto b = builtins();
    session().device().set(u"device_status", comrt::variant(comrt::SHORT{0x40}));
    session().device().respond(9, 8);
    set("device_status", comrt::SHORT{0});
    set("time_stamp_int", comrt::SHORT{5});
    auto status = status_buffer();
    IDDByteArray* raw = status.get();
    comrt::LONG result = -1;
    host::reset();
    host::record_nested(false);
    host::start_recording();
    ASSERT_EQ(b->send(9, &raw, &result), comrt::S_OK);
    host::stop_recording();
    EXPECT_EQ(host::take_lines(), lines{"IDDBuiltins.send(9, DDByteArray)"});
    comrt::BYTE code = 0;
    comrt::check(status->get_Item(0, &code));
    EXPECT_EQ(code, 8);
    EXPECT_EQ(session().value("device_status").iVal, 0x40);
    EXPECT_EQ(session().value("time_stamp_int").iVal, 5);
}

// Masked items through the library's own commands: what command 79 writes under 0xC0, 0x30 and 0x0F is what
// the device holds and what command 9 reads back; what the device holds under 0xF8 and 0x07 comes back by
// command 0.
TEST_F(SessionBuiltins, MaskedItemsOfTheCommandsRoundTripThroughTheDevice) {
    auto b = builtins();
    auto send = [&](comrt::SHORT command) {
        auto status = status_buffer();
        IDDByteArray* raw = status.get();
        comrt::LONG result = -1;
        ASSERT_EQ(b->send(command, &raw, &result), comrt::S_OK);
    };
    struct row {
        const char* variable;
        comrt::SHORT value;
    };
    const row written[] = {{"pressure_data_quality", 2}, {"pressure_limit_status", 3}, {"pressure_family_status", 9}};
    for (const row& r : written) set(r.variable, comrt::variant(r.value));
    send(79);
    for (const row& r : written) {
        EXPECT_EQ(host::number_in(session().device().value(comrt::to_utf16(r.variable))), r.value) << r.variable;
        set(r.variable, comrt::variant(comrt::SHORT{0}));
    }
    send(9);
    for (const row& r : written) EXPECT_EQ(host::number_in(session().value(r.variable)), r.value) << r.variable;

    const row held[] = {{"pressure_data_quality", 3}, {"temperature_data_quality", 2}, {"hardware_revision", 21},
                        {"physical_signaling_code", 5}};
    for (const row& r : held) {
        session().device().set(comrt::to_utf16(r.variable), comrt::variant(r.value));
        set(r.variable, comrt::variant(comrt::SHORT{0}));
    }
    send(9);
    send(0);
    for (const row& r : held) EXPECT_EQ(host::number_in(session().value(r.variable)), r.value) << r.variable;
}

// A command the library cannot describe at the moment of its send is not sent: the send fails as the command's
// computation did, and the device performs nothing. (Its reference has come to name a kind of item the host has
// no objects of, so that its request fails.)
TEST_F(SessionBuiltins, ACommandWhoseComputationFailsIsNotSent) {
    auto b = builtins();
    ASSERT_TRUE(session().has_command(38));
    com_ptr<IDDCommand> command;
    comrt::check(session().find("reset_configuration_change_flag")->identity()->QueryInterface(
        IDDCommand::iid, command.put_void()));
    auto ref = comrt::create<IDDItemRef>(CLSID_DDItemRef);
    bstr name(u"reset_configuration_change_flag");
    BSTR raw_name = name.get();
    comrt::LONG kind = value_of(ItemKind::EDIT_DISPLAY);
    comrt::check(ref->Init(&raw_name, &kind));
    IDDItemRef* raw_ref = ref.get();
    comrt::check(command->putref_ItemRef(&raw_ref));

    auto status = status_buffer();
    IDDByteArray* raw = status.get();
    comrt::LONG result = -1;
    EXPECT_EQ(b->send(38, &raw, &result), comrt::E_NOTIMPL);
    EXPECT_TRUE(session().device().performed().empty());
}

TEST_F(SessionBuiltins, VariablesAreReadAndWrittenInTheSessionsCurrentValues) {
    auto b = builtins();
    set("write_protect", comrt::SHORT{1});
    comrt::SHORT v = 0;
    comrt::check(b->ivar_value(bstr(u"write_protect").get(), &v));
    EXPECT_EQ(v, 1);
    comrt::VARIANT_BOOL done = 0;
    comrt::check(b->iassign(bstr(u"write_protect").get(), -7, &done));
    EXPECT_EQ(session().value("write_protect").iVal, -7);
    comrt::check(b->fassign(bstr(u"loopCurrent").get(), 12.5f, &done));
    double d = 0;
    comrt::check(b->fvar_value(bstr(u"loopCurrent").get(), &d));
    EXPECT_EQ(d, 12.5);
    // Identifiers name registered variables, and nothing else.
    comrt::SHORT id = 0, none = 1;
    comrt::check(b->GetVariableId(bstr(u"loopCurrent").get(), &id));
    comrt::check(b->GetVariableId(bstr(u"!Nothing!").get(), &none));
    EXPECT_GT(id, 0);
    EXPECT_EQ(none, 0);
}

// ---- prompts as a host shows them ---------------------------------------------------------------------------

// The English piece of a multilingual text, and another language's piece, read off the item's own label.
std::string piece(const std::string& text, const std::string& language = "") {
    if (language.empty()) return text.substr(0, text.find('|'));
    auto at = text.find("|" + language + "|");
    if (at == std::string::npos) return piece(text);
    auto end = text.find('|', at + 4);
    return text.substr(at + 4, end == std::string::npos ? end : end - at - 4);
}

class Prompts : public SessionBuiltins {
protected:
    host::builtins& run() {
        b_ = builtins();
        return *host::object_as<host::builtins>(b_.get());
    }
    // `%{0}`'s variable, as a prompt id array of one element.
    std::string filled(host::builtins& b, const char16_t* text, std::string_view variable) {
        comrt::SAFEARRAY* a = comrt::SafeArrayCreateVector(comrt::VT_I4, 0, 1);
        comrt::LONG index = 0, id = session().find(variable) ? variable_id(variable) : 30000;
        comrt::check(comrt::SafeArrayPutElement(a, &index, &id));
        comrt::VARIANT ids;
        comrt::VariantInit(&ids);
        ids.vt = comrt::VT_ARRAY | comrt::VT_I4;
        ids.parray = a;
        std::string r = b.fill(text, &ids);
        comrt::SafeArrayDestroy(a);
        return r;
    }
    comrt::LONG variable_id(std::string_view name) {
        comrt::SHORT id = 0;
        comrt::check(b_->GetVariableId(bstr(comrt::to_utf16(name)).get(), &id));
        return id;
    }
    // The label of value `v` of an enumeration (or bit `v` of a bit enumeration) as the library wrote it.
    std::string label(std::string_view variable, const char* entries, int v, const std::string& language = "") {
        const json a = attributes(variable);
        for (const json& e : a.at("TypeInfo").at(entries))
            if (e.at("key") == v) return piece(e.at("value").at("Description"), language);
        return "?";
    }
    void TearDown() override {
        b_.reset();
        SessionBuiltins::TearDown();
    }
    com_ptr<IDDBuiltins> b_;
};

TEST_F(Prompts, PlaceholdersShowVariablesAsAHostShowsThem) {
    host::builtins& b = run();
    // The display format as the library computes it with the units unset (the float rows come first).
    const json value = attributes("pressure_value");
    std::string display = value.at("TypeInfo").at("DisplayFormat");
    char as_displayed[64];
    std::snprintf(as_displayed, sizeof as_displayed, ("%" + display).c_str(), 1.5);
    struct row {
        const char* what;
        const char* variable;
        comrt::variant value;
        const char16_t* text;
        std::string expected;
    };
    const row rows[] = {
        {"float in its display format", "pressure_value", comrt::variant(1.5f), u"%{0}", as_displayed},
        {"float in the prompt's format", "pressure_value", comrt::variant(1.5f), u"%[.3f]{0}mA", "1.500mA"},
        {"unit code by its label", "pressure_units", comrt::variant(comrt::SHORT{6}), u"in %{0}:",
         "in " + label("pressure_units", "EnumValues", 6) + ":"},
        {"bits by their labels", "lock_device_status_code", comrt::variant(comrt::BYTE{0x03}), u"%{0}",
         label("lock_device_status_code", "BitEnumValues", 1) + ", " +
             label("lock_device_status_code", "BitEnumValues", 2)},
        {"text as it stands", "tag", comrt::variant(std::u16string_view(u"PT-101")), u"<%{0}>", "<PT-101>"},
        // The default general format asks for no digits: all ten of a 4-byte value show, not "4.29497E+09".
        {"whole number under the default general format", "dummy_variable_time_int", comrt::variant(comrt::ULONG{4294967295u}),
         u"%{0}", "4294967295"},
        {"float under the default general format", "temperature_damping", comrt::variant(1234567.f), u"%{0}", "1234567"},
        {"no such variable", "!none!", comrt::variant(), u"%{0} stays", "%{0} stays"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        if (session().find(r.variable)) set(r.variable, r.value);
        EXPECT_EQ(filled(b, r.text, r.variable), r.expected);
    }
}

TEST_F(Prompts, LabelsFollowTheChosenLanguage) {
    host::builtins& b = run();
    set("device_status", comrt::variant(comrt::BYTE{0x01}));
    EXPECT_EQ(filled(b, u"%{0}", "device_status"), label("device_status", "BitEnumValues", 1));
    session().language("fr");
    std::string french = label("device_status", "BitEnumValues", 1, "fr");
    ASSERT_NE(french, label("device_status", "BitEnumValues", 1));
    EXPECT_EQ(filled(b, u"%{0}", "device_status"), french);
}

// A kt piece's stretch left untranscribed shows without the ".b." and ".e." that enclose it.
TEST_F(Prompts, AnUntranscribedStretchShowsWithoutItsMarkers) {
    host::builtins& b = run();
    const json units = attributes("pressure_units");
    for (const json& e : units.at("TypeInfo").at("EnumValues")) {
        std::string kt = piece(e.at("value").at("Description"), "kt");
        if (kt.find(".b.") == std::string::npos) continue;
        set("pressure_units", comrt::variant(static_cast<comrt::SHORT>(e.at("key").get<int>())));
        session().language("kt");
        for (const char* marker : {".b.", ".e."})
            for (auto at = kt.find(marker); at != std::string::npos; at = kt.find(marker)) kt.erase(at, 3);
        EXPECT_EQ(filled(b, u"in %{0}:", "pressure_units"), "in " + kt + ":");
        return;
    }
    FAIL() << "no unit label with an untranscribed stretch";
}

// get_dev_var_value: what does not fit is refused and asked for again; the variable keeps its value until an
// answer fits, and takes the value behind a chosen label.
TEST_F(Prompts, DeviceValuesAreCheckedAndAskedForAgain) {
    run();
    struct row {
        const char* what;
        const char* variable;
        comrt::variant before;
        std::vector<std::string> answers;
        std::size_t asked;
        comrt::variant after;
    };
    const row rows[] = {
        {"a choice by its number", "pressure_units", comrt::variant(comrt::SHORT{1}), {"99", "x", "1"}, 3,
         comrt::variant(comrt::LONG{2})},
        {"ok keeps the choice", "pressure_units", comrt::variant(comrt::SHORT{6}), {"ok"}, 1,
         comrt::variant(comrt::SHORT{6})},
        {"a number for a float", "pressure_value", comrt::variant(1.0f), {"abc", "2.5"}, 2, comrt::variant(2.5f)},
        {"text of its size at most", "tag", comrt::variant(std::u16string_view(u"A")), {"TOO-LONG-TAG", "B-2"}, 2,
         comrt::variant(std::u16string_view(u"B-2"))},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        set(r.variable, r.before);
        host::scripted_operator user(r.answers);
        session().answer_with(&user);
        comrt::LONG result = -1;
        ASSERT_EQ(b_->get_dev_var_value(bstr(u"Value?").get(), nullptr, bstr(comrt::to_utf16(r.variable)).get(),
                                        &result),
                  comrt::S_OK);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(user.prompts().size(), r.asked);
        EXPECT_EQ(user.left(), 0u);
        for (std::size_t i = 1; i < r.asked; ++i) EXPECT_FALSE(user.prompts()[i].refused.empty());
        comrt::variant v = session().value(r.variable);
        EXPECT_EQ(comrt::VarCmp(&v, &r.after), comrt::VARCMP_EQ) << host::to_json(static_cast<const comrt::VARIANT&>(v)).dump();
    }
    session().answer_with(nullptr);
}

// Every type's entry against what its variable can hold: size and sign, a lone minimum or maximum, decimal
// numbers only, a text's length in characters and its character set. An entry that is refused is asked for
// again (here answered by the escape that aborts), and the variable keeps its value.
TEST_F(Prompts, EachTypeTakesOnlyWhatItsVariableCanHold) {
    run();
    auto text = [](std::u16string_view t) { return comrt::variant(t); };
    auto whole = [](double d) {
        comrt::variant v;
        v.vt = comrt::VT_R8;
        v.dblVal = d;
        return v;
    };
    struct row {
        const char* variable;
        std::string typed;
        std::optional<comrt::variant> stored;  // none: refused
        std::string refusal = {};              // part of the reason shown
    };
    const row rows[] = {
        {"polling_address", "63", whole(63)},  // maximum 63 and no minimum
        {"polling_address", "64", {}, "outside 0 to 63"},
        {"polling_address", "200", {}, "outside 0 to 63"},
        {"polling_address", "0x3F", {}, "no finite decimal number"},
        {"polling_address", "-1", {}, "outside 0 to 63"},
        {"universal_revision", "3", {}, "outside 7 to 255"},  // minimum 7 and no maximum
        {"universal_revision", "255", whole(255)},
        {"universal_revision", "256", {}, "outside 7 to 255"},
        {"scaled_max_index", "-128", whole(-128)},  // INTEGER of 1 byte
        {"scaled_max_index", "-129", {}, "outside -128 to 127"},
        {"scaled_max_index", "1.5", {}, "not a whole number"},
        {"config_change_counter", "65535", whole(65535)},
        {"config_change_counter", "65536", {}, "outside 0 to 65535"},
        {"dummy_variable_unsigned_3", "16777215", whole(16777215)},
        {"dummy_variable_unsigned_3", "16777216", {}, "outside 0 to 16777215"},
        {"dummy_variable_time_int", "4294967295", whole(4294967295.0)},
        {"dummy_variable_time_int", "2147483648", whole(2147483648.0)},
        {"dummy_variable_time_int", "1e3", whole(1000)},
        {"dummy_variable_time_int", "4294967296", {}, "outside 0 to 4294967295"},
        {"loop_flags", "255", whole(255)},  // BIT_ENUMERATED of 1 byte
        {"loop_flags", "1.5", {}, "not a whole number"},
        {"loop_flags", "-7", {}, "outside 0 to 255"},
        {"loop_flags", "1e30", {}, "outside 0 to 255"},
        {"date", "2024-02-29", whole(0x1D027C)},  // day, month and year - 1900, a byte each
        {"date", "2023-02-29", {}, "no such date: February 2023 has days 01 to 28"},
        {"date", "920189", {}, "not a date YYYY-MM-DD"},
        {"loopCurrent", "2.5", comrt::variant(2.5f)},
        {"loopCurrent", "3.4028235e38", comrt::variant(std::numeric_limits<float>::max())},
        {"loopCurrent", "1e39", {}, "outside -3.4028235e38 to 3.4028235e38"},
        {"loopCurrent", "1e-50", {}, "too small for a 4-byte float"},
        {"loopCurrent", "1e-45", comrt::variant(std::numeric_limits<float>::denorm_min())},  // the smallest float
        {"loopCurrent", "nan", {}, "no finite decimal number"},
        {"loopCurrent", "inf", {}, "no finite decimal number"},
        {"loopCurrent", "0x1p5", {}, "no finite decimal number"},
        {"scaled_units_string_short", "A", text(u"A")},  // a unit, not an abort
        {"scaled_units_string_short", "\u20AC\u20AC\u20AC\u20AC\u20AC", {}, "is not a character of ISO Latin-1 text"},
        {"scaled_units_string_short", "\u00B0C/\u00B5s", text(u"\u00B0C/\u00B5s")},  // 5 characters, 7 bytes
        {"scaled_units_string_short", "abcdef", {}, "longer than 5 characters"},
        {"tag", "abc", text(u"ABC")},  // packed text is upper case
        {"tag", "abc~{}", {}, "\"~\" is not a character of packed text"},
        {"tag", "ABCDEFGHI", {}, "longer than 8 characters"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.variable) + " " + r.typed);
        set(r.variable, comrt::variant(std::u16string_view(u"before")));
        host::scripted_operator user({r.typed, "\\a"});
        session().answer_with(&user);
        comrt::LONG result = 5;
        ASSERT_EQ(b_->get_dev_var_value(bstr(u"Value?").get(), nullptr, bstr(comrt::to_utf16(r.variable)).get(), &result),
                  comrt::S_OK);
        session().answer_with(nullptr);
        comrt::variant v = session().value(r.variable);
        if (r.stored) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(user.prompts().size(), 1u);
            EXPECT_EQ(comrt::VarCmp(&v, &*r.stored), comrt::VARCMP_EQ) << host::to_json(static_cast<const comrt::VARIANT&>(v)).dump();
        } else {
            EXPECT_EQ(result, -1);
            ASSERT_EQ(user.prompts().size(), 2u);
            EXPECT_NE(user.prompts()[1].refused.find(r.refusal), std::string::npos) << user.prompts()[1].refused;
            EXPECT_EQ(v.vt, comrt::VT_BSTR) << "the variable keeps its value";
        }
    }
}

// A local's entry and a list choice are refused and asked again like a variable's: never a failed call.
TEST_F(Prompts, LocalsAndListChoicesAreRefusedAndAskedAgain) {
    run();
    host::scripted_operator user({"1e39", "nan", "0x10", "-2.5", "3", "-1", "abc", "1"});
    session().answer_with(&user);
    float local = 7.0f;
    comrt::VARIANT ref;
    comrt::VariantInit(&ref);
    ref.vt = comrt::VT_BYREF | comrt::VT_R4;
    ref.pfltVal = &local;
    comrt::LONG result = 5;
    ASSERT_EQ(b_->get_local_var_value(bstr(u"How much?").get(), nullptr, &ref, &result), comrt::S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(local, -2.5f);
    ASSERT_EQ(b_->select_from_list(bstr(u"Which?").get(), nullptr, bstr(u"a;b").get(), &result), comrt::S_OK);
    EXPECT_EQ(result, 1);
    session().answer_with(nullptr);
    std::vector<std::string> refused;
    for (const host::prompt& p : user.prompts()) refused.push_back(p.refused);
    EXPECT_EQ(refused, (lines{"", "\"1e39\": outside -3.4028235e38 to 3.4028235e38", "\"nan\": no finite decimal number",
                              "\"0x10\": no finite decimal number", "", "\"3\": not one of 0 to 1",
                              "\"-1\": not one of 0 to 1",
                              "\"abc\": neither one of 0 to 1 nor the text of an option"}));
}

// At the terminal an acknowledge goes on with Enter, ok, y or yes, aborts with an abort word, and refuses
// anything else with what to type.
TEST_F(Prompts, AnAcknowledgeTakesOnlyAConfirmationOrAnAbort) {
    run();
    struct row {
        std::string typed;
        comrt::LONG result;
        std::size_t asked;
    };
    const row rows[] = {{"no\n\n", 0, 2}, {"\n", 0, 1}, {"ok\n", 0, 1}, {"YES\n", 0, 1}, {"abort\n", -1, 1}, {"no\n", -1, 2}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        std::istringstream in(r.typed);
        std::ostringstream out;
        host::terminal_operator user(in, out);
        session().answer_with(&user);
        comrt::LONG result = 5;
        ASSERT_EQ(b_->acknowledge(bstr(u"Reset?").get(), nullptr, &result), comrt::S_OK);
        session().answer_with(nullptr);
        EXPECT_EQ(result, r.result);
        std::size_t asked = 0;
        for (std::size_t at = out.str().find("Reset?"); at != std::string::npos; at = out.str().find("Reset?", at + 1)) ++asked;
        EXPECT_EQ(asked, r.asked) << out.str();
        if (r.asked > 1) {
            EXPECT_NE(out.str().find("refused \"no\": Enter, ok, y or yes goes on"), std::string::npos) << out.str();
        }
    }
}

// A placeholder shows the value's own width, and a response code's text the chosen language's piece.
TEST_F(Prompts, PlaceholdersKeepTheValuesWidthAndResponseTextsFollowTheLanguage) {
    host::builtins& b = run();
    comrt::variant big;
    big.vt = comrt::VT_UI4;
    big.ulVal = 3000000000u;
    set("dummy_variable_time_int", big);
    EXPECT_EQ(filled(b, u"%[d]{0}", "dummy_variable_time_int"), "3000000000");
    std::string french;
    const json command = attributes("write_device_variable");
    for (const json& code : command.at("ResponseCodes"))
        if (code.at("Value") == 7) french = piece(code.at("Description"), "fr");
    ASSERT_FALSE(french.empty());
    session().language("fr");
    host::scripted_operator user({});
    session().answer_with(&user);
    ASSERT_EQ(b_->display_response_status(79, 7), comrt::S_OK);
    session().answer_with(nullptr);
    ASSERT_EQ(user.prompts().size(), 1u);
    EXPECT_EQ(user.prompts()[0].text, french);
}

// A list's option is picked by its number or by its text, compared as labels are (in any case, blanks around an
// option aside); a number is always the index, and the abort words abort even where an option reads as one.
TEST_F(Prompts, AnOptionIsPickedByItsNumberOrByItsTextInAnyCase) {
    run();
    struct row {
        std::vector<std::string> typed;
        comrt::LONG result;  // the option's index, -1: aborted
        std::size_t refused;
    };
    const row rows[] = {
        {{"yes"}, 0, 0},  {{"NO"}, 1, 0},         {{"read NEW value"}, 2, 0}, {{"1"}, 1, 0},
        {{"4"}, 4, 0},    {{"a"}, -1, 0},         {{"\\a"}, -1, 0},           {{"maybe", "1"}, 1, 1},
        {{"5", "a"}, -1, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed.front());
        host::scripted_operator user(r.typed);
        session().answer_with(&user);
        comrt::LONG result = 7;
        const auto options = bstr(u"Yes;No; Read new value;A;1");
        ASSERT_EQ(b_->select_from_list(bstr(u"Which?").get(), nullptr, options.get(), &result), comrt::S_OK);
        session().answer_with(nullptr);
        EXPECT_EQ(result, r.result);
        EXPECT_EQ(user.prompts().size(), r.refused + 1);
    }
    // An enumeration's label in the language read, or in English, in capitals.
    session().language("fr");
    auto capitals = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    const json entries = attributes("alarm_selection_code").at("TypeInfo").at("EnumValues");
    struct entry {
        std::string typed;
        int value;
    };
    const entry typed[] = {{capitals(label("alarm_selection_code", "EnumValues", 1)), 1},
                           {label("alarm_selection_code", "EnumValues", 251, "fr"), 251},
                           {"1", entries.at(1).at("key").get<int>()}};
    for (const entry& e : typed) {
        SCOPED_TRACE(e.typed);
        set("alarm_selection_code", comrt::variant(comrt::BYTE{0}));
        host::scripted_operator user({e.typed});
        session().answer_with(&user);
        comrt::LONG result = 7;
        ASSERT_EQ(b_->get_dev_var_value(bstr(u"Alarm?").get(), nullptr, bstr(u"alarm_selection_code").get(), &result),
                  comrt::S_OK);
        session().answer_with(nullptr);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(host::number_in(session().value("alarm_selection_code")), e.value);
    }
}

TEST_F(Prompts, AChoiceOffersTheEnumerationsLabelsInItsOrder) {
    run();
    host::scripted_operator user({"abort"});
    session().answer_with(&user);
    comrt::LONG result = 0;
    ASSERT_EQ(b_->get_dev_var_value(bstr(u"Unit?").get(), nullptr, bstr(u"pressure_units").get(), &result), comrt::S_OK);
    session().answer_with(nullptr);
    EXPECT_EQ(result, -1);
    std::vector<std::string> labels;
    const json units = attributes("pressure_units");
    for (const json& e : units.at("TypeInfo").at("EnumValues"))
        labels.push_back(piece(e.at("value").at("Description")));
    ASSERT_EQ(user.prompts().size(), 1u);
    EXPECT_EQ(user.prompts()[0].options, labels);
}

}  // namespace
