// The scaled variable's own unit: three strings of which the user writes only the short one, the relations
// that make the host read them again, command 179 that reads them back in two forms and command 180 that
// writes the short one.
#include "device/scaled_variable.h"
#include "frame/items.h"
#include "frame/structures.h"
#include "frame/variable.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

constexpr text units_label = u"Scaled Variable Units";
constexpr text units_help = u"The custom engineering unit, defined and entered by the user.";

void unit_string(const item_context& c, IDDVariable* obj, handling_flags handling, SHORT characters) {
    var v(c, obj);
    v.label(units_label);
    v.help(units_help);
    v.classes({ClassFlag::class_flag_0});
    v.handling(handling);
    v.type_ascii(characters);
}

constexpr item_link short_string = variable_link(u"scaled_units_string_short");
constexpr item_link long_string = variable_link(u"scaled_units_string_long");
constexpr item_link variable_units = variable_link(u"scaled_variable_units");

constexpr item_link short_refresh_watched[] = {short_string};
constexpr item_link short_refresh_refreshed[] = {long_string};
constexpr item_link units_refresh_watched[] = {variable_units};
constexpr item_link units_refresh_refreshed[] = {short_string, long_string};

// Both forms of the read carry 7 bytes after the status: the long string, or the star and the short string.
constexpr data_item long_form[] = {ref(u"scaled_transfer_function"), ref(u"scaled_units_string_long")};
constexpr data_item short_form[] = {ref(u"scaled_transfer_function"), ref(u"scaled_units_string_star"),
                                    ref(u"scaled_units_string_short")};
constexpr auto read_long_reply = join(status_reply, long_form);
constexpr auto read_short_reply = join(status_reply, short_form);

constexpr data_item write_string_request[] = {ref(u"scaled_units_string_short")};
constexpr auto write_string_reply = join(status_reply, write_string_request);

// Code 2 names the refused character in place of the shared text.
constexpr response_code write_string_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, u"Invalid Character in String"},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {16, MODE_ERROR, response_text::access_restricted},
    {70, MISC_ERROR, response_text::nv_failure},
};

constexpr command_description write_scaled_string{180, CommandOperation::WRITE, write_string_request,
                                                  write_string_reply, write_string_codes};

}  // namespace

void VarAttrs_scaled_units_string_star(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"");
    v.classes({ClassFlag::class_flag_0});
    v.handling(read_only);
    v.type_ascii(1);
}

void VarAttrs_scaled_units_string_short(const item_context& c, IDDVariable* obj) {
    unit_string(c, obj, read_write, 5);
}

void VarAttrs_scaled_units_string_long(const item_context& c, IDDVariable* obj) {
    unit_string(c, obj, read_only, 6);
}

void RefreshSpecifier_scaled_units_string_short_refresh(const item_context& c, IDDRefreshRelation* obj) {
    BuildRefreshSpecifier(c, obj, {short_refresh_watched, short_refresh_refreshed});
}

void RefreshSpecifier_scaled_units_string_refresh(const item_context& c, IDDRefreshRelation* obj) {
    BuildRefreshSpecifier(c, obj, {units_refresh_watched, units_refresh_refreshed});
}

void CmdAttrs_read_scaled_data(const item_context& c, IDDCommand* obj) {
    cmd k(c, obj);
    k.number(179);
    k.operation(CommandOperation::READ);
    k.transaction(0, no_data, read_long_reply);
    k.transaction(1, no_data, read_short_reply);
    k.response_codes(scaled::read_codes);
}

void CmdAttrs_write_scaled_string(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_scaled_string);
}

}  // namespace t88
