// The simulated device that a method run's commands go to.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/objects.h"

namespace host {

// The command's own description of a response code (its ResponseCodes element of that value); null when the
// command has none for it. The device asks it whether a code is an error, the session for its text.
const object* described_code(const item* command, std::int32_t code);

// The transmitter at the other end of the wire. It answers every command from the command's attributes as the
// library describes them at that moment:
//   - the request carries the host's current values of its reference items (a masked item only its bits, a
//     constant its value); the device keeps them (INFO items go to the device but are not kept as values);
//   - the device rules of the command (the table in simulated_device.cpp: lock, fixed current, range from the
//     process, reset, configuration-changed flag, write protection, simulation, trims and the factory's trim
//     recalled, unit texts, polling address and loop current mode, the loop parked in multidrop) answer their
//     own codes and act on the request, and may have the reply echo a value the device does not keep;
//   - before and after the command the device derives what follows from what it holds: the percent of range and
//     the loop current the process makes, the loop fixed as the status shows, the status bits of a saturated
//     loop and of a primary variable beyond its sensor limits;
//   - the reply brings the device's values of its reference items back into the host's variables (a masked
//     item only its bits; INFO items and variables the device has no value for are left alone); the variable
//     `response_code` of a reply carries the code answered;
//   - once the reply has gone back, the rules that come after it act (the reset of 42; the cold-start bit,
//     which that reply reported, cleared) and the device derives again.
// A command answered with an error code (a code the command types as an error, or any code it does not
// describe but the warnings of the protocol) is not performed: no rule of the command acts, nothing is kept, no
// reply data (what the device derives before it still stands).
// Response codes are 0 unless scripted: a sequence per command (or per command and transaction) answers the
// sends one after another, and its last code stands from then on.
class simulated_device {
public:
    void set(std::u16string_view variable, const comrt::VARIANT& v) { state_.set(variable, v); }
    void forget(std::u16string_view variable) { state_.forget(variable); }
    // EMPTY when the device has none.
    comrt::variant value(std::u16string_view variable) const { return state_.value(variable); }
    // Every value the device holds, by variable.
    const std::map<std::u16string, comrt::variant, std::less<>>& held() const { return state_.values; }

    // The codes of the next sends of the command (of that transaction only, when given), counted from now.
    void respond(std::int32_t command, std::vector<comrt::BYTE> codes,
                 std::optional<std::int32_t> transaction = std::nullopt);
    void respond(std::int32_t command, comrt::BYTE code) { respond(command, std::vector<comrt::BYTE>{code}); }
    // The code the next send would get, unless a device rule refuses it.
    comrt::BYTE response_code(std::int32_t command, std::optional<std::int32_t> transaction = std::nullopt) const;

    // Reading and writing the host's current values, and the host's view of the description.
    class values {
    public:
        virtual comrt::variant get(std::u16string_view variable) = 0;
        virtual void put(std::u16string_view variable, const comrt::VARIANT& v) = 0;
        // The variable that member `member` of element `index` of reference array `array` names; "" when none.
        virtual std::u16string member_of(std::u16string_view /*array*/, const comrt::VARIANT& /*index*/,
                                         std::u16string_view /*member*/) {
            return {};
        }

    protected:
        ~values() = default;
    };
    // What the device derives from the values it was given (see above), as at its start once its values are
    // given; every command does it itself.
    void settle(values& host);
    // One transaction of the command (`transaction` by its number; the first when none is given; none at all
    // when the command holds no such transaction). Returns the response code.
    comrt::BYTE perform(std::int32_t command, const item* attributes, std::optional<std::int32_t> transaction,
                        values& host);

    // What the device rules keep.
    struct simulation {
        std::u16string value_variable, quality_variable;  // the device variable's value and quality
        comrt::variant value_before, quality_before;      // what the device had before the simulation
    };
    struct trim {
        std::int32_t command;     // 43, 45, 46, 82 or 83
        comrt::variant point;     // the trim point code (82), the device variable code (83), or EMPTY
        comrt::variant value;     // the value the trim was made at, or EMPTY
    };
    bool current_fixed() const { return state_.fixed.current; }
    // Simulated device variables by device variable code.
    const std::map<std::int32_t, simulation>& simulations() const { return state_.fixed.simulations; }
    const std::vector<trim>& trims() const { return state_.trims; }

    // The command numbers performed, in order (answered with an error or not).
    const std::vector<std::int32_t>& performed() const { return state_.performed; }
    // The device as it was made: no values, no codes scripted, nothing performed.
    void clear() { state_ = {}; }

    // What a device rule acts on (simulated_device.cpp).
    struct exchange;

private:
    comrt::BYTE next_code(std::int32_t command, std::optional<std::int32_t> transaction);

    struct script {
        std::vector<comrt::BYTE> codes;
        std::size_t used = 0;
    };
    struct state {
        void set(std::u16string_view variable, const comrt::VARIANT& v);
        void forget(std::u16string_view variable);
        comrt::variant value(std::u16string_view variable) const;

        std::map<std::u16string, comrt::variant, std::less<>> values;
        bool changed = true;  // a value changed since the device last derived what follows from them
        std::map<std::pair<std::int32_t, std::int32_t>, script> codes;  // transaction -1: any
        std::vector<std::int32_t> performed;
        std::vector<trim> trims;
        // What holds until it is released or the device is reset (command 42).
        struct held {
            bool current = false;  // the loop current is fixed
            comrt::variant current_before;  // the loop current the fix replaced, EMPTY when there was none
            std::map<std::int32_t, simulation> simulations;
        } fixed;
    } state_;
};

}  // namespace host
