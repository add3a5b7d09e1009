// The JSON forms that stored values, the property store and the lists share.
#pragma once

#include <cstdint>

#include "comrt/comrt.h"
#include "host/enum_names.h"
#include "host/json_writer.h"

namespace host {

// An object as a value shows it: a host object in its own form, another as "(foreign object)", none as null.
void write_unknown(json_writer& w, comrt::IUnknown* p);
// An enumeration value by its name; the number where it has none.
void write_named(json_writer& w, std::int32_t v, namer names);

}  // namespace host
