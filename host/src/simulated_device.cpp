// The device that a method run's commands go to: the echo of every command from its description, and the
// rules of the commands whose meaning goes beyond the echo.
#include <bit>

#include "host/simulated_device.h"
#include "host/values.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

// Bits of the device status byte that the rules keep.
constexpr std::int32_t current_fixed_bit = 0x08;
constexpr std::int32_t cold_start_bit = 0x10;
constexpr std::int32_t configuration_changed_bit = 0x40;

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
    auto* codes = attributes ? object_as<list_base>(attributes->props().object("ResponseCodes")) : nullptr;
    for (std::size_t i = 0; codes && i < codes->size(); ++i) {
        const object* rc = codes->element(i);
        if (!rc || rc->props().integer("Value") != code) continue;
        auto type = static_cast<ResponseCodeType>(rc->props().integer("Type").value_or(-1));
        return type == ResponseCodeType::SUCCESS || type == ResponseCodeType::DATA_ENTRY_WARNING ||
               type == ResponseCodeType::MISC_WARNING;
    }
    return code == 8 || code == 14 || (code >= 24 && code <= 27) || code == 30 || code == 31 ||
           (code >= 96 && code <= 111);
}

}  // namespace

// What a rule sees of one exchange: the request as the device received it, the device, and the host's view
// of the description (for members of device variables).
struct simulated_device::exchange {
    std::vector<sent_item> request;
    simulated_device& device;
    values& host;

    std::optional<std::int64_t> number(std::size_t i) const {
        return i < request.size() ? integer_in(request[i].value) : std::nullopt;
    }
    std::int64_t status() const { return integer_in(device.value(u"device_status")).value_or(0); }
    void status(std::int64_t bits_on, std::int64_t bits_off) {
        device.set(u"device_status", device_byte((status() | bits_on) & ~bits_off));
    }
    std::u16string device_variable(std::int64_t code, std::u16string_view member) {
        return host.member_of(u"deviceVariables", variant(static_cast<SHORT>(code)), member);
    }
};

// The device rules: what a command does beyond the echo of its request and reply. `refuse` runs before the
// device takes the request and may answer an error code instead; `apply` runs after it took the request and
// before the reply goes back.
struct device_rules {
    using exchange = simulated_device::exchange;
    struct rule {
        std::int32_t command;
        std::optional<BYTE> (*refuse)(exchange&);
        void (*apply)(exchange&);
    };

    // 6: polling addresses 0 to 63; any other is refused with "Invalid Poll Address Selection" (2).
    static std::optional<BYTE> polling_address(exchange& x) {
        auto a = x.number(0);
        if (a && (*a < 0 || *a > 63)) return BYTE{2};
        return std::nullopt;
    }
    // 38: clears the configuration-changed bit.
    static void configuration_changed(exchange& x) { x.status(0, configuration_changed_bit); }
    // 40: a level other than 0 fixes the loop current there, 0 gives it back to the process.
    static void fixed_current(exchange& x) {
        auto level = x.request.empty() ? std::nullopt : number_in(x.request[0].value);
        x.device.current_fixed_ = level && *level != 0.0;
        x.status(x.device.current_fixed_ ? current_fixed_bit : 0, x.device.current_fixed_ ? 0 : current_fixed_bit);
    }
    // 42: a reset ends fixed current and every simulation; the status byte then shows only the cold start.
    static void reset(exchange& x) {
        x.device.current_fixed_ = false;
        for (auto& [code, s] : x.device.simulations_) release(x.device, s);
        x.device.simulations_.clear();
        x.device.set(u"device_status", device_byte(cold_start_bit));
    }
    // 43, 45, 46: the trim made, at the value the request carries (the measured current of 45 and 46).
    static void output_trim(exchange& x) {
        x.device.trims_.push_back({x.device.performed_.back(), variant(), x.request.empty() ? variant() : x.request[0].value});
    }
    // 82: the trim point (1 lower, 2 upper) of the device variable becomes the value the request carries,
    // which the device then reports as that trim point (command 80).
    static void trim_point(exchange& x) {
        if (x.request.size() < 4) return;
        auto code = x.number(0);
        auto point = x.number(1);
        x.device.trims_.push_back({82, x.request[1].value, x.request[3].value});
        if (!code || !point || (*point != 1 && *point != 2)) return;
        std::u16string v = x.device_variable(*code, *point == 1 ? u"LOWER_TRIM_POINT" : u"UPPER_TRIM_POINT");
        if (!v.empty()) x.device.set(v, x.request[3].value);
    }
    // 83: the trim of the device variable back to the factory's: its trim points are no longer the user's.
    static void reset_trim(exchange& x) {
        auto code = x.number(0);
        x.device.trims_.push_back({83, x.request.empty() ? variant() : x.request[0].value, variant()});
        if (!code) return;
        for (auto member : {u"LOWER_TRIM_POINT", u"UPPER_TRIM_POINT"}) {
            std::u16string v = x.device_variable(*code, member);
            if (!v.empty()) x.device.forget(v);
        }
    }
    // 71: the lock code (0 unlock, 1 lock, 2 lock permanently, 3 lock all) sets the lock state bits of 76:
    // 0x01 locked, 0x02 permanently, 0x08 against every host.
    static void lock(exchange& x) {
        auto code = x.number(0).value_or(0);
        std::int32_t bits = code == 0 ? 0 : 0x01 | (code == 2 ? 0x02 : 0) | (code == 3 ? 0x08 : 0);
        x.device.set(u"lock_device_status_code", device_byte(bits));
    }
    // 76: a device never locked reports itself unlocked.
    static void lock_state(exchange& x) {
        if (x.device.value(u"lock_device_status_code").vt == VT_EMPTY)
            x.device.set(u"lock_device_status_code", device_byte(0));
    }
    // 79: a write code other than 0 fixes the device variable's value and quality as the request carries
    // them until a write code 0 releases it; then the value and quality the device had before come back.
    // Command 9 and every other reply report whatever the device holds, the fixed value included.
    static void simulate(exchange& x) {
        auto code = x.number(0);
        auto write_code = x.number(1);
        if (!code || !write_code) return;
        auto& sims = x.device.simulations_;
        auto found = sims.find(static_cast<std::int32_t>(*code));
        if (*write_code == 0) {
            if (found != sims.end()) {
                release(x.device, found->second);
                sims.erase(found);
            }
            return;
        }
        if (found != sims.end()) return;  // already fixed: the new value simply stands
        simulated_device::simulation s;
        s.value_variable = x.device_variable(*code, u"DIGITAL_VALUE");
        s.quality_variable = x.device_variable(*code, u"DATA_QUALITY");
        s.value_before = before(x, s.value_variable);
        s.quality_before = before(x, s.quality_variable);
        sims.emplace(static_cast<std::int32_t>(*code), std::move(s));
    }

    static const rule* find(std::int32_t command) {
        // Commands 103 to 109 (burst messages) keep each message's settings by the echo alone: their items
        // reach the message's own variables through the message number.
        static const rule table[] = {
            {6, polling_address, nullptr},   {38, nullptr, configuration_changed}, {40, nullptr, fixed_current},
            {42, nullptr, reset},            {43, nullptr, output_trim},           {45, nullptr, output_trim},
            {46, nullptr, output_trim},      {71, nullptr, lock},                  {76, nullptr, lock_state},
            {79, nullptr, simulate},         {82, nullptr, trim_point},            {83, nullptr, reset_trim},
        };
        for (const rule& r : table)
            if (r.command == command) return &r;
        return nullptr;
    }

private:
    // The device's value before this request changed it: kept by `simulate` from the request's copy.
    static variant before(exchange& x, const std::u16string& variable) {
        if (variable.empty()) return variant();
        auto it = x.device.before_.find(variable);
        return it == x.device.before_.end() ? x.device.value(variable) : it->second;
    }
    static void release(simulated_device& d, const simulated_device::simulation& s) {
        auto restore = [&](const std::u16string& v, const variant& was) {
            if (v.empty()) return;
            if (was.vt == VT_EMPTY) d.forget(v);
            else d.set(v, was);
        };
        restore(s.value_variable, s.value_before);
        restore(s.quality_variable, s.quality_before);
    }
};

void simulated_device::set(std::u16string_view variable, const VARIANT& v) {
    variant copy;
    check(VariantCopyInd(&copy, &v));
    values_.insert_or_assign(std::u16string(variable), std::move(copy));
}

void simulated_device::forget(std::u16string_view variable) {
    auto it = values_.find(variable);
    if (it != values_.end()) values_.erase(it);
}

variant simulated_device::value(std::u16string_view variable) const {
    auto it = values_.find(variable);
    return it == values_.end() ? variant() : it->second;
}

void simulated_device::respond(std::int32_t command, std::vector<BYTE> codes, std::optional<std::int32_t> transaction) {
    if (codes.empty()) codes.push_back(0);
    codes_.insert_or_assign({command, transaction.value_or(-1)}, script{std::move(codes), 0});
}

BYTE simulated_device::response_code(std::int32_t command, std::optional<std::int32_t> transaction) const {
    auto it = transaction ? codes_.find({command, *transaction}) : codes_.end();
    if (it == codes_.end()) it = codes_.find({command, -1});
    if (it == codes_.end()) return 0;
    const script& s = it->second;
    return s.codes[std::min(s.used, s.codes.size() - 1)];
}

BYTE simulated_device::next_code(std::int32_t command, std::optional<std::int32_t> transaction) {
    BYTE code = response_code(command, transaction);
    auto it = transaction ? codes_.find({command, *transaction}) : codes_.end();
    if (it == codes_.end()) it = codes_.find({command, -1});
    if (it != codes_.end()) ++it->second.used;
    return code;
}

BYTE simulated_device::perform(std::int32_t command, const item* attributes, std::optional<std::int32_t> transaction,
                               values& host) {
    performed_.push_back(command);
    auto* transactions = attributes ? object_as<list_base>(attributes->props().object("Transactions")) : nullptr;
    const object* chosen = nullptr;
    for (std::size_t i = 0; transactions && i < transactions->size() && !chosen; ++i) {
        const object* t = transactions->element(i);
        if (t && (!transaction || t->props().integer("Number") == *transaction)) chosen = t;
    }
    std::optional<std::int32_t> number = transaction;
    if (chosen && !number) number = chosen->props().integer("Number");
    BYTE code = next_code(command, number);

    exchange x{{}, *this, host};
    if (chosen)
        for (const wire_item& w : wire(*chosen, "Request")) {
            // The rules read the variables of the request in order; constants mean nothing to them.
            if (w.variable.empty()) continue;
            x.request.push_back({w.variable, through_byte(host.get(w.variable), w.mask), w.info});
        }
    const device_rules::rule* rule = device_rules::find(command);
    if (code == 0 && rule && rule->refuse)
        if (auto refused = rule->refuse(x)) code = *refused;
    if (!performs(attributes, code)) return code;

    before_.clear();
    for (const sent_item& s : x.request) {
        if (s.variable.empty() || s.info || s.value.vt == VT_EMPTY) continue;
        before_.emplace(s.variable, value(s.variable));
        set(s.variable, s.value);
    }
    if (rule && rule->apply) rule->apply(x);
    before_.clear();
    if (attributes && attributes->props().integer("Operation") == value_of(CommandOperation::WRITE))
        x.status(configuration_changed_bit, 0);

    set(u"response_code", variant(code));
    if (chosen)
        for (const wire_item& w : wire(*chosen, "Reply")) {
            if (w.variable.empty() || w.info) continue;
            auto it = values_.find(w.variable);
            if (it == values_.end()) continue;
            host.put(w.variable, through_byte(it->second, w.mask));
        }
    return code;
}

void simulated_device::clear() {
    values_.clear();
    codes_.clear();
    performed_.clear();
    current_fixed_ = false;
    simulations_.clear();
    trims_.clear();
}

}  // namespace host
