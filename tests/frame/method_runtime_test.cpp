// The method runtime on a small hand-built world: three method items whose bodies the library has (the
// ending methods), a method "outer" whose body each test writes on the runtime, and a host that answers
// the builtins from maps. Exact host-call sequences, the abort epilogue, the locals handed over at each
// prompt, the value conversions, and a failure injected into every host call of a run.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "fault_harness.h"
#include "frame/method_runtime.h"
#include "host/builtins.h"
#include "host/byte_array.h"
#include "host_fixture.h"
#include "method_steps.h"

namespace {

using namespace comrt;
using namespace hostapi;
using host_testing::HostTest;
using t88::method_run;
using t88::no_ids;
using t88::prompt_ids;
using t88::status_local;
using lines = std::vector<std::string>;

// A method body written on the runtime, as the library writes one.
using body = std::function<void(const t88::item_context&, BSTR*, IDDItem**, VARIANT_BOOL*)>;

// The host side of the world: items, a user who answers through `respond`, device variables in `values`,
// response codes by command in `codes`.
class method_world final : public host::method_host {
public:
    // Registers itself with the model as the host of method runs, so every GetBuiltins a run makes
    // calls back into `started` and the maps here. It then adds the three methods whose bodies the
    // library has, plus "outer".
    method_world() {
        table = make_object<host::item_table>();
        reporter = make_object<host::error_reporter>();
        model = make_object<host::component_model>(table, reporter);
        kernel = make_object<host::kernel>(table);
        model->serve_method_runs(this);
        for (auto name : {u"method_complete", u"method_cancelled", u"return_to_auto", u"outer"})
            add_method(name);
    }
    ~method_world() {
        // Unregisters before anything else is torn down, so no run can call back into a world that
        // is half destroyed. The kept builtins are dropped before the table is emptied.
        model->serve_method_runs(nullptr);
        runs.clear();
        table->clear();
    }

    void add_method(std::u16string_view name) {
        // Builds a method item whose item reference carries the name and the METHOD kind, then
        // adds its generic item to the table.
        auto m = new_method_item(name);
        com_ptr<IDDItem> g;
        check(m->get_GenericItem(g.put()));
        IDDItem* raw = g.get();
        check(table->Add(&raw));
    }

    // Runs `b` as the body of "outer", as DispatchMethodBody runs a body.
    HRESULT run_outer(const body& b, bool in_abort = false) {
        // guarded turns a thrown failure into the HRESULT returned. method_run_ended is caught
        // inside, so a body that is ended early (by an abort with an empty list, for example)
        // still returns S_OK.
        return guarded([&] {
            com_ptr<IDDItem> obj;
            check(table->find(u"outer")->identity()->QueryInterface(IDDItem::iid, obj.put_void()));
            bstr name(u"outer");
            BSTR raw_name = name.get();
            IDDItem* raw_obj = obj.get();
            VARIANT_BOOL flag = in_abort ? VARIANT_TRUE : VARIANT_FALSE;
            try {
                b(ctx(), &raw_name, &raw_obj, &flag);
            } catch (const t88::method_run_ended&) {
            }
        });
    }
    // Runs a method of the library through the frame's dispatcher.
    HRESULT dispatch(std::u16string_view method, bool in_abort) {
        // Unlike run_outer, this lets the dispatcher choose the body by `method`. The object
        // passed is still the item of "outer", and method_run_ended is not caught here.
        return guarded([&] {
            com_ptr<IDDItem> obj;
            check(table->find(u"outer")->identity()->QueryInterface(IDDItem::iid, obj.put_void()));
            bstr name(method);
            BSTR raw_name = name.get();
            IDDItem* raw_obj = obj.get();
            VARIANT_BOOL flag = in_abort ? VARIANT_TRUE : VARIANT_FALSE;
            t88::DispatchMethodBody(ctx(), &raw_name, &raw_obj, &flag);
        });
    }

    t88::item_context ctx() const { return {kernel.get(), model.get()}; }

    // There is one entry per builtins object a run obtained, in start order. The epilogue's abort
    // methods therefore appear after "outer".
    std::vector<std::string> run_names() const {
        std::vector<std::string> r;
        for (auto& b : runs) r.push_back(to_utf8(b->method()));
        return r;
    }
    std::vector<std::string> prompt_texts() const {
        std::vector<std::string> r;
        for (auto& p : shown) r.push_back(p.text);
        return r;
    }

    // method_host
    host::method_operator& user() override { return user_; }
    // A variable with no entry yields an empty variant.
    variant value(std::u16string_view v) override {
        auto it = values.find(std::u16string(v));
        return it == values.end() ? variant() : it->second;
    }
    void assign(std::u16string_view v, const VARIANT& x) override { values[std::u16string(v)] = variant(x); }
    // Records every command sent. The response code comes from `codes`, and a command missing
    // there answers 0, which the response checks treat as no error.
    BYTE perform(std::int32_t command, std::optional<std::int32_t>) override {
        // The second argument is ignored.
        performed.push_back(command);
        return codes.count(command) ? codes[command] : BYTE{0};
    }
    // Produces a fixed text built from the numbers; for example, command 76 with code 128 gives
    // "command 76 code 128".
    std::u16string response_text(std::int32_t command, std::int32_t code) override {
        return to_utf16("command " + std::to_string(command) + " code " + std::to_string(code));
    }
    // An unknown name yields 0, the same value a prompt takes as no identifiers.
    SHORT variable_id(std::u16string_view v) override {
        auto it = ids.find(std::u16string(v));
        return it == ids.end() ? SHORT{0} : it->second;
    }
    std::u16string variable_name(SHORT id) override {
        // A linear search in map order, so if two names share an id, the name that sorts first
        // wins. An unknown id gives an empty string.
        for (auto& [name, i] : ids)
            if (i == id) return name;
        return {};
    }
    void started(host::builtins& b) override {
        // Takes its own reference to each builtins object, so tests can read a run's locals after
        // the run has ended. on_start runs only after the object is recorded.
        runs.push_back(com_ptr<host::builtins>::copy(&b));
        if (on_start) on_start(b);
    }

    com_ptr<host::item_table> table;
    com_ptr<host::error_reporter> reporter;
    com_ptr<host::component_model> model;
    com_ptr<host::kernel> kernel;
    std::map<std::u16string, variant> values;
    std::map<std::u16string, SHORT> ids;
    std::map<std::int32_t, BYTE> codes;
    std::vector<std::int32_t> performed;
    std::vector<host::prompt> shown;
    std::vector<com_ptr<host::builtins>> runs;
    // By default every prompt gets a default answer, which does not abort.
    std::function<host::answer(const host::prompt&)> respond = [](const host::prompt&) { return host::answer{}; };
    std::function<void(host::builtins&)> on_start;

private:
    static com_ptr<IDDMethod> new_method_item(std::u16string_view name) {
        // The method item is created through its class ID and given an item reference built from
        // the name and the METHOD kind.
        auto m = create<IDDMethod>(CLSID_DDMethod);
        auto r = create<IDDItemRef>(CLSID_DDItemRef);
        bstr n(name);
        BSTR raw = n.get();
        LONG kind = value_of(ItemKind::METHOD);
        check(r->Init(&raw, &kind));
        IDDItemRef* rr = r.get();
        check(m->putref_ItemRef(&rr));
        return m;
    }

    struct recording_user final : host::method_operator {
        explicit recording_user(method_world& w) : w(w) {}
        // The prompt is recorded before `respond` runs, so a prompt whose answer throws still
        // appears in `shown`.
        host::answer ask(const host::prompt& p) override {
            w.shown.push_back(p);
            return w.respond(p);
        }
        method_world& w;
    } user_{*this};
};

// Answers every prompt with an abort, including the prompts of abort methods.
host::answer abort_at(const host::prompt&) { return host::answer{.abort = true}; }

class MethodRuntime : public HostTest {
protected:
    // Each test gets a fresh world. The reset after construction keeps the world's building out of
    // later traces.
    void SetUp() override {
        HostTest::SetUp();
        world = std::make_unique<method_world>();
        host::reset();
    }
    void TearDown() override {
        world.reset();
        HostTest::TearDown();
    }

    // The calls of one run of `b`, without the host's own work; the run's result in `hr`.
    lines trace_outer(const body& b, HRESULT& hr, bool in_abort = false) {
        // The world is reset before and after recording. record_nested(false) leaves out the calls
        // the host makes inside its own work, so only the runtime's calls remain.
        host::reset();
        host::record_nested(false);
        host::start_recording();
        hr = world->run_outer(b, in_abort);
        host::stop_recording();
        auto r = host::take_lines();
        host::reset();
        return r;
    }

    std::unique_ptr<method_world> world;
};

// The lines after the run has its builtins object.
lines after_builtins(const lines& all) {
    // Cuts at the first GetBuiltins only; the GetBuiltins lines of later abort-method runs stay in
    // the result. If no such line is found, the whole list comes back.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].starts_with("IDDComponentModel.GetBuiltins(")) return lines(all.begin() + i + 1, all.end());
    return all;
}

const std::string no_ids_arg = "I2 0";

// ---- the abort epilogue ---------------------------------------------------------------------------------------

TEST_F(MethodRuntime, AnAbortRunsTheListInOrderUnderTheirOwnNamesThenResolvesEachAndSkipsTheRest) {
    // Only "Go?" aborts. The abort methods' own prompts, "Method Complete" and "Method
    // Cancelled.", get ordinary answers.
    world->respond = [](const host::prompt& p) { return host::answer{.abort = p.text == "Go?"}; };
    HRESULT hr = E_FAIL;
    // The trace shows the epilogue's steps. Each listed method is found in the table and gets
    // builtins under its own name, in list order. After all have run, the list is read again and
    // each entry is resolved through the kernel. "never shown" is never reached.
    auto calls = trace_outer(
        [](auto& c, auto n, auto o, auto a) {
            method_run m(c, n, o, a);
            m.add_abort_method(u"method_complete");
            m.add_abort_method(u"method_cancelled");
            m.acknowledge(u"Go?");
            m.acknowledge(u"never shown");
        },
        hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(calls, (lines{
                         "IDDComponentModel.GetBuiltins(outer/METHOD, \"outer\")",
                         "IDDBuiltins.add_abort_method(\"method_complete\")",
                         "IDDBuiltins.add_abort_method(\"method_cancelled\")",
                         "create Collection",
                         "IDDBuiltins.SetLocals(Collection[0])",
                         "IDDBuiltins.acknowledge(\"Go?\", I2 0)",
                         "IDDBuiltins.get_Aborted()",
                         "IDDBuiltins.get_AbortMethods()",
                         "IDDItemRefList._NewEnum()",
                         "IDDComponentModel.get_Items()",
                         "IDDItemTable.Find(method_complete/METHOD)",
                         "IDDItem.get_Method()",
                         "IDDItemRef.get_Name()",
                         "IDDComponentModel.GetBuiltins(outer/METHOD, \"method_complete\")",
                         "create Collection",
                         "IDDBuiltins.SetLocals(Collection[0])",
                         "IDDBuiltins.delay(1, \"Method Complete\", I2 0)",
                         "IDDBuiltins.get_Aborted()",
                         "IDDComponentModel.get_Items()",
                         "IDDItemTable.Find(method_cancelled/METHOD)",
                         "IDDItem.get_Method()",
                         "IDDItemRef.get_Name()",
                         "IDDComponentModel.GetBuiltins(outer/METHOD, \"method_cancelled\")",
                         "create Collection",
                         "IDDBuiltins.SetLocals(Collection[0])",
                         "IDDBuiltins.acknowledge(\"Method Cancelled.\", I2 0)",
                         "IDDBuiltins.get_Aborted()",
                         "IDDBuiltins.get_AbortMethods()",
                         "IDDItemRefList._NewEnum()",
                         "IDDKernel.ResolveMethod(method_complete/METHOD)",
                         "IDDKernel.ResolveMethod(method_cancelled/METHOD)",
                     }));
    EXPECT_EQ(world->prompt_texts(), (lines{"Go?", "Method Complete", "Method Cancelled."}));
}

// Abort methods run with InAbort true: aborted themselves, with a list of their own, they carry on to their end
// and start nothing.
TEST_F(MethodRuntime, AbortMethodsThatAreAbortedCarryOnAndNeverStartAbortMethods) {
    // Every prompt aborts. For runs other than "outer", on_start also replaces the run's own list
    // and aborts it. Even so, each abort method shows its prompt, and neither return_to_auto nor a
    // second method_cancelled ever starts.
    world->respond = abort_at;
    world->on_start = [](host::builtins& b) {
        if (b.method() == u"outer") return;
        b.abort_methods() = {u"return_to_auto", u"method_cancelled"};
        b.abort();
    };
    HRESULT hr = world->run_outer([](auto& c, auto n, auto o, auto a) {
        method_run m(c, n, o, a);
        m.add_abort_method(u"method_complete");
        m.add_abort_method(u"method_cancelled");
        m.process_abort();
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(world->run_names(), (lines{"outer", "method_complete", "method_cancelled"}));
    EXPECT_EQ(world->prompt_texts(), (lines{"Method Complete", "Method Cancelled."}));
}

TEST_F(MethodRuntime, ABodyRunWithInAbortTrueChecksAfterEveryAbortableBuiltinAndGoesOnToItsEnd) {
    // on_start puts method_complete on the list of every run. Because the body runs with InAbort
    // true, that list is never read and method_complete never runs.
    world->respond = abort_at;
    world->on_start = [](host::builtins& b) { b.abort_methods() = {u"method_complete"}; };
    HRESULT hr = E_FAIL;
    // Every prompt here aborts. The trace shows that process_abort, the acknowledge and
    // send_command are each followed by a get_Aborted check and that the body still reaches its
    // end. No get_AbortMethods call is made.
    auto calls = trace_outer(
        [](auto& c, auto n, auto o, auto a) {
            method_run m(c, n, o, a);
            m.process_abort();
            m.acknowledge(u"still here");
            m.send_command(3);
        },
        hr, true);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(after_builtins(calls), (lines{
                                         "IDDBuiltins.process_abort()",
                                         "IDDBuiltins.get_Aborted()",
                                         "create Collection",
                                         "IDDBuiltins.SetLocals(Collection[0])",
                                         "IDDBuiltins.acknowledge(\"still here\", I2 0)",
                                         "IDDBuiltins.get_Aborted()",
                                         "IDDBuiltins.send_command(3)",
                                         "IDDBuiltins.get_Aborted()",
                                     }));
    EXPECT_EQ(world->run_names(), lines{"outer"});
}

TEST_F(MethodRuntime, AFailingAbortMethodLeavesTheNextUnrunAndItsFailureEndsTheAbortedRun) {
    constexpr HRESULT failure = testing_support::injected_failure;
    // "Go?" aborts the run. The first abort method's "Method Complete" prompt, which is its delay,
    // then throws the injected failure.
    world->respond = [](const host::prompt& p) -> host::answer {
        if (p.text == "Method Complete") throw hresult_error(failure);
        return {.abort = true};
    };
    HRESULT hr = S_OK;
    auto calls = trace_outer(
        [](auto& c, auto n, auto o, auto a) {
            method_run m(c, n, o, a);
            m.add_abort_method(u"method_complete");
            m.add_abort_method(u"method_cancelled");
            m.acknowledge(u"Go?");
        },
        hr);
    EXPECT_EQ(hr, failure);
    EXPECT_EQ(world->run_names(), (lines{"outer", "method_complete"}));
    // The failing delay is the last call recorded. method_cancelled is never looked up, and the
    // epilogue's resolve step never happens.
    EXPECT_EQ(calls.back(), "IDDBuiltins.delay(1, \"Method Complete\", I2 0)");
}

TEST_F(MethodRuntime, AnAbortWithAnEmptyListEndsTheBodyAtOnce) {
    HRESULT hr = E_FAIL;
    // With nothing on the list, the abort reads the list twice, once to run it and once to resolve
    // it, and both reads find nothing. The body then ends, so the acknowledge is never made.
    auto calls = trace_outer(
        [](auto& c, auto n, auto o, auto a) {
            method_run m(c, n, o, a);
            m.process_abort();
            m.acknowledge(u"never shown");
        },
        hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(after_builtins(calls), (lines{"IDDBuiltins.process_abort()", "IDDBuiltins.get_Aborted()",
                                            "IDDBuiltins.get_AbortMethods()", "IDDItemRefList._NewEnum()",
                                            "IDDBuiltins.get_AbortMethods()", "IDDItemRefList._NewEnum()"}));
    EXPECT_TRUE(world->shown.empty());
}

// A fault found after the body changed the device: the list as it stands runs (not when the body is itself an
// abort method), then the run ends with the fault's code, not as an aborted run.
TEST_F(MethodRuntime, AFailureAfterTheAbortMethodsRunsTheListThenEndsTheRunWithItsCode) {
    // The same world serves both passes, so the runs and prompts of the first pass are cleared
    // before the second.
    for (bool in_abort : {false, true}) {
        SCOPED_TRACE(in_abort ? "in abort" : "run by the host");
        world->runs.clear();
        world->shown.clear();
        HRESULT hr = S_OK;
        trace_outer(
            [](auto& c, auto n, auto o, auto a) {
                method_run m(c, n, o, a);
                m.add_abort_method(u"method_cancelled");
                m.add_abort_method(u"return_to_auto");
                m.fail_after_abort_methods(DISP_E_OVERFLOW);
            },
            hr, in_abort);
        // In both cases the result is the fault's code, not S_OK. Only the host-run body goes
        // through its list first.
        EXPECT_EQ(hr, DISP_E_OVERFLOW);
        EXPECT_EQ(world->run_names(), in_abort ? (std::vector<std::string>{"outer"})
                                               : (std::vector<std::string>{"outer", "method_cancelled",
                                                                           "return_to_auto"}));
    }
}

// ---- what answers no object, or the wrong one ---------------------------------------------------------------

// A component model whose GetBuiltins answers with whatever the test gives it.
class builtins_stub final : public implements<builtins_stub, IDDComponentModel> {
public:
    builtins_stub(com_ptr<IDDComponentModel> real, com_ptr<IDispatch> answer)
        : real_(std::move(real)), answer_(std::move(answer)) {}
    // Ignores its arguments and hands out answer_ with a reference of its own taken through the
    // copy. A null answer_ comes back as a null result with S_OK.
    HRESULT GetBuiltins(IDDItem**, BSTR*, IDispatch** result) override {
        *result = com_ptr<IDispatch>(answer_).detach();
        return S_OK;
    }
    // Lookups of items and of the error reporter go to the real model, so only GetBuiltins is
    // replaced.
    HRESULT get_Items(IDDItemTable** result) override { return real_->get_Items(result); }
    HRESULT get_ErrorReporter(IDDErrorReporter** result) override { return real_->get_ErrorReporter(result); }

private:
    com_ptr<IDDComponentModel> real_;
    com_ptr<IDispatch> answer_;
};

TEST_F(MethodRuntime, ABuiltinsObjectThatIsMissingOrOfAnotherKindEndsTheRun) {
    struct row {
        const char* what;
        com_ptr<IDispatch> answer;
        HRESULT expected;
    };
    // A missing object ends the run with E_POINTER. An object that is not a builtins object, here
    // an item reference, ends it with DISP_E_TYPEMISMATCH. In both cases no prompt is shown.
    const row rows[] = {
        {"no object", nullptr, E_POINTER},
        {"an item reference", create<IDispatch>(CLSID_DDItemRef), DISP_E_TYPEMISMATCH},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        auto stub = make_object<builtins_stub>(com_ptr<IDDComponentModel>::copy(world->model.get()), r.answer);
        t88::item_context c{world->kernel.get(), stub.get()};
        // The method object is null here. The run still gets as far as asking the stub for
        // builtins.
        IDDItem* obj = nullptr;
        bstr name(u"outer");
        BSTR raw = name.get();
        VARIANT_BOOL flag = VARIANT_FALSE;
        HRESULT hr = guarded([&] {
            method_run m(c, &raw, &obj, &flag);
            m.acknowledge(u"never shown");
        });
        EXPECT_EQ(hr, r.expected);
        EXPECT_TRUE(world->shown.empty());
    }
}

TEST_F(MethodRuntime, AnAbortMethodTheItemTableDoesNotKnowEndsTheRunWithEPointer) {
    // The unknown name comes first on the list. Its failed lookup ends the run with E_POINTER
    // before method_complete can start.
    HRESULT hr = world->run_outer([](auto& c, auto n, auto o, auto a) {
        method_run m(c, n, o, a);
        m.add_abort_method(u"no_such_method");
        m.add_abort_method(u"method_complete");
        m.process_abort();
    });
    EXPECT_EQ(hr, E_POINTER);
    EXPECT_EQ(world->run_names(), lines{"outer"});
}

// ---- the skeleton and the locals ------------------------------------------------------------------------------

TEST_F(MethodRuntime, TheStatusBufferIsCreatedAndSizedBeforeTheBuiltinsAreObtained) {
    HRESULT hr = E_FAIL;
    // A body that only declares the status local makes exactly three calls: the buffer is created
    // and sized to 3 before GetBuiltins. Ending normally reads no abort list.
    auto calls = trace_outer([](auto& c, auto n, auto o, auto a) { method_run m(c, n, o, a, {status_local}); }, hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(calls, (lines{"create DDByteArray", "IDDByteArray.put_Size(3)",
                            "IDDComponentModel.GetBuiltins(outer/METHOD, \"outer\")"}));
}

// The entry of one local in a collection handed over, by key and by position.
variant entry(_Collection* c, std::u16string_view key) {
    variant k(key), v;
    check(c->Item(&k, &v));
    return v;
}
// Looks up a local by position; positions start at 1, as the checks below show.
variant entry(_Collection* c, LONG position) {
    variant k(position), v;
    check(c->Item(&k, &v));
    return v;
}

TEST_F(MethodRuntime, EveryPromptHandsOverTheLocalsAsTheyStandThenInTheirOrderStatusFirst) {
    // Identifier 12 names "pressure", whose value is 2.5. The second prompt reaches it through
    // position 1 of var_id.
    world->ids[u"pressure"] = 12;
    world->values[u"pressure"] = variant(2.5);
    host::builtins* outer = nullptr;
    world->on_start = [&](host::builtins& b) { outer = &b; };
    IDDByteArray* status_seen = nullptr;
    HRESULT hr = world->run_outer([&](auto& c, auto n, auto o, auto a) {
        LONG choice = 7;
        float fLow = 1.5f;
        prompt_ids var_id(2);
        // The locals are registered by reference. At each prompt the runtime copies their values
        // as they stand into a new collection and hands it over, and `outer` keeps every
        // collection handed over.
        method_run m(c, n, o, a, {status_local, {u"choice", choice}, {u"fLow", fLow}, {u"var_id", var_id}});
        var_id.set(1, m.GetVariableId(u"pressure"));
        m.acknowledge(u"first %{fLow} at %{choice}");
        choice = -3;
        fLow = 2.25f;
        var_id.set(0, -2);
        // Position 1 of var_id holds 12, which names pressure with value 2.5. Formatted with
        // %[.3f], that gives "second 2.500". The first prompt fills %{fLow} and %{choice} from the
        // locals by name.
        m.acknowledge(u"second %[.3f]{1}", var_id);
    });
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->locals().size(), 2u);
    struct expected {
        LONG choice;
        float fLow;
        LONG id0;
    };
    const expected at[] = {{7, 1.5f, 0}, {-3, 2.25f, -2}};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE("prompt " + std::to_string(k));
        _Collection* c = outer->locals()[k].get();
        LONG count = 0;
        check(c->Count(&count));
        EXPECT_EQ(count, 4);
        variant status = entry(c, u"status"), choice = entry(c, u"choice"), fLow = entry(c, u"fLow"),
                var_id = entry(c, u"var_id");
        EXPECT_EQ(status.vt, VT_DISPATCH);
        auto* buffer = host::object_as<host::byte_array>(status.pdispVal);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->size(), 3);
        if (k == 0) status_seen = static_cast<IDDByteArray*>(buffer);
        // Every collection holds the same status buffer object, not a fresh copy per prompt.
        EXPECT_EQ(static_cast<IDDByteArray*>(buffer), status_seen) << "the same buffer at every prompt";
        ASSERT_EQ(choice.vt, VT_I4);
        EXPECT_EQ(choice.lVal, at[k].choice);
        ASSERT_EQ(fLow.vt, VT_R4);
        EXPECT_EQ(fLow.fltVal, at[k].fLow);
        // An id array is handed over as a SAFEARRAY of 32-bit integers. The SHORT -2 therefore
        // arrives as -2 and 12 as 12.
        ASSERT_EQ(var_id.vt, VT_ARRAY | VT_I4);
        LONG i0 = 0, i1 = 1, v0 = 0, v1 = 0;
        check(SafeArrayGetElement(var_id.parray, &i0, &v0));
        check(SafeArrayGetElement(var_id.parray, &i1, &v1));
        EXPECT_EQ(v0, at[k].id0);
        EXPECT_EQ(v1, 12);
        // Positions follow the list: status, choice, fLow, var_id.
        EXPECT_EQ(entry(c, LONG{1}).pdispVal, status.pdispVal);
        EXPECT_EQ(entry(c, LONG{2}).lVal, at[k].choice);
        EXPECT_EQ(entry(c, LONG{3}).fltVal, at[k].fLow);
        EXPECT_EQ(entry(c, LONG{4}).vt, VT_ARRAY | VT_I4);
    }
    EXPECT_EQ(world->prompt_texts(), (lines{"first 1.5 at 7", "second 2.500"}));
}

TEST_F(MethodRuntime, PromptsPassTheNoIdsValueOrTheirIdArrayByReference) {
    HRESULT hr = E_FAIL;
    auto calls = trace_outer(
        [](auto& c, auto n, auto o, auto a) {
            prompt_ids ids(2);
            method_run m(c, n, o, a);
            m.delay(3, u"");
            m.acknowledge(u"%{0}", ids);
        },
        hr);
    EXPECT_EQ(hr, S_OK);
    // Without ids, the prompt receives the I2 value 0. With ids, it receives the array by
    // reference, with length 2. A collection is created and handed over before each prompt, even
    // though it has no entries here.
    EXPECT_EQ(after_builtins(calls), (lines{"create Collection", "IDDBuiltins.SetLocals(Collection[0])",
                                            "IDDBuiltins.delay(3, \"\", I2 0)", "IDDBuiltins.get_Aborted()",
                                            "create Collection", "IDDBuiltins.SetLocals(Collection[0])",
                                            "IDDBuiltins.acknowledge(\"%{0}\", BYREF|ARRAY|I4[2])",
                                            "IDDBuiltins.get_Aborted()"}));
}

// Results of prompts reach the body after the abort check; aborted there, the statement stores nothing.
TEST_F(MethodRuntime, AnswersReachTheLocalsThroughTheirReferencesAndOnlyWhenTheRunGoesOn) {
    struct row {
        const char* what;
        host::answer given;
        LONG choice;
        float value;
    };
    // "Yes; No;Maybe" is the option list. In the aborted row, both locals keep their starting
    // values of 9 and 4.0, because the run ends before anything is stored.
    const row rows[] = {
        {"first option", {.value = "2.5", .choice = 0}, 0, 2.5f},
        {"third option", {.value = "-1e3", .choice = 2}, 2, -1000.0f},
        {"aborted", {.abort = true}, 9, 4.0f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh world per row. After the loop, `shown` therefore holds the prompts of the
        // aborted row only.
        world = std::make_unique<method_world>();
        world->respond = [&](const host::prompt&) { return r.given; };
        LONG choice = 9;
        float value = 4.0f;
        HRESULT hr = world->run_outer([&](auto& c, auto n, auto o, auto a) {
            method_run m(c, n, o, a);
            m.get_local_var_value(u"value?", no_ids, value);
            choice = m.select_from_list(u"which?", no_ids, u"Yes; No;Maybe");
        });
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(choice, r.choice);
        EXPECT_EQ(value, r.value);
    }
    ASSERT_FALSE(world->shown.empty());
    // The value prompt shows the local's value before the prompt, 4.0 written as "4".
    EXPECT_EQ(world->shown.front().current, "4");
}

// ---- value conversions ----------------------------------------------------------------------------------------

TEST_F(MethodRuntime, IassignNarrowsTo16BitsAndFailsWithOverflowOutsideBeforeCallingTheHost) {
    struct row {
        LONG value;
        HRESULT expected;
    };
    // The limits of a signed 16-bit value pass. One step past either limit fails, and in that case
    // no call at all is made after GetBuiltins.
    const row rows[] = {{32767, S_OK}, {-32768, S_OK}, {0, S_OK}, {32768, DISP_E_OVERFLOW}, {-32769, DISP_E_OVERFLOW}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.value);
        world->values.clear();
        HRESULT hr = E_FAIL;
        auto calls = trace_outer(
            [&](auto& c, auto n, auto o, auto a) {
                method_run m(c, n, o, a);
                LONG local = r.value;
                m.iassign(u"target", local);
            },
            hr);
        EXPECT_EQ(hr, r.expected);
        if (r.expected == S_OK) {
            EXPECT_EQ(after_builtins(calls), lines{"IDDBuiltins.iassign(\"target\", " + std::to_string(r.value) + ")"});
            // The stored value is read as its 16-bit member.
            EXPECT_EQ(world->values[u"target"].iVal, r.value);
        } else {
            EXPECT_TRUE(after_builtins(calls).empty());
        }
    }
}

TEST(MethodConversions, DoubleToSingleRoundsToNearestAndGoesToInfinityPastTheLargestSingle) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float largest = std::numeric_limits<float>::max();
    struct row {
        double in;
        float out;
    };
    // The largest single is 0x1.fffffep127 and the next step up is 2^128, so 0x1.ffffffp127 lies
    // exactly halfway between them. Below the midpoint, 0x1.fffffefp127 rounds down to the largest
    // single. At the midpoint, ties to even pick 2^128, which is infinity. 1e-50 underflows to 0.
    const row rows[] = {
        {0.1, 0.1f},
        {-2.5, -2.5f},
        {static_cast<double>(largest), largest},
        {0x1.fffffefp127, largest},  // above the largest single, rounds down to it
        {0x1.ffffffp127, inf},       // halfway: ties to even, which is infinity
        {-0x1.ffffffp127, -inf},
        {1e300, inf},
        {-1e300, -inf},
        {1e-50, 0.0f},
    };
    for (const row& r : rows) EXPECT_EQ(t88::to_single(r.in), r.out) << r.in;
    // NaN goes through the conversion as NaN rather than as a fault.
    EXPECT_TRUE(std::isnan(t88::to_single(std::nan(""))));
}

// A double reaches fassign and AssignFloat only through a spelled rounding.
template <class Value>
concept assignable_as_float = requires(method_run& m, Value v) {
    m.fassign(u"x", v);
    m.AssignFloat(u"x", v);
};
static_assert(assignable_as_float<float>);
static_assert(!assignable_as_float<double>);
static_assert(!assignable_as_float<t88::checked_double>);
// fvar_value gives the full double and fvar_single the value as a single, so a caller picks the
// rounding by choosing the call.
static_assert(std::is_same_v<decltype(std::declval<method_run&>().fvar_value(u"x")), double>);
static_assert(std::is_same_v<decltype(std::declval<method_run&>().fvar_single(u"x")), float>);

// Every operation of a body's arithmetic on a table of operands: what IEEE arithmetic gives where it raises no
// fault, and the failure the fault ends the body with where it does.
TEST(MethodConversions, CheckedArithmeticFailsOnOverflowDivisionByZeroAndInvalidOperations) {
    using t88::checked_double;
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double big = std::numeric_limits<double>::max();
    const double nan = std::nan("");
    const double x = 0.1;
    enum class op { add, sub, mul, div, neg };
    struct row {
        const char* what;
        op o;
        double a, b;
        HRESULT expected;
        double result;  // where expected is S_OK
    };
    // A finite value divided by any zero, including -0 and x - x, fails with DISP_E_DIVBYZERO.
    // Invalid operations fail with DISP_E_OVERFLOW: 0/0, inf - inf, 0 times inf, inf/inf, and any
    // NaN operand. Infinity over 0 and finite over infinity give their IEEE results without a
    // fault, and so does an underflow to 0.
    const row rows[] = {
        {"finite sum", op::add, 1.5, 2.25, S_OK, 3.75},
        {"finite difference", op::sub, 20.0, 4.0, S_OK, 16.0},
        {"finite quotient", op::div, 16.0, 100.0, S_OK, 0.16},
        {"+0 times -0", op::mul, 0.0, -0.0, S_OK, -0.0},
        {"-0 minus +0", op::sub, -0.0, 0.0, S_OK, -0.0},
        {"sign change of 0", op::neg, 0.0, 0, S_OK, -0.0},
        {"infinity plus a finite value", op::add, inf, 1.0, S_OK, inf},
        {"finite over infinity", op::div, 1.0, -inf, S_OK, -0.0},
        {"infinity over 0", op::div, inf, 0.0, S_OK, inf},
        {"underflow is no fault", op::mul, 1e-300, 1e-300, S_OK, 0.0},
        {"16 over (x - x)", op::div, 16.0, x - x, DISP_E_DIVBYZERO, 0},
        {"finite over -0", op::div, -3.0, -0.0, DISP_E_DIVBYZERO, 0},
        {"0 over 0", op::div, 0.0, 0.0, DISP_E_OVERFLOW, 0},
        {"overflowing product", op::mul, big, 2.0, DISP_E_OVERFLOW, 0},
        {"overflowing sum", op::add, -big, -big, DISP_E_OVERFLOW, 0},
        {"overflowing quotient", op::div, 16.0, 1e-320, DISP_E_OVERFLOW, 0},
        {"infinity minus infinity", op::sub, inf, inf, DISP_E_OVERFLOW, 0},
        {"0 times infinity", op::mul, 0.0, -inf, DISP_E_OVERFLOW, 0},
        {"infinity over infinity", op::div, inf, inf, DISP_E_OVERFLOW, 0},
        {"NaN operand of a sum", op::add, nan, 1.0, DISP_E_OVERFLOW, 0},
        {"NaN operand of a quotient by 0", op::div, nan, 0.0, DISP_E_OVERFLOW, 0},
        {"NaN divisor", op::div, 1.0, nan, DISP_E_OVERFLOW, 0},
        {"sign change of NaN", op::neg, nan, 0, DISP_E_OVERFLOW, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Plain doubles become checked operands here, so each operator below is the checked one.
        checked_double a = r.a, b = r.b;
        auto compute = [&] {
            switch (r.o) {
            case op::add: return a + b;
            case op::sub: return a - b;
            case op::mul: return a * b;
            case op::div: return a / b;
            case op::neg: return -a;
            }
            return a;
        };
        try {
            double got = compute().value();
            ASSERT_EQ(r.expected, S_OK) << "no fault, gave " << got;
            EXPECT_EQ(got, r.result);
            // The sign is checked separately, because EXPECT_EQ treats -0.0 and 0.0 as equal.
            EXPECT_EQ(std::signbit(got), std::signbit(r.result));
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), r.expected);
        }
    }
}

// The gain's rounding to a single is tested, the plain rounding is not; a computation mixes plain operands in.
TEST(MethodConversions, CheckedRoundingToSingleFailsWhereThePlainRoundingGivesInfinity) {
    using t88::checked_double;
    const double past_single = 0x1.ffffffp127;
    // 100.0f - 0.0f is 100, and 16/100 = 0.16, which rounds to 0.16f without a fault. An input
    // that is already infinite, as on the next line, also passes without a fault.
    EXPECT_EQ(t88::checked_single(16.0 / (checked_double(100.0f) - 0.0f)), 0.16f);
    EXPECT_EQ(t88::checked_single(-std::numeric_limits<double>::infinity()), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(t88::to_single(past_single), std::numeric_limits<float>::infinity());
    try {
        // 1e-38f - 0.5e-38 is about 0.5e-38, so the quotient is about 3.2e39. That is past the
        // largest single, about 3.4e38, and the checked rounding fails where to_single would give
        // infinity.
        t88::checked_single(16.0 / (checked_double(1e-38f) - 0.5e-38f));
        ADD_FAILURE() << "a quotient past the largest single was rounded";
    } catch (const hresult_error& e) {
        EXPECT_EQ(e.code(), DISP_E_OVERFLOW);
    }
}

TEST(MethodConversions, PromptIdArraysStoreSignExtendedWithinTheirBoundsOnly) {
    prompt_ids ids(2);
    // A SHORT -2 is stored as -2, not as 65534. 32767, the largest SHORT, is stored as it is.
    ids.set(0, SHORT{-2});
    ids.set(1, SHORT{32767});
    EXPECT_EQ(ids[0], -2);
    EXPECT_EQ(ids[1], 32767);
    // For an array of length 2, valid indices are 0 and 1 only. Negative and too-large indices
    // fail with DISP_E_BADINDEX and store nothing.
    for (LONG bad : {-1, 2, 100}) {
        try {
            ids.set(bad, 1);
            ADD_FAILURE() << "index " << bad << " was stored";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), DISP_E_BADINDEX) << bad;
        }
    }
}

// ---- the response code and the shared blocks -------------------------------------------------------------------

TEST_F(MethodRuntime, TheResponseCodeIsByteZeroReadUnsignedAndShownOnlyWhenNotZero) {
    struct row {
        const char* what;
        BYTE code;
        t88::on_response_error on_error;
        lines expected;
    };
    const std::string after = "IDDBuiltins.acknowledge(\"after\", I2 0)";
    // Code 0 makes the check read byte 0 once and show nothing. A nonzero code makes it read the
    // byte twice, show it, and check for an abort. With with_abort, the run then aborts into an
    // empty list and the "after" prompt never appears. Collection[1] holds the status local only.
    const row rows[] = {
        {"0",
         0,
         t88::with_abort,
         {"IDDByteArray.get_Item(0)", "create Collection", "IDDBuiltins.SetLocals(Collection[1])", after,
          "IDDBuiltins.get_Aborted()"}},
        {"128 without abort",
         128,
         t88::without_abort,
         {"IDDByteArray.get_Item(0)", "IDDByteArray.get_Item(0)", "IDDBuiltins.display_response_status(76, 128)",
          "IDDBuiltins.get_Aborted()", "create Collection", "IDDBuiltins.SetLocals(Collection[1])", after,
          "IDDBuiltins.get_Aborted()"}},
        {"255 with abort",
         255,
         t88::with_abort,
         {"IDDByteArray.get_Item(0)", "IDDByteArray.get_Item(0)", "IDDBuiltins.display_response_status(76, 255)",
          "IDDBuiltins.get_Aborted()", "IDDBuiltins.process_abort()", "IDDBuiltins.get_Aborted()",
          "IDDBuiltins.get_AbortMethods()", "IDDItemRefList._NewEnum()", "IDDBuiltins.get_AbortMethods()",
          "IDDItemRefList._NewEnum()"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        world = std::make_unique<method_world>();
        world->codes[76] = r.code;
        BYTE seen = 0;
        HRESULT hr = E_FAIL;
        auto calls = trace_outer(
            [&](auto& c, auto n, auto o, auto a) {
                method_run m(c, n, o, a, {status_local});
                m.send(76);
                // Read as a BYTE, so codes 128 and 255 stay positive.
                seen = m.response_code();
                m.response_code_check(76, r.on_error);
                m.acknowledge(u"after");
            },
            hr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(seen, r.code);
        lines tail = after_builtins(calls);
        ASSERT_GE(tail.size(), 3u);
        EXPECT_EQ(tail[0], "IDDBuiltins.send(76, DDByteArray)");
        EXPECT_EQ(tail[1], "IDDBuiltins.get_Aborted()");
        EXPECT_EQ(tail[2], "IDDByteArray.get_Item(0)");  // the body's own read
        EXPECT_EQ(lines(tail.begin() + 3, tail.end()), r.expected);
    }
}

TEST_F(MethodRuntime, SharedBlocksMakeTheirCallsInOrder) {
    const std::string warning =
        "IDDBuiltins.acknowledge(\"Warning - Loop should be removed from automatic control.\", I2 0)";
    const std::string locked =
        "IDDBuiltins.acknowledge(\"The device is locked. This prevents any configuration changes from being made "
        "to the device. To disable lock, run the \\\"Lock/Unlock\\\" method.\", I2 0)";
    const std::string protect =
        "IDDBuiltins.acknowledge(\"The write protect mode is currently enabled. This prevents any configuration "
        "changes from being made to the device.\", I2 0)";
    // The locals handed over before a prompt; the only entry is the status buffer.
    const lines publish = {"create Collection", "IDDBuiltins.SetLocals(Collection[1])"};
    // The end of an aborted run whose abort list is empty: the list is read twice and the body
    // ends.
    const lines aborted_end = {"IDDBuiltins.process_abort()",     "IDDBuiltins.get_Aborted()",
                               "IDDBuiltins.get_AbortMethods()",  "IDDItemRefList._NewEnum()",
                               "IDDBuiltins.get_AbortMethods()",  "IDDItemRefList._NewEnum()"};
    auto join = [](std::initializer_list<lines> parts) {
        lines r;
        for (auto& p : parts) r.insert(r.end(), p.begin(), p.end());
        return r;
    };
    const lines send76 = {"IDDBuiltins.send(76, DDByteArray)", "IDDBuiltins.get_Aborted()", "IDDByteArray.get_Item(0)"};
    const lines send15 = {"IDDBuiltins.send(15, DDByteArray)", "IDDBuiltins.get_Aborted()", "IDDByteArray.get_Item(0)"};
    struct row {
        const char* what;
        std::function<void(method_run&)> block;
        std::map<std::u16string, SHORT> values;
        lines expected;
    };
    // The two prologues set the same kinds of handling in different orders, and refresh_alerts
    // adds handling 4. In the lock check, status code 2 has bit 0 clear and passes, while 3 has it
    // set, shows the locked text and aborts. A nonzero write_protect aborts the same way. The
    // method_cancelled form puts method_cancelled on the list only while its warning is shown.
    const row rows[] = {
        {"standard prologue",
         [](method_run& m) { m.response_prologue(); },
         {},
         {"IDDBuiltins.SetResponseMaskHandling1(255, 0)", "IDDBuiltins.SetResponseHandling1(0)",
          "IDDBuiltins.SetResponseMaskHandling2(255, 0)", "IDDBuiltins.SetResponseHandling3(0)"}},
        {"refresh_alerts prologue",
         [](method_run& m) { m.refresh_alerts_prologue(); },
         {},
         {"IDDBuiltins.SetResponseHandling1(0)", "IDDBuiltins.SetResponseMaskHandling1(255, 0)",
          "IDDBuiltins.SetResponseMaskHandling2(255, 0)", "IDDBuiltins.SetResponseHandling3(0)",
          "IDDBuiltins.SetResponseHandling4(0)"}},
        {"plain loop warning",
         [](method_run& m) { m.loop_warning(t88::plain_form); },
         {},
         join({publish, {warning, "IDDBuiltins.get_Aborted()", "IDDBuiltins.add_abort_method(\"return_to_auto\")"}})},
        {"method_cancelled loop warning",
         [](method_run& m) { m.loop_warning(t88::method_cancelled_form); },
         {},
         join({{"IDDBuiltins.add_abort_method(\"method_cancelled\")"},
               publish,
               {warning, "IDDBuiltins.get_Aborted()", "IDDBuiltins.remove_abort_method(\"method_cancelled\")",
                "IDDBuiltins.add_abort_method(\"return_to_auto\")"}})},
        {"lock check, unlocked (bit 0 clear)",
         [](method_run& m) { m.lock_check(); },
         {{u"lock_device_status_code", 2}},
         join({send76, {"IDDBuiltins.ivar_value(\"lock_device_status_code\")"}})},
        {"lock check, locked",
         [](method_run& m) { m.lock_check(); },
         {{u"lock_device_status_code", 3}},
         join({send76, {"IDDBuiltins.ivar_value(\"lock_device_status_code\")"}, publish,
               {locked, "IDDBuiltins.get_Aborted()"}, aborted_end})},
        {"write-protect check, off",
         [](method_run& m) { m.write_protect_check(); },
         {{u"write_protect", 0}},
         join({send15, {"IDDBuiltins.ivar_value(\"write_protect\")"}})},
        {"write-protect check, on",
         [](method_run& m) { m.write_protect_check(); },
         {{u"write_protect", 1}},
         join({send15, {"IDDBuiltins.ivar_value(\"write_protect\")"}, publish, {protect, "IDDBuiltins.get_Aborted()"},
               aborted_end})},
        {"closing loop note",
         [](method_run& m) { m.closing_loop_note(); },
         {},
         join({publish, {"IDDBuiltins.acknowledge(\"Note - Loop may be returned to automatic control.\", I2 0)",
                         "IDDBuiltins.get_Aborted()"}})},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        world = std::make_unique<method_world>();
        // The fixture's values are stored as SHORT variants, as ivar_value reads them.
        for (auto& [name, v] : r.values) world->values[name] = variant(v);
        HRESULT hr = E_FAIL;
        auto calls = trace_outer(
            [&](auto& c, auto n, auto o, auto a) {
                method_run m(c, n, o, a, {status_local});
                r.block(m);
            },
            hr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(after_builtins(calls), r.expected);
    }
}

// The named forms make exactly the calls of the statements they stand for, whatever the response code.
TEST_F(MethodRuntime, SendCheckedAndTheClosingSequenceCallTheHostAsTheirStatementsDo) {
    struct row {
        const char* what;
        BYTE code;
        std::function<void(method_run&)> named, spelled;
    };
    const row rows[] = {
        {"send_checked with abort, 0", 0, [](method_run& m) { m.send_checked(48, t88::with_abort); },
         [](method_run& m) { m.send(48), m.response_code_check(48, t88::with_abort); }},
        {"send_checked with abort, 64", 64, [](method_run& m) { m.send_checked(48, t88::with_abort); },
         [](method_run& m) { m.send(48), m.response_code_check(48, t88::with_abort); }},
        {"send_checked without abort, 200", 200, [](method_run& m) { m.send_checked(48, t88::without_abort); },
         [](method_run& m) { m.send(48), m.response_code_check(48, t88::without_abort); }},
        {"closing sequence", 0, [](method_run& m) { m.closing_sequence(); },
         [](method_run& m) { m.remove_all_abort_methods(), m.closing_loop_note(); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        auto run = [&](const std::function<void(method_run&)>& block) {
            // Each form runs in its own fresh world with the same response code, so the two traces
            // differ only if the calls differ.
            world = std::make_unique<method_world>();
            world->codes[48] = r.code;
            HRESULT hr = E_FAIL;
            auto calls = trace_outer(
                [&](auto& c, auto n, auto o, auto a) {
                    method_run m(c, n, o, a, {status_local});
                    // method_complete is put on the list first, so a form that aborts would run
                    // it, and the comparison would include those calls.
                    m.add_abort_method(u"method_complete");
                    block(m);
                    m.acknowledge(u"after");
                },
                hr);
            EXPECT_EQ(hr, S_OK);
            return calls;
        };
        lines spelled = run(r.spelled);
        // A long trace rules out two empty traces matching each other.
        EXPECT_GT(spelled.size(), 8u);
        EXPECT_EQ(run(r.named), spelled);
    }
}

// ---- the host's interfaces ------------------------------------------------------------------------------------

// The position of a virtual operation in its interface's function table, read from the member pointer as the
// compiler represents it (the table offset in bytes, plus one on x86-64; the offset as it is, and a flag in
// the adjustment, on ARM).
template <class F>
std::size_t table_index(F f) {
    struct representation {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } r;
    static_assert(sizeof(F) == sizeof(representation));
    std::memcpy(&r, &f, sizeof r);
    // For example, a slot at 32-bit offset 0x2c is index 11. On x86-64 its member pointer holds 11
    // times 8 plus 1, that is 89, so subtracting 1 gives 88, and 88 divided by 8 is 11. On ARM the
    // pointer holds 88 itself and the flag sits in the low bit of the adjustment.
    std::uintptr_t offset = (r.adj & 1) ? r.ptr : r.ptr - 1;
    return offset / sizeof(void*);
}

// Each operation sits where the host's table has it: slot = byte offset in the 32-bit table, 4 bytes a slot.
TEST(HostInterfaces, BuiltinsAndByteArrayOperationsStandAtTheirSlots) {
    struct row {
        const char* name;
        std::size_t index;
        unsigned slot;
    };
    const row rows[] = {
        {"get_Aborted", table_index(&IDDBuiltins::get_Aborted), 0x2c},
        {"get_AbortMethods", table_index(&IDDBuiltins::get_AbortMethods), 0x34},
        {"SetResponseMaskHandling1", table_index(&IDDBuiltins::SetResponseMaskHandling1), 0x3c},
        {"SetResponseHandling1", table_index(&IDDBuiltins::SetResponseHandling1), 0x40},
        {"SetResponseHandling2", table_index(&IDDBuiltins::SetResponseHandling2), 0x44},
        {"SetResponseMaskHandling2", table_index(&IDDBuiltins::SetResponseMaskHandling2), 0x54},
        {"SetResponseHandling3", table_index(&IDDBuiltins::SetResponseHandling3), 0x58},
        {"SetResponseHandling4", table_index(&IDDBuiltins::SetResponseHandling4), 0x60},
        {"acknowledge", table_index(&IDDBuiltins::acknowledge), 0x6c},
        {"add_abort_method", table_index(&IDDBuiltins::add_abort_method), 0x70},
        {"AssignFloat", table_index(&IDDBuiltins::AssignFloat), 0x78},
        {"delay", table_index(&IDDBuiltins::delay), 0x8c},
        {"display_response_status", table_index(&IDDBuiltins::display_response_status), 0x9c},
        {"fassign", table_index(&IDDBuiltins::fassign), 0xac},
        {"fvar_value", table_index(&IDDBuiltins::fvar_value), 0xbc},
        {"get_dev_var_value", table_index(&IDDBuiltins::get_dev_var_value), 0xc0},
        {"get_local_var_value", table_index(&IDDBuiltins::get_local_var_value), 0xc8},
        {"iassign", table_index(&IDDBuiltins::iassign), 0xd4},
        {"ivar_value", table_index(&IDDBuiltins::ivar_value), 0xe4},
        {"process_abort", table_index(&IDDBuiltins::process_abort), 0x100},
        {"remove_abort_method", table_index(&IDDBuiltins::remove_abort_method), 0x108},
        {"remove_all_abort_methods", table_index(&IDDBuiltins::remove_all_abort_methods), 0x10c},
        {"save_values", table_index(&IDDBuiltins::save_values), 0x114},
        {"select_from_list", table_index(&IDDBuiltins::select_from_list), 0x118},
        {"send", table_index(&IDDBuiltins::send), 0x11c},
        {"send_command", table_index(&IDDBuiltins::send_command), 0x120},
        {"send_trans", table_index(&IDDBuiltins::send_trans), 0x128},
        {"GetVariableId", table_index(&IDDBuiltins::GetVariableId), 0x130},
        {"SetLocals", table_index(&IDDBuiltins::SetLocals), 0x140},
        {"IDDByteArray.put_Size", table_index(&IDDByteArray::put_Size), 0x20},
        {"IDDByteArray.get_Item", table_index(&IDDByteArray::get_Item), 0x2c},
        {"IDispatch.Invoke", table_index(&IDispatch::Invoke), 0x18},
    };
    // Each expected slot is a byte offset into a table of 4-byte entries. For example,
    // IDispatch.Invoke at 0x18 must be index 6.
    for (const row& r : rows) EXPECT_EQ(r.index, r.slot / 4) << r.name;
}

// ---- a failure at every host call -----------------------------------------------------------------------------

// A run that goes through every step of the runtime: the buffer, the builtins, the prologue, the loop warning,
// the locals at prompts, identifiers, values both ways, a command whose response aborts, and the epilogue
// with an abort method of the library.
TEST_F(MethodRuntime, EveryHostCallOfARunFailsCleanly) {
    testing_support::expect_every_call_fails_cleanly(
        [] {
            // The world is owned by a shared pointer that the returned closure captures, so it
            // lives as long as the run that uses it.
            auto w = std::make_shared<method_world>();
            w->ids[u"pressure"] = 4;
            w->values[u"pressure"] = variant(1.25);
            // Code 16 is nonzero and is checked with_abort, so the run ends in the epilogue, and
            // the final acknowledge is never reached.
            w->codes[76] = 16;
            w->respond = [](const host::prompt& p) {
                // Value prompts get "3.5" and every prompt gets choice 1, so the select picks the
                // second of "a;b".
                return host::answer{.value = p.what == host::prompt::kind::local_value ? "3.5" : "", .choice = 1};
            };
            return [w] {
                return w->run_outer([](auto& c, auto n, auto o, auto a) {
                    LONG choice = 0;
                    float f = 0;
                    prompt_ids ids(1);
                    method_run m(c, n, o, a, {status_local, {u"choice", choice}, {u"f", f}, {u"ids", ids}});
                    m.response_prologue();
                    m.loop_warning(t88::method_cancelled_form);
                    ids.set(0, m.GetVariableId(u"pressure"));
                    m.get_local_var_value(u"f?", no_ids, f);
                    choice = m.select_from_list(u"pick for %{0}", ids, u"a;b");
                    m.iassign(u"x", choice);
                    // The float fassign takes is obtained through the explicit to_single rounding.
                    m.fassign(u"y", t88::to_single(m.fvar_value(u"pressure")));
                    m.get_dev_var_value(u"x?", no_ids, u"x");
                    m.send(76);
                    m.response_code_check(76, t88::with_abort);
                    m.acknowledge(u"never shown");
                });
            };
        },
        40);
}

// ---- the shared blocks, as the method tests expect them ---------------------------------------------------------

// The blocks every body repeats make exactly the calls that the tests' method steps spell, on the paths that
// matter: all clear, a code shown without abort, and a locked device aborting into return_to_auto.
TEST_F(MethodRuntime, TheSharedBlocksMakeTheCallsOfTheMethodSteps) {
    namespace steps = item_testing::method_steps;
    using item_testing::steps_t;
    using item_testing::operator+;
    struct row {
        const char* what;
        SHORT lock;
        BYTE code_40;
        steps_t after_warning;
    };
    // The run of return_to_auto that the locked row expects, started from within "outer" and
    // without a status buffer.
    const steps_t return_to_auto = steps::opening("return_to_auto", steps::without_status, "outer") +
                                   steps::closing_note(0);
    // The locked row stops at the lock check and goes straight to the epilogue. The other rows go
    // through every block, and they differ only in the response code of command 40, which is shown
    // without abort.
    const row rows[] = {
        {"all clear", 0, 0,
         steps::lock_check(2) + steps::write_protect_check(2) + steps::send_checked(40, 0, steps::without_abort) +
             steps_t{"IDDBuiltins.remove_all_abort_methods()"} + steps::closing_note(2)},
        {"code shown", 0, 9,
         steps::lock_check(2) + steps::write_protect_check(2) + steps::send_checked(40, 9, steps::without_abort) +
             steps_t{"IDDBuiltins.remove_all_abort_methods()"} + steps::closing_note(2)},
        {"locked", 1, 0, steps::lock_check(2, true) + steps::epilogue({{"return_to_auto", return_to_auto}})},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The world is shared by all rows. Each row overwrites these entries before it runs.
        world->values[u"lock_device_status_code"] = variant(r.lock);
        world->values[u"write_protect"] = variant(SHORT{0});
        world->codes[40] = r.code_40;
        HRESULT hr = E_FAIL;
        lines calls = trace_outer(
            [](auto& c, auto n, auto o, auto a) {
                LONG choice = 0;
                method_run m(c, n, o, a, {status_local, {u"choice", choice}});
                m.response_prologue();
                m.loop_warning(t88::method_cancelled_form);
                m.lock_check();
                m.write_protect_check();
                m.send(40);
                m.response_code_check(40, t88::without_abort);
                m.remove_all_abort_methods();
                m.closing_loop_note();
            },
            hr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(calls, steps::opening("outer", steps::with_status) + steps::standard_prologue +
                             steps::loop_warning(steps::warning_form::method_cancelled, 2) + r.after_warning);
    }
}

}  // namespace
