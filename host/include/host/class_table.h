// The host classes in the runtime's class table.
#pragma once

#include "comrt/comrt.h"

namespace host {

// Registers the 29 host classes in the runtime's class table and installs the creation hook of the trace.
// Counted: the last revoke_classes() matching a register_classes() takes them out again. Both may be called from
// several threads at once.
void register_classes();
void revoke_classes();
// "DDItemRef", ..., "Collection" for the runtime's standard collection; null for any other class.
const char* class_name_of(const comrt::CLSID& clsid);

}  // namespace host
