// The host's side of a method run: the builtins object that the library's method bodies call, the user who
// answers their prompts, the simulated device that their commands go to, and the status buffer.
//
// The component model hands out a new builtins object for every GetBuiltins (the method's run and each of its
// abort methods' runs) once a method_host serves runs; the session is one, and tests can be another.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "host/objects.h"
#include "host/text_input.h"
#include "host/values.h"

namespace host {

// ---- what the user sees and answers -------------------------------------------------------------------------

struct prompt {
    enum class kind : std::uint8_t { acknowledge, delay, device_value, local_value, select, status };
    kind what = kind::acknowledge;
    std::string text;                  // placeholders filled in, UTF-8
    std::int32_t seconds = 0;          // delay
    std::string variable;              // device_value: the variable's item name
    std::string label;                 // device_value: the variable's label in the user's language (else its name)
    std::string unit;                  // device_value: the unit of its value, "" when it has none
    std::string current;               // device_value, local_value: the value before the prompt
    bool numeric = true;               // device_value, local_value: the value wanted is a number
    bool text_entry = false;           // device_value: the value wanted is text (abort words are text there)
    // select: the options as they stand between the ";"; device_value: the labels of an enumeration or the
    // elements of an INDEX, one of which is chosen (answered like a select)
    std::vector<std::string> options;
    std::string limits;                // device_value, local_value: what is taken ("a whole number 0 to 63")
    std::string refused;               // the answer before and why it was not taken; it is asked again
};
// "acknowledge", "delay", ...
const char* kind_name(prompt::kind k);

struct answer {
    bool abort = false;       // the user aborts the run here
    std::string value;        // the line entered (acknowledge, device_value, local_value, select)
    std::int32_t choice = 0;  // select, and device_value with options: the 0-based option, -1 when no number
    bool keep = false;        // device_value, local_value: the value stays as it is
};

// How a line answers a prompt, the same for the terminal and answers files: an abort word (a, abort, q, quit
// in any case) aborts, except at a text prompt, where every line is the text; "\a" (or "\abort", ...)
// aborts at every prompt, and a leading backslash is otherwise dropped, so that any text can be typed. An
// empty line, and "ok" from a script, keeps a value (confirms an acknowledge).
answer answer_from(const prompt& p, const std::string& line, bool from_script);

// The user at the host. Every prompt of a run reaches ask(), status texts and delays included (their answer
// counts only when it aborts). An operator that cannot answer throws comrt::hresult_error; the builtin then
// fails with that code.
class method_operator {
public:
    virtual ~method_operator() = default;
    virtual answer ask(const prompt& p) = 0;
    // Whether the person asked to abort between prompts (Ctrl-C); each abort check asks. True once per request.
    virtual bool interrupted() { return false; }
};

class simulated_device;

// Answers from lines of text, one for each prompt that waits for the user (acknowledge, device_value,
// local_value, select), read as answer_from says. Delays and status texts take no line. Blank lines and lines
// starting with "#" are skipped, and a leading UTF-8 byte-order mark. Two kinds of line script the device
// from that point of the run on (each is applied as soon as the answer before it has been given):
// "respond COMMAND[/TRANSACTION] CODE..." answers the next sends of the command (of that transaction only,
// when given) with the codes in turn, the last standing from then on; "device NAME VALUE" sets the device's
// value of a variable, read by `reader` (the variable's own type) when given, else as the text looks. Script
// lines that do not parse throw std::runtime_error from the constructor, naming the line. When a prompt finds
// no line left, the answers have run out: the prompt is aborted, as a person's cancel, and ran_out() tells
// where. With `echo`, every prompt, refusal and answer taken is written there as a terminal would show it.
class scripted_operator final : public method_operator {
public:
    using value_reader = std::function<comrt::variant(const std::string& name, const std::string& value)>;
    explicit scripted_operator(std::vector<std::string> lines, simulated_device* device = nullptr,
                               std::ostream* echo = nullptr, value_reader reader = {});
    ~scripted_operator() override;
    scripted_operator(const scripted_operator&) = delete;
    scripted_operator& operator=(const scripted_operator&) = delete;
    // The lines of a file; throws std::runtime_error when it cannot be read.
    static std::vector<std::string> read_lines(const std::string& path);

    answer ask(const prompt& p) override;

    const std::vector<prompt>& shown() const { return shown_; }
    // "" while answers remain; else the prompt that found none ("the acknowledge \"Go on?\"").
    const std::string& ran_out() const { return ran_out_; }
    // The variables its "device NAME VALUE" lines name, in order.
    std::vector<std::string> device_names() const;
    // Answers not used yet.
    std::size_t left() const;

private:
    struct line;
    void apply_directives();

    std::vector<line> lines_;
    std::size_t next_ = 0;
    simulated_device* device_;
    std::ostream* echo_;
    std::vector<prompt> shown_;
    std::string ran_out_;
};

// The user at a terminal: prompts written to `out`, answers read from `in` a line each (answer_from); the end
// of the input aborts, and ended() then tells where (a read a signal cuts short aborts without ending it).
// Delays wait their seconds when `wait` is set. With `echo`, each line read is written back (input that is not
// a terminal shows nothing by itself).
// "device NAME VALUE" (blanks or tabs between): the name and the value's text, as an answers file and the
// simulated device's starting values write them; nothing for another line; std::runtime_error when the value
// is missing.
std::optional<std::pair<std::string, std::string>> device_line(const std::string& line);

class terminal_operator final : public method_operator {
public:
    terminal_operator(std::istream& in, std::ostream& out, bool wait = true, bool echo = false)
        : in_(in), out_(out), wait_(wait), echo_(echo) {}
    answer ask(const prompt& p) override;
    const std::string& ended() const { return ended_; }
    // Called before each read: waits until the input can be read and answers true, or answers false when the
    // read must not be made (a Ctrl-C that came before the read began would otherwise leave it waiting).
    void before_read(std::function<bool()> ready) { ready_ = std::move(ready); }

private:
    std::istream& in_;
    std::ostream& out_;
    bool wait_;
    bool echo_;
    std::string ended_;
    std::function<bool()> ready_;
};

// ---- the device at the other end -----------------------------------------------------------------------------

// The transmitter at the other end of the wire. It answers every command from the command's attributes as the
// library describes them at that moment:
//   - the request carries the host's current values of its reference items (a masked item only its bits, a
//     constant its value); the device keeps them (INFO items go to the device but are not kept as values);
//   - the device rules of the command (the table in simulated_device.cpp: lock, fixed current, reset,
//     configuration-changed flag, simulation, trims, polling address, burst messages) act on the request;
//   - the reply brings the device's values of its reference items back into the host's variables (a masked
//     item only its bits; INFO items and variables the device has no value for are left alone); the variable
//     `response_code` of a reply carries the code answered.
// A command answered with an error code (a code the command types as an error, or any code it does not
// describe but the warnings of the protocol) is not performed: no rule acts, nothing is kept, no reply data.
// Response codes are 0 unless scripted: a sequence per command (or per command and transaction) answers the
// sends one after another, and its last code stands from then on.
class simulated_device {
public:
    void set(std::u16string_view variable, const comrt::VARIANT& v);
    void forget(std::u16string_view variable);
    comrt::variant value(std::u16string_view variable) const;  // EMPTY when the device has none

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
    bool current_fixed() const { return current_fixed_; }
    // Simulated device variables by device variable code.
    const std::map<std::int32_t, simulation>& simulations() const { return simulations_; }
    const std::vector<trim>& trims() const { return trims_; }

    // The command numbers performed, in order (answered with an error or not).
    const std::vector<std::int32_t>& performed() const { return performed_; }
    void clear();

    // For the device rules.
    struct sent_item {
        std::u16string variable;  // "" for a constant or a reference that named nothing
        comrt::variant value;
        bool info = false;
    };
    struct exchange;

private:
    friend struct device_rules;
    comrt::BYTE next_code(std::int32_t command, std::optional<std::int32_t> transaction);

    struct script {
        std::vector<comrt::BYTE> codes;
        std::size_t used = 0;
    };
    std::map<std::u16string, comrt::variant, std::less<>> values_;
    std::map<std::pair<std::int32_t, std::int32_t>, script> codes_;  // transaction -1: any
    std::vector<std::int32_t> performed_;
    bool current_fixed_ = false;
    std::map<std::int32_t, simulation> simulations_;
    std::vector<trim> trims_;
    std::map<std::u16string, comrt::variant, std::less<>> before_;  // during one exchange: values it replaced
};

// ---- the status buffer ----------------------------------------------------------------------------------------

// DDByteArray. The bytes are properties of the object ("Size", "Bytes" by position).
class byte_array final : public com_object<byte_array, object, hostapi::IDDByteArray> {
public:
    static constexpr const char* interface_name = "IDDByteArray";
    const char* class_name() const override { return "DDByteArray"; }

    comrt::HRESULT put_Size(comrt::SHORT Size) override;
    comrt::HRESULT get_Item(comrt::SHORT Index, comrt::BYTE* result) override;  // DISP_E_BADINDEX out of range

    std::int32_t size() const;
    comrt::BYTE byte(std::int32_t index) const;  // 0 out of range
    // The host's own write; false when the index is out of range.
    bool set_byte(std::int32_t index, comrt::BYTE value);
};

// ---- the runs ------------------------------------------------------------------------------------------------

class builtins;

// What the builtins object asks of the host that serves the runs. Any of these may throw
// comrt::hresult_error; the builtin then fails with that code.
class method_host {
public:
    virtual method_operator& user() = 0;
    virtual comrt::variant value(std::u16string_view variable) = 0;
    virtual void assign(std::u16string_view variable, const comrt::VARIANT& v) = 0;
    // Performs a command against the device; its response code.
    virtual comrt::BYTE perform(std::int32_t command, std::optional<std::int32_t> transaction) = 0;
    // The text the command defines for a response code, with all its language pieces.
    virtual std::u16string response_text(std::int32_t command, std::int32_t code) = 0;
    // The identifier of a variable (0 for a name that no variable bears), and back.
    virtual comrt::SHORT variable_id(std::u16string_view variable) = 0;
    virtual std::u16string variable_name(comrt::SHORT id) = 0;
    // Each builtins object, right after it is made and before the library receives it.
    virtual void started(builtins&) {}
    // The value type of the variable of that name as the library describes it now, in the user's language;
    // nothing known when no variable bears the name.
    virtual value_type type_of(std::u16string_view /*name*/) { return {}; }
    // The language the user reads ("" or "en": English; otherwise the two letters of a language piece).
    virtual std::string language() { return {}; }

protected:
    ~method_host() = default;
};

// The built-in functions of one method run. It holds the run's aborted flag, its abort-method list, the
// response handling the body set (properties "ResponseHandling1", "ResponseMaskHandling1", ...), and every
// locals collection handed over.
class builtins final : public com_object<builtins, object, hostapi::IDDBuiltins, hostapi::IDDBuiltins2> {
public:
    static constexpr const char* interface_name = "IDDBuiltins";
    const char* class_name() const override { return "Builtins"; }

    builtins(method_host& host, std::u16string method);

    // The name the run was obtained with.
    const std::u16string& method() const { return method_; }
    bool aborted() const { return aborted_; }
    void abort() { aborted_ = true; }
    std::vector<std::u16string>& abort_methods() { return abort_methods_; }
    // The locals collections in the order they were handed over (SetLocals).
    const std::vector<comrt::com_ptr<hostapi::_Collection>>& locals() const { return locals_; }
    // A prompt's text with its placeholders filled: "%{n}" and "%[format]{n}" from the variable whose
    // identifier is element n of `ids`, "%{name}" from the latest locals; a placeholder that cannot be
    // filled stays as it is. A variable shows as a host shows it: an enumeration (a unit code too) by its
    // label, a bit enumeration by the labels of its bits set, an INDEX by its element's description, in the
    // user's language; a number in its display format unless the placeholder gives one.
    std::string fill(std::u16string_view text, const comrt::VARIANT* ids);

    comrt::HRESULT get_Aborted(comrt::VARIANT_BOOL* result) override;
    comrt::HRESULT get_AbortMethods(comrt::IDispatch** result) override;
    comrt::HRESULT SetResponseMaskHandling1(comrt::BYTE Mask, comrt::LONG Action) override;
    comrt::HRESULT SetResponseHandling1(comrt::LONG Action) override;
    comrt::HRESULT SetResponseHandling2(comrt::LONG Action) override;
    comrt::HRESULT SetResponseMaskHandling2(comrt::BYTE Mask, comrt::LONG Action) override;
    comrt::HRESULT SetResponseHandling3(comrt::LONG Action) override;
    comrt::HRESULT SetResponseHandling4(comrt::LONG Action) override;
    comrt::HRESULT acknowledge(comrt::BSTR Prompt, comrt::VARIANT* Ids, comrt::LONG* result) override;
    comrt::HRESULT add_abort_method(comrt::BSTR MethodName, comrt::VARIANT_BOOL* result) override;
    comrt::HRESULT AssignFloat(comrt::BSTR VariableName, float Value, comrt::VARIANT_BOOL* result) override;
    comrt::HRESULT delay(comrt::SHORT Seconds, comrt::BSTR Prompt, comrt::VARIANT* Ids) override;
    comrt::HRESULT display_response_status(comrt::SHORT Command, comrt::SHORT Code) override;
    comrt::HRESULT fassign(comrt::BSTR VariableName, float Value, comrt::VARIANT_BOOL* result) override;
    comrt::HRESULT fvar_value(comrt::BSTR VariableName, double* result) override;
    comrt::HRESULT get_dev_var_value(comrt::BSTR Prompt, comrt::VARIANT* Ids, comrt::BSTR VariableName,
                                     comrt::LONG* result) override;
    comrt::HRESULT get_local_var_value(comrt::BSTR Prompt, comrt::VARIANT* Ids, comrt::VARIANT* Local,
                                       comrt::LONG* result) override;
    comrt::HRESULT iassign(comrt::BSTR VariableName, comrt::SHORT Value, comrt::VARIANT_BOOL* result) override;
    comrt::HRESULT ivar_value(comrt::BSTR VariableName, comrt::SHORT* result) override;
    comrt::HRESULT process_abort() override;
    comrt::HRESULT remove_abort_method(comrt::BSTR MethodName, comrt::VARIANT_BOOL* result) override;
    comrt::HRESULT remove_all_abort_methods() override;
    comrt::HRESULT save_values(comrt::LONG* result) override;
    comrt::HRESULT select_from_list(comrt::BSTR Prompt, comrt::VARIANT* Ids, comrt::BSTR Options,
                                    comrt::LONG* result) override;
    comrt::HRESULT send(comrt::SHORT Command, hostapi::IDDByteArray** Status, comrt::LONG* result) override;
    comrt::HRESULT send_command(comrt::SHORT Command, comrt::LONG* result) override;
    comrt::HRESULT send_trans(comrt::SHORT Command, comrt::SHORT Transaction, hostapi::IDDByteArray** Status,
                              comrt::LONG* result) override;
    comrt::HRESULT GetVariableId(comrt::BSTR VariableName, comrt::SHORT* result) override;
    comrt::HRESULT SetLocals(hostapi::_Collection** Locals) override;

private:
    // The result of a prompt or send builtin: 0 done, -1 when the user aborted at the prompt.
    static constexpr comrt::LONG done = 0;
    static constexpr comrt::LONG aborted_here = -1;
    // Shows a prompt and takes the answer; an abort marks the run.
    host::answer ask(prompt p);
    comrt::HRESULT perform(comrt::SHORT command, std::optional<std::int32_t> transaction,
                           hostapi::IDDByteArray** status, comrt::LONG* result);

    method_host& host_;
    std::u16string method_;
    bool aborted_ = false;
    std::vector<std::u16string> abort_methods_;
    std::vector<comrt::com_ptr<hostapi::_Collection>> locals_;
    // The values outside 16 bits that ivar_value handed out, token -1 first.
    std::vector<comrt::variant> large_values_;
};

}  // namespace host
