// The analog output's alarm and saturation levels: the current four are classified against the two presets,
// the user picks a preset or enters levels, and the two pairs are written in an order that keeps the 0.1 mA
// separation at every step, through intermediate saturation levels where neither pair can go first. The
// selection working copies are host-side variables of this method alone.
#include <array>
#include <string>

#include "frame/coded_variable.h"
#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

namespace {

// ---- the selection working copies ---------------------------------------------------------------------------

constexpr text type_label = u"Alarm/Sat Type";

constexpr own_value three_types[] = {{0, u"NAMUR"}, {1, u"QUARNDALE"}, {2, u"OTHER"}};
constexpr own_value types_and_exit[] = {{0, u"NAMUR"}, {1, u"QUARNDALE"}, {2, u"OTHER"}, {3, u"EXIT"}};
constexpr own_value namur_only[] = {{0, u"NAMUR"}};
constexpr own_value quarndale_only[] = {{0, u"QUARNDALE"}};
constexpr own_value other_only[] = {{0, u"OTHER"}};

void BuildSelection(const item_context& c, IDDVariable* obj, handling_flags handling,
                    std::span<const own_value> values) {
    BuildCodedVariable(c, obj, {type_label, u"", {ClassFlag::LOCAL}, handling, VariableType::ENUMERATED, 1}, values);
}

// ---- the levels ---------------------------------------------------------------------------------------------

enum setting : LONG { namur, quarndale, other, exit_method };

constexpr text high_alarm = u"high_alarm_level";
constexpr text low_alarm = u"low_alarm_level";
constexpr text high_saturation = u"high_saturation_level";
constexpr text low_saturation = u"low_saturation_level";

// The presets in the order the classification compares them: high alarm, high saturation, low alarm, low
// saturation. The classification matches in double precision; assigned, they are singles.
struct preset {
    double high_alarm;
    double high_saturation;
    double low_alarm;
    double low_saturation;
};
constexpr preset namur_levels{22.5, 20.5, 3.6, 3.8};
constexpr preset quarndale_levels{21.75, 20.8, 3.75, 3.9};

constexpr double match_tolerance = 0.0001;
constexpr double separation = 0.1;
constexpr float intermediate_high_saturation = 20.1f;
constexpr float intermediate_low_saturation = 3.9f;

constexpr std::array<text, 3> setting_words{u"NAMUR", u"QUARNDALE", u"OTHER"};

// Every level lies strictly within the tolerance of the preset. Each mention of a level is one read; the
// P - L differences come first, then each level's L - P with its two comparisons, and all eight comparisons
// are made before the result is known. A NaN level fails the body at its first difference.
bool matches(method_run& m, const preset& p) {
    const std::array<std::pair<text, double>, 4> levels{{{high_alarm, p.high_alarm},
                                                         {high_saturation, p.high_saturation},
                                                         {low_alarm, p.low_alarm},
                                                         {low_saturation, p.low_saturation}}};
    std::array<double, 4> preset_minus_level{};
    for (std::size_t i = 0; i < levels.size(); ++i)
        preset_minus_level[i] = (checked_double(levels[i].second) - m.fvar_value(levels[i].first)).value();
    bool all = true;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        double level_minus_preset = (checked_double(m.fvar_value(levels[i].first)) - levels[i].second).value();
        bool below = level_minus_preset < match_tolerance;
        bool above = preset_minus_level[i] < match_tolerance;
        all = all && below && above;
    }
    return all;
}

void assign_preset(method_run& m, const preset& p) {
    m.fassign(high_alarm, to_single(p.high_alarm));
    m.fassign(low_alarm, to_single(p.low_alarm));
    m.fassign(high_saturation, to_single(p.high_saturation));
    m.fassign(low_saturation, to_single(p.low_saturation));
}

struct level_entry {
    text variable;
    text prompt;
};

constexpr level_entry own_levels[] = {
    {high_alarm,
     u"Enter the High Alarm\r\nMust be between 20.2mA and 23mA and at least 0.1mA above the current High "
     u"Saturation Level."},
    {high_saturation,
     u"Enter the High Saturation\r\nMust be between 20.1mA and 22.9mA and at least 0.1mA below the "
     u"current High Alarm Level."},
    {low_saturation,
     u"Enter the Low Saturation\r\nMust be between 3.5mA and 3.9mA and at least 0.1mA above the "
     u"current Low Alarm Level."},
    {low_alarm,
     u"Enter the Low Alarm\r\nMust be between 3.4mA and 3.8mA and at least 0.1mA below the current Low "
     u"Saturation Level."},
};

constexpr text final_text_tail =
    u"\r\n"
    u"\r\n"
    u"Alarm Levels sent:\r\n"
    u"High Alarm:\t\t%[.4f]{1}mA\r\n"
    u"High Saturation:\t\t%[.4f]{3}mA\r\n"
    u"Low Saturation:\t\t%[.4f]{4}mA\r\n"
    u"Low Alarm:\t\t%[.4f]{2}mA";

}  // namespace

void VarAttrs_alarm_saturation_type_local(const item_context& c, IDDVariable* obj) {
    BuildSelection(c, obj, no_handling, three_types);
}
void VarAttrs_alarm_saturation_type_local_n(const item_context& c, IDDVariable* obj) {
    BuildSelection(c, obj, no_handling, three_types);
}
void VarAttrs_alarm_saturation_type_local_r(const item_context& c, IDDVariable* obj) {
    BuildSelection(c, obj, no_handling, three_types);
}
void VarAttrs_alarm_saturation_type_local_o(const item_context& c, IDDVariable* obj) {
    BuildSelection(c, obj, no_handling, three_types);
}
void VarAttrs_alarm_saturation_type_local_numur(const item_context& c, IDDVariable* obj) {
    BuildSelection(c, obj, read_only, namur_only);
}
void VarAttrs_alarm_saturation_type_local_quarndale(const item_context& c, IDDVariable* obj) {
    BuildSelection(c, obj, read_only, quarndale_only);
}
void VarAttrs_alarm_saturation_type_local_other(const item_context& c, IDDVariable* obj) {
    BuildSelection(c, obj, read_only, other_only);
}
void VarAttrs_alarm_saturation_type_ext_local(const item_context& c, IDDVariable* obj) {
    BuildSelection(c, obj, no_handling, types_and_exit);
}

void MethodAttrs_configure_alarm_and_saturation_method(const item_context& c, IDDMethod* obj) {
    BuildMethodAttrs(c, obj, u"Config Alarm/Sat",
                     u"Change the analog output alarm or saturation levels of the transmitter.");
}

void MethodBody_configure_alarm_and_saturation_method(const item_context& c, BSTR* Name, IDDItem** Obj,
                                                      VARIANT_BOOL* InAbort) {
    LONG select = 0;
    prompt_ids ids(5);
    LONG iAlarmSatType = 0;
    LONG is_error = 0;
    float fHiAlarm = 0.0f, fLoAlarm = 0.0f, fHiSaturation = 0.0f, fLoSaturation = 0.0f;
    float fHiSatTemp = 0.0f, fLoSatTemp = 0.0f;
    method_run m(c, Name, Obj, InAbort,
                 {status_local,
                  {u"select", select},
                  {u"ids", ids},
                  {u"iAlarmSatType", iAlarmSatType},
                  {u"is_error", is_error},
                  {u"fHiAlarm", fHiAlarm},
                  {u"fLoAlarm", fLoAlarm},
                  {u"fHiSaturation", fHiSaturation},
                  {u"fLoSaturation", fLoSaturation},
                  {u"fHiSatTemp", fHiSatTemp},
                  {u"fLoSatTemp", fLoSatTemp}});
    m.response_prologue();
    m.loop_warning(plain_form);
    m.lock_check();
    m.write_protect_check();

    // The levels as the device holds them before any change.
    m.send_checked(142, with_abort);
    fHiAlarm = m.fvar_single(high_alarm);
    fLoAlarm = m.fvar_single(low_alarm);
    fHiSaturation = m.fvar_single(high_saturation);
    fLoSaturation = m.fvar_single(low_saturation);

    LONG current = matches(m, namur_levels) ? namur : matches(m, quarndale_levels) ? quarndale : other;
    m.iassign(u"alarm_saturation_type_ext_local", current);
    iAlarmSatType = current;
    m.acknowledge(std::u16string(u"Current alarm and saturation settings: ") + std::u16string(setting_words[current]));

    m.get_dev_var_value(u"Select alarm and saturation settings:", no_ids, u"alarm_saturation_type_ext_local");
    iAlarmSatType = m.ivar_value(u"alarm_saturation_type_ext_local");
    if (iAlarmSatType == exit_method) m.process_abort();
    if (iAlarmSatType == other)
        for (const level_entry& e : own_levels) m.get_dev_var_value(e.prompt, no_ids, e.variable);
    is_error = 0;
    if (iAlarmSatType == namur)
        assign_preset(m, namur_levels);
    else if (iAlarmSatType == quarndale)
        assign_preset(m, quarndale_levels);

    // A write whose refusal is shown and recorded; the sends after it are skipped.
    auto write = [&](SHORT command) {
        m.send(command);
        if (m.response_code() != 0) {
            m.display_response_status(command, m.response_code());
            is_error = 1;
        }
    };
    // Nothing is sent when all four levels are as the device reported them.
    bool same_high_alarm = to_single(m.fvar_value(high_alarm)) == fHiAlarm;
    bool same_low_alarm = to_single(m.fvar_value(low_alarm)) == fLoAlarm;
    bool same_high_saturation = to_single(m.fvar_value(high_saturation)) == fHiSaturation;
    bool same_low_saturation = to_single(m.fvar_value(low_saturation)) == fLoSaturation;
    if (!(same_high_alarm && same_low_alarm && same_high_saturation && same_low_saturation)) {
        // The new alarms can go first when they keep their distance from the saturation levels the device holds.
        double new_high_alarm = m.fvar_value(high_alarm);
        bool high_alarm_clear = new_high_alarm >= (checked_double(fHiSaturation) + separation).value();
        double new_low_alarm = m.fvar_value(low_alarm);
        bool low_alarm_clear = new_low_alarm <= (checked_double(fLoSaturation) - separation).value();
        if (high_alarm_clear && low_alarm_clear) {
            write(143);
            if (is_error == 0) write(144);
        } else {
            // Otherwise the new saturation levels first, when they keep theirs from the alarms the device holds.
            double new_high_saturation = m.fvar_value(high_saturation);
            bool high_saturation_clear = checked_single(checked_double(new_high_saturation) + separation) <= fHiAlarm;
            double new_low_saturation = m.fvar_value(low_saturation);
            bool low_saturation_clear = checked_single(checked_double(new_low_saturation) - separation) >= fLoAlarm;
            if (high_saturation_clear && low_saturation_clear) {
                write(144);
                if (is_error == 0) write(143);
            } else {
                // Neither: saturation levels that fit any alarms, then the alarms, then the new saturation levels.
                fHiSatTemp = m.fvar_single(high_saturation);
                fLoSatTemp = m.fvar_single(low_saturation);
                m.fassign(high_saturation, intermediate_high_saturation);
                m.fassign(low_saturation, intermediate_low_saturation);
                write(144);
                if (is_error == 0) write(143);
                if (is_error == 0) {
                    m.fassign(high_saturation, fHiSatTemp);
                    m.fassign(low_saturation, fLoSatTemp);
                    write(144);
                }
            }
        }
    }

    if (is_error != 0) {
        m.process_abort();
    } else {
        ids.set(1, m.GetVariableId(high_alarm));
        ids.set(2, m.GetVariableId(low_alarm));
        ids.set(3, m.GetVariableId(high_saturation));
        ids.set(4, m.GetVariableId(low_saturation));
        LONG configured = iAlarmSatType == namur || iAlarmSatType == quarndale ? iAlarmSatType : other;
        m.acknowledge(u"Current saturation setting: " + std::u16string(setting_words[configured]) +
                          std::u16string(final_text_tail),
                      ids);
        m.iassign(u"alarm_saturation_type_local_o", configured);
        m.iassign(u"alarm_saturation_type_local_r", configured);
        m.iassign(u"alarm_saturation_type_local_n", configured);
    }
    m.save_values();
    m.closing_sequence();
}

}  // namespace t88
