// The host's object model, every part of it: the objects the library creates by class identifier and fills,
// the objects the host hands it (kernel, component model, item table, error reporter, item reference lists),
// and what they have in common: an ordered store of everything the library wrote, readable back from C++ and
// written as JSON (host/json_writer.h; the to_json forms are parsed from it, for callers that want a tree).
#pragma once

#include "host/calls.h"
#include "host/class_table.h"
#include "host/component_model.h"
#include "host/enum_names.h"
#include "host/error_reporter.h"
#include "host/failure_text.h"
#include "host/item_table.h"
#include "host/items.h"
#include "host/json_writer.h"
#include "host/kernel.h"
#include "host/lists.h"
#include "host/object.h"
#include "host/property_names.h"
#include "host/property_store.h"
#include "host/session_link.h"
#include "host/stored_values.h"
