// Registration of every item and dispatch of requests by name, through the host's door.
#include <algorithm>
#include <map>
#include <set>

#include "fixture.h"

using namespace item_testing;
using comrt::bstr;
using comrt::BSTR;
using comrt::com_ptr;
using comrt::HRESULT;
using comrt::S_OK;

namespace {

// Counts the catalogue states, kind by kind, and the host objects that registration creates.
struct registration_counts {
    const char* kind;
    int items;
};

// Expected item count per kind after a full registration; the eight counts add up to 536 (294 + 87
// + 75 + 34 + 6 + 8 + 15 + 17), the total checked below.
constexpr registration_counts kinds[] = {
    {"VARIABLE", 294}, {"COMMAND", 87}, {"MENU", 75}, {"METHOD", 34},
    {"REFRESH", 6},    {"UNIT", 8},     {"REFERENCE_ARRAY", 15}, {"COLLECTION", 17},
};

// Samples the live object count before each test and requires it to be back to that baseline at
// the end, so any test that leaves an object alive fails here.
class Registration : public ::testing::Test {
protected:
    void SetUp() override { live_ = comrt::live_objects(); }
    void TearDown() override {
        // The host state is reset before the comparison, so only objects still held after the
        // reset are counted.
        host::reset();
        EXPECT_EQ(comrt::live_objects(), live_);
    }
    long live_ = 0;
};

// Resets the host so that the returned lines and the checked result cover only the calls made by
// op, with nothing left over from earlier steps.
std::vector<std::string> record(const std::function<HRESULT()>& op, HRESULT expected = S_OK) {
    host::reset();
    host::start_recording();
    HRESULT hr = op();
    host::stop_recording();
    EXPECT_EQ(hr, expected);
    return host::take_lines();
}

using init_op = HRESULT (hostapi::IDDDataModel::*)(hostapi::IDDComponentModel*, hostapi::IDDItemRefList*,
                                                     hostapi::IDDItemRefList*);

// Runs one of the Init operations through a member pointer, always passing the session's component
// model, command list and relation list, so each test only names the operation.
HRESULT init(host::session& s, init_op op) {
    return (s.data_model()->*op)(s.component_model(), s.command_list(), s.relation_list());
}

}  // namespace

TEST_F(Registration, RegistersAllItemsOnceWithTheirKindsAndUniqueNames) {
    host::session s(DD_LIBRARY_PATH);
    ASSERT_EQ(s.register_all(), S_OK);
    std::map<std::string, int> per_kind;
    std::set<std::u16string> names;
    // Tallies the kind from each item's JSON and collects each name; a duplicate name would make
    // the set smaller than the item count.
    for (host::item* it : s.items().items()) {
        ++per_kind[it->to_json()["kind"].get<std::string>()];
        names.insert(it->name());
    }
    // Because map operator[] inserts zero, a kind that was never registered shows up as 0 against
    // its expected count.
    for (auto& k : kinds) EXPECT_EQ(per_kind[k.kind], k.items) << k.kind;
    EXPECT_EQ(s.items().items().size(), 536u);
    EXPECT_EQ(names.size(), 536u);
    // Dispatch matches names exactly, so these lookups must use the spelling the library
    // registers.
    for (const char* name : {"pressue_refresh", "event_nofication_control_codes", "alarm_saturation_type_local_quarndale",
                             "tag", "manual_setup_process_variable_temperature_hh_menu", "STX_count"})
        EXPECT_NE(s.find(name), nullptr) << name;
}

TEST_F(Registration, OneVariableIsTwoCreationsAndFiveCalls) {
    host::session s(DD_LIBRARY_PATH);
    auto lines = record([&] { return init(s, &hostapi::IDDDataModel::InitVariables); });
    // Each variable yields seven lines, two creations and five calls, so 294 variables give 2058
    // lines.
    ASSERT_EQ(lines.size(), 294u * 7);
    const std::vector<std::string> first(lines.begin(), lines.begin() + 7);
    EXPECT_EQ(first, (std::vector<std::string>{
                         "create DDVariable",
                         "create DDItemRef",
                         "IDDItemRef.Init(\"loopCurrent\", 0)",
                         "IDDVariable.putref_ItemRef(loopCurrent/VARIABLE)",
                         "IDDComponentModel.get_Items()",
                         "IDDVariable.get_GenericItem()",
                         "IDDItemTable.Add(loopCurrent/VARIABLE)",
                     }));
    // Checks the last registered variable, which confirms the order and that the run finished.
    EXPECT_EQ(lines.back(), "IDDItemTable.Add(scaled_low_flow_cutoff_mode/VARIABLE)");
    // Variables never touch the command list.
    EXPECT_EQ(s.commands().size(), 0u);
}

TEST_F(Registration, CommandsShareTheirReferenceWithCommandList) {
    host::session s(DD_LIBRARY_PATH);
    auto lines = record([&] { return init(s, &hostapi::IDDDataModel::InitCommands); });
    // Commands take eight lines each, one more than variables because of the IDDItemRefList.Add;
    // 87 × 8 = 696.
    ASSERT_EQ(lines.size(), 87u * 8);
    // The list Add comes right after the reference is initialised and before the command takes it.
    EXPECT_EQ(lines[3], "IDDItemRefList.Add(read_unique_identifier/COMMAND, 0, 0)");
    EXPECT_EQ(lines[4], "IDDCommand.putref_ItemRef(read_unique_identifier/COMMAND)");
    // Each entry of CommandList is the very reference its command holds.
    ASSERT_EQ(s.commands().size(), 87u);
    // Only commands were registered, so item i of the table pairs with element i of CommandList.
    for (std::size_t i = 0; i < s.commands().size(); ++i) {
        host::item* cmd = s.items().items()[i];
        EXPECT_EQ(static_cast<const host::object*>(cmd->ref()), s.commands().element(i)) << i;
    }
    EXPECT_EQ(s.relations().size(), 0u);
}

TEST_F(Registration, RelationsInterleaveTheirTwoKinds) {
    host::session s(DD_LIBRARY_PATH);
    ASSERT_EQ(init(s, &hostapi::IDDDataModel::InitRelations), S_OK);
    std::vector<int> kinds_seen;
    for (std::size_t i = 0; i < s.relations().size(); ++i)
        kinds_seen.push_back(dynamic_cast<host::item_ref*>(s.relations().element(i))->kind());
    // The 14 entries match the 6 REFRESH and 8 UNIT items in the table: eight of one code and six
    // of the other, in runs rather than grouped by kind.
    EXPECT_EQ(kinds_seen, (std::vector<int>{6, 6, 6, 5, 5, 6, 6, 5, 5, 6, 6, 6, 5, 5}));
    // The class comes from the registration and not from the name, since an item named ..._refresh
    // is registered as DDUnitRelation.
    EXPECT_EQ(s.find("scaled_units_refresh")->class_name(), std::string("DDUnitRelation"));
}

TEST_F(Registration, EditDisplaysRegisterNothing) {
    host::session s(DD_LIBRARY_PATH);
    EXPECT_TRUE(record([&] { return init(s, &hostapi::IDDDataModel::InitEditDisplays); }).empty());
}

TEST_F(Registration, AllEightOperationsMakeTheStatedCallsAndCreations) {
    host::session s(DD_LIBRARY_PATH);
    // The reset comes after the session is built, so the counter covers registration alone.
    host::reset();
    // Each of the 536 items creates an object and a reference, which gives 1072 creations;
    // calls_made counts creations and calls together.
    ASSERT_EQ(s.register_all(), S_OK);
    // 1072 creations (536 items, 536 references) and 2781 calls.
    EXPECT_EQ(host::calls_made(), 1072u + 2781u);
}

TEST_F(Registration, ASecondRegistrationRegistersEverythingAgain) {
    host::session s(DD_LIBRARY_PATH);
    ASSERT_EQ(init(s, &hostapi::IDDDataModel::InitMenus), S_OK);
    ASSERT_EQ(init(s, &hostapi::IDDDataModel::InitMenus), S_OK);
    // A second InitMenus does not deduplicate; it adds 75 more entries, giving 150.
    EXPECT_EQ(s.items().entries().size(), 150u);
    // The second registration makes new objects that carry the same names as the first ones.
    EXPECT_NE(s.items().items()[0], s.items().items()[75]);
    EXPECT_EQ(s.items().items()[0]->name(), s.items().items()[75]->name());
}

TEST_F(Registration, AFailureKeepsWhatWasDoneAndCreatesNothingMore) {
    host::session s(DD_LIBRARY_PATH);
    // Commands: create, create, Init, List.Add, putref, get_Items, get_GenericItem, Table.Add = 8 calls each;
    // the tenth command's Table.Add is call 80.
    host::reset();
    // Nine full commands use calls 1 to 72, and the tenth uses calls 73 to 80. Its CommandList Add
    // (call 76) has already succeeded, so the list holds 10 entries while the table holds 9. No
    // call is made after the failing one.
    host::fail_call(80, testing_support::injected_failure);
    EXPECT_EQ(init(s, &hostapi::IDDDataModel::InitCommands), testing_support::injected_failure);
    EXPECT_EQ(s.items().entries().size(), 9u);
    EXPECT_EQ(s.commands().size(), 10u);
    EXPECT_EQ(host::calls_made(), 80u);
}

TEST_F(Registration, EveryCallOfEveryRegistrationFailsCleanly) {
    const init_op ops[] = {&hostapi::IDDDataModel::InitCommands, &hostapi::IDDDataModel::InitRelations,
                           &hostapi::IDDDataModel::InitArrays, &hostapi::IDDDataModel::InitCollections,
                           &hostapi::IDDDataModel::InitMethods};
    for (init_op op : ops) {
        // For each session, the factory returns a closure that runs this Init operation on it.
        expect_fails_cleanly_in_session([op](host::session& s) { return [&s, op] { return init(s, op); }; }, 1,
                                        loaded_session);
    }
}

TEST_F(Registration, MissingListsAndModelFailInsteadOfCrashing) {
    host::session s(DD_LIBRARY_PATH);
    auto* m = s.data_model();
    // Each operation refuses a null list only when it uses that list; InitVariables needs the
    // component model but neither list.
    EXPECT_EQ(m->InitCommands(s.component_model(), nullptr, s.relation_list()), comrt::E_POINTER);
    EXPECT_EQ(m->InitRelations(s.component_model(), s.command_list(), nullptr), comrt::E_POINTER);
    EXPECT_EQ(m->InitVariables(nullptr, nullptr, nullptr), comrt::E_POINTER);
    EXPECT_EQ(m->InitVariables(s.component_model(), nullptr, nullptr), S_OK);  // needs neither list
}

// ---- dispatch by name ------------------------------------------------------------------------------------

class Dispatch : public ItemTest {};

TEST_F(Dispatch, NamesMatchExactlyAndOnlyWithinTheirKind) {
    host::item* var = session().find("loopCurrent");
    ASSERT_NE(var, nullptr);
    com_ptr<hostapi::IDDVariable> obj;
    // Gets the variable's host-side interface so the test can see whether dispatch hands back this
    // exact object.
    ASSERT_EQ(var->identity()->QueryInterface(hostapi::IDDVariable::iid, obj.put_void()), S_OK);
    // Case changes, extra spaces, the empty string, a prefix and other items' names must all miss
    // this variable.
    for (const char16_t* name : {u"LoopCurrent", u"loopcurrent", u"loopCurrent ", u" loopCurrent", u"", u"read_pv",
                                 u"root_menu", u"loopCurren"}) {
        bstr n(name);
        BSTR raw = n.get();
        hostapi::IDDVariable* o = obj.get();
        com_ptr<hostapi::IDDVariable> result;
        host::reset();
        // A miss still returns S_OK. The in/out object is passed straight through to the result,
        // and the item is never reached, so no host call is made.
        ASSERT_EQ(session().data_model()->ComputeVarAttrs(session().kernel(), session().component_model(), &raw, &o,
                                                          result.put()),
                  S_OK);
        EXPECT_EQ(result.get(), obj.get());
        EXPECT_EQ(o, obj.get());
        EXPECT_EQ(host::calls_made(), 0u) << comrt::to_utf8(name) << " reached an item";
    }
}

TEST_F(Dispatch, EditDisplaysAndWriteAsOneHandTheObjectBackUntouched) {
    // Only the pointer is handed back, so any object can stand in. The pointers are compared as
    // void* because they are reinterpreted across unrelated interfaces and only the address is
    // checked.
    auto some = comrt::create<comrt::ICollection>(comrt::CLSID_Collection);  // any object will do
    for (const char16_t* name : {u"loopCurrent", u"", u"anything"}) {
        bstr n(name);
        BSTR raw = n.get();
        auto* e = reinterpret_cast<hostapi::IDDEditDisplay*>(static_cast<comrt::IDispatch*>(some.get()));
        com_ptr<hostapi::IDDEditDisplay> r;
        // Null kernel and component model are accepted here.
        ASSERT_EQ(session().data_model()->ComputeEditDisplayAttrs(nullptr, nullptr, &raw, &e, r.put()), S_OK);
        EXPECT_EQ(static_cast<void*>(r.get()), static_cast<void*>(e));
        auto* w = reinterpret_cast<hostapi::IDDWriteAsOneRelation*>(e);
        com_ptr<hostapi::IDDWriteAsOneRelation> rw;
        ASSERT_EQ(session().data_model()->ComputeWriteAsOneSpecifier(nullptr, nullptr, &raw, &w, rw.put()), S_OK);
        EXPECT_EQ(static_cast<void*>(rw.get()), static_cast<void*>(w));
    }
}

TEST_F(Dispatch, CompilerAttrsAreTwoDifferentEmptyCollections) {
    com_ptr<comrt::ICollection> a, b;
    ASSERT_EQ(session().data_model()->GetCompilerAttrs(a.put()), S_OK);
    ASSERT_EQ(session().data_model()->GetCompilerAttrs(b.put()), S_OK);
    // Each call returns a new collection rather than a shared one.
    EXPECT_NE(a.get(), b.get());
    // Starting at -1 means that, if Count never wrote to n, the check for zero fails.
    comrt::LONG n = -1;
    a->Count(&n);
    EXPECT_EQ(n, 0);
}

TEST_F(Dispatch, ValidityIsAlwaysTrue) {
    bstr n(u"loopCurrent");
    BSTR raw = n.get();
    // v is cleared before each call so that VARIANT_TRUE must come from the call itself, which
    // accepts a null kernel, model and object.
    comrt::VARIANT_BOOL v = 0;
    EXPECT_EQ(session().data_model()->ComputeVarValidity(nullptr, nullptr, &raw, nullptr, &v), S_OK);
    EXPECT_EQ(v, comrt::VARIANT_TRUE);
    v = 0;
    EXPECT_EQ(session().data_model()->ComputeMethodValidity(nullptr, nullptr, &raw, nullptr, &v), S_OK);
    EXPECT_EQ(v, comrt::VARIANT_TRUE);
}

TEST_F(Dispatch, NullPointersAreRefused) {
    bstr n(u"loopCurrent");
    BSTR raw = n.get();
    com_ptr<hostapi::IDDVariable> r;
    auto* m = session().data_model();
    EXPECT_EQ(m->ComputeVarAttrs(session().kernel(), session().component_model(), nullptr, nullptr, r.put()),
              comrt::E_POINTER);
    EXPECT_EQ(m->ComputeVarAttrs(session().kernel(), session().component_model(), &raw, nullptr, r.put()),
              comrt::E_POINTER);
    // The in/out argument is valid but points to null; it is the result pointer that is refused
    // here.
    hostapi::IDDVariable* none = nullptr;
    EXPECT_EQ(m->ComputeVarAttrs(session().kernel(), session().component_model(), &raw, &none, nullptr),
              comrt::E_POINTER);
    EXPECT_EQ(m->ExecuteMethodBody(session().kernel(), session().component_model(), &raw, nullptr, nullptr),
              comrt::E_POINTER);
}

TEST_F(Dispatch, MethodNamesThatMatchNothingRunNothing) {
    bstr n(u"no_such_method");
    BSTR raw = n.get();
    comrt::VARIANT_BOOL in_abort = comrt::VARIANT_FALSE;
    hostapi::IDDItem* obj = nullptr;
    host::reset();
    // An unknown method name returns S_OK without running anything, so no host call is made.
    EXPECT_EQ(session().data_model()->ExecuteMethodBody(session().kernel(), session().component_model(), &raw, &obj,
                                                        &in_abort),
              S_OK);
    EXPECT_EQ(host::calls_made(), 0u);
}

// ---- identity ---------------------------------------------------------------------------------------------

TEST_F(Registration, IdentityMakesNoHostCallAndLeavesNothingAlive) {
    using answer = HRESULT (*)(hostapi::IKernelInformation*);
    // Each getter must succeed without any host call. Its own bstr or com_ptr is released when the
    // lambda returns, before the live count is compared.
    const answer answers[] = {
        [](hostapi::IKernelInformation* k) { bstr s; return k->get_ServerPath(s.put()); },
        [](hostapi::IKernelInformation* k) { bstr s; return k->get_StdMenuEntry(3, s.put()); },
        [](hostapi::IKernelInformation* k) { com_ptr<comrt::IPictureDisp> p; return k->get_DeviceIcon(p.put()); },
        [](hostapi::IKernelInformation* k) { com_ptr<comrt::IPictureDisp> p; return k->get_ManufacturerIcon(p.put()); },
        [](hostapi::IKernelInformation* k) { bstr s; return k->get_GetLocalVersion(s.put()); },
    };
    host::session s(DD_LIBRARY_PATH);
    for (answer a : answers) {
        // The baseline is taken again for each getter, so each one is checked on its own.
        const long live = comrt::live_objects();
        host::reset();
        EXPECT_EQ(a(s.kernel_information()), S_OK);
        EXPECT_EQ(host::calls_made(), 0u);
        EXPECT_EQ(comrt::live_objects(), live);
    }
}

// ---- the whole description ---------------------------------------------------------------------------------

TEST_F(Registration, EveryItemComputesOnTheHostsDefaultValuesAndNothingLeaks) {
    {
        // The inner scope destroys the session before the final live-object check.
        host::session s(DD_LIBRARY_PATH);
        ASSERT_EQ(s.register_all(), S_OK);
        ASSERT_EQ(s.compute_all(), S_OK);
        auto dump = s.dump();
        ASSERT_EQ(dump["items"].size(), 536u);
        // An item that failed to compute carries an "error" key in the dump.
        for (auto& item : dump["items"]) EXPECT_FALSE(item.contains("error")) << item["name"];
        // A second pass writes everything again and fails nowhere either.
        EXPECT_EQ(s.compute_all(), S_OK);
    }
    EXPECT_EQ(comrt::live_objects(), live_);
}

TEST_F(Dispatch, VarTypeWritesEverythingVarAttrsWrites) {
    host::item* var = session().find("loopCurrent");
    com_ptr<hostapi::IDDVariable> obj;
    ASSERT_EQ(var->identity()->QueryInterface(hostapi::IDDVariable::iid, obj.put_void()), S_OK);
    using op = HRESULT (hostapi::IDDDataModel::*)(hostapi::IDDKernel*, hostapi::IDDComponentModel*, BSTR*,
                                                   hostapi::IDDVariable**, hostapi::IDDVariable**);
    // Runs one operation on loopCurrent and returns both the host lines it recorded and the
    // variable's stored JSON afterwards, so host traffic and saved state can both be compared.
    auto run = [&](op which) {
        bstr n(u"loopCurrent");
        BSTR raw = n.get();
        hostapi::IDDVariable* o = obj.get();
        com_ptr<hostapi::IDDVariable> result;
        host::reset();
        host::record_nested(false);
        host::start_recording();
        EXPECT_EQ((session().data_model()->*which)(session().kernel(), session().component_model(), &raw, &o,
                                                   result.put()),
                  S_OK);
        host::stop_recording();
        EXPECT_EQ(result.get(), obj.get());
        return std::make_pair(host::take_lines(), var->to_json().dump());
    };
    // ComputeVarAttrs runs first and ComputeVarType second, on the same object. Equal JSON shows
    // that ComputeVarType writes nothing beyond what ComputeVarAttrs wrote, and equal lines show
    // that it makes the same calls.
    auto attrs = run(&hostapi::IDDDataModel::ComputeVarAttrs);
    auto type = run(&hostapi::IDDDataModel::ComputeVarType);
    // Without this check, two empty recordings would compare equal trivially.
    EXPECT_FALSE(attrs.first.empty());
    EXPECT_EQ(type.first, attrs.first);
    EXPECT_EQ(type.second, attrs.second);
}

TEST_F(Dispatch, AFailureInsideAnItemReachesTheHostAndKeepsWhatWasWritten) {
    host::reset();
    host::fail_call(3, testing_support::injected_failure);  // loopCurrent: label, help, then the class flags
    EXPECT_EQ(session().compute("loopCurrent"), testing_support::injected_failure);
    auto j = session().find("loopCurrent")->to_json();
    // The label and help written before call 3 stay stored; the failing write leaves no TypeInfo
    // and the error reaches the caller.
    EXPECT_TRUE(j.contains("Label"));
    EXPECT_TRUE(j.contains("Help"));
    EXPECT_FALSE(j.contains("TypeInfo"));
}
