// The component runtime's standard collection, which the library creates by class identifier
// (CLSID_Collection), fills with Add (slot 0x20 of the 32-bit layout) and hands to the host.
// The runtime owns its declaration; here it takes the name the host's interfaces use.
#pragma once

#include "comrt/collection.h"
#include "hostapi/classes.h"

namespace hostapi {

using _Collection = comrt::ICollection;

static_assert(_Collection::iid == comrt::guid("{A4C46780-499F-101B-BB78-00AA00383CBB}"));
static_assert(CLSID_Collection == comrt::CLSID_Collection);

}  // namespace hostapi
