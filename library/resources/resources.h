// The library's resource table, announced to the runtime while the library is loaded.
#pragma once

#include "comrt/module.h"

namespace t88::resources {

inline constexpr int manufacturer_icon = 100;
inline constexpr int device_icon = 101;

extern const comrt::resource_table table;

}  // namespace t88::resources
