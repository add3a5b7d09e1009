// The host calls of a method run, as blocks that every body repeats: the opening, the response-handling
// prologue, a prompt with the locals handed over before it, the abort check and the abort epilogue, a send
// with its response-code check, the loop warning, the lock and write-protect checks and the closing note.
// A body's expected trace then reads as a short list of blocks:
//
//     opening("zero_trim", with_status) + standard_prologue + loop_warning(method_cancelled, 1) +
//         lock_check(1) + write_protect_check(1) + ...
//
// Lines are those of the host's call trace with the host's own work left out (record_nested(false)).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comrt/comrt.h"
#include "host/calls.h"
#include "step_reader.h"

namespace item_testing::method_steps {

// A text argument as the trace shows it (quoted and escaped by the host's own formatter).
inline std::string traced_text(std::u16string_view text) {
    std::string out;
    host::detail::append_text(out, text);
    return out;
}
inline std::string traced_text(std::string_view utf8) { return traced_text(comrt::to_utf16(utf8)); }

// What a prompt passes as its ids: the no-ids value, or a prompt id array of that length by reference.
inline const std::string no_ids = "I2 0";
inline std::string id_array(int length) { return "BYREF|ARRAY|I4[" + std::to_string(length) + "]"; }

enum class status_buffer : bool { none, with };
inline constexpr status_buffer with_status = status_buffer::with;
inline constexpr status_buffer without_status = status_buffer::none;

// The body's first calls: its status buffer when it has one, then its builtins object, obtained with the
// item object of the run (`obj`: the method itself, or the aborted method whose abort method this is).
inline steps_t opening(const std::string& method, status_buffer status = without_status, std::string obj = {}) {
    if (obj.empty()) obj = method;
    steps_t s;
    if (status == with_status) s = {"create DDByteArray", "IDDByteArray.put_Size(3)"};
    s.push_back("IDDComponentModel.GetBuiltins(" + obj + "/METHOD, " + traced_text(method) + ")");
    return s;
}

inline const steps_t standard_prologue{
    "IDDBuiltins.SetResponseMaskHandling1(255, 0)", "IDDBuiltins.SetResponseHandling1(0)",
    "IDDBuiltins.SetResponseMaskHandling2(255, 0)", "IDDBuiltins.SetResponseHandling3(0)"};
inline const steps_t refresh_alerts_prologue{
    "IDDBuiltins.SetResponseHandling1(0)", "IDDBuiltins.SetResponseMaskHandling1(255, 0)",
    "IDDBuiltins.SetResponseMaskHandling2(255, 0)", "IDDBuiltins.SetResponseHandling3(0)",
    "IDDBuiltins.SetResponseHandling4(0)"};

inline const steps_t abort_check{"IDDBuiltins.get_Aborted()"};

// One abort method run by the epilogue: its name and the calls of its own run.
struct abort_run {
    std::string method;
    steps_t calls;
};

// The abort epilogue over the list as it stands: each method found and run in list order, then each resolved.
inline steps_t epilogue(const std::vector<abort_run>& runs = {}) {
    steps_t s{"IDDBuiltins.get_AbortMethods()", "IDDItemRefList._NewEnum()"};
    for (const abort_run& r : runs)
        s = s + steps_t{"IDDComponentModel.get_Items()", "IDDItemTable.Find(" + r.method + "/METHOD)",
                        "IDDItem.get_Method()", "IDDItemRef.get_Name()"} +
            r.calls;
    s = s + steps_t{"IDDBuiltins.get_AbortMethods()", "IDDItemRefList._NewEnum()"};
    for (const abort_run& r : runs) s.push_back("IDDKernel.ResolveMethod(" + r.method + "/METHOD)");
    return s;
}

// The locals handed over before a prompt: a new collection of that many entries.
inline steps_t locals(int count) {
    return {"create Collection", "IDDBuiltins.SetLocals(Collection[" + std::to_string(count) + "])"};
}

// A prompt builtin: the locals, the call (its arguments as the trace shows them), the abort check.
inline steps_t prompt(int local_count, const std::string& call) { return locals(local_count) + steps_t{call} + abort_check; }
inline steps_t acknowledge(int local_count, std::string_view text, const std::string& ids = no_ids) {
    return prompt(local_count, "IDDBuiltins.acknowledge(" + traced_text(text) + ", " + ids + ")");
}
inline steps_t delay(int local_count, int seconds, std::string_view text, const std::string& ids = no_ids) {
    return prompt(local_count, "IDDBuiltins.delay(" + std::to_string(seconds) + ", " + traced_text(text) + ", " + ids + ")");
}
inline steps_t get_dev_var_value(int local_count, std::string_view text, const std::string& variable,
                                 const std::string& ids = no_ids) {
    return prompt(local_count, "IDDBuiltins.get_dev_var_value(" + traced_text(text) + ", " + ids + ", " + traced_text(variable) + ")");
}
inline steps_t select_from_list(int local_count, std::string_view text, std::string_view options,
                                const std::string& ids = no_ids) {
    return prompt(local_count,
                  "IDDBuiltins.select_from_list(" + traced_text(text) + ", " + ids + ", " + traced_text(options) + ")");
}

// process_abort and its abort check.
inline const steps_t process_abort{"IDDBuiltins.process_abort()", "IDDBuiltins.get_Aborted()"};

// A send of the command with the status buffer, and its abort check.
inline steps_t send(int command) {
    return {"IDDBuiltins.send(" + std::to_string(command) + ", DDByteArray)", "IDDBuiltins.get_Aborted()"};
}

enum class on_error : bool { go_on, abort };
inline constexpr on_error without_abort = on_error::go_on;
inline constexpr on_error with_abort = on_error::abort;

// The response-code check for a command that answered `code`: nothing more than the read of byte 0 for 0;
// else the code shown and, with abort, the run aborted (the caller adds the epilogue that follows).
inline steps_t response_code_check(int command, int code, on_error form) {
    if (code == 0) return {"IDDByteArray.get_Item(0)"};
    steps_t s{"IDDByteArray.get_Item(0)", "IDDByteArray.get_Item(0)",
              "IDDBuiltins.display_response_status(" + std::to_string(command) + ", " + std::to_string(code) + ")",
              "IDDBuiltins.get_Aborted()"};
    return form == with_abort ? s + process_abort : s;
}
// A send and its check, as 122 sends of the description stand.
inline steps_t send_checked(int command, int code, on_error form) {
    return send(command) + response_code_check(command, code, form);
}

inline const std::string loop_warning_text = "Warning - Loop should be removed from automatic control.";
inline const std::string closing_note_text = "Note - Loop may be returned to automatic control.";
inline const std::string locked_text =
    "The device is locked. This prevents any configuration changes from being made to the device. To disable "
    "lock, run the \"Lock/Unlock\" method.";
inline const std::string write_protected_text =
    "The write protect mode is currently enabled. This prevents any configuration changes from being made to the "
    "device.";

enum class warning_form : bool { plain, method_cancelled };
inline steps_t loop_warning(warning_form form, int local_count) {
    steps_t s;
    if (form == warning_form::method_cancelled) s.push_back("IDDBuiltins.add_abort_method(\"method_cancelled\")");
    s = s + acknowledge(local_count, loop_warning_text);
    if (form == warning_form::method_cancelled) s.push_back("IDDBuiltins.remove_abort_method(\"method_cancelled\")");
    s.push_back("IDDBuiltins.add_abort_method(\"return_to_auto\")");
    return s;
}

// The lock check with command 76 answering 0: the lock bit read, and when set, the device-locked text and
// the abort (the caller adds the epilogue).
inline steps_t lock_check(int local_count, bool locked = false) {
    steps_t s = send_checked(76, 0, with_abort) + steps_t{"IDDBuiltins.ivar_value(\"lock_device_status_code\")"};
    return locked ? s + acknowledge(local_count, locked_text) + process_abort : s;
}
inline steps_t write_protect_check(int local_count, bool protected_ = false) {
    steps_t s = send_checked(15, 0, with_abort) + steps_t{"IDDBuiltins.ivar_value(\"write_protect\")"};
    return protected_ ? s + acknowledge(local_count, write_protected_text) + process_abort : s;
}

inline steps_t closing_note(int local_count) { return acknowledge(local_count, closing_note_text); }

// The runs of the abort methods that the loop warning and a fixed output register, as the epilogue of the
// method `obj` runs them.
inline abort_run method_cancelled_run(const std::string& obj) {
    return {"method_cancelled", opening("method_cancelled", without_status, obj) + acknowledge(0, "Method Cancelled.")};
}
inline abort_run return_to_auto_run(const std::string& obj) {
    return {"return_to_auto", opening("return_to_auto", without_status, obj) + closing_note(0)};
}
inline steps_t analog_output_return_calls(int code40, const std::string& obj = {}) {
    return opening("return_to_auto_analog_output", with_status, obj) +
           delay(1, 1, "Returning the device to its original output.") +
           steps_t{"IDDBuiltins.AssignFloat(\"loopCurrent\", 0)"} + send_checked(40, code40, without_abort) +
           closing_note(1);
}
inline abort_run return_to_auto_analog_output_run(const std::string& obj, int code40 = 0) {
    return {"return_to_auto_analog_output", analog_output_return_calls(code40, obj)};
}

}  // namespace item_testing::method_steps
