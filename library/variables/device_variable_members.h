// The member names every device-variable collection opens with, so that a run-time reference
// deviceVariables[code].MEMBER finds the same member in whichever device variable the code selects.
#pragma once

#include <array>

#include "frame/structures.h"

namespace t88 {

inline constexpr std::array<text, 14> standard_member_names = {
    u"DIGITAL_VALUE",      u"DIGITAL_UNITS",      u"DATA_QUALITY",       u"LIMIT_STATUS",
    u"DEVICE_FAMILY_STATUS", u"CLASSIFICATION",   u"DEVICE_FAMILY",      u"UPPER_SENSOR_LIMIT",
    u"LOWER_SENSOR_LIMIT", u"MINIMUM_SPAN",       u"DAMPING_VALUE",      u"UPDATE_TIME_PERIOD",
    u"SIMULATED",          u"SENSOR_SERIAL_NUMBER",
};

// The fourteen standard members, each naming the variable at its place, with empty descriptions and helps.
constexpr std::array<collection_member, 14> standard_members(const std::array<text, 14>& variables) {
    std::array<collection_member, 14> members{};
    for (std::size_t i = 0; i < members.size(); ++i)
        members[i] = {standard_member_names[i], variable_link(variables[i])};
    return members;
}

// The members of a measured device variable: the standard ones, its sensor limits and span described and
// its unit member described as given, then its own members.
template <std::size_t N>
constexpr std::array<collection_member, 14 + N> measured_members(const std::array<text, 14>& variables,
                                                                 text units_description,
                                                                 const collection_member (&own)[N]) {
    std::array<collection_member, 14 + N> members{};
    const std::array<collection_member, 14> standard = standard_members(variables);
    for (std::size_t i = 0; i < standard.size(); ++i) members[i] = standard[i];
    members[1].description = units_description;
    members[7].description = u"Upper Limit";
    members[8].description = u"Lower Limit";
    members[9].description = u"Minimum Span";
    for (std::size_t i = 0; i < N; ++i) members[14 + i] = own[i];
    return members;
}

}  // namespace t88
