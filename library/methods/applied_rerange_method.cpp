// The rerange by applied pressure: the user applies the input for the 4 mA or the 20 mA point, reads the
// primary variable back as often as needed, and has the device take it as its lower or upper range value.
// The prompt shows the primary variable's value and units, found once per run through the device variable
// that primary_variable_code selects.
#include "frame/items.h"
#include "frame/method_runtime.h"
#include "frame/sources.h"

namespace t88 {

namespace {

// One member of deviceVariables[primary_variable_code]: where its collection test and its member checks stand.
struct shown_member {
    text name;
    source_position element;
    source_position whole;
};

constexpr shown_member value_member{u"DIGITAL_VALUE", sources::in_hart7(1569, 50), sources::in_hart7(1569, 86)};
constexpr shown_member units_member{u"DIGITAL_UNITS", sources::in_hart7(1570, 50), sources::in_hart7(1570, 86)};

// One end of the range: the command that sets it from the applied process value, and its options.
struct range_end {
    text apply_prompt;
    SHORT set_command;
    text options;
};

constexpr range_end four_ma{u"Apply new 4mA input.", 37, u"Set as 4mA value; Read new value; Leave as found"};
constexpr range_end twenty_ma{u"Apply new 20mA input.", 36, u"Set as 20mA value; Read new value; Leave as found"};

enum range_choice : LONG { set_4ma, set_20ma };
enum value_choice : LONG { set_range_value, read_new_value, leave_as_found };

std::u16string name_of(method_run& m, const shown_member& member) {
    return m.reference_name(u"deviceVariables", u"primary_variable_code", member.name, member.element, member.whole);
}

// The process value read and shown until the user sets it as the range value or leaves it.
void process_value_cycle(method_run& m, const range_end& end, LONG& choice1, prompt_ids& var_id) {
    do {
        m.send_checked(1, with_abort);
        choice1 = m.select_from_list(u"Current applied process value: %{0} %{1}", var_id, end.options);
    } while (choice1 == read_new_value);
    if (choice1 == set_range_value) {
        m.send_checked(end.set_command, without_abort);
        m.send_checked(15, with_abort);
    }
}

}  // namespace

void MethodAttrs_applied_rerange(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Range by Applying Pressure",
                     u"Perform a device rerange by applying the desired Upper Range Value and Lower Range Value to the "
                     u"device input.");
}

void MethodBody_applied_rerange(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    LONG choice = 0;
    LONG choice1 = 0;
    prompt_ids var_id(2);
    method_run m(c, Name, Obj, InAbort,
                 {status_local, {u"choice", choice}, {u"choice1", choice1}, {u"var_id", var_id}});
    m.response_prologue();
    m.loop_warning(method_cancelled_form);
    m.lock_check();
    m.write_protect_check();
    var_id.set(0, m.GetVariableId(name_of(m, value_member)));
    var_id.set(1, m.GetVariableId(name_of(m, units_member)));
    // The loop ends on the answer to the process value prompt: "Leave as found" at either end.
    do {
        choice = m.select_from_list(u"Select range value to set:", no_ids, u"4mA;20mA;Exit");
        if (choice == set_4ma || choice == set_20ma) {
            const range_end& end = choice == set_4ma ? four_ma : twenty_ma;
            m.acknowledge(end.apply_prompt);
            process_value_cycle(m, end, choice1, var_id);
        } else {
            m.process_abort();
        }
    } while (choice1 != leave_as_found);
    m.closing_sequence();
}

}  // namespace t88
