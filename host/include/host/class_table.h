// The host classes in the runtime's class table.
#pragma once

#include "comrt/comrt.h"
#include "host/trace_names.h"  // class_name_of

namespace host {

// Registers the 29 host classes in the runtime's class table and installs the creation hook of the trace.
// Counted: the last revoke_classes() matching a register_classes() takes them out again. Both may be called from
// several threads at once.
void register_classes();
void revoke_classes();

}  // namespace host
