// The trigger modes of burst messages 2 and 3, shared by their trigger-mode variables and by the working copy
// that the burst configuration methods let the user edit, which offers all modes but the last.
#pragma once

#include <span>

#include "frame/coded_variable.h"

namespace t88 {

inline constexpr text trigger_mode_label = u"Trigger Mode";
inline constexpr text trigger_mode_help =
    u"Defines when the device sends a burst message, applicable for burst message 2 and 3 only. There are 4 "
    u"options for trigger mode; continuous, rising, falling and windowed. Burst message 1 must be enabled, and set "
    u"for continuous bursting, for burst messages 2 or 3 to be enabled.";

inline constexpr own_value trigger_modes[] = {
    {0, u"Continuous"}, {1, u"Windowed"}, {2, u"Rising"}, {3, u"Falling"}, {4, u"On Change"},
};

// The modes the working copy offers: "On Change" is not among them.
inline constexpr std::span<const own_value> working_copy_trigger_modes{trigger_modes, 4};

}  // namespace t88
