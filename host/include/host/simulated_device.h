// The simulated device that a method run's commands go to, and the lines that script it.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/objects.h"

namespace host {

class simulated_device;

// What a line scripts the simulated device with, read the same way for answers files, the device's starting
// values and the options that set them:
//   "device NAME VALUE" (blanks or tabs between, and after the word): the device's value of a variable;
//   "respond COMMAND[/TRANSACTION] CODE...": the codes of the next sends of the command (of that transaction
//   only, when given), answered in turn, the last standing from then on.
struct device_directive {
    // How the text of a device value becomes a value: by the variable's own type, as the caller knows it;
    // none: as the text looks (value_from_text). A refusal is thrown as std::invalid_argument.
    using value_reader = std::function<comrt::variant(const std::string& name, const std::string& text)>;

    enum class kind : std::uint8_t { device, respond };
    kind what = kind::device;
    std::string name;      // device
    comrt::variant value;  // device
    std::int32_t command = 0;                // respond
    std::optional<std::int32_t> transaction;  // respond
    std::vector<comrt::BYTE> codes;          // respond

    // The directive of a line without blanks around it; nothing for a line that is neither kind. A line of
    // either kind that does not parse throws std::runtime_error saying what it wants; a value the reader refuses,
    // the reader's exception.
    static std::optional<device_directive> read(std::string_view line, const value_reader& reader = {});
    // The same from the parts of a line: the name and the value's text; the target COMMAND[/TRANSACTION] and
    // the codes, each a whole number from 0 to 255, blanks or tabs between.
    static device_directive device(std::string name, const std::string& text, const value_reader& reader = {});
    static device_directive respond(std::string_view target, std::string_view codes);

    void apply_to(simulated_device& d) const;
};

// One line of a device script, read by one set of rules wherever it stands (an answers file, the file of the
// device's starting values): blanks and tabs at either end and a CR are no part of it, nor a UTF-8 byte-order mark
// before the first line; a blank line or one that starts with "#" says nothing. A directive that does not parse,
// or whose value `reader` refuses, throws std::runtime_error `line N "TEXT": why`.
struct script_line {
    std::string text;                           // the line without its blanks around
    std::optional<device_directive> directive;  // when it is one
    bool says_nothing() const { return text.empty() || text.front() == '#'; }
    // `number` counts from 1.
    static script_line read(std::string_view line, std::size_t number,
                            const device_directive::value_reader& reader = {});
};

// The device's values from the lines of `in`, read as script lines; any line but a blank one, a comment or a
// "device NAME VALUE" is refused. std::runtime_error `SOURCE line N "TEXT": why`.
void read_device_values(simulated_device& d, std::istream& in, std::string_view source,
                        const device_directive::value_reader& reader = {});

// The command's own description of a response code (its ResponseCodes element of that value); null when the
// command has none for it. The device asks it whether a code is an error, the session for its text.
const object* described_code(const item* command, std::int32_t code);

// The transmitter at the other end of the wire. It answers every command from the command's attributes as the
// library describes them at that moment:
//   - the request carries the host's current values of its reference items (a masked item only its bits, a
//     constant its value); the device keeps them (INFO items go to the device but are not kept as values);
//   - the device rules of the command (the table in simulated_device.cpp: lock, fixed current and the current
//     the process makes, range from the process, reset, configuration-changed flag, simulation, trims and the
//     factory's trim recalled, unit texts, polling address and loop current mode, the loop parked in multidrop)
//     act on the request, and may have the reply echo a value the device does not keep;
//   - the reply brings the device's values of its reference items back into the host's variables (a masked
//     item only its bits; INFO items and variables the device has no value for are left alone); the variable
//     `response_code` of a reply carries the code answered.
// A command answered with an error code (a code the command types as an error, or any code it does not
// describe but the warnings of the protocol) is not performed: no rule acts, nothing is kept, no reply data.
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
