// The device that a method run's commands go to: the echo of every command from its description, and the
// rules of the commands whose meaning goes beyond the echo.
#include <algorithm>
#include <bit>
#include <cmath>

#include "host/simulated_device.h"
#include "host/values.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

// Bits of the device status byte that the rules keep.
constexpr std::int32_t primary_variable_out_of_limits_bit = 0x01;
constexpr std::int32_t current_saturated_bit = 0x04;
constexpr std::int32_t current_fixed_bit = 0x08;
constexpr std::int32_t cold_start_bit = 0x20;
constexpr std::int32_t configuration_changed_bit = 0x40;

// The loop current of a device whose loop current signalling is disabled (multidrop): parked at its minimum.
constexpr float parked_current = 4.0f;

// The codes the rules answer, each by the meaning the commands that list it give it.
constexpr BYTE in_write_protect_mode = 7;
constexpr BYTE applied_process_too_high = 9;  // 36, 37
constexpr BYTE applied_process_too_low = 10;  // 36, 37
constexpr BYTE in_multidrop_mode = 11;        // 40, 45, 46: the loop is parked
constexpr BYTE range_warning = 14;            // 36: the span is too small; 37: the upper value pushed over the limit
constexpr BYTE invalid_span = 29;             // 36, 37

// One list of a transaction as the wire carries it.
struct wire_item {
    std::u16string variable;  // "" for a constant, or a reference that names no variable
    std::int32_t mask = 0;
    bool info = false;
};

std::vector<wire_item> wire(const object& transaction, std::string_view list_name) {
    std::vector<wire_item> out;
    auto* list = object_as<list_base>(transaction.props().object(list_name));
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        const object* d = list->element(i);
        if (!d) continue;
        wire_item w;
        if (d->props().integer("Kind") == value_of(DataItemKind::DATA_ITEM_REFERENCE))
            if (auto* ref = object_as<item_ref>(d->props().object("Reference")))
                if (ref->kind() == value_of(ItemKind::VARIABLE)) w.variable = ref->name();
        w.mask = d->props().integer("Mask").value_or(0);
        if (const value* info = d->props().get("Info"))
            if (auto* b = std::get_if<bool>(info)) w.info = *b;
        out.push_back(std::move(w));
    }
    return out;
}

// The device holds its one-byte values as 4-byte integers (VT_I4), as it always has.
variant device_byte(std::int64_t v) { return variant(static_cast<LONG>(static_cast<BYTE>(v))); }

// A masked data item as it crosses the wire: the variable's value shifted under the mask into its byte
// ((byte & ~mask) | ((value << shift) & mask)), then out of it on the other side ((byte & mask) >> shift), with
// shift the mask's trailing zero bits. The other bits of the byte belong to the other items that share it. A value
// that is no number passes as it stands.
variant through_byte(const VARIANT& from, std::int32_t mask) {
    auto v = integer_in(from);
    if (!mask || !v) return variant(from);
    const int shift = std::countr_zero(static_cast<std::uint32_t>(mask));
    const std::int64_t byte = (*v << shift) & mask;
    const std::int64_t r = (byte & mask) >> shift;
    switch (from.vt) {
    case VT_UI1: return device_byte(r);
    case VT_I2: return variant(static_cast<SHORT>(r));
    default: return variant(static_cast<LONG>(r));
    }
}

// Whether the command performs when it answers `code`: success and warnings do, errors do not. The command's
// own description of the code decides; a code it does not describe is taken as the protocol's codes are.
bool performs(const item* attributes, BYTE code) {
    if (code == 0) return true;
    if (const object* rc = described_code(attributes, code)) {
        auto type = static_cast<ResponseCodeType>(rc->props().integer("Type").value_or(-1));
        return type == ResponseCodeType::SUCCESS || type == ResponseCodeType::DATA_ENTRY_WARNING ||
               type == ResponseCodeType::MISC_WARNING;
    }
    return code == 8 || code == 14 || (code >= 24 && code <= 27) || code == 30 || code == 31 ||
           (code >= 96 && code <= 111);
}

}  // namespace

const object* described_code(const item* command, std::int32_t code) {
    auto* codes = command ? object_as<list_base>(command->props().object("ResponseCodes")) : nullptr;
    for (std::size_t i = 0; codes && i < codes->size(); ++i) {
        const object* rc = codes->element(i);
        if (rc && rc->props().integer("Value") == code) return rc;
    }
    return nullptr;
}

// ---- the device rules -----------------------------------------------------------------------------------------

// What a rule sees of one exchange: the command, the request as the device received it, the device's state, the
// values the request replaced, and the host's view of the description (for members of device variables).
struct simulated_device::exchange {
    struct sent_item {
        std::u16string variable;
        variant value;
        bool info = false;
    };
    std::int32_t command;
    const item* attributes;
    std::vector<sent_item> request;
    state& device;
    values& host;
    std::map<std::u16string, variant, std::less<>> before;  // what the device held before the request's echo
    // What the reply carries in place of the device's own value (a value the device echoes but does not keep).
    std::map<std::u16string, variant, std::less<>> answered;
    std::map<std::pair<std::int64_t, std::u16string>, std::u16string> primary_members;

    variant value(std::u16string_view v) const { return device.value(v); }
    void set(std::u16string_view v, const VARIANT& x) { device.set(v, x); }
    void forget(std::u16string_view v) { device.forget(v); }
    // The device's value before this request changed it.
    variant value_before(std::u16string_view v) const {
        auto it = before.find(v);
        return it == before.end() ? value(v) : it->second;
    }
    // The variable holds `was` again; none when it was EMPTY.
    void restore(std::u16string_view v, const variant& was) {
        if (was.vt == VT_EMPTY) forget(v);
        else set(v, was);
    }

    std::optional<std::int64_t> number(std::size_t i) const {
        return i < request.size() ? integer_in(request[i].value) : std::nullopt;
    }
    std::int64_t status() const { return integer_in(value(u"device_status")).value_or(0); }
    void status(std::int64_t bits_on, std::int64_t bits_off) {
        set(u"device_status", device_byte((status() | bits_on) & ~bits_off));
    }
    std::u16string device_variable(std::int64_t code, std::u16string_view member) {
        return host.member_of(u"deviceVariables", variant(static_cast<SHORT>(code)), member);
    }
    // The variable of member `member` of the device variable that the primary variable is mapped to (the device's
    // primary_variable_code); "" when the device holds no mapping. Looked up once an exchange for each mapping.
    std::u16string primary(std::u16string_view member) {
        auto code = integer_in(value(u"primary_variable_code"));
        if (!code) return {};
        auto key = std::pair{*code, std::u16string(member)};
        auto found = primary_members.find(key);
        if (found == primary_members.end()) found = primary_members.emplace(key, device_variable(*code, member)).first;
        return found->second;
    }
    // The number the device holds of that variable; none for "" or a variable the device has no number of.
    std::optional<double> number_of(std::u16string_view v) const {
        return v.empty() ? std::nullopt : number_in(value(v));
    }
    bool writes() const {
        return attributes && attributes->props().integer("Operation") == value_of(CommandOperation::WRITE);
    }
    // Loop current signalling disabled (loop_current_mode 0): the device is in multidrop, its loop parked.
    bool multidrop() const { return integer_in(value(u"loop_current_mode")) == 0; }
};

namespace {

using exchange = simulated_device::exchange;
using sent_item = exchange::sent_item;

// The value and quality a simulation replaced come back.
void release(exchange& x, const simulated_device::simulation& s) {
    if (!s.value_variable.empty()) x.restore(s.value_variable, s.value_before);
    if (!s.quality_variable.empty()) x.restore(s.quality_variable, s.quality_before);
}

// 6: polling addresses 0 to 63; any other is refused with "Invalid Poll Address Selection" (2).
std::optional<BYTE> polling_address(exchange& x) {
    auto a = x.number(0);
    if (a && (*a < 0 || *a > 63)) return BYTE{2};
    return std::nullopt;
}

// 40, 45, 46: a loop parked in multidrop is neither fixed nor trimmed.
std::optional<BYTE> loop_in_use(exchange& x) {
    if (x.multidrop()) return in_multidrop_mode;
    return std::nullopt;
}

// 38: clears the configuration-changed bit.
void configuration_changed(exchange& x) { x.status(0, configuration_changed_bit); }

// What the primary variable reads and how it is ranged, each none where the device lacks it: the value of the
// device variable that primary_variable_code maps, its sensor limits and minimum span, and the range. All are in
// the primary variable's units (the range's unit relation says so): they are taken as they stand.
struct process {
    std::optional<double> value, upper_limit, lower_limit, minimum_span, upper, lower;
};

process process_of(exchange& x) {
    return {x.number_of(x.primary(u"DIGITAL_VALUE")),      x.number_of(x.primary(u"UPPER_SENSOR_LIMIT")),
            x.number_of(x.primary(u"LOWER_SENSOR_LIMIT")), x.number_of(x.primary(u"MINIMUM_SPAN")),
            x.number_of(u"upperRange_value"),              x.number_of(u"lowerRange_value")};
}

// transfer_function 1, "Square Root"; 0, "Linear", and a device without one, output the percent as it is.
bool square_root(const exchange& x) { return integer_in(x.value(u"transfer_function")) == 1; }

// The output follows the process: the percent of range that the primary variable's value makes, through the
// transfer function (the square root of its fraction, where none is below 0 %), and the loop current of that
// percent (4 + 16 x percent / 100 mA) unless the current is fixed, or parked at 4 mA in multidrop whatever the
// process. The current is held within the saturation levels the device holds; at a level the status shows the
// loop saturated, and a fixed or parked loop is never. Nothing else changes while the device lacks the value or a
// range with a span.
void follow_process(exchange& x) {
    const bool fixed = x.device.fixed.current, parked = !fixed && x.multidrop();
    if (parked) x.set(u"loopCurrent", variant(parked_current));
    if (fixed || parked) x.status(0, current_saturated_bit);
    const process p = process_of(x);
    if (!p.value || !p.upper || !p.lower || *p.upper == *p.lower) return;
    double percent = (*p.value - *p.lower) / (*p.upper - *p.lower) * 100;
    if (square_root(x)) percent = 100 * std::sqrt(std::max(percent, 0.0) / 100);
    x.set(u"percentRange", variant(static_cast<float>(percent)));
    if (fixed || parked) return;
    double current = 4 + 16 * percent / 100;
    bool saturated = false;
    for (auto [level, beyond] : {std::pair{x.number_of(u"low_saturation_level"), -1},
                                 std::pair{x.number_of(u"high_saturation_level"), 1}})
        if (level && (current - *level) * beyond >= 0) current = *level, saturated = true;
    x.set(u"loopCurrent", variant(static_cast<float>(current)));
    x.status(saturated ? current_saturated_bit : 0, saturated ? 0 : current_saturated_bit);
}

// The status shows the primary variable out of limits (0x01) while its value lies outside its sensor limits;
// nothing changes while the device lacks the value or either limit.
void primary_variable_limits(exchange& x) {
    const process p = process_of(x);
    if (!p.value || !p.upper_limit || !p.lower_limit) return;
    const bool outside = *p.value > *p.upper_limit || *p.value < *p.lower_limit;
    x.status(outside ? primary_variable_out_of_limits_bit : 0, outside ? 0 : primary_variable_out_of_limits_bit);
}

// 36, 37: the range the command makes, none where the device lacks the primary variable's value. The value the
// primary variable reads becomes the upper (36) or the lower (37) range value; 37 moves the upper value with it,
// keeping the span, where the device holds both.
struct range {
    std::optional<double> upper, lower;
};
std::optional<range> range_from_process(exchange& x, const process& p) {
    if (!p.value) return std::nullopt;
    if (x.command == 36) return range{p.value, p.lower};
    return range{p.upper && p.lower ? std::optional(*p.value + (*p.upper - *p.lower)) : p.upper, p.value};
}

// 36, 37: a process beyond the sensor limits is refused (9 above, 10 below), and so is a range whose upper value
// would not lie above its lower one (29). The range is taken with a warning (14) where 36 leaves a span below the
// minimum span, or 37 pushes the upper value over the upper sensor limit.
std::optional<BYTE> range_check(exchange& x) {
    const process p = process_of(x);
    auto r = range_from_process(x, p);
    if (!r) return std::nullopt;
    if (p.upper_limit && *p.value > *p.upper_limit) return applied_process_too_high;
    if (p.lower_limit && *p.value < *p.lower_limit) return applied_process_too_low;
    if (r->upper && r->lower && !(*r->upper > *r->lower)) return invalid_span;
    if (x.command == 36 && r->lower && p.minimum_span && *r->upper - *r->lower < *p.minimum_span) return range_warning;
    if (x.command == 37 && r->upper && p.upper_limit && *r->upper > *p.upper_limit) return range_warning;
    return std::nullopt;
}

// 36, 37: the device takes the range.
void rerange(exchange& x) {
    auto r = range_from_process(x, process_of(x));
    if (!r) return;
    for (auto [v, name] : {std::pair{r->upper, u"upperRange_value"}, std::pair{r->lower, u"lowerRange_value"}})
        if (v) x.set(name, variant(static_cast<float>(*v)));
}

// The loop current given back to the process (a release by 40, a reset, the status's bit cleared): the current
// the fix replaced, or the one held before the request where none was fixed, until the process makes one.
void give_current_back(exchange& x) {
    auto& held = x.device.fixed;
    x.restore(u"loopCurrent", held.current ? held.current_before : x.value_before(u"loopCurrent"));
    held.current = false;
}

// The loop is fixed while the status shows it (0x08): a device given that bit holds the loop current it was
// given, as if command 40 had fixed it there, and one given the bit cleared gives the loop back to the process.
// Commands keep the two together; a device line or the device's file may give either.
void fixed_as_status_shows(exchange& x) {
    auto& held = x.device.fixed;
    const bool shown = (x.status() & current_fixed_bit) != 0;
    if (shown == held.current) return;
    if (!shown) return give_current_back(x);
    held.current = true;
    held.current_before = x.value(u"loopCurrent");
}

// 40: a level other than 0 fixes the loop current there; 0 gives it back to the process, which makes the current.
// Where the device cannot work that current out, the current the fix replaced stands (the request's 0 is no
// current).
void fixed_current(exchange& x) {
    auto level = x.request.empty() ? std::nullopt : number_in(x.request[0].value);
    bool fixed = level && *level != 0.0;
    auto& held = x.device.fixed;
    if (fixed && !held.current) held.current_before = x.value_before(u"loopCurrent");
    x.status(fixed ? current_fixed_bit : 0, fixed ? 0 : current_fixed_bit);
    if (fixed)
        held.current = true;
    else
        give_current_back(x);
}

// Loop current signalling disabled (multidrop) parks the loop at 4 mA (follow_process), ending a fixed current
// that the loop can no longer carry, however the device came to it: command 6, its file, a device line. Enabling
// it again gives the loop back to the process.
void multidrop_ends_a_fixed_current(exchange& x) {
    if (!x.multidrop()) return;
    x.device.fixed.current = false;
    x.status(0, current_fixed_bit);
}

// 42: the device answers, then resets: its reply shows the device as it was before the reset. The reset ends
// every simulation and fixed current, whose loop goes back to the process as after a release by 40; the status
// byte then shows the cold start, which the first reply after the reset reports, and still whether the
// configuration has changed: the reset keeps the configuration, and only 38 clears that bit.
void reset(exchange& x) {
    for (auto& [code, s] : x.device.fixed.simulations) release(x, s);
    give_current_back(x);
    x.device.fixed = {};
    x.set(u"device_status", device_byte(cold_start_bit | (x.status() & configuration_changed_bit)));
}

// The cold start (0x20) is reported once: a device started with the bit, or restarted by a reset, shows it in the
// first reply it gives, and clears it once that reply has gone back. A command refused brings no reply back, and
// the host reading the device's values as it connects sends no command: neither reports it.
void cold_start_reported(exchange& x) { x.status(0, cold_start_bit); }

// 43 (the primary variable's zero), 45, 46 (the output's 4 and 20 mA ends): the trim made, at the value the
// request carries (the measured current of 45 and 46).
void output_trim(exchange& x) {
    x.device.trims.push_back({x.command, variant(), x.request.empty() ? variant() : x.request[0].value});
}

// 82: the trim point (1 lower, 2 upper) of the device variable becomes the value the request carries, which the
// device then reports as that trim point (command 80). The value is given in the trim's own units and is no
// reading of the process: the device variable keeps its value, and the reply echoes the trim point.
void trim_point(exchange& x) {
    if (x.request.size() < 4) return;
    auto code = x.number(0);
    auto point = x.number(1);
    const sent_item& trimmed = x.request[3];
    x.device.trims.push_back({82, x.request[1].value, trimmed.value});
    if (!trimmed.info) {
        x.answered.insert_or_assign(trimmed.variable, trimmed.value);
        x.restore(trimmed.variable, x.value_before(trimmed.variable));
    }
    if (!code || !point || (*point != 1 && *point != 2)) return;
    std::u16string v = x.device_variable(*code, *point == 1 ? u"LOWER_TRIM_POINT" : u"UPPER_TRIM_POINT");
    if (!v.empty()) x.set(v, trimmed.value);
}

// The trim of a device variable back to the factory's: its trim points are no longer the user's.
void forget_trim_points(exchange& x, std::int64_t code) {
    for (auto member : {u"LOWER_TRIM_POINT", u"UPPER_TRIM_POINT"}) {
        std::u16string v = x.device_variable(code, member);
        if (!v.empty()) x.forget(v);
    }
}

// 83: the trim of the device variable back to the factory's.
void reset_trim(exchange& x) {
    auto code = x.number(0);
    x.device.trims.push_back({83, x.request.empty() ? variant() : x.request[0].value, variant()});
    if (code) forget_trim_points(x, *code);
}

// 138: the factory's trim comes back where factory_trim_recall_location says: the sensor's (0) as command 83
// gives back the trim of the pressure, the one device variable the T88 trims; the analog output's (128) by
// forgetting the output trims made by 45 and 46.
void factory_trim_recall(exchange& x) {
    constexpr std::int64_t sensor = 0, analog_output = 128, pressure = 0;
    auto location = x.number(0);
    if (location == sensor) forget_trim_points(x, pressure);
    else if (location == analog_output)
        std::erase_if(x.device.trims,
                      [](const simulated_device::trim& t) { return t.command == 45 || t.command == 46; });
}

// 71: the lock code (0 unlock, 1 lock, 2 lock permanently, 3 lock all) sets the lock state bits of 76: 0x01
// locked, 0x02 permanently, 0x08 against every host.
void lock(exchange& x) {
    auto code = x.number(0).value_or(0);
    std::int32_t bits = code == 0 ? 0 : 0x01 | (code == 2 ? 0x02 : 0) | (code == 3 ? 0x08 : 0);
    x.set(u"lock_device_status_code", device_byte(bits));
}

// 76: a device never locked reports itself unlocked.
void lock_state(exchange& x) {
    if (x.value(u"lock_device_status_code").vt == VT_EMPTY) x.set(u"lock_device_status_code", device_byte(0));
}

// 79: a write code other than 0 fixes the device variable's value and quality as the request carries them until
// a write code 0 releases it; then the value and quality the device had before come back. Command 9 and every
// other reply report whatever the device holds, the fixed value included.
void simulate(exchange& x) {
    auto code = x.number(0);
    auto write_code = x.number(1);
    if (!code || !write_code) return;
    auto& sims = x.device.fixed.simulations;
    auto found = sims.find(static_cast<std::int32_t>(*code));
    if (*write_code == 0) {
        if (found != sims.end()) {
            release(x, found->second);
            sims.erase(found);
        }
        return;
    }
    if (found != sims.end()) return;  // already fixed: the new value simply stands
    simulated_device::simulation s;
    s.value_variable = x.device_variable(*code, u"DIGITAL_VALUE");
    s.quality_variable = x.device_variable(*code, u"DATA_QUALITY");
    if (!s.value_variable.empty()) s.value_before = x.value_before(s.value_variable);
    if (!s.quality_variable.empty()) s.quality_before = x.value_before(s.quality_variable);
    sims.emplace(static_cast<std::int32_t>(*code), std::move(s));
}

// 180: the device keeps the user's unit text in its long form too (command 179 reads either back): the long
// text is the short one it is given.
void unit_text(exchange& x) {
    variant text = x.value(u"scaled_units_string_short");
    if (text.vt != VT_EMPTY) x.set(u"scaled_units_string_long", text);
}

// The commands beside the writes that change what the device keeps: its range, its trims.
constexpr std::int32_t configuring[] = {36, 37, 43, 45, 46, 82, 83, 138};

// A write-protected device (write_protect 1, "Yes") refuses each command that would change what it keeps (its
// configuration, and the configuration-changed bit that 38 clears) with "In write protect mode" (7), where the
// command lists that code; the command that sets the protection lists none and is served.
std::optional<BYTE> write_protection(exchange& x) {
    if (integer_in(x.value(u"write_protect")) == 1 && described_code(x.attributes, in_write_protect_mode))
        return in_write_protect_mode;
    return std::nullopt;
}

// Every command the description calls a write, and each of those: the configuration has changed.
void configured(exchange& x) { x.status(configuration_changed_bit, 0); }

// The device rules: what a command does beyond the echo of its request and reply. `answer` runs before the device
// takes the request and may answer a code of its own: an error refuses the command, a warning lets it go on.
// `apply` runs after the device took the request and before the reply goes back, `after_reply` once the reply has
// gone back (the device then derives again), each in the order of the table.
constexpr std::int32_t every_configuration_change = -1;  // each write, and each command of `configuring`
// What the device derives from what it holds (derive): at its start (simulated_device::settle), before each
// command for the values given since the last, and after each command performed.
constexpr std::int32_t every_exchange = -2;
constexpr std::int32_t every_response = -3;  // each command performed
struct rule {
    std::int32_t command;  // or every_configuration_change, every_response, every_exchange
    std::optional<BYTE> (*answer)(exchange&);
    void (*apply)(exchange&);
    void (*after_reply)(exchange&);
};
// Commands 103 to 109 (burst messages) keep each message's settings by the echo alone: their items reach the
// message's own variables through the message number.
constexpr rule rules[] = {
    {every_configuration_change, write_protection, configured},
    {every_response, nullptr, nullptr, cold_start_reported},  // before a reset sets the bit again
    {6, polling_address},
    {36, range_check, rerange},
    {37, range_check, rerange},
    {38, write_protection, configuration_changed},
    {40, loop_in_use, fixed_current},
    {42, nullptr, nullptr, reset},
    {43, nullptr, output_trim},
    {45, loop_in_use, output_trim},
    {46, loop_in_use, output_trim},
    {71, nullptr, lock},
    {76, nullptr, lock_state},
    {79, nullptr, simulate},
    {82, nullptr, trim_point},
    {83, nullptr, reset_trim},
    {138, nullptr, factory_trim_recall},
    {180, nullptr, unit_text},
    {every_exchange, nullptr, multidrop_ends_a_fixed_current},  // before the fix that the status shows
    {every_exchange, nullptr, fixed_as_status_shows},
    {every_exchange, nullptr, follow_process},
    {every_exchange, nullptr, primary_variable_limits},
};

bool acts_on(const rule& r, const exchange& x) {
    if (r.command == every_exchange) return false;  // derive runs them
    if (r.command == every_response) return true;
    if (r.command != every_configuration_change) return r.command == x.command;
    return x.writes() || std::ranges::find(configuring, x.command) != std::ranges::end(configuring);
}

// The device's own derivations, where a value changed since they last ran: they read nothing but the device's
// values (and the description's device variables), and once run, running them again changes nothing.
void derive(exchange& x) {
    if (!x.device.changed) return;
    for (const rule& r : rules)
        if (r.command == every_exchange) r.apply(x);
    x.device.changed = false;
}

}  // namespace

// ---- the device -------------------------------------------------------------------------------------------------

void simulated_device::state::set(std::u16string_view variable, const VARIANT& v) {
    variant copy;
    check(VariantCopyInd(&copy, &v));
    auto it = values.find(variable);
    if (it == values.end() || it->second.vt != copy.vt || VarCmp(&it->second, &copy) != VARCMP_EQ) changed = true;
    values.insert_or_assign(std::u16string(variable), std::move(copy));
}

void simulated_device::state::forget(std::u16string_view variable) {
    auto it = values.find(variable);
    if (it == values.end()) return;
    values.erase(it);
    changed = true;
}

variant simulated_device::state::value(std::u16string_view variable) const {
    auto it = values.find(variable);
    return it == values.end() ? variant() : it->second;
}

void simulated_device::respond(std::int32_t command, std::vector<BYTE> codes, std::optional<std::int32_t> transaction) {
    if (codes.empty()) codes.push_back(0);
    state_.codes.insert_or_assign({command, transaction.value_or(-1)}, script{std::move(codes), 0});
}

namespace {

// The codes scripted for a send of the command: its transaction's own, else the command's; null when neither is.
template <class Codes>
auto* scripted_codes(Codes& codes, std::int32_t command, std::optional<std::int32_t> transaction) {
    auto it = transaction ? codes.find({command, *transaction}) : codes.end();
    if (it == codes.end()) it = codes.find({command, -1});
    return it == codes.end() ? nullptr : &it->second;
}

}  // namespace

BYTE simulated_device::response_code(std::int32_t command, std::optional<std::int32_t> transaction) const {
    const auto* s = scripted_codes(state_.codes, command, transaction);
    return s ? s->codes[std::min(s->used, s->codes.size() - 1)] : 0;
}

BYTE simulated_device::next_code(std::int32_t command, std::optional<std::int32_t> transaction) {
    BYTE code = response_code(command, transaction);
    if (auto* s = scripted_codes(state_.codes, command, transaction)) ++s->used;
    return code;
}

void simulated_device::settle(values& host) {
    exchange x{-1, nullptr, {}, state_, host, {}};  // no command
    derive(x);
}

BYTE simulated_device::perform(std::int32_t command, const item* attributes, std::optional<std::int32_t> transaction,
                               values& host) {
    state_.performed.push_back(command);
    auto* transactions = attributes ? object_as<list_base>(attributes->props().object("Transactions")) : nullptr;
    const object* chosen = nullptr;
    for (std::size_t i = 0; transactions && i < transactions->size() && !chosen; ++i) {
        const object* t = transactions->element(i);
        if (t && (!transaction || t->props().integer("Number") == *transaction)) chosen = t;
    }
    std::optional<std::int32_t> number = transaction;
    if (chosen && !number) number = chosen->props().integer("Number");
    BYTE code = next_code(command, number);

    exchange x{command, attributes, {}, state_, host, {}};
    derive(x);
    if (chosen)
        for (const wire_item& w : wire(*chosen, "Request")) {
            // The rules read the variables of the request in order; constants mean nothing to them.
            if (w.variable.empty()) continue;
            x.request.push_back({w.variable, through_byte(host.get(w.variable), w.mask), w.info});
        }
    // A device that cannot perform the command answers its refusal, and one that performs it with a warning its
    // warning, whatever success or warning was scripted.
    for (const rule& r : rules)
        if (r.answer && performs(attributes, code) && acts_on(r, x))
            if (auto own = r.answer(x)) code = *own;
    if (!performs(attributes, code)) return code;

    for (const auto& s : x.request) {
        if (s.info || s.value.vt == VT_EMPTY) continue;
        x.before.emplace(s.variable, state_.value(s.variable));
        state_.set(s.variable, s.value);
    }
    for (const rule& r : rules)
        if (r.apply && acts_on(r, x)) r.apply(x);

    state_.set(u"response_code", variant(code));
    derive(x);
    if (chosen)
        for (const wire_item& w : wire(*chosen, "Reply")) {
            if (w.variable.empty() || w.info) continue;
            auto answered = x.answered.find(w.variable);
            variant v = answered != x.answered.end() ? answered->second : state_.value(w.variable);
            if (v.vt == VT_EMPTY) continue;
            host.put(w.variable, through_byte(v, w.mask));
        }
    for (const rule& r : rules)
        if (r.after_reply && acts_on(r, x)) r.after_reply(x);
    derive(x);
    return code;
}

}  // namespace host
