// How the trace names the objects and classes it meets. The recorder (host/calls.h) knows nothing of the object
// model above it; the object model defines these two.
#pragma once

#include <string>

#include "comrt/comrt.h"

namespace host {

// How an object shows as an argument in the trace: a host object by its own text (an item reference as
// name/KIND, an item by its reference, another by its class), any other object as "object".
std::string trace_text_of(comrt::IUnknown* p);
// "DDItemRef", ..., "Collection" for the runtime's standard collection; null for any other class.
const char* class_name_of(const comrt::CLSID& clsid);

}  // namespace host
