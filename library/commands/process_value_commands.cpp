// Commands 1, 2 and 3: the process values. Commands 1 and 3 name the device variable that a dynamic-variable
// code selects at the moment of the request; command 2 names its two variables directly.
#include "frame/command.h"
#include "frame/items.h"

namespace t88 {

namespace {

// deviceVariables[code variable].MEMBER, at its place in the universal command library.
constexpr data_item selected(text code_variable, text member_name, SHORT line, SHORT column) {
    // The index is the named code variable, so the referenced device variable depends on that
    // variable's value when the request is handled. For example,
    // selected(u"primary_variable_code", u"DIGITAL_VALUE", 402, 106) names the value of whichever
    // device variable primary_variable_code holds.
    return ref(runtime_ref(u"deviceVariables", sources::in_universal(line, column), at(code_variable),
                           member(member_name)));
}

constexpr data_item pv_reply[] = {
    ref(u"response_code"),
    ref(u"device_status"),
    selected(u"primary_variable_code", u"DIGITAL_UNITS", 402, 52),
    selected(u"primary_variable_code", u"DIGITAL_VALUE", 402, 106),
};

// Command 2 names only fixed variables; nothing in it depends on a mapping.
constexpr data_item current_and_percent_reply[] = {
    ref(u"response_code"),
    ref(u"device_status"),
    ref(u"loopCurrent"),
    ref(u"percentRange"),
};

constexpr data_item dynamic_variables_reply[] = {
    ref(u"response_code"),
    ref(u"device_status"),
    ref(u"loopCurrent"),
    selected(u"primary_variable_code", u"DIGITAL_UNITS", 448, 52),
    selected(u"primary_variable_code", u"DIGITAL_VALUE", 448, 106),
    selected(u"secondary_variable_code", u"DIGITAL_UNITS", 449, 54),
    selected(u"secondary_variable_code", u"DIGITAL_VALUE", 449, 110),
    selected(u"tertiary_variable_code", u"DIGITAL_UNITS", 450, 53),
    selected(u"tertiary_variable_code", u"DIGITAL_VALUE", 450, 108),
    selected(u"quaternary_variable_code", u"DIGITAL_UNITS", 451, 55),
    selected(u"quaternary_variable_code", u"DIGITAL_VALUE", 451, 112),
};

// All three commands share this table. Code 8 is a MISC_WARNING, not an error.
constexpr response_code process_value_codes[] = {
    {0, ResponseCodeType::SUCCESS, response_text::no_specific_error},
    {6, ResponseCodeType::MISC_ERROR, response_text::field_device_specific_error},
    {8, ResponseCodeType::MISC_WARNING, response_text::update_fail},
    {16, ResponseCodeType::MODE_ERROR, response_text::access_restricted},
};

// Fixes READ, no_data and the shared code table, so the three commands differ only in number and
// reply.
void process_value_command(const item_context& c, IDDCommand* obj, SHORT number, std::span<const data_item> reply) {
    BuildCmdAttrs(c, obj, {number, CommandOperation::READ, no_data, reply, process_value_codes});
}

}  // namespace

// Command 1 uses pv_reply; the two functions below pass 2 and 3 with their own replies.
void CmdAttrs_read_pv(const item_context& c, IDDCommand* obj) { process_value_command(c, obj, 1, pv_reply); }

void CmdAttrs_read_pv_current_and_percent_range(const item_context& c, IDDCommand* obj) {
    process_value_command(c, obj, 2, current_and_percent_reply);
}

void CmdAttrs_read_dynamic_variables_and_pv_current(const item_context& c, IDDCommand* obj) {
    process_value_command(c, obj, 3, dynamic_variables_reply);
}

}  // namespace t88
