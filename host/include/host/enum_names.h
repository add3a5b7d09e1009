// Names of the host's enumerations, for the trace and the dump.
#pragma once

#include <cstdint>

namespace host {

// The name of an enumeration value, or null when the value has none.
using namer = const char* (*)(std::int32_t);
namespace names {
const char* item_kind(std::int32_t);
const char* variable_type(std::int32_t);
const char* handling_flag(std::int32_t);
const char* class_flag(std::int32_t);
const char* command_operation(std::int32_t);
const char* response_code_type(std::int32_t);
const char* data_item_kind(std::int32_t);
const char* menu_item_qualifier(std::int32_t);
const char* status_class_flag(std::int32_t);
const char* output_class_kind(std::int32_t);
const char* output_class_flag(std::int32_t);
}  // namespace names

}  // namespace host
