// The burst configuration methods: switching the device between polled and burst communication (burst
// message 1), and configuring and enabling burst message 2 or 3. The last two are one sequence over the
// message's index and variables.
//
// Every burst command addresses the message that burst_message_number selects, so each method assigns the
// index before it reads or writes. Command 105 reads the whole message back into the host, the slot codes
// included; the message methods therefore give the user's slot choices to the slot codes again after the read
// that precedes command 107, which would otherwise send the device's old slots.
#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

namespace {

using comrt::BYTE;

constexpr LONG device_variables_with_status = 9;
constexpr LONG device_variables = 33;
constexpr LONG device_status = 48;

// The message carries device-variable slots when its content is command 33 or 9. Both reads and both
// comparisons are made, whatever the first gives.
bool carries_slots(method_run& m, text content) {
    bool is_33 = m.ivar_value(content) == device_variables;
    bool is_9 = m.ivar_value(content) == device_variables_with_status;
    return is_33 || is_9;
}

// Each copy reads its source right before it assigns the destination.
void copy(method_run& m, text from, text to) { m.iassign(to, m.ivar_value(from)); }

struct slot {
    text working_copy;
    text prompt;
};

// A write the device may refuse: the refusal is shown and remembered in is_error, and the method goes on to its
// next abort point. Byte 0 is read afresh for every comparison and for the display; with the warning 8
// accepted, both comparisons are made.
void send_write(method_run& m, SHORT command, LONG& is_error, bool warning_accepted) {
    m.send(command);
    bool refused = m.response_code() != 0;
    if (warning_accepted) {
        bool not_warning = m.response_code() != 8;
        refused = refused && not_warning;
    }
    if (refused) {
        m.display_response_status(command, m.response_code());
        is_error = 1;
    }
}

// ---- communication mode change ------------------------------------------------------------------------------

constexpr slot message_1_slots[] = {
    {u"compat_burst_vars_0_local", u"Select message 1 variable 1:"},
    {u"compat_burst_vars_1_local", u"Select message 1 variable 2:"},
    {u"compat_burst_vars_2_local", u"Select message 1 variable 3:"},
    {u"compat_burst_vars_3_local", u"Select message 1 variable 4:"},
};
constexpr text message_1_slot_codes[] = {
    u"burst_variable_code_1", u"burst_variable_code_2", u"burst_variable_code_3", u"burst_variable_code_4"};

// ---- burst messages 2 and 3 ---------------------------------------------------------------------------------

struct burst_message {
    LONG index;
    text content_prompt;
    text content;
    text slot_codes[4];
    text trigger_mode;
    text trigger_level;
    text update_period;
    text max_update_period;
    text burst_mode;
};

constexpr burst_message message_2{
    1,
    u"Enter 'Message 2 Content'",
    u"compat_burst_cmd_1",
    {u"compat_burst_vars_0_1", u"compat_burst_vars_1_1", u"compat_burst_vars_2_1", u"compat_burst_vars_3_1"},
    u"compat_burst_trig_mode_1",
    u"compat_burst_trig_level_1",
    u"compat_update_per_int_1",
    u"compat_max_update_per_int_1",
    u"compat_burst_mode_1",
};

constexpr burst_message message_3{
    2,
    u"Enter 'Message 3 Content'",
    u"compat_burst_cmd_2",
    {u"compat_burst_vars_0_2", u"compat_burst_vars_1_2", u"compat_burst_vars_2_2", u"compat_burst_vars_3_2"},
    u"compat_burst_trig_mode_2",
    u"compat_burst_trig_level_2",
    u"compat_update_per_int_2",
    u"compat_max_update_per_int_2",
    u"compat_burst_mode_2",
};

constexpr slot message_slots[] = {
    {u"compat_burst_vars_0_local", u"Enter First and Trigger Variable"},
    {u"compat_burst_vars_1_local", u"Enter 'Second Variable'"},
    {u"compat_burst_vars_2_local", u"Enter 'Third Variable'"},
    {u"compat_burst_vars_3_local", u"Enter 'Fourth Variable'"},
};

constexpr text trigger_mode_copy = u"burst_message_trigger_mode_local";

// Copies the slot codes into their working copies, lets the user edit each, and copies them back.
void choose_slots(method_run& m, const slot (&slots)[4], const text (&codes)[4]) {
    for (std::size_t k = 0; k < 4; ++k) copy(m, codes[k], slots[k].working_copy);
    for (const slot& s : slots) m.get_dev_var_value(s.prompt, no_ids, s.working_copy);
    for (std::size_t k = 0; k < 4; ++k) copy(m, slots[k].working_copy, codes[k]);
}

void configure_message(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort,
                       const burst_message& b) {
    LONG i = 0;
    LONG is_error = 0;
    LONG iCmdNumber = 0;
    LONG iDefaultRate = 0;
    LONG iTriggerRate = 0;
    LONG iTriggerMode = 0;
    float fTriggerLevel = 0.0f;
    method_run m(c, Name, Obj, InAbort,
                 {status_local,
                  {u"i", i},
                  {u"is_error", is_error},
                  {u"iCmdNumber", iCmdNumber},
                  {u"iDefaultRate", iDefaultRate},
                  {u"iTriggerRate", iTriggerRate},
                  {u"iTriggerMode", iTriggerMode},
                  {u"fTriggerLevel", fTriggerLevel}});
    m.response_prologue();
    m.loop_warning(plain_form);
    m.lock_check();
    m.write_protect_check();
    m.iassign(u"burst_message_number", b.index);
    m.send_checked(105, with_abort);
    m.get_dev_var_value(b.content_prompt, no_ids, b.content);
    iCmdNumber = m.ivar_value(b.content);
    bool slots_chosen = carries_slots(m, b.content);
    if (slots_chosen) choose_slots(m, message_slots, b.slot_codes);
    if (m.ivar_value(b.content) != device_status) {
        copy(m, b.trigger_mode, trigger_mode_copy);
        m.get_dev_var_value(u"Enter 'Trigger Mode'", no_ids, trigger_mode_copy);
        copy(m, trigger_mode_copy, b.trigger_mode);
    } else {
        m.iassign(b.trigger_mode, 0);
    }
    iTriggerMode = m.ivar_value(b.trigger_mode);
    is_error = 0;
    m.iassign(u"burst_message_number", b.index);
    if (is_error == 0) {
        m.iassign(b.content, iCmdNumber);
        send_write(m, 108, is_error, true);
    }
    if (is_error == 0) {
        m.send(105);
        if (carries_slots(m, b.content)) {
            // The read has just put the device's old slot codes in place of the user's choices.
            if (slots_chosen)
                for (std::size_t k = 0; k < 4; ++k) copy(m, message_slots[k].working_copy, b.slot_codes[k]);
            send_write(m, 107, is_error, true);
        }
    }
    if (is_error != 0) m.process_abort();
    m.send(105);
    m.iassign(b.trigger_mode, iTriggerMode);
    if (m.ivar_value(b.trigger_mode) != 0) m.get_dev_var_value(u"Enter 'Trigger Level'", no_ids, b.trigger_level);
    m.get_dev_var_value(u"Enter Triggered Update Rate", no_ids, b.update_period);
    if (m.ivar_value(b.trigger_mode) != 0)
        m.get_dev_var_value(u"Enter 'Default Update Rate'", no_ids, b.max_update_period);
    iTriggerRate = m.ivar_value(b.update_period);
    if (m.ivar_value(b.trigger_mode) != 0)
        iDefaultRate = m.ivar_value(b.max_update_period);
    else
        iDefaultRate = iTriggerRate;
    fTriggerLevel = m.fvar_single(b.trigger_level);
    if (is_error == 0) {
        m.iassign(b.burst_mode, 1);
        send_write(m, 109, is_error, false);
    }
    if (is_error == 0) {
        m.iassign(b.max_update_period, iDefaultRate);
        m.iassign(b.update_period, iTriggerRate);
        m.send(103);
        if (m.response_code() != 0) {
            if (m.response_code() == 8) {
                m.acknowledge(u"Update Times Adjusted.");
            } else {
                m.display_response_status(103, m.response_code());
                is_error = 1;
            }
        }
    }
    if (is_error == 0) {
        m.send(105);
        m.iassign(b.trigger_mode, iTriggerMode);
        m.fassign(b.trigger_level, fTriggerLevel);
        send_write(m, 104, is_error, false);
    }
    if (is_error != 0) m.process_abort();
    m.closing_sequence();
}

}  // namespace

void MethodAttrs_communication_change_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Communication Change",
                     u"Change the device's method of communication, options are polled or burst mode.");
}

void MethodBody_communication_change_method(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    LONG i = 0;
    LONG select = 0;
    method_run m(c, Name, Obj, InAbort, {status_local, {u"i", i}, {u"select", select}});
    m.response_prologue();
    m.loop_warning(plain_form);
    m.lock_check();
    m.write_protect_check();
    m.iassign(u"burst_message_number", 0);
    m.send_checked(105, with_abort);
    m.get_dev_var_value(u"Burst Mode:", no_ids, u"compat_burst_mode_0");
    if (m.ivar_value(u"compat_burst_mode_0") == 0) {
        // Polled communication: every message off, and the method ends through its abort methods.
        m.iassign(u"compat_burst_mode_1", 0);
        m.iassign(u"compat_burst_mode_2", 0);
        for (i = 0; i < 3; ++i) {
            m.iassign(u"burst_message_number", i);
            m.send_checked(109, with_abort);
        }
        m.process_abort();
    }
    m.get_dev_var_value(u"Message 1 Content:", no_ids, u"burst_command_number");
    if (carries_slots(m, u"burst_command_number")) choose_slots(m, message_1_slots, message_1_slot_codes);
    m.iassign(u"burst_message_number", 0);
    m.send_checked(108, with_abort);
    if (carries_slots(m, u"burst_command_number")) {
        m.send_checked(107, with_abort);
    }
    m.send_checked(109, with_abort);
    m.closing_sequence();
}

void MethodAttrs_configure_message_2_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Configure Message 2", u"Enables and configures burst message 2.");
}

void MethodBody_configure_message_2_method(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    configure_message(c, Name, Obj, InAbort, message_2);
}

void MethodAttrs_configure_message_3_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Configure Message 3", u"Enables and configures burst message 3.");
}

void MethodBody_configure_message_3_method(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    configure_message(c, Name, Obj, InAbort, message_3);
}

}  // namespace t88
