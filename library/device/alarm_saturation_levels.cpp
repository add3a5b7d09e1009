// The analog output's alarm and saturation levels in milliamperes, and commands 142 to 144, which read all
// four and write them in pairs.
#include "device/device_command.h"
#include "frame/items.h"
#include "frame/variable.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// High comes before low in both pairs; each array serves as its write command's request and as the
// data part of two replies.
constexpr data_item alarm_levels[] = {ref(u"high_alarm_level"), ref(u"low_alarm_level")};
constexpr data_item saturation_levels[] = {ref(u"high_saturation_level"), ref(u"low_saturation_level")};
// Command 142's reply: the status entries, then high alarm, low alarm, high saturation and low
// saturation.
constexpr auto all_levels_reply = join(status_reply, alarm_levels, saturation_levels);
constexpr auto alarm_levels_reply = join(status_reply, alarm_levels);
constexpr auto saturation_levels_reply = join(status_reply, saturation_levels);

// Command 142 reads with no request data, and success is its only listed code.
constexpr response_code read_levels_codes[] = {{0, SUCCESS, response_text::no_specific_error}};

// The two writes share values, types and order; the texts of the range checks name their own pair.
constexpr response_code alarm_levels_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, DATA_ENTRY_ERROR, u"Low Alarm Value too High"},
    {10, DATA_ENTRY_ERROR, u"Low Alarm Value too Low"},
    {11, DATA_ENTRY_ERROR, u"High Alarm Value too High"},
    {12, DATA_ENTRY_ERROR, u"High Alarm Value too Low"},
    {13, DATA_ENTRY_ERROR, u"High Alarm less than High Saturation/Separation"},
    {16, MODE_ERROR, response_text::access_restricted},
    {28, DATA_ENTRY_ERROR, u"Low Alarm greater than Low Saturation/Separation"},
    {70, MISC_ERROR, response_text::nv_failure},
};

// Codes 13 and 28 report the order between the pairs: high saturation below high alarm and low
// saturation above low alarm, with the separation the texts name.
constexpr response_code saturation_levels_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, DATA_ENTRY_ERROR, u"Low Saturation Value too High"},
    {10, DATA_ENTRY_ERROR, u"Low Saturation Value too Low"},
    {11, DATA_ENTRY_ERROR, u"High Saturation Value too High"},
    {12, DATA_ENTRY_ERROR, u"High Saturation Value too Low"},
    {13, DATA_ENTRY_ERROR, u"High Saturation greater than High Alarm/Separation"},
    {16, MODE_ERROR, response_text::access_restricted},
    {28, DATA_ENTRY_ERROR, u"Low Saturation less than Low Alarm/Separation"},
    {70, MISC_ERROR, response_text::nv_failure},
};

// One shape for the four levels; only label and help differ.
void level(const item_context& c, IDDVariable* obj, text label, text help) {
    // Every level is a read-write float in the analog output class with a fixed unit text of mA;
    // the ".4f" format shows 21.75 as 21.7500.
    var v(c, obj);
    v.label(label);
    v.help(help);
    v.classes({ClassFlag::ANALOG_OUTPUT});
    v.handling(read_write);
    v.type_float();
    v.display_format(u".4f");
    v.constant_unit(u"mA");
}

}  // namespace

// The high alarm and both saturation help texts state a 0.1 mA separation, matching the separation
// named by codes 13 and 28 of the write lists.
void VarAttrs_high_alarm_level(const item_context& c, IDDVariable* obj) {
    level(c, obj, u"High Alarm",
          u"The selected high analog output value for the field device under an alarm condition. The alarm direction "
          u"on the transmitter electronics must be set to high to use the high alarm value, must be at least 0.1mA "
          u"higher than the high saturation level.");
}

void VarAttrs_low_alarm_level(const item_context& c, IDDVariable* obj) {
    level(c, obj, u"Low Alarm",
          u"The selected low analog output value for the field device under an alarm condition. The alarm direction "
          u"must be set to low to use the low alarm value.");
}

// By the low saturation help text, a low alarm of 3.60 needs a low saturation of at least 3.70.
void VarAttrs_high_saturation_level(const item_context& c, IDDVariable* obj) {
    level(c, obj, u"High Saturation",
          u"The maximum analog output value if the pressure exceeds the 4-20mA range points. Must be 0.1mA lower than "
          u"high alarm level.");
}

void VarAttrs_low_saturation_level(const item_context& c, IDDVariable* obj) {
    level(c, obj, u"Low Saturation",
          u"The minimum analog output value if the pressure exceeds the 4-20mA range points. Must be 0.1mA higher than "
          u"low alarm level.");
}

void CmdAttrs_read_new_alarm_and_saturation_levels(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {142, CommandOperation::READ, no_data, all_levels_reply, read_levels_codes});
}

// Command 143 sends both alarm levels and gets them back after the status entries; command 144
// does the same for the saturation pair.
void CmdAttrs_write_alarm_levels(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {143, CommandOperation::WRITE, alarm_levels, alarm_levels_reply, alarm_levels_codes});
}

void CmdAttrs_write_saturation_levels(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, {144, CommandOperation::WRITE, saturation_levels, saturation_levels_reply,
                           saturation_levels_codes});
}

}  // namespace t88
