// The type block of a pressure-valued float: both formats follow the sensor module and pressure unit in
// force, each from an evaluation of its own.
#pragma once

#include "frame/variable.h"
#include "variables/format_rules.h"

namespace t88 {

inline void pressure_float_type(var& v) {
    v.type_float();
    v.display_format(SelectPressureFormat(v.context()));
    v.edit_format(SelectPressureFormat(v.context()));
}

}  // namespace t88
