// The ending and cancel methods through a host session on the built library: their attributes, the exact
// calls of each run, what the user sees, aborts during their message, a failure injected into every host
// call of each; and the session's side of a run (the builtins' commands against the simulated device).
#include <string>
#include <vector>

#include "fixture.h"
#include "host/method_run.h"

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
        ASSERT_EQ(user.shown().size(), 1u);
        EXPECT_EQ(user.shown()[0].what, m.kind);
        EXPECT_EQ(user.shown()[0].text, m.text);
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

}  // namespace
