// The classification codes a burst trigger offers, every burst message alike: the code of an unclassified
// device variable and the classifications 64 to 91 (the table's 92 to 96 are not offered).
#pragma once

#include "frame/coded_variable.h"

namespace t88 {

inline constexpr value_run trigger_classifications[] = {{0, 0}, {64, 91}};

}  // namespace t88
