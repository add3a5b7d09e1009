// Three model-number strings of 32 characters, each read and written by a command pair of its own: 148 and
// 149, 160 and 161, 162 and 163.
#include <array>

#include "device/device_command.h"
#include "frame/items.h"
#include "frame/variable.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// Help shared by model numbers 2 and 3; model number 1 has its own text.
constexpr text free_form_help =
    u"A 32 character free-form text field; typically used to describe the field device model number.";

// Both lists of one model number, kept together so its read and write commands name the same
// variable.
struct model_number_lists {
    std::array<data_item, 1> request;  // of the write
    std::array<data_item, 3> reply;    // of both
};

// Builds both lists from one name: lists_of(u"model_number_2") gives the request {model_number_2}
// and the reply {response_code, device_status, model_number_2}.
constexpr model_number_lists lists_of(text variable) {
    return {{ref(variable)}, {ref(u"response_code"), ref(u"device_status"), ref(variable)}};
}

constexpr model_number_lists model_number_1 = lists_of(u"model_number_1");
constexpr model_number_lists model_number_2 = lists_of(u"model_number_2");
constexpr model_number_lists model_number_3 = lists_of(u"model_number_3");

// Unlike selection_write_codes, this list has no code 2.
constexpr response_code write_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {16, MODE_ERROR, response_text::access_restricted},
    {70, MISC_ERROR, response_text::nv_failure},
};

// The handling comes after the type and its size.
void model_number(const item_context& c, IDDVariable* obj, text label, text help) {
    // A packed ASCII field of 32 characters in the device class, readable and writable.
    var v(c, obj);
    v.label(label);
    v.help(help);
    v.classes({ClassFlag::DEVICE});
    v.type_packed_ascii(32);
    v.handling(read_write);
}

// Reads send no data and answer with nv_read_codes, whose code 112 is a warning, not an error.
void read_command(const item_context& c, IDDCommand* obj, SHORT number, const model_number_lists& lists) {
    BuildCmdAttrs(c, obj, {number, CommandOperation::READ, no_data, lists.reply, nv_read_codes});
}

// Writes send the one-item request and get the same three-item reply as the read.
void write_command(const item_context& c, IDDCommand* obj, SHORT number, const model_number_lists& lists) {
    BuildCmdAttrs(c, obj, {number, CommandOperation::WRITE, lists.request, lists.reply, write_codes});
}

}  // namespace

void VarAttrs_model_number_1(const item_context& c, IDDVariable* obj) {
    model_number(c, obj, u"Model Number 1",
                 u"References the type of field device, usually an advertised model number, that is unique to a single "
                 u"manufacturer.");
}

void VarAttrs_model_number_2(const item_context& c, IDDVariable* obj) {
    model_number(c, obj, u"Model Number 2", free_form_help);
}

void VarAttrs_model_number_3(const item_context& c, IDDVariable* obj) {
    model_number(c, obj, u"Model Number 3", free_form_help);
}

// Each read and write pair passes the same lists object, so both commands answer with an identical
// reply.
void CmdAttrs_read_model_number_1(const item_context& c, IDDCommand* obj) {
    read_command(c, obj, 148, model_number_1);
}

void CmdAttrs_write_model_number_1(const item_context& c, IDDCommand* obj) {
    write_command(c, obj, 149, model_number_1);
}

void CmdAttrs_read_model_number_2(const item_context& c, IDDCommand* obj) {
    read_command(c, obj, 160, model_number_2);
}

void CmdAttrs_write_model_number_2(const item_context& c, IDDCommand* obj) {
    write_command(c, obj, 161, model_number_2);
}

void CmdAttrs_read_model_number_3(const item_context& c, IDDCommand* obj) {
    read_command(c, obj, 162, model_number_3);
}

void CmdAttrs_write_model_number_3(const item_context& c, IDDCommand* obj) {
    write_command(c, obj, 163, model_number_3);
}

}  // namespace t88
