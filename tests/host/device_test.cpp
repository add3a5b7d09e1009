// The simulated device that method runs send their commands to, on commands built by hand the way the
// library builds them: requests carry the host's values to the device, replies bring the device's back.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/device_script.h"
#include "host/method_operators.h"
#include "host/simulated_device.h"
#include "host/values.h"
#include "host_fixture.h"

namespace {

using namespace comrt;
using namespace hostapi;
using host_testing::HostTest;

// The host's current values.
class values_map final : public host::simulated_device::values {
public:
    variant get(std::u16string_view v) override {
        auto it = map.find(std::u16string(v));
        return it == map.end() ? variant() : it->second;
    }
    void put(std::u16string_view v, const VARIANT& x) override { map[std::u16string(v)] = variant(x); }
    // Device variable 0 is the pressure.
    std::u16string member_of(std::u16string_view array, const VARIANT& index, std::u16string_view member) override {
        variant zero(SHORT{0});
        if (array != u"deviceVariables" || VarCmp(&index, &zero) != VARCMP_EQ) return {};
        static const std::map<std::u16string_view, std::u16string> members = {
            {u"DIGITAL_VALUE", u"pressure_value"}, {u"DATA_QUALITY", u"pressure_data_quality"},
            {u"LOWER_TRIM_POINT", u"pressure_lower_trim_point"}, {u"UPPER_TRIM_POINT", u"pressure_upper_trim_point"},
            {u"UPPER_SENSOR_LIMIT", u"pressure_usl"}, {u"LOWER_SENSOR_LIMIT", u"pressure_lsl"},
            {u"MINIMUM_SPAN", u"pressure_minSpan"}};
        auto it = members.find(member);
        return it == members.end() ? std::u16string() : it->second;
    }
    std::map<std::u16string, variant> map;
};

class Device : public HostTest {
protected:
    void TearDown() override {
        commands.clear();
        HostTest::TearDown();
    }

    // A data item list with one reference item per variable and a constant first.
    static com_ptr<IDDDataItemList> items(std::initializer_list<const char16_t*> variables) {
        auto list = make<IDDDataItemList>(CLSID_DDDataItemList);
        auto add = [&](com_ptr<IDDDataItem> d) {
            IDDDataItem* raw = d.get();
            LONG before = 0, after = 0;
            check(list->Add(&raw, &before, &after));
        };
        auto constant = make<IDDDataItem>(CLSID_DDDataItem);
        LONG k = value_of(DataItemKind::DATA_ITEM_CONSTANT);
        check(constant->put_Kind(&k));
        check(constant->put_Value(variant(SHORT{31})));
        add(constant);
        for (auto v : variables) {
            // "name+info" marks an INFO item, "name&192" a mask.
            std::u16string name(v);
            auto d = make<IDDDataItem>(CLSID_DDDataItem);
            LONG kind = value_of(DataItemKind::DATA_ITEM_REFERENCE);
            check(d->put_Kind(&kind));
            if (auto plus = name.find(u"+info"); plus != std::u16string::npos) {
                name.resize(plus);
                check(d->put_Info(VARIANT_TRUE));
            }
            if (auto amp = name.find(u'&'); amp != std::u16string::npos) {
                check(d->put_Mask(static_cast<SHORT>(std::stoi(to_utf8(name.substr(amp + 1))))));
                name.resize(amp);
            }
            auto r = ref(name, ItemKind::VARIABLE);
            IDDItemRef* raw = r.get();
            check(d->putref_Reference(&raw));
            add(d);
        }
        return list;
    }

    struct transaction_def {
        SHORT number;
        std::initializer_list<const char16_t*> request, reply;
    };
    // A command item of that number with its transactions, a write when `write` says so, listing the response
    // codes `errors` as errors of its own.
    const host::item* command(SHORT number, std::initializer_list<transaction_def> transactions, bool write = false,
                              std::initializer_list<SHORT> errors = {}) {
        auto c = item<IDDCommand>(CLSID_DDCommand, u"cmd_" + to_utf16(std::to_string(number)), ItemKind::COMMAND);
        check(c->put_Number(number));
        if (write) check(c->put_Operation(value_of(CommandOperation::WRITE)));
        com_ptr<IDDResponseCodeList> codes;
        check(c->get_ResponseCodes(codes.put()));
        for (SHORT e : errors) {
            auto rc = make<IDDResponseCode>(CLSID_DDResponseCode);
            check(rc->put_Value(e));
            check(rc->put_Type(value_of(ResponseCodeType::MODE_ERROR)));
            IDDResponseCode* raw = rc.get();
            check(codes->Add(&raw));
        }
        com_ptr<IDDTransactionList> list;
        check(c->get_Transactions(list.put()));
        for (auto& t : transactions) {
            auto tr = make<IDDTransaction>(CLSID_DDTransaction);
            check(tr->put_Number(t.number));
            check(tr->putref_Request(items(t.request).get()));
            check(tr->putref_Reply(items(t.reply).get()));
            IDDTransaction* raw = tr.get();
            check(list->Add(&raw));
        }
        commands.push_back(c);
        return host::object_as<host::item>(c.get());
    }

    host::simulated_device device;
    values_map host_values;
    std::vector<com_ptr<IDDCommand>> commands;
};

TEST_F(Device, AWriteFollowedByAReadGivesBackWhatWasWritten) {
    auto* write = command(6, {{0, {u"polling_address", u"loop_mode"}, {u"polling_address", u"loop_mode"}}});
    auto* read = command(7, {{0, {}, {u"polling_address", u"loop_mode", u"tag"}}});
    host_values.map[u"polling_address"] = variant(SHORT{5});
    host_values.map[u"loop_mode"] = variant(SHORT{1});
    host_values.map[u"tag"] = variant(std::u16string_view(u"host's own"));
    EXPECT_EQ(device.perform(6, write, std::nullopt, host_values), 0);
    host_values.map[u"polling_address"] = variant(SHORT{9});
    host_values.map[u"loop_mode"] = variant(SHORT{0});
    EXPECT_EQ(device.perform(7, read, std::nullopt, host_values), 0);
    EXPECT_EQ(host_values.map[u"polling_address"].iVal, 5);
    EXPECT_EQ(host_values.map[u"loop_mode"].iVal, 1);
    // The device had no tag: the host's stays.
    EXPECT_EQ(bstr_view(host_values.map[u"tag"].bstrVal), u"host's own");
    EXPECT_EQ(device.performed(), (std::vector<std::int32_t>{6, 7}));
}

// Two masked items sharing a byte: each value is shifted under its mask on the way in and out of the byte, so
// what a write carries is what the device holds and what the next read gives back.
TEST_F(Device, MaskedItemsRoundTripThroughTheirByte) {
    struct field {
        const char16_t* item;  // "name&mask"
        const char16_t* name;
        BYTE value;
    };
    const std::pair<field, field> rows[] = {
        {{u"high&192", u"high", 2}, {u"low&48", u"low", 1}},   {{u"high&192", u"high", 3}, {u"low&48", u"low", 3}},
        {{u"high&248", u"high", 21}, {u"low&7", u"low", 5}},   {{u"high&248", u"high", 31}, {u"low&7", u"low", 7}},
        {{u"high&128", u"high", 1}, {u"low&15", u"low", 9}},   {{u"high&128", u"high", 1}, {u"low&15", u"low", 15}},
    };
    for (const auto& [a, b] : rows) {
        SCOPED_TRACE(to_utf8(a.item) + " " + std::to_string(a.value) + ", " + to_utf8(b.item) + " " +
                     std::to_string(b.value));
        device.clear();
        auto* write = command(200, {{0, {a.item, b.item}, {}}});
        auto* read = command(201, {{0, {}, {a.item, b.item}}});
        host_values.map = {{a.name, variant(a.value)}, {b.name, variant(b.value)}};
        ASSERT_EQ(device.perform(200, write, std::nullopt, host_values), 0);
        EXPECT_EQ(host::number_in(device.value(a.name)), a.value);
        EXPECT_EQ(host::number_in(device.value(b.name)), b.value);
        host_values.map = {{a.name, variant(BYTE{0})}, {b.name, variant(BYTE{0})}};
        ASSERT_EQ(device.perform(201, read, std::nullopt, host_values), 0);
        EXPECT_EQ(host::number_in(host_values.map[a.name]), a.value);
        EXPECT_EQ(host::number_in(host_values.map[b.name]), b.value);
    }
}

TEST_F(Device, ATransactionIsChosenByItsNumberTheFirstWhenNoneIsGiven) {
    auto* c = command(179, {{0, {u"a"}, {}}, {1, {u"b"}, {}}});
    host_values.map[u"a"] = variant(SHORT{1});
    host_values.map[u"b"] = variant(SHORT{2});
    struct row {
        std::optional<std::int32_t> transaction;
        bool a, b;
    };
    const row rows[] = {{std::nullopt, true, false}, {0, true, false}, {1, false, true}, {2, false, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.transaction ? std::to_string(*r.transaction) : "none");
        device.clear();
        device.perform(179, c, r.transaction, host_values);
        EXPECT_EQ(device.value(u"a").vt != VT_EMPTY, r.a);
        EXPECT_EQ(device.value(u"b").vt != VT_EMPTY, r.b);
    }
}

TEST_F(Device, TheResponseCodeIsZeroUntilSetAndACommandWithoutAttributesStillAnswers) {
    EXPECT_EQ(device.perform(76, nullptr, std::nullopt, host_values), 0);
    device.respond(76, 16);
    EXPECT_EQ(device.perform(76, nullptr, std::nullopt, host_values), 16);
    EXPECT_EQ(device.perform(15, nullptr, std::nullopt, host_values), 0);
    device.respond(76, 0);
    EXPECT_EQ(device.perform(76, nullptr, std::nullopt, host_values), 0);
}

// ---- response codes scripted as sequences --------------------------------------------------------------------

TEST_F(Device, ASequenceAnswersTheSendsInTurnAndItsLastCodeStands) {
    auto* c = command(179, {{0, {}, {}}, {1, {}, {}}});
    device.respond(144, {0, 0, 0, 9});
    device.respond(179, {5, 0}, 1);
    std::vector<int> codes;
    for (int i = 0; i < 5; ++i) codes.push_back(device.perform(144, nullptr, std::nullopt, host_values));
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 0, 9, 9}));
    // Per transaction: the other transaction of the command is not counted and answers 0.
    codes.clear();
    for (std::int32_t t : {0, 1, 0, 1}) codes.push_back(device.perform(179, c, t, host_values));
    EXPECT_EQ(codes, (std::vector<int>{0, 5, 0, 0}));
    // A new sequence starts counting anew.
    device.respond(144, {32, 0});
    EXPECT_EQ(device.perform(144, nullptr, std::nullopt, host_values), 32);
    EXPECT_EQ(device.perform(144, nullptr, std::nullopt, host_values), 0);
}

TEST_F(Device, ScriptLinesSetSequencesAndDeviceValuesWhereTheyStand) {
    host::scripted_operator user({"respond 38 32 32 0", "device lock_device_status_code 1", "ok",
                                  "respond 9/1 8", "device tag \"PT 1\""},
                                 &device);
    EXPECT_EQ(device.response_code(38), 32);
    EXPECT_EQ(device.value(u"lock_device_status_code").iVal, 1);
    EXPECT_EQ(device.value(u"tag").vt, VT_EMPTY);
    host::prompt p;
    user.ask(p);
    EXPECT_EQ(device.response_code(9, 1), 8);
    EXPECT_EQ(device.response_code(9, 0), 0);
    EXPECT_EQ(bstr_view(device.value(u"tag").bstrVal), u"PT 1");
    for (const char* bad : {"respond 9", "respond 9/x 1", "respond 9 256", "device tag"})
        EXPECT_THROW(host::scripted_operator({bad}, &device), std::runtime_error) << bad;
}

// One reader for the device lines of an answers file and of the file of the device's starting values: blanks
// around a line and after its word, a CR and a byte-order mark are taken alike, and a refusal names the line and
// keeps its reason in both.
TEST_F(Device, AnswersFilesAndTheDevicesOwnValuesReadDeviceLinesByOneSetOfRules) {
    const std::string no_such_date = "no such date";
    // A reader that refuses one value, as a variable's type does.
    auto reader = [&](const std::string& name, const std::string& text) {
        if (text == "2025-02-30") throw std::invalid_argument(name + " cannot hold it: " + no_such_date);
        return variant(std::u16string_view(to_utf16(text)));
    };
    struct row {
        std::string line;
        const char* value;  // the tag the device then holds; nullptr: refused
    };
    const row rows[] = {
        {"  device tag PT-101", "PT-101"},     {"\tdevice\ttag  PT 101 \r", "PT 101"},
        {"\xEF\xBB\xBF" "device tag PT-101", "PT-101"}, {"device tag", nullptr},
        {"  device tag 2025-02-30", nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(host::escaped(r.line));
        std::string from_answers, from_values;
        device.clear();
        try {
            host::scripted_operator({r.line}, &device, nullptr, {reader});
        } catch (const std::runtime_error& e) {
            from_answers = e.what();
        }
        host::simulated_device started;
        try {
            host::read_device_values(started, {"T88.device", {r.line}}, {reader});
        } catch (const std::runtime_error& e) {
            from_values = e.what();
        }
        if (r.value) {
            EXPECT_EQ(from_answers + from_values, "");
            for (auto* d : {&device, &started}) {
                EXPECT_EQ(bstr_view(d->value(u"tag").bstrVal), to_utf16(r.value));
            }
            continue;
        }
        EXPECT_TRUE(from_answers.starts_with("line 1 \"")) << from_answers;
        EXPECT_EQ(from_values, "T88.device " + from_answers);
        EXPECT_EQ(from_answers.ends_with(no_such_date), r.line.ends_with("2025-02-30")) << from_answers;
    }
    // The device's values are device lines alone; blank lines and comments are skipped and counted. A file refused
    // gives the device none of its values.
    for (const char* other : {"respond 76 6", "ok", "devices tag A"}) {
        host::simulated_device started;
        std::string error;
        try {
            host::read_device_values(started, {"T88.device", {"# the device", "", "device tag A", other}}, {reader});
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_TRUE(error.starts_with("T88.device line 4 \"" + std::string(other) + "\": ")) << error;
        EXPECT_TRUE(started.held().empty());
    }
}

// A refusal's reason: the text after the first `": ` (a line's text ends in a quote) or `: ` (an option's).
std::string reason_of(const std::string& message, bool line) {
    const std::size_t at = message.find(line ? "\": " : ": ");
    return at == std::string::npos ? "(none) " + message : message.substr(at + (line ? 3 : 2));
}

// A respond line and the --respond option are one rule: each refusal names the same reason, whichever form the
// codes came in.
TEST_F(Device, ARespondLineAndTheRespondOptionAreRefusedForTheSameReasons) {
    struct row {
        const char* line;    // after "respond "
        const char* option;  // after "--respond "
    };
    const row rows[] = {
        {"99999999999 1", "99999999999=1"}, {"65536 1", "65536=1"}, {"-1 1", "-1=1"},     {"76/x 1", "76/x=1"},
        {"76/32768 1", "76/32768=1"},       {"76 256", "76=256"},   {"76 1 x", "76=1,x"}, {"76/1", "76/1="},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const std::string line = "respond " + std::string(r.line);
        std::string from_line, from_option;
        try {
            host::read_script({line}, "", host::script_holds::answers_and_directives);
        } catch (const std::runtime_error& e) {
            from_line = e.what();
        }
        try {
            host::device_directive::option("--respond", r.option);
        } catch (const std::invalid_argument& e) {
            from_option = e.what();
        }
        EXPECT_EQ(from_line.substr(0, from_line.find(": ") + 2), "line 1 \"" + line + "\": ");
        EXPECT_EQ(from_option.substr(0, from_option.find(": ") + 2), "--respond " + std::string(r.option) + ": ");
        EXPECT_EQ(reason_of(from_line, true), reason_of(from_option, false));
        EXPECT_NE(reason_of(from_line, true), "");
    }
}

// The --respond option's codes are those between its commas, blanks around each aside, as a respond line's are
// those between its blanks.
TEST_F(Device, TheRespondOptionTakesBlanksAroundItsCodes) {
    const host::device_directive d = host::device_directive::option("--respond", "76=1, 2 ,3");
    EXPECT_EQ(d.command, 76);
    EXPECT_EQ(d.codes, (std::vector<comrt::BYTE>{1, 2, 3}));
}

// Answers files and the device's own file are opened by one reader: a folder, which opens as a file that reads
// as nothing, and a file that is not there are refused by name and reason; a file is read whole.
TEST(ScriptFiles, AFileIsReadWholeAndOneThatCannotBeReadIsRefusedWithItsReason) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("t88-script-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "answers", std::ios::binary) << "\xEF\xBB\xBFok\r\n# a comment\n\n5";
    struct row {
        fs::path path;
        std::string refusal;  // "": read
    };
    const row rows[] = {
        {dir, std::strerror(EISDIR)},
        {dir / "missing", std::strerror(ENOENT)},
        {dir / "answers", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path.string());
        try {
            host::script_file f = host::script_file::read(r.path.string(), "the answers file");
            EXPECT_EQ(r.refusal, "") << "read";
            EXPECT_EQ(f.name, "the answers file " + r.path.string());
            EXPECT_EQ(f.lines, (std::vector<std::string>{"\xEF\xBB\xBFok\r", "# a comment", "", "5"}));
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), "cannot read the answers file " + r.path.string() + ": " + r.refusal);
        }
    }
    fs::remove_all(dir);
}

// A script file larger than a script holds, one without end among them, is refused as soon as it passes the bound,
// naming the line in which it does; one as large as the bound is read whole.
TEST(ScriptFiles, AFileLargerThanAScriptHoldsIsRefusedAtTheLineThatPassesTheBound) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("t88-script-bound-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Lines of 1 KiB with their ends: as many as fill the bound exactly, then one byte more.
    const std::string kib_line = std::string(1023, 'x') + '\n';
    const std::size_t lines = host::script_bound / kib_line.size();
    ASSERT_EQ(lines * kib_line.size(), host::script_bound);
    {
        std::ofstream full(dir / "full", std::ios::binary), over(dir / "over", std::ios::binary);
        for (std::size_t i = 0; i < lines; ++i) full << kib_line, over << kib_line;
        over << 'y';
    }
    struct row {
        fs::path path;
        std::size_t refused_at;  // the line named; 0: read whole
    };
    const row rows[] = {
        {"/dev/zero", 1},
        {dir / "full", 0},
        {dir / "over", lines + 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path.string());
        try {
            host::script_file f = host::script_file::read(r.path.string(), "the answers file");
            EXPECT_EQ(r.refused_at, 0u) << "read";
            EXPECT_EQ(f.lines.size(), lines);
            EXPECT_EQ(f.lines.back(), kib_line.substr(0, 1023));
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), "the answers file " + r.path.string() + " line " + std::to_string(r.refused_at) +
                                    ": larger than 1 MiB, the most a script file may hold");
        }
    }
    fs::remove_all(dir);
}

// ---- the device rules ------------------------------------------------------------------------------------------

using values = std::map<std::u16string, variant>;
variant i2(int v) { return variant(static_cast<SHORT>(v)); }
variant u1(int v) { return variant(static_cast<BYTE>(v)); }
variant r4(float v) { return variant(v); }
// A transmitter reading 42.5 on a range of 0 to 250, its primary variable the pressure (device variable 0).
const values process = {{u"primary_variable_code", i2(0)}, {u"pressure_value", r4(42.5f)},
                        {u"upperRange_value", r4(250)}, {u"lowerRange_value", r4(0)}};
values with(values v, const values& more) {
    for (auto& [name, x] : more) v.insert_or_assign(name, x);
    return v;
}
values without(values v, const char16_t* name) {
    v.erase(name);
    return v;
}
// The same transmitter with the sensor limits (-100 to 2000) and minimum span (20) of its pressure, and the
// saturation levels of its loop (3.9 and 20.8 mA).
const values limited = with(process, {{u"pressure_usl", r4(2000)}, {u"pressure_lsl", r4(-100)},
                                      {u"pressure_minSpan", r4(20)}, {u"low_saturation_level", r4(3.9f)},
                                      {u"high_saturation_level", r4(20.8f)}});
// The device reading that pressure.
values reading(float pressure, const values& v = limited) { return with(v, {{u"pressure_value", r4(pressure)}}); }

// Each row: one command sent with the host's and the device's values as given; the code, and what the host and
// the device hold afterwards (EMPTY: no value).
TEST_F(Device, TheRulesActOnTheRequestAsTheDeviceReceivesIt) {
    struct row {
        const char* what;
        SHORT number;
        std::initializer_list<const char16_t*> request, reply;
        values host_before, device_before;
        int code;
        values host_after, device_after;
        bool fixed = false;
        std::size_t simulated = 0;
    };
    auto text = [](const char16_t* v) { return variant(std::u16string_view(v)); };
    const row rows[] = {
        {"71 locks permanently", 71, {u"lock_device_code"}, {u"lock_device_code"}, {{u"lock_device_code", i2(2)}},
         {}, 0, {{u"lock_device_code", i2(2)}}, {{u"lock_device_status_code", u1(0x03)}}},
        {"71 unlocks", 71, {u"lock_device_code"}, {}, {{u"lock_device_code", i2(0)}},
         {{u"lock_device_status_code", u1(0x01)}}, 0, {}, {{u"lock_device_status_code", u1(0)}}},
        {"76 of a device never locked", 76, {}, {u"lock_device_status_code"}, {{u"lock_device_status_code", i2(1)}},
         {}, 0, {{u"lock_device_status_code", u1(0)}}, {}},
        {"40 fixes the current", 40, {u"loopCurrent"}, {u"loopCurrent", u"device_status"},
         {{u"loopCurrent", variant(4.0f)}}, {{u"device_status", u1(0x40)}}, 0,
         {{u"loopCurrent", variant(4.0f)}, {u"device_status", u1(0x48)}}, {}, true},
        {"40 with 0 releases it", 40, {u"loopCurrent"}, {u"device_status"}, {{u"loopCurrent", variant(0.0f)}},
         {{u"device_status", u1(0x48)}}, 0, {{u"device_status", u1(0x40)}}, {}},
        {"42 answers as the device was, then resets to a cold start", 42, {}, {u"device_status"}, {},
         {{u"device_status", u1(0x48)}}, 0, {{u"device_status", u1(0x48)}}, {{u"device_status", u1(0x60)}}},
        {"a device started cold shows it in its first reply, then clears it", 48, {}, {u"device_status"}, {},
         {{u"device_status", u1(0x60)}}, 0, {{u"device_status", u1(0x60)}}, {{u"device_status", u1(0x40)}}},
        {"38 clears the changed flag", 38, {}, {u"device_status"}, {}, {{u"device_status", u1(0x50)}}, 0,
         {{u"device_status", u1(0x10)}}, {}},
        {"6 takes an address up to 63", 6, {u"polling_address"}, {u"polling_address"},
         {{u"polling_address", i2(12)}}, {{u"polling_address", i2(5)}}, 0, {{u"polling_address", i2(12)}}, {}},
        {"6 refuses 64 and keeps its address", 6, {u"polling_address"}, {u"polling_address"},
         {{u"polling_address", i2(64)}}, {{u"polling_address", i2(5)}}, 2, {{u"polling_address", i2(64)}},
         {{u"polling_address", i2(5)}}},
        {"82 sets the lower trim point", 82,
         {u"device_variable_trim_code+info", u"pressure_trim_support+info", u"pressure_trim_units", u"pressure_value"},
         {},
         {{u"device_variable_trim_code", i2(0)}, {u"pressure_trim_support", i2(1)}, {u"pressure_value", variant(1.5f)}},
         {}, 0, {}, {{u"pressure_lower_trim_point", variant(1.5f)}, {u"device_variable_trim_code", variant()}}},
        {"79 fixes a device variable", 79,
         {u"device_variable_code+info", u"pressure_write_dev_var_code", u"pressure_units", u"pressure_value",
          u"pressure_data_quality&192"},
         {u"pressure_value", u"pressure_data_quality"},
         {{u"device_variable_code", i2(0)}, {u"pressure_write_dev_var_code", i2(1)}, {u"pressure_value", variant(7.5f)},
          {u"pressure_data_quality", u1(2)}},
         {{u"pressure_value", variant(3.0f)}, {u"pressure_data_quality", u1(3)}}, 0,
         {{u"pressure_value", variant(7.5f)}, {u"pressure_data_quality", u1(2)}},
         {{u"pressure_value", variant(7.5f)}, {u"pressure_data_quality", u1(2)}}, false, 1},
        {"37 takes the lower range value from the pressure read, keeping the span; the output follows", 37, {}, {},
         {}, process, 0, {},
         {{u"lowerRange_value", r4(42.5f)}, {u"upperRange_value", r4(292.5f)}, {u"percentRange", r4(0)},
          {u"loopCurrent", r4(4)}}},
        {"36 takes the upper range value from the pressure read", 36, {}, {}, {}, process, 0, {},
         {{u"upperRange_value", r4(42.5f)}, {u"lowerRange_value", r4(0)}, {u"percentRange", r4(100)},
          {u"loopCurrent", r4(20)}}},
        {"37 at 240 keeps the span of 250: no span below the minimum", 37, {}, {}, {}, reading(240), 0, {},
         {{u"lowerRange_value", r4(240)}, {u"upperRange_value", r4(490)}, {u"device_status", u1(0x40)}}},
        {"37 pushing the upper value over the upper sensor limit warns and takes the range", 37, {}, {}, {},
         reading(1800), 14, {},
         {{u"lowerRange_value", r4(1800)}, {u"upperRange_value", r4(2050)}, {u"device_status", u1(0x40)}}},
        {"37 below the lower sensor limit is refused; the status shows the process out of limits", 37, {}, {}, {},
         reading(-150), 10, {},
         {{u"lowerRange_value", r4(0)}, {u"upperRange_value", r4(250)}, {u"device_status", u1(0x05)}}},
        {"36 above the upper sensor limit is refused", 36, {}, {}, {}, reading(2500), 9, {},
         {{u"lowerRange_value", r4(0)}, {u"upperRange_value", r4(250)}, {u"device_status", u1(0x05)}}},
        {"36 leaving a span below the minimum span warns and takes the range", 36, {}, {}, {}, reading(10), 14, {},
         {{u"lowerRange_value", r4(0)}, {u"upperRange_value", r4(10)}, {u"device_status", u1(0x40)}}},
        {"36 at the lower range value is refused: no span", 36, {}, {}, {},
         with(reading(42.5f), {{u"lowerRange_value", r4(42.5f)}}), 29, {},
         {{u"lowerRange_value", r4(42.5f)}, {u"upperRange_value", r4(250)}, {u"device_status", u1(0)}}},
        {"37 of a device without sensor limits takes any process, keeping the span", 37, {}, {}, {},
         reading(1800, process), 0, {},
         {{u"lowerRange_value", r4(1800)}, {u"upperRange_value", r4(2050)}, {u"device_status", u1(0x40)}}},
        {"37 of a device without an upper range value sets the lower alone", 37, {}, {}, {},
         without(process, u"upperRange_value"), 0, {},
         {{u"lowerRange_value", r4(42.5f)}, {u"upperRange_value", variant()}}},
        {"36 of a device that maps no primary variable changes nothing", 36, {}, {}, {},
         {{u"pressure_value", r4(42.5f)}, {u"upperRange_value", r4(250)}}, 0, {},
         {{u"upperRange_value", r4(250)}, {u"percentRange", variant()}}},
        {"40 with 0 gives back the current the pressure makes", 40, {u"loopCurrent"}, {u"loopCurrent"},
         {{u"loopCurrent", r4(0)}}, process, 0, {{u"loopCurrent", r4(6.72f)}},
         {{u"loopCurrent", r4(6.72f)}, {u"percentRange", r4(17)}}},
        {"40 with 0 gives back no more than the saturation level", 40, {u"loopCurrent"}, {u"loopCurrent"},
         {{u"loopCurrent", r4(0)}}, with(process, {{u"pressure_value", r4(500)}, {u"high_saturation_level", r4(20.8f)}}),
         0, {{u"loopCurrent", r4(20.8f)}}, {{u"percentRange", r4(200)}}},
        {"40 fixing the current keeps it where it is fixed", 40, {u"loopCurrent"}, {u"loopCurrent"},
         {{u"loopCurrent", r4(12)}}, process, 0, {{u"loopCurrent", r4(12)}}, {{u"loopCurrent", r4(12)}}, true},
        {"82 in its own units keeps the process value; the reply echoes the trim point", 82,
         {u"device_variable_trim_code+info", u"pressure_trim_support+info", u"pressure_trim_units", u"pressure_value"},
         {u"pressure_trim_units", u"pressure_value"},
         {{u"device_variable_trim_code", i2(0)}, {u"pressure_trim_support", i2(1)}, {u"pressure_trim_units", i2(8)},
          {u"pressure_value", r4(12.5f)}},
         {{u"pressure_value", r4(42.5f)}, {u"pressure_units", i2(12)}}, 0,
         {{u"pressure_value", r4(12.5f)}, {u"pressure_trim_units", i2(8)}},
         {{u"pressure_value", r4(42.5f)}, {u"pressure_units", i2(12)}, {u"pressure_trim_units", i2(8)},
          {u"pressure_lower_trim_point", r4(12.5f)}}},
        {"180 gives the device its long unit text too", 180, {u"scaled_units_string_short"}, {},
         {{u"scaled_units_string_short", text(u"kPa")}}, {{u"scaled_units_string_long", text(u"gal/m")}}, 0, {},
         {{u"scaled_units_string_long", text(u"kPa")}}},
        {"a busy answer performs nothing", 71, {u"lock_device_code"}, {u"lock_device_code"},
         {{u"lock_device_code", i2(1)}}, {}, 32, {{u"lock_device_code", i2(1)}},
         {{u"lock_device_status_code", variant()}, {u"lock_device_code", variant()}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        device.clear();
        if (r.code == 32) device.respond(r.number, 32);
        host_values.map = r.host_before;
        for (auto& [name, v] : r.device_before) device.set(name, v);
        const host::item* c = command(r.number, {{0, r.request, r.reply}});
        EXPECT_EQ(device.perform(r.number, c, std::nullopt, host_values), r.code);
        for (auto& [name, v] : r.host_after) {
            SCOPED_TRACE("host " + to_utf8(name));
            EXPECT_EQ(VarCmp(&host_values.map[name], &v), VARCMP_EQ);
        }
        for (auto& [name, v] : r.device_after) {
            SCOPED_TRACE("device " + to_utf8(name));
            variant held = device.value(name);
            if (v.vt == VT_EMPTY) EXPECT_EQ(held.vt, VT_EMPTY);
            else EXPECT_EQ(VarCmp(&held, &v), VARCMP_EQ);
        }
        EXPECT_EQ(device.current_fixed(), r.fixed);
        EXPECT_EQ(device.simulations().size(), r.simulated);
    }
}

// The cold start shows in one reply: the first that a device started with it gives, or the first after a reset,
// which comes after the reply to 42 itself; a refused command brings no reply back and leaves it for the next.
TEST_F(Device, TheColdStartShowsInTheFirstReplyAfterTheStartOrTheResetOnly) {
    auto* reset = command(42, {{0, {}, {u"device_status"}}});
    auto* read = command(48, {{0, {}, {u"device_status"}}});
    struct step {
        SHORT number;
        BYTE code;  // scripted and answered
        int shown;  // the status byte the reply brings, -1: none
    };
    struct row {
        const char* what;
        int started;  // the status byte the device starts with
        std::vector<step> steps;
        int after;  // the status byte the device holds after the last
    };
    const row rows[] = {
        {"a reset", 0x40, {{42, 0, 0x40}, {48, 0, 0x60}, {48, 0, 0x40}}, 0x40},
        {"a reset before the start was shown", 0x20, {{42, 0, 0x20}, {48, 0, 0x20}, {48, 0, 0}}, 0},
        {"a busy first answer", 0x20, {{48, 32, -1}, {48, 0, 0x20}, {48, 0, 0}}, 0},
        {"a reset refused", 0x40, {{42, 32, -1}, {48, 0, 0x40}}, 0x40},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        device.clear();
        device.set(u"device_status", u1(r.started));
        for (std::size_t i = 0; i < r.steps.size(); ++i) {
            const step& s = r.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + std::to_string(s.number));
            device.respond(s.number, s.code);
            host_values.map.clear();
            EXPECT_EQ(device.perform(s.number, s.number == 42 ? reset : read, std::nullopt, host_values), s.code);
            EXPECT_EQ(host::integer_in(host_values.get(u"device_status")).value_or(-1), s.shown);
        }
        EXPECT_EQ(host::integer_in(device.value(u"device_status")), r.after);
    }
}

// The simulation lasts until its own release (or a reset), and the read-back reports it meanwhile.
TEST_F(Device, ASimulationHoldsUntilReleasedThenTheValueBeforeComesBack) {
    auto* write = command(79, {{0,
                                {u"device_variable_code+info", u"pressure_write_dev_var_code", u"pressure_units",
                                 u"pressure_value"},
                                {}}});
    auto* read = command(9, {{0, {}, {u"pressure_value"}}});
    device.set(u"pressure_value", variant(3.0f));
    host_values.map = {{u"device_variable_code", variant(SHORT{0})},
                       {u"pressure_write_dev_var_code", variant(SHORT{1})},
                       {u"pressure_value", variant(7.5f)}};
    ASSERT_EQ(device.perform(79, write, std::nullopt, host_values), 0);
    host_values.map[u"pressure_value"] = variant(0.0f);
    device.perform(9, read, std::nullopt, host_values);
    EXPECT_EQ(host_values.map[u"pressure_value"].fltVal, 7.5f);
    host_values.map[u"pressure_write_dev_var_code"] = variant(SHORT{0});
    ASSERT_EQ(device.perform(79, write, std::nullopt, host_values), 0);
    device.perform(9, read, std::nullopt, host_values);
    EXPECT_EQ(host_values.map[u"pressure_value"].fltVal, 3.0f);
    EXPECT_TRUE(device.simulations().empty());
}

// A release by 40 gives the loop the current the process makes; where the device cannot work that out (no
// mapping, no value, a zero span), the current the fix replaced stands, not the request's 0.
TEST_F(Device, AReleaseByFortyGivesTheCurrentOfTheProcessElseTheOneBeforeTheFix) {
    auto* fix = command(40, {{0, {u"loopCurrent"}, {u"loopCurrent"}}});
    struct row {
        const char* what;
        values device;   // loopCurrent 5.5 unless given here (EMPTY: none)
        bool fixed_first;  // 40 fixes 12 mA before the release
        variant after;   // the loop current after the release, on the device and in the host
    };
    const row rows[] = {
        {"the process makes the current", process, true, r4(6.72f)},
        {"a zero span", with(process, {{u"lowerRange_value", r4(250)}}), true, r4(5.5f)},
        {"no primary variable mapped", without(process, u"primary_variable_code"), true, r4(5.5f)},
        {"a primary variable that maps to nothing", with(process, {{u"primary_variable_code", i2(9)}}), true,
         r4(5.5f)},
        {"no value of the primary variable", without(process, u"pressure_value"), true, r4(5.5f)},
        {"no range", without(process, u"upperRange_value"), true, r4(5.5f)},
        {"no current before the fix", with(without(process, u"upperRange_value"), {{u"loopCurrent", variant()}}), true,
         variant()},
        {"a release without a fix", without(process, u"upperRange_value"), false, r4(5.5f)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        device.clear();
        device.set(u"loopCurrent", r4(5.5f));
        for (auto& [name, v] : r.device)
            if (v.vt == VT_EMPTY) device.forget(name);
            else device.set(name, v);
        if (r.fixed_first) {
            host_values.map = {{u"loopCurrent", r4(12)}};
            ASSERT_EQ(device.perform(40, fix, std::nullopt, host_values), 0);
            ASSERT_TRUE(device.current_fixed());
        }
        host_values.map = {{u"loopCurrent", r4(0)}};
        ASSERT_EQ(device.perform(40, fix, std::nullopt, host_values), 0);
        EXPECT_FALSE(device.current_fixed());
        variant held = device.value(u"loopCurrent");
        if (r.after.vt == VT_EMPTY) {
            EXPECT_EQ(held.vt, VT_EMPTY);
            EXPECT_EQ(host_values.map[u"loopCurrent"].fltVal, 0.0f) << "the reply brings nothing";
        } else {
            EXPECT_EQ(VarCmp(&held, &r.after), VARCMP_EQ) << held.fltVal;
            EXPECT_EQ(VarCmp(&host_values.map[u"loopCurrent"], &r.after), VARCMP_EQ);
        }
    }
}

// A reset ends a fixed current as a release by 40 does: the loop gets the current the process makes, else the
// one the fix replaced; the fixed level does not stay on the loop.
TEST_F(Device, AResetEndsAFixedCurrentAsAReleaseDoes) {
    auto* fix = command(40, {{0, {u"loopCurrent"}, {u"loopCurrent"}}});
    auto* reset = command(42, {{0, {}, {u"device_status"}}});
    struct row {
        const char* what;
        values device;
        variant after;
    };
    const row rows[] = {
        {"the process makes the current", process, r4(6.72f)},
        {"a zero span", with(process, {{u"lowerRange_value", r4(250)}}), r4(5.5f)},
        {"no current before the fix", with(without(process, u"upperRange_value"), {{u"loopCurrent", variant()}}),
         variant()},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        device.clear();
        device.set(u"loopCurrent", r4(5.5f));
        for (auto& [name, v] : r.device)
            if (v.vt == VT_EMPTY)
                device.forget(name);
            else
                device.set(name, v);
        host_values.map = {{u"loopCurrent", r4(12)}};
        ASSERT_EQ(device.perform(40, fix, std::nullopt, host_values), 0);
        ASSERT_EQ(device.perform(42, reset, std::nullopt, host_values), 0);
        EXPECT_FALSE(device.current_fixed());
        variant held = device.value(u"loopCurrent");
        EXPECT_EQ(VarCmp(&held, &r.after), VARCMP_EQ) << held.vt << " " << held.fltVal;
    }
}

// The loop current and the status byte after each command that moves the loop or changes what the device keeps,
// with loop current signalling enabled (the loop follows the process: 6.72 mA) and disabled (multidrop: the loop
// parked at 4 mA), and after a read, which only shows what the device derives from the process. Status bits: 0x01
// primary variable out of limits, 0x04 loop current saturated, 0x08 current fixed, 0x20 cold start, 0x40
// configuration changed.
TEST_F(Device, TheLoopFollowsTheLoopCurrentModeAndTheStatusTheConfiguration) {
    const values signalling = with(process, {{u"loop_current_mode", u1(1)}, {u"loopCurrent", r4(6.72f)}});
    const values multidrop = with(process, {{u"loop_current_mode", u1(0)}, {u"loopCurrent", r4(4)}});
    auto status = [](const values& v, int bits) { return with(v, {{u"device_status", u1(bits)}}); };
    // The limited transmitter, signalling, reading `pressure`.
    auto limited_at = [&](float pressure) { return reading(pressure, with(limited, signalling)); };
    const values fixed_at_12 = with(status(signalling, 0x08), {{u"loopCurrent", r4(12)}});
    struct row {
        const char* what;
        values device;
        bool fixed_first;  // 40 fixes 12 mA first
        SHORT number;
        values request;  // the host's values the request carries
        int code;
        float loop;  // the loop current after
        int status;  // the status byte after
        bool fixed = false;
        std::size_t trims = 0;
    };
    const values level = {{u"loopCurrent", r4(12)}}, release = {{u"loopCurrent", r4(0)}};
    const values measured = {{u"loopCurrent", r4(4.01f)}};
    const row rows[] = {
        {"40 fixes the loop", signalling, false, 40, level, 0, 12, 0x08, true},
        {"40 gives the loop back to the process", signalling, true, 40, release, 0, 6.72f, 0},
        {"40 in multidrop", multidrop, false, 40, level, 11, 4, 0},
        {"40 releasing in multidrop", multidrop, false, 40, release, 11, 4, 0},
        {"42 ends the fix and keeps only the changed configuration", status(signalling, 0x5F), true, 42, {}, 0, 6.72f,
         0x60},
        {"42 in multidrop", status(multidrop, 0x40), false, 42, {}, 0, 4, 0x60},
        {"42 of a configuration unchanged", signalling, false, 42, {}, 0, 6.72f, 0x20},
        {"45 trims the output", signalling, true, 45, measured, 0, 4.01f, 0x48, true, 1},
        {"46 trims the output", signalling, true, 46, measured, 0, 4.01f, 0x48, true, 1},
        {"45 in multidrop", multidrop, false, 45, measured, 11, 4, 0},
        {"46 in multidrop", multidrop, false, 46, measured, 11, 4, 0},
        {"36 ranges the loop", signalling, false, 36, {}, 0, 20, 0x40},
        {"37 ranges the loop", signalling, false, 37, {}, 0, 4, 0x40},
        {"36 in multidrop", multidrop, false, 36, {}, 0, 4, 0x40},
        {"37 in multidrop", multidrop, false, 37, {}, 0, 4, 0x40},
        {"38 clears the changed configuration; the loop stays fixed as the status shows", status(signalling, 0x48),
         false, 38, {}, 0, 6.72f, 0x08, true},
        {"38 write-protected: refused, the changed configuration stays",
         with(status(signalling, 0x40), {{u"write_protect", u1(1)}}), false, 38, {}, 7, 6.72f, 0x40},
        {"43 trims the zero", signalling, false, 43, {}, 0, 6.72f, 0x40, false, 1},
        {"83 gives back the factory's trim", signalling, false, 83, {{u"device_variable_trim_code", i2(0)}}, 0,
         6.72f, 0x40, false, 1},
        {"6 disables signalling: the fix ends, the loop parks", signalling, true, 6,
         {{u"polling_address", i2(5)}, {u"loop_current_mode", u1(0)}}, 0, 4, 0x40},
        {"6 enables signalling: the loop follows the process", multidrop, false, 6,
         {{u"polling_address", i2(0)}, {u"loop_current_mode", u1(1)}}, 0, 6.72f, 0x40},
        {"6 refused", multidrop, false, 6, {{u"polling_address", i2(64)}, {u"loop_current_mode", u1(1)}}, 2, 4, 0},
        {"42 at half the range, square root: 4 + 16 x sqrt(0.5)",
         with(reading(125, signalling), {{u"transfer_function", u1(1)}}), false, 42, {}, 0, 15.3137085f, 0x20},
        {"2 at 300 on 0 to 250: held at the high saturation level", limited_at(300), false, 2, {}, 0, 20.8f, 0x04},
        {"2 at -10: held at the low saturation level", limited_at(-10), false, 2, {}, 0, 3.9f, 0x04},
        {"2 within the range: no longer saturated", status(limited_at(42.5f), 0x04), false, 2, {}, 0, 6.72f, 0},
        {"2 at 2500, beyond the upper sensor limit", limited_at(2500), false, 2, {}, 0, 20.8f, 0x05},
        {"2 at -150, beyond the lower sensor limit", limited_at(-150), false, 2, {}, 0, 3.9f, 0x05},
        {"2 at the upper sensor limit: within its limits", limited_at(2000), false, 2, {}, 0, 20.8f, 0x04},
        {"2 within the limits: no longer out of them", status(limited_at(42.5f), 0x01), false, 2, {}, 0, 6.72f, 0},
        {"40 fixing the loop beyond the range: fixed, not saturated", limited_at(300), false, 40, level, 0, 12, 0x08,
         true},
        {"2 parked in multidrop beyond the range: not saturated",
         with(limited_at(300), {{u"loop_current_mode", u1(0)}}), false, 2, {}, 0, 4, 0},
        {"37 on a device given 0x08 and 12 mA: the loop stays fixed at 12", fixed_at_12, false, 37, {}, 0, 12, 0x48,
         true},
        {"40 releases a device given 0x08 to the process", fixed_at_12, false, 40, release, 0, 6.72f, 0},
    };
    // Each command's request as the description has it; 6 is a write, 38 lists 7 (in write protect mode).
    auto command_numbered = [&](SHORT number) {
        switch (number) {
        case 6: return command(6, {{0, {u"polling_address", u"loop_current_mode"}, {}}}, true);
        case 40:
        case 45:
        case 46: return command(number, {{0, {u"loopCurrent"}, {}}});
        case 83: return command(83, {{0, {u"device_variable_trim_code"}, {}}});
        case 38: return command(38, {{0, {}, {}}}, false, {7});
        default: return command(number, {{0, {}, {}}});
        }
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        device.clear();
        for (auto& [name, v] : r.device) device.set(name, v);
        if (r.fixed_first) {
            host_values.map = level;
            ASSERT_EQ(device.perform(40, command_numbered(40), std::nullopt, host_values), 0);
        }
        host_values.map = r.request;
        const host::item* c = command_numbered(r.number);
        EXPECT_EQ(device.perform(r.number, c, std::nullopt, host_values), r.code);
        EXPECT_EQ(host::number_in(device.value(u"loopCurrent")), double{r.loop});
        EXPECT_EQ(host::integer_in(device.value(u"device_status")).value_or(0), r.status);
        EXPECT_EQ(device.current_fixed(), r.fixed);
        EXPECT_EQ(device.trims().size(), r.trims);
    }
}

// The device as its values make it, before any command: at its start once its values are given, and as device
// lines given during a run leave it (the next command's exchange settles it the same way). A loop current given
// stands only where the status shows the loop fixed; one fixed by 40 goes back to the process when a line clears
// the bit. With loop current signalling disabled, no loop stays fixed: it is parked at 4 mA.
TEST_F(Device, TheDeviceStartsAsTheValuesItWasGivenMakeIt) {
    const values signalling = with(process, {{u"loop_current_mode", u1(1)}, {u"loopCurrent", r4(6.72f)}});
    struct row {
        const char* what;
        bool fixed_by_40;  // 40 fixes 12 mA before the values are given
        values given;
        variant percent;  // percentRange after (EMPTY: none)
        float loop;
        int status;
        bool fixed = false;
    };
    const row rows[] = {
        {"125 on 0 to 250: half the range, whatever loop current was given", false, reading(125, signalling), r4(50),
         12, 0},
        {"multidrop parks the loop given", false, with(signalling, {{u"loop_current_mode", u1(0)}}), r4(17), 4, 0},
        {"0x08 given with 12 mA: fixed there", false,
         with(signalling, {{u"device_status", u1(0x08)}, {u"loopCurrent", r4(12)}}), r4(17), 12, 0x08, true},
        {"square root at 125: 100 x sqrt(0.5) %", false,
         with(reading(125, signalling), {{u"transfer_function", u1(1)}}), r4(70.7106781f), 15.3137085f, 0},
        {"square root below the range: no less than 0 %", false,
         with(reading(-10, signalling), {{u"transfer_function", u1(1)}}), r4(0), 4, 0},
        {"2500 beyond the sensor limit and the range", false, reading(2500, with(limited, signalling)), r4(1000),
         20.8f, 0x05},
        {"no range: the loop given stands", false, without(signalling, u"upperRange_value"), variant(), 6.72f, 0},
        {"a fix by 40 whose bit a line clears goes back to the process", true, {{u"device_status", u1(0)}}, r4(17),
         6.72f, 0},
        {"multidrop given with 0x08 and 12 mA: parked, not fixed", false,
         with(signalling, {{u"loop_current_mode", u1(0)}, {u"device_status", u1(0x08)}, {u"loopCurrent", r4(12)}}),
         r4(17), 4, 0},
        {"a fix by 40 that a line disabling signalling ends: parked", true, {{u"loop_current_mode", u1(0)}}, r4(17), 4,
         0},
    };
    auto* fix = command(40, {{0, {u"loopCurrent"}, {}}});
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        device.clear();
        if (r.fixed_by_40) {
            for (auto& [name, v] : signalling) device.set(name, v);
            host_values.map = {{u"loopCurrent", r4(12)}};
            ASSERT_EQ(device.perform(40, fix, std::nullopt, host_values), 0);
        }
        for (auto& [name, v] : r.given) device.set(name, v);
        device.settle(host_values);
        variant percent = device.value(u"percentRange");
        if (r.percent.vt == VT_EMPTY) EXPECT_EQ(percent.vt, VT_EMPTY);
        else EXPECT_EQ(VarCmp(&percent, &r.percent), VARCMP_EQ) << percent.fltVal;
        EXPECT_EQ(host::number_in(device.value(u"loopCurrent")), double{r.loop});
        EXPECT_EQ(host::integer_in(device.value(u"device_status")).value_or(0), r.status);
        EXPECT_EQ(device.current_fixed(), r.fixed);
    }
}

// A code scripted for a send is the device's answer only where the device would perform the command: a device
// rule that refuses it answers its own error in place of a success or a warning, and the loop stays parked. A
// scripted error stands, and nothing is performed either way. 8 is one of the protocol's warnings.
TEST_F(Device, ARuleThatRefusesACommandAnswersInPlaceOfAScriptedWarning) {
    const values multidrop = with(process, {{u"loop_current_mode", u1(0)}, {u"loopCurrent", r4(4)}});
    const values signalling = with(process, {{u"loop_current_mode", u1(1)}, {u"loopCurrent", r4(6.72f)}});
    struct row {
        const char* what;
        values device;
        SHORT number;
        values request;
        BYTE scripted;
        int code;
        float loop;  // the loop current after
        int status;  // the status byte after
    };
    const values level = {{u"loopCurrent", r4(20)}};
    const values address_64 = {{u"polling_address", i2(64)}, {u"loop_current_mode", u1(1)}};
    const row rows[] = {
        {"40 in multidrop", multidrop, 40, level, 8, 11, 4, 0},
        {"45 in multidrop", multidrop, 45, {{u"loopCurrent", r4(4.01f)}}, 8, 11, 4, 0},
        {"6 with an address above 63", multidrop, 6, address_64, 8, 2, 4, 0},
        {"40 in multidrop, busy", multidrop, 40, level, 32, 32, 4, 0},
        {"40 where no rule refuses", signalling, 40, level, 8, 8, 20, 0x08},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        device.clear();
        for (auto& [name, v] : r.device) device.set(name, v);
        device.respond(r.number, r.scripted);
        host_values.map = r.request;
        const host::item* c = r.number == 6 ? command(6, {{0, {u"polling_address", u"loop_current_mode"}, {}}}, true)
                                            : command(r.number, {{0, {u"loopCurrent"}, {}}});
        EXPECT_EQ(device.perform(r.number, c, std::nullopt, host_values), r.code);
        EXPECT_EQ(host::number_in(device.value(u"loopCurrent")), double{r.loop});
        EXPECT_EQ(host::integer_in(device.value(u"device_status")).value_or(0), r.status);
        EXPECT_EQ(device.current_fixed(), r.status == 0x08);
        // The refused 6 keeps the mode and takes no address.
        EXPECT_EQ(host::integer_in(device.value(u"loop_current_mode")),
                  host::integer_in(r.device.at(u"loop_current_mode")));
        EXPECT_EQ(device.value(u"polling_address").vt, VT_EMPTY);
    }
}

// 138 gives back the factory's trim of the location it names: the sensor's as 83 does (the pressure's trim
// points forgotten), the analog output's by forgetting the output trims of 45 and 46. The other trims stay.
TEST_F(Device, TheFactoryTrimRecallGivesBackTheTrimOfItsLocationOnly) {
    auto* zero = command(43, {{0, {}, {}}});
    auto* trim_4ma = command(45, {{0, {u"loopCurrent"}, {}}});
    auto* trim_20ma = command(46, {{0, {u"loopCurrent"}, {}}});
    auto* recall = command(138, {{0, {u"factory_trim_recall_location"}, {u"factory_trim_recall_location"}}});
    using commands = std::vector<std::int32_t>;
    struct row {
        int location;
        bool trim_points_kept;
        commands trims_left;
    };
    const row rows[] = {{0, false, {43, 45, 46}}, {128, true, {43}}, {1, true, {43, 45, 46}}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.location);
        device.clear();
        const values trim_points = {{u"pressure_lower_trim_point", r4(1.5f)}, {u"pressure_upper_trim_point", r4(240)}};
        for (auto& [name, v] : trim_points) device.set(name, v);
        host_values.map = {{u"loopCurrent", r4(4.01f)}, {u"factory_trim_recall_location", u1(r.location)}};
        for (auto [number, c] : {std::pair{43, zero}, {45, trim_4ma}, {46, trim_20ma}, {138, recall}})
            ASSERT_EQ(device.perform(number, c, std::nullopt, host_values), 0);
        commands left;
        for (const auto& t : device.trims()) left.push_back(t.command);
        EXPECT_EQ(left, r.trims_left);
        for (auto& [name, v] : trim_points) {
            SCOPED_TRACE(to_utf8(name));
            variant held = device.value(name);
            if (r.trim_points_kept) EXPECT_EQ(VarCmp(&held, &v), VARCMP_EQ);
            else EXPECT_EQ(held.vt, VT_EMPTY);
        }
    }
}

}  // namespace
