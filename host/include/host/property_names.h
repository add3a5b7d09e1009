// Property names, each held once for the process, so that stores keep and compare them by address. Interned
// from any thread at once: the same text gives the same name on every thread.
#pragma once

#include <string>
#include <string_view>

namespace host {

using property_name = const std::string*;
property_name intern(std::string_view name);

}  // namespace host
