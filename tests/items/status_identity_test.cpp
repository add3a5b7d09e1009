// The variables of the identification and status replies: manufacturer and configuration codes, the status
// bytes, time and clock, lock, response code and communication status, and the universal identity numbers.
//
// The whole host-call sequence of every variable is derived from its shape (classes, handling, type, values)
// and, for copied labels, from what the code table holds in the host at the moment of the request.
#include "fixture.h"
#include "language_markers.h"

#include <optional>
#include <set>

namespace item_testing {
namespace {

using comrt::BSTR;
using comrt::com_ptr;
using comrt::LONG;
using comrt::SHORT;
using hostapi::IDDClassFlags;
using hostapi::IDDEnumValue;
using hostapi::IDDTypeInfo;
using hostapi::IDDVariable;

// The three shapes a variable can take. type_calls sends them to put_Type as 3 for a number, 4 for
// an enumerated variable and 5 for bits.
enum class kind { enumerated, bits, number };
// The handling flag indexes in the expected calls are 1 for reading and 0 for writing, so
// read_write sets both. With none, the request makes no handling call at all, which is why the
// flags that dirty sets stay on.
enum class handling { none, read, read_write, write };

// One row of the expectations. head_calls, type_calls and value_calls build the exact call
// sequence from it, and the attribute tests compare stored state against it.
struct shape {
    std::string name;
    std::vector<int> classes;  // in the order they are set
    handling handles;
    kind type;
    // Passed unchanged to put_Size, for example 3 for device_id and 2 for manufacturer_id.
    int size;
    // The order matters twice: expected_calls emits one value block per entry in this order, and
    // the stored keys must come back in the same order.
    std::vector<LONG> values;  // in the order added; none for a number
    // A non-empty table means each value's label is read from that table's row with the same
    // number. compute_tables also computes every such table before the tests run.
    std::string table;         // "" for labels of the variable's own
    // Compared with languages() on the stored Label, so the pieces must match in order, not merely
    // as a set.
    std::string label_languages;  // the language pieces, in order
    std::string help_languages;
};

// Class flags: 4 ANALOG_OUTPUT, 7 HART, 8 DEVICE, 9 DYNAMIC, 10 DIAGNOSTIC, 11 class_flag_11.
const std::vector<shape> shapes = {
    {"manufacturer_id", {7}, handling::read, kind::enumerated, 2, {231}, "", "fr de kt", "fr de kt"},
    {"private_label_distributor", {8}, handling::read, kind::enumerated, 2, {231}, "", "fr de kt", "fr de kt"},
    {"device_type", {7}, handling::read, kind::enumerated, 2, {18453}, "", "fr de kt", "fr de kt"},
    {"write_protect", {8}, handling::read_write, kind::enumerated, 1, {0, 1}, "write_protect_code", "fr de kt",
     "fr de kt"},
    {"physical_signaling_code", {8}, handling::read, kind::enumerated, 1, {0, 1, 2, 3, 4, 6},
     "physical_signaling_codes", "fr de kt", "fr de kt"},
    {"operatingMode", {8, 10}, handling::read, kind::enumerated, 1, {0}, "operating_mode_code", "de fr kt",
     "fr de kt"},
    {"loop_current_mode", {4}, handling::none, kind::enumerated, 1, {0, 1}, "loop_current_mode_codes", "", ""},
    {"device_flags", {8}, handling::read, kind::bits, 1, {0x01, 0x02, 0x04, 0x08, 0x40, 0x80}, "flag_assignment",
     "fr de kt", "fr de"},
    {"device_profile", {8}, handling::read, kind::enumerated, 1, {1, 2, 3, 4, 129, 130, 131, 132, 140, 141, 142, 144},
     "device_profile_codes", "", ""},
    {"extended_fld_device_status", {7, 9, 10}, handling::read, kind::bits, 1, {0x02}, "", "", ""},
    {"standardized_status_0", {7, 9, 10}, handling::read, kind::bits, 1, {0x01, 0x02, 0x40}, "", "", ""},
    {"time_set", {8, 11}, handling::write, kind::enumerated, 1, {0, 1}, "time_set_codes", "", ""},
    {"real_time_clock_flag", {8, 9}, handling::read, kind::bits, 1, {0x01, 0x02}, "real_time_clock_flag_codes", "",
     ""},
    {"lock_device_code", {8}, handling::write, kind::enumerated, 1, {0, 1, 2, 3}, "lock_device_codes", "", ""},
    {"lock_device_status_code", {8}, handling::read, kind::bits, 1, {0x01, 0x02, 0x04, 0x08, 0x10},
     "lock_device_status_codes", "", ""},
    {"response_code", {7, 10}, handling::read, kind::enumerated, 1,
     {0, 2, 3, 4, 5, 6, 7, 16, 32, 33, 34, 35, 36, 64}, "", "", "fr de"},
    {"comm_status", {7, 9, 10}, handling::read, kind::bits, 1, {0x02, 0x08, 0x10, 0x20, 0x40}, "", "", "fr de kt"},
    {"request_preambles", {7}, handling::read, kind::number, 1, {}, "", "fr de kt", "fr de kt"},
    {"universal_revision", {7}, handling::read, kind::number, 1, {}, "", "fr de kt", "fr de kt"},
    {"transmitter_revision", {7}, handling::read, kind::number, 1, {}, "", "fr de kt", "fr de kt"},
    {"software_revision", {8}, handling::read, kind::number, 1, {}, "", "fr de kt", "fr de kt"},
    {"hardware_revision", {8}, handling::read, kind::number, 1, {}, "", "fr de kt", "fr de kt"},
    {"device_id", {8}, handling::read, kind::number, 3, {}, "", "fr de kt", "fr de kt"},
    {"response_preambles", {7}, handling::read, kind::number, 1, {}, "", "fr de kt", "fr de kt"},
    {"max_num_device_variables", {8}, handling::read, kind::number, 1, {}, "", "", ""},
    {"config_change_counter", {8, 9}, handling::read, kind::number, 2, {}, "", "", ""},
};

// Linear search by exact name. It throws std::logic_error for an unknown name rather than
// returning a default shape.
const shape& shape_of(std::string_view name) {
    for (const shape& s : shapes)
        if (s.name == name) return s;
    throw std::logic_error("no shape for " + std::string(name));
}

// The status classes of the bits that have one: StatusClassFlag indexes in the order set.
const std::map<std::pair<std::string, LONG>, std::vector<int>> status_flags = {
    {{"extended_fld_device_status", 0x02}, {5, 15}},
    {{"standardized_status_0", 0x01}, {5}},
    {{"standardized_status_0", 0x02}, {5, 15}},
    {{"standardized_status_0", 0x40}, {5, 15}},
    {{"comm_status", 0x02}, {0, 9}},
    {{"comm_status", 0x08}, {0, 9}},
    {{"comm_status", 0x10}, {0, 9}},
    {{"comm_status", 0x20}, {0, 9}},
    {{"comm_status", 0x40}, {0, 9}},
};

// The MIN_VALUE and MAX_VALUE of the numbers that have them.
struct limits {
    // An empty side means no put_MinValue or put_MaxValue call is expected, and the stored
    // TypeInfo must not contain that key at all.
    std::optional<int> min, max;
};
// Only these two numbers carry limits. universal_revision has a minimum of 7 and no maximum, so
// only one limit call is expected for it.
const std::map<std::string, limits> number_limits = {
    {"universal_revision", {7, std::nullopt}},
    {"response_preambles", {5, 20}},
};

// Each char becomes one char16_t with the same code, which keeps the 7-bit names and labels used
// here unchanged.
std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// No escaping is done; the quoted text is compared verbatim against the recorded call arguments.
std::string in_quotes(const std::string& s) { return '"' + s + '"'; }

// The values or bits stored in a variable, in the order first stored; none when it has none.
const json& entries_of(const json& variable, kind k) {
    // A function-local static gives a stable empty array, so a reference can be returned even when
    // nothing is stored.
    static const json none = json::array();
    // Bits are stored under BitEnumValues and enumerated values under EnumValues. A number has
    // neither key, so it always gets the empty array.
    const char* key = k == kind::bits ? "BitEnumValues" : "EnumValues";
    if (!variable.contains("TypeInfo") || !variable["TypeInfo"].contains(key)) return none;
    return variable["TypeInfo"][key];
}

// The entry stored under a value; null when there is none.
const json* entry(const json& entries, LONG value) {
    // Entries are objects of the form {key, value}. The first entry whose key matches wins, and
    // the function returns a pointer to its value part, not to the whole entry.
    for (const json& e : entries)
        if (e["key"] == value) return &e["value"];
    return nullptr;
}

// Collects table names in shape order. The ten tables named here are all distinct, so each is
// computed once.
std::vector<std::string> the_tables() {
    std::vector<std::string> t;
    for (const shape& s : shapes)
        if (!s.table.empty()) t.push_back(s.table);
    return t;
}

// The tables whose rows share their numbers with the status bytes' bits; the bytes keep texts of their own.
const std::vector<std::string> status_tables = {"extended_device_status_codes", "standardized_status_0_codes"};

// The shapes' tables are computed first, then the two status tables whose texts the status bits
// must not copy. This function is also handed to expect_request_fails_cleanly as the preparation
// step.
void compute_tables(host::session& s) {
    for (const std::string& t : the_tables()) comrt::check(s.compute(t));
    for (const std::string& t : status_tables) comrt::check(s.compute(t));
}

class StatusIdentityTest : public ItemTest {
protected:
    // The tables are computed before host::reset, so each test starts with computed tables, and
    // whatever the reset clears comes after that work.
    void SetUp() override {
        ItemTest::SetUp();
        compute_tables(session());
        host::reset();
    }

    // Looks the item up in the session and throws std::logic_error if it is missing. It then takes
    // its own reference to the item's identity and queries it for IDDVariable.
    com_ptr<IDDVariable> variable(std::string_view name) {
        host::item* it = session().find(name);
        if (!it) throw std::logic_error("no item " + std::string(name));
        return com_ptr<comrt::IUnknown>::copy(it->identity()).as<IDDVariable>();
    }

    com_ptr<IDDTypeInfo> types(std::string_view name) {
        com_ptr<IDDTypeInfo> t;
        comrt::check(variable(name)->get_TypeInfo(t.put()));
        return t;
    }

    // Reads the item's stored state as JSON without making a request. That is why the copied-label
    // tests read labels through this after compute_with.
    json current(std::string_view name) { return session().find(name)->to_json(); }

    // Every class and handling flag set, so that the request has to clear what is not the variable's.
    void dirty(std::string_view name) {
        // Every class flag from 0 to CLASS_FLAG_COUNT-1 and both handling flags are switched on
        // beforehand. A request that only set the variable's own flags without clearing the rest
        // would then fail the equality check.
        auto v = variable(name);
        for (LONG i = 0; i < hostapi::CLASS_FLAG_COUNT; ++i) {
            com_ptr<IDDClassFlags> flags;
            comrt::check(v->get_ClassFlags(flags.put()));
            comrt::check(flags->put_Flag(&i, comrt::VARIANT_TRUE));
        }
        for (LONG i : {0, 1}) comrt::check(v->put_Handling(&i, comrt::VARIANT_TRUE));
    }
};

// ---- the expected calls ------------------------------------------------------------------------------------

using lines = std::vector<std::string>;

// Appends in the given order; the expected sequences depend on this order exactly.
void add(lines& out, std::initializer_list<std::string> more) { out.insert(out.end(), more); }

// Label and help are taken from the result itself, so this checks the calls and their order, not
// the texts. After 13 clears (flags 0 to 12), each own class costs a fresh get_ClassFlags plus one
// put_Flag. For example, operatingMode {8, 10} adds get/put 8 and then get/put 10.
lines head_calls(const shape& s, const json& result) {
    lines out = {"IDDVariable.put_Label(" + in_quotes(result["Label"]) + ")",
                 "IDDVariable.put_Help(" + in_quotes(result["Help"]) + ")", "IDDVariable.get_ClassFlags()"};
    for (int i = 0; i < 13; ++i) out.push_back("IDDClassFlags.put_Flag(" + std::to_string(i) + ", false)");
    for (int c : s.classes)
        add(out, {"IDDVariable.get_ClassFlags()", "IDDClassFlags.put_Flag(" + std::to_string(c) + ", true)"});
    // When there is handling, both flags are cleared first, and then read (1) and write (0) are
    // set in that order. For read_write the sequence is: clear 0, clear 1, set 1, set 0.
    if (s.handles != handling::none)
        add(out, {"IDDVariable.put_Handling(0, false)", "IDDVariable.put_Handling(1, false)"});
    if (s.handles == handling::read || s.handles == handling::read_write)
        out.push_back("IDDVariable.put_Handling(1, true)");
    if (s.handles == handling::write || s.handles == handling::read_write)
        out.push_back("IDDVariable.put_Handling(0, true)");
    return out;
}

lines type_calls(const shape& s) {
    // kind::bits is the only remaining case, giving code 5.
    int code = s.type == kind::number ? 3 : s.type == kind::enumerated ? 4 : 5;
    lines out = {"IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_Type(" + std::to_string(code) + ")",
                 "IDDVariable.get_TypeInfo()", "IDDTypeInfo.put_Size(" + std::to_string(s.size) + ")"};
    // Every number gets four fixed steps, each preceded by its own get_TypeInfo, followed by
    // limits at index 0 as I2 values, minimum before maximum.
    if (s.type == kind::number) {
        for (const char* step : {"put_ScalingFactor(I2 1)", "put_DisplayFormat(\"%G\")", "put_EditFormat(\"%G\")",
                                 "put_ArithmeticFlag(0)"})
            add(out, {"IDDVariable.get_TypeInfo()", std::string("IDDTypeInfo.") + step});
        if (auto l = number_limits.find(s.name); l != number_limits.end()) {
            if (l->second.min)
                add(out, {"IDDVariable.get_TypeInfo()",
                          "IDDTypeInfo.put_MinValue(0, I2 " + std::to_string(*l->second.min) + ")"});
            if (l->second.max)
                add(out, {"IDDVariable.get_TypeInfo()",
                          "IDDTypeInfo.put_MaxValue(0, I2 " + std::to_string(*l->second.max) + ")"});
        }
        return out;
    }
    // Every non-number shape lists at least one value, which max_element needs. For example,
    // device_profile gives put_MaxEnumValue(144), and device_flags gives put_MaxBitEnumValue(128)
    // from 0x80.
    LONG highest = *std::ranges::max_element(s.values);
    add(out, {"IDDVariable.get_TypeInfo()",
              std::string(s.type == kind::bits ? "IDDTypeInfo.put_MaxBitEnumValue(" : "IDDTypeInfo.put_MaxEnumValue(") +
                  std::to_string(highest) + ")"});
    return out;
}

// One value: its label is the table's row of the same number (as the table holds it now), or the variable's own.
lines value_calls(const shape& s, LONG value, const json& own, const json* table) {
    // Each value is a create, put_Value, label and help, the bit-only parts, and finally putref
    // into the type info, in exactly that order.
    const bool bit = s.type == kind::bits;
    const std::string self = bit ? "IDDBitEnumValue." : "IDDEnumValue.";
    const std::string n = std::to_string(value);
    lines out = {std::string("create ") + (bit ? "DDBitEnumValue" : "DDEnumValue"), self + "put_Value(" + n + ")"};
    std::string label, help;
    // With a table, every value resolves the table afresh through a new item reference and reads
    // the row of the same number. Its help is never copied, so the help is always empty.
    if (table) {
        add(out, {"create DDItemRef", "IDDItemRef.Init(" + in_quotes(s.table) + ", 0)",
                  "IDDKernel.ResolveVariable(" + s.table + "/VARIABLE)", "IDDVariable.get_GenericItem()",
                  "IDDItem.get_Variable()", "IDDVariable.get_TypeInfo()", "IDDTypeInfo.get_EnumValue(" + n + ")",
                  "IDDEnumValue.get_Description()"});
        // The row is read from the table's current JSON, so the expectation follows whatever the
        // table holds at the moment of the request.
        const json* row = entry((*table)["TypeInfo"]["EnumValues"], value);
        // When the table has no row for the value, the expected label is "?".
        label = row ? (*row)["Description"].get<std::string>() : "?";
        help = "";
    } else {
        // Without a table, the text comes from the variable's own stored entry for that value.
        label = own["Description"];
        help = own["Help"];
    }
    add(out, {self + "put_Description(" + in_quotes(label) + ")", self + "put_Help(" + in_quotes(help) + ")"});
    if (bit) {
        // Every bit gets null actions and null class flags. A bit listed in status_flags
        // additionally gets a new status class with an empty output class list, then one put_Flag
        // per index in the listed order. Any other bit gets a null status class.
        add(out, {"IDDBitEnumValue.putref_Actions(null)", "IDDBitEnumValue.putref_ClassFlags(null)"});
        auto flags = status_flags.find({s.name, value});
        if (flags == status_flags.end()) {
            out.push_back("IDDBitEnumValue.putref_StatusClass(null)");
        } else {
            add(out, {"create DDStatusClass", "IDDBitEnumValue.putref_StatusClass(DDStatusClass)",
                      "IDDBitEnumValue.get_StatusClass()", "create DDOutputClassList",
                      "IDDStatusClass.putref_OutputClasses(DDOutputClassList)"});
            for (int f : flags->second)
                add(out,
                    {"IDDBitEnumValue.get_StatusClass()", "IDDStatusClass.put_Flag(" + std::to_string(f) + ", true)"});
        }
    }
    // Stored under the value itself as index. For example, bit 0x40 is stored as
    // putref_BitEnumValue(64, DDBitEnumValue).
    add(out, {"IDDVariable.get_TypeInfo()",
              std::string(bit ? "IDDTypeInfo.putref_BitEnumValue(" : "IDDTypeInfo.putref_EnumValue(") + n +
                  (bit ? ", DDBitEnumValue)" : ", DDEnumValue)")});
    return out;
}

// The whole sequence is head, then type, then one block per value in shape order. An empty object
// is passed when the result holds no entry for a value; with a table it is never read.
lines expected_calls(const shape& s, const json& result, const json* table) {
    lines out = head_calls(s, result);
    for (std::string& l : type_calls(s)) out.push_back(std::move(l));
    for (LONG v : s.values) {
        const json* own = entry(entries_of(result, s.type), v);
        for (std::string& l : value_calls(s, v, own ? *own : json::object(), table)) out.push_back(std::move(l));
    }
    return out;
}

// ---- every variable, as its shape says ---------------------------------------------------------------------

TEST_F(StatusIdentityTest, EveryVariableMakesExactlyTheCallsOfItsShape) {
    // trace records the calls of one request for the variable. Result and table are read
    // afterwards, so the expectation uses the texts that request produced.
    for (const shape& s : shapes) {
        SCOPED_TRACE(s.name);
        lines got = trace(s.name);
        json result = current(s.name);
        json table = s.table.empty() ? json() : current(s.table);
        EXPECT_EQ(got, expected_calls(s, result, s.table.empty() ? nullptr : &table));
    }
}

TEST_F(StatusIdentityTest, OnlyTheVariablesOwnFlagsRemainAndValuesAreStoredInOrder) {
    for (const shape& s : shapes) {
        SCOPED_TRACE(s.name);
        // The flags are dirtied first, so the stored class flags must equal exactly the variable's
        // own set. With handling none, both READ and WRITE stay true because no handling call
        // clears them.
        dirty(s.name);
        json result = attributes(s.name);
        std::set<std::string> set, own;
        for (auto& [flag, on] : result["ClassFlags"].items())
            if (on.get<bool>()) set.insert(flag);
        for (int c : s.classes) own.insert(host::names::class_flag(c));
        EXPECT_EQ(set, own);
        const bool none = s.handles == handling::none;
        EXPECT_EQ(result["Handling"]["READ"], none || s.handles == handling::read || s.handles == handling::read_write);
        EXPECT_EQ(result["Handling"]["WRITE"],
                  none || s.handles == handling::write || s.handles == handling::read_write);
        EXPECT_EQ(languages(result["Label"]), s.label_languages);
        EXPECT_EQ(languages(result["Help"]), s.help_languages);
        // Numbers have no entries. For the others, each stored value's Value must equal its key,
        // the keys must follow the shape order, and the stored maximum must be the largest value.
        if (s.type == kind::number) continue;
        std::vector<LONG> keys;
        for (const json& e : entries_of(result, s.type)) {
            keys.push_back(e["key"]);
            EXPECT_EQ(e["value"]["Value"], e["key"]);
        }
        EXPECT_EQ(keys, s.values);
        EXPECT_EQ(result["TypeInfo"][s.type == kind::bits ? "MaxBitEnumValue" : "MaxEnumValue"],
                  *std::ranges::max_element(s.values));
    }
}

TEST_F(StatusIdentityTest, TheCountsTheDescriptionStates) {
    // 26 variables; copied labels: 2 + 6 + 1 + 2 + 12 + 6 bits (configuration), 2 + 2 bits (time and clock),
    // 4 + 5 bits (lock); the status bytes and communication status carry 9 bits with a status class.
    std::size_t copies = 0, copied_bits = 0;
    // Only variables with a table count towards copies. For example, device_flags adds 6 to both
    // copies and copied_bits, while time_set adds 2 to copies only.
    for (const shape& s : shapes)
        if (!s.table.empty()) {
            copies += s.values.size();
            if (s.type == kind::bits) copied_bits += s.values.size();
        }
    EXPECT_EQ(shapes.size(), 26u);
    EXPECT_EQ(copies, 42u);
    EXPECT_EQ(copied_bits, 13u);
    EXPECT_EQ(status_flags.size(), 9u);
    EXPECT_EQ(shape_of("response_code").values.size(), 14u);
}

// ---- copied labels -----------------------------------------------------------------------------------------

TEST_F(StatusIdentityTest, CopiedLabelsAreTheTablesLabelsWithoutTheirHelp) {
    // Set once any table row has non-empty help. Without it, the empty-help check could not tell
    // copying from not copying.
    bool some_table_help = false;
    for (const shape& s : shapes) {
        if (s.table.empty()) continue;
        SCOPED_TRACE(s.name);
        // The table rows are read as they are now and compared with what the variable stored from
        // its last request.
        json table = current(s.table)["TypeInfo"]["EnumValues"];
        json result = attributes(s.name);
        for (LONG v : s.values) {
            const json* row = entry(table, v);
            const json* mine = entry(entries_of(result, s.type), v);
            ASSERT_TRUE(row && mine) << v;
            EXPECT_EQ((*mine)["Description"], (*row)["Description"]) << v;
            EXPECT_EQ((*mine)["Help"], "") << v;
            some_table_help |= !(*row)["Help"].get<std::string>().empty();
        }
    }
    EXPECT_TRUE(some_table_help) << "no table row has a help, so not copying it proves nothing";
}

// A kernel that answers as the session's, except that it resolves one table name to an object the test
// holds (or to none): a host whose table reads otherwise than the description's.
class substitute_kernel final : public comrt::implements<substitute_kernel, hostapi::IDDKernel> {
public:
    // Wraps the session's kernel and intercepts one table name. A null answer makes the table
    // resolve to nothing.
    substitute_kernel(com_ptr<hostapi::IDDKernel> inner, std::u16string table, com_ptr<comrt::IUnknown> answer)
        : inner_(std::move(inner)), table_(std::move(table)), answer_(std::move(answer)) {}

    // Matches on the name of the referenced item. Any other name, or a reference whose name cannot
    // be read, goes to the inner kernel unchanged.
    comrt::HRESULT ResolveVariable(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        comrt::bstr name;
        if (Ref && *Ref && comrt::succeeded((*Ref)->get_Name(name.put())) && comrt::bstr_view(name.get()) == table_) {
            *result = nullptr;
            if (!answer_) return comrt::S_OK;
            return answer_->QueryInterface(comrt::IDispatch::iid, reinterpret_cast<void**>(result));
        }
        return inner_->ResolveVariable(Ref, result);
    }
    // All other kernel methods forward unchanged; only table resolution differs from the session's
    // kernel.
    comrt::HRESULT ResolveReferenceArray(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        return inner_->ResolveReferenceArray(Ref, result);
    }
    comrt::HRESULT GetElement(hostapi::IDDReferenceArray** Array, comrt::VARIANT* Index,
                              hostapi::IDDItem** result) override {
        return inner_->GetElement(Array, Index, result);
    }
    comrt::HRESULT GetMember(hostapi::IDDCollection** Collection, comrt::VARIANT* Name,
                             hostapi::IDDItem** result) override {
        return inner_->GetMember(Collection, Name, result);
    }
    comrt::HRESULT ResolveMethod(hostapi::IDDItemRef** Ref, comrt::IDispatch** result) override {
        return inner_->ResolveMethod(Ref, result);
    }

private:
    com_ptr<hostapi::IDDKernel> inner_;
    std::u16string table_;
    com_ptr<comrt::IUnknown> answer_;
};

class CopiedLabelTest : public StatusIdentityTest {
protected:
    // A code table of the test's own: an enumerated host variable with one row per value.
    com_ptr<IDDVariable> table_of(const std::vector<LONG>& values, const std::string& prefix) {
        // A fresh host variable whose rows are labelled prefix plus number, for example "first 0",
        // with a non-empty help. The help lets the tests see that it is not copied.
        auto table = comrt::create<IDDVariable>(hostapi::CLSID_DDVariable);
        com_ptr<IDDTypeInfo> t;
        comrt::check(table->get_TypeInfo(t.put()));
        for (LONG v : values) {
            auto row = comrt::create<IDDEnumValue>(hostapi::CLSID_DDEnumValue);
            comrt::check(row->put_Value(v));
            comrt::bstr label(ascii(prefix + std::to_string(v))), help(u"the row's help");
            comrt::check(row->put_Description(label.get()));
            comrt::check(row->put_Help(help.get()));
            IDDEnumValue* raw = row.get();
            // putref_EnumValue takes a pointer to the pointer, so the raw pointer is placed in a
            // local for it.
            comrt::check(t->putref_EnumValue(v, &raw));
        }
        return table;
    }

    // One request for the variable, with the table resolved to `answer`.
    comrt::HRESULT compute_with(const shape& s, com_ptr<comrt::IUnknown> answer) {
        // Builds a kernel that answers as the session's does, except for this shape's table name.
        auto kernel = comrt::make_object<substitute_kernel>(com_ptr<hostapi::IDDKernel>::copy(session().kernel()),
                                                            ascii(s.table), std::move(answer));
        // The variable is passed through a slot the call may write. Afterwards, attach takes back
        // whatever reference the slot then holds and releases it.
        IDDVariable* slot = variable(s.name).detach();
        comrt::bstr name(ascii(s.name));
        BSTR raw = name.get();
        com_ptr<IDDVariable> result;
        comrt::HRESULT hr = session().data_model()->ComputeVarAttrs(kernel.get(), session().component_model(), &raw,
                                                                    &slot, result.put());
        com_ptr<IDDVariable>::attach(slot).reset();
        // The HRESULT is returned without being checked, so tests can expect E_POINTER or
        // E_NOINTERFACE.
        return hr;
    }

    // The stored descriptions in stored order, read without a new request.
    std::vector<std::string> labels(const shape& s) {
        std::vector<std::string> out;
        json result = current(s.name);
        for (const json& e : entries_of(result, s.type)) out.push_back(e["value"]["Description"]);
        return out;
    }

    // For example, write_protect with prefix "first " gives {"first 0", "first 1"}.
    static std::vector<std::string> expected(const shape& s, const std::string& prefix) {
        std::vector<std::string> out;
        for (LONG v : s.values) out.push_back(prefix + std::to_string(v));
        return out;
    }

    // Pointers into the static shapes vector, valid for the whole run.
    static std::vector<const shape*> copying() {
        std::vector<const shape*> out;
        for (const shape& s : shapes)
            if (!s.table.empty()) out.push_back(&s);
        return out;
    }
};

TEST_F(CopiedLabelTest, LabelsFollowTheTableFromOneRequestToTheNext) {
    for (const shape* s : copying()) {
        SCOPED_TRACE(s->name);
        // The same table object is used for both requests and its rows are rewritten in between,
        // so any labels kept from the first request would show up as "first" in the second check.
        auto table = table_of(s->values, "first ");
        ASSERT_EQ(compute_with(*s, table.as<comrt::IUnknown>()), comrt::S_OK);
        EXPECT_EQ(labels(*s), expected(*s, "first "));
        for (LONG v : s->values) {
            com_ptr<IDDTypeInfo> t;
            comrt::check(table->get_TypeInfo(t.put()));
            com_ptr<comrt::IDispatch> row;
            comrt::check(t->get_EnumValue(v, row.put()));
            comrt::bstr label(ascii("second " + std::to_string(v)));
            comrt::check(row.as<IDDEnumValue>()->put_Description(label.get()));
        }
        ASSERT_EQ(compute_with(*s, table.as<comrt::IUnknown>()), comrt::S_OK);
        EXPECT_EQ(labels(*s), expected(*s, "second "));
        json result = current(s->name);
        for (const json& e : entries_of(result, s->type)) EXPECT_EQ(e["value"]["Help"], "");
        // Nothing is kept between values: each resolves the table anew.
        lines got = trace(s->name);
        EXPECT_EQ(std::ranges::count(got, "IDDKernel.ResolveVariable(" + s->table + "/VARIABLE)"),
                  static_cast<long>(s->values.size()));
    }
}

TEST_F(CopiedLabelTest, AMissingRowEndsTheRequestAfterTheValuesBeforeIt) {
    for (const shape* s : copying()) {
        SCOPED_TRACE(s->name);
        // The table lacks only the last value's row. For physical_signaling_code, the labels "row
        // 0" to "row 4" are stored, and the request for 6 then returns E_POINTER.
        std::vector<LONG> rows(s->values.begin(), s->values.end() - 1);
        EXPECT_EQ(compute_with(*s, table_of(rows, "row ").as<comrt::IUnknown>()), comrt::E_POINTER);
        std::vector<std::string> before = expected(*s, "row ");
        before.pop_back();
        EXPECT_EQ(labels(*s), before);
    }
}

TEST_F(CopiedLabelTest, ATableThatIsNotThereOrNoVariableFailsTheRequest) {
    for (const shape* s : copying()) {
        SCOPED_TRACE(s->name);
        // A missing table fails already at the first value, so no labels are stored at all.
        EXPECT_EQ(compute_with(*s, nullptr), comrt::E_POINTER);
        EXPECT_EQ(labels(*s), std::vector<std::string>{});
        auto not_a_variable = comrt::create<IDDEnumValue>(hostapi::CLSID_DDEnumValue);
        // An object that is not a variable fails the request with E_NOINTERFACE instead of
        // E_POINTER.
        EXPECT_EQ(compute_with(*s, not_a_variable.as<comrt::IUnknown>()), comrt::E_NOINTERFACE);
    }
}

// ---- bits with status classes; labels of their own ---------------------------------------------------------

TEST_F(StatusIdentityTest, StatusBitsKeepTheirOwnTextsAndEmptyOutputClassLists) {
    // Each status byte paired with the table whose rows share its bit numbers.
    const std::pair<std::string, std::string> own_and_table[] = {
        {"extended_fld_device_status", "extended_device_status_codes"},
        {"standardized_status_0", "standardized_status_0_codes"},
    };
    for (const auto& [name, table] : own_and_table) {
        SCOPED_TRACE(name);
        json mine = entries_of(attributes(name), kind::bits);
        json rows = current(table)["TypeInfo"]["EnumValues"];
        for (const json& e : mine) {
            const json& bit = e["value"];
            // Every status bit here has a status class whose output class list is empty.
            EXPECT_EQ(bit["StatusClass"]["OutputClasses"], json::array());
            if (const json* row = entry(rows, e["key"])) {
                // Only rows the table actually holds are compared; the bit's text must differ from
                // that row's text.
                EXPECT_NE(bit["Description"], (*row)["Description"]);
            }
            // A bit marked unused says so in its help too; the others have none.
            const bool unused = std::vector<int>(status_flags.at({name, e["key"]})) == std::vector<int>{5, 15};
            EXPECT_EQ(bit["Help"], unused ? bit["Description"] : json(""));
        }
    }
    json comm_status = attributes("comm_status");
    for (const json& e : entries_of(comm_status, kind::bits)) {
        EXPECT_EQ(e["value"]["Help"], "");
        EXPECT_EQ(e["value"]["StatusClass"]["OutputClasses"], json::array());
    }
}

TEST_F(StatusIdentityTest, ResponseCodesCarryLanguagePiecesUpToSixteen) {
    json response_code = attributes("response_code");
    for (const json& e : entries_of(response_code, kind::enumerated)) {
        SCOPED_TRACE(e["key"].dump());
        // Codes 0 to 7 and 16 carry "fr de kt"; codes 32 and above carry no language pieces.
        EXPECT_EQ(languages(e["value"]["Description"]), e["key"].get<int>() <= 16 ? "fr de kt" : "");
        EXPECT_EQ(e["value"]["Help"], "");
    }
}

TEST_F(StatusIdentityTest, SharedTextsAreShared) {
    EXPECT_EQ(attributes("lock_device_status_code")["Help"], attributes("lock_device_code")["Help"]);
    // Keeps the text from the first "|kt|" onwards. substr throws std::out_of_range when the text
    // has no such piece.
    auto kt = [](const std::string& s) { return s.substr(s.find("|kt|")); };
    json request = attributes("request_preambles"), response = attributes("response_preambles");
    EXPECT_EQ(kt(request["Label"]), kt(response["Label"]));
    EXPECT_EQ(kt(request["Help"]), kt(response["Help"]));
    // The two labels share their kt piece but must differ as a whole.
    EXPECT_NE(request["Label"], response["Label"]);
    json manufacturer = attributes("manufacturer_id"), distributor = attributes("private_label_distributor");
    // Manufacturer and distributor must store identical enumerated values, keys and texts
    // included.
    EXPECT_EQ(manufacturer["TypeInfo"]["EnumValues"], distributor["TypeInfo"]["EnumValues"]);
}

// ---- the identity numbers' limits --------------------------------------------------------------------------

TEST_F(StatusIdentityTest, LimitsAreSixteenBitIntegersAtIndexZero) {
    for (const shape& s : shapes) {
        if (s.type != kind::number) continue;
        SCOPED_TRACE(s.name);
        json t = attributes(s.name)["TypeInfo"];
        auto l = number_limits.find(s.name);
        // A limit that is set is stored as one entry at key 0 holding an I2 value. A limit that is
        // absent must have no key at all.
        auto expect_limit = [&](const char* which, std::optional<int> v) {
            if (!v) {
                EXPECT_FALSE(t.contains(which));
                return;
            }
            EXPECT_EQ(t[which], (json::array({{{"key", 0}, {"value", {{"I2", *v}}}}})));
        };
        expect_limit("MinValue", l == number_limits.end() ? std::nullopt : l->second.min);
        expect_limit("MaxValue", l == number_limits.end() ? std::nullopt : l->second.max);
        // Every number stores a scaling factor of I2 1, matching put_ScalingFactor in the expected
        // calls.
        EXPECT_EQ(t["ScalingFactor"], (json{{"I2", 1}}));
    }
}

// ---- the whole description ---------------------------------------------------------------------------------

TEST_F(StatusIdentityTest, AFullDumpShowsEveryVariableComplete) {
    // Every item is computed first, so the dump shows finished variables rather than ones left
    // from earlier requests.
    session().compute_all();
    json dump = session().dump();
    for (const shape& s : shapes) {
        SCOPED_TRACE(s.name);
        const json* found = nullptr;
        // The last item with a matching name is the one checked.
        for (const json& it : dump["items"])
            if (it["name"] == s.name) found = &it;
        ASSERT_NE(found, nullptr);
        EXPECT_FALSE(found->contains("error")) << (*found)["error"];
        EXPECT_TRUE(found->contains("Label"));
        if (s.type != kind::number) {
            // Numbers are skipped because they store no entries; for the rest, the stored count
            // must equal the shape's value count.
            EXPECT_EQ(entries_of(*found, s.type).size(), s.values.size());
        }
    }
}

// ---- failures ----------------------------------------------------------------------------------------------

class StatusIdentityFaults : public ItemTest {};

// This fixture's SetUp does not compute the tables, so compute_tables is passed as the step run
// before each request. The loop stops at the first variable that fails, so the output shows only
// that variable's failures.
TEST_F(StatusIdentityFaults, EveryHostCallOfEveryVariableCanFail) {
    for (const shape& s : shapes) {
        SCOPED_TRACE(s.name);
        expect_request_fails_cleanly(s.name, compute_tables);
        if (testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace item_testing
