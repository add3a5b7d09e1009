// What the scaled variable's items share beyond the device's commands: the read that answers success alone,
// and the user-entered floats.
#pragma once

#include "device/device_command.h"
#include "frame/variable.h"

namespace t88::scaled {

inline constexpr response_code read_codes[] = {{0, ResponseCodeType::SUCCESS, response_text::no_specific_error}};

// A value the user enters: its texts, class 0, read and write, a new FLOAT type with the numeric defaults. The
// caller sets its display and edit formats.
var user_float(const item_context& c, IDDVariable* obj, text label, text help);

// A user-entered pressure, shown with the precision of the sensor module and pressure unit in force.
void pressure_valued(const item_context& c, IDDVariable* obj, text label, text help);

}  // namespace t88::scaled
