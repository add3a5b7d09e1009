// The names of the host's enumerations.
#include "host/enum_names.h"

#include <array>
#include <cstddef>

namespace host {

namespace names {

namespace {
// Looks up the name at index v, or gives nullptr when v is negative or not below N. A nullptr slot
// in a table also gives nullptr, so a gap reads like an out-of-range value: variable_type(1) and
// variable_type(12) both give nullptr.
template <std::size_t N>
const char* pick(const std::array<const char*, N>& table, std::int32_t v) {
    return v >= 0 && static_cast<std::size_t>(v) < N ? table[static_cast<std::size_t>(v)] : nullptr;
}
}  // namespace

const char* item_kind(std::int32_t v) {
    // Item kinds 0 to 9 in order, so 4 gives "METHOD" and 10 gives nullptr;
    // item_ref::write_members then writes the bare number instead.
    static constexpr std::array<const char*, 10> t{"VARIABLE", "COMMAND", "MENU",         "EDIT_DISPLAY",    "METHOD",
                                                   "REFRESH",  "UNIT",    "WRITE_AS_ONE", "REFERENCE_ARRAY", "COLLECTION"};
    return pick(t, v);
}
const char* variable_type(std::int32_t v) {
    // Slots 1, 9 and 10 have no name and give nullptr; 11 gives "DATE".
    static constexpr std::array<const char*, 12> t{"FLOAT", nullptr, "INTEGER", "UNSIGNED_INTEGER",
                                                   "ENUMERATED", "BIT_ENUMERATED", "INDEX", "ASCII",
                                                   "PACKED_ASCII", nullptr, nullptr, "DATE"};
    return pick(t, v);
}
const char* handling_flag(std::int32_t v) { return pick(std::array<const char*, 2>{"WRITE", "READ"}, v); }
const char* class_flag(std::int32_t v) {
    // Values with no known name still get a placeholder "class_flag_N", so every value from 0 to
    // 12 names something and only 13 and up give nullptr.
    static constexpr std::array<const char*, 13> t{
        "class_flag_0", "class_flag_1", "class_flag_2", "class_flag_3",  "ANALOG_OUTPUT", "class_flag_5", "class_flag_6",
        "HART",         "DEVICE",       "DYNAMIC",      "DIAGNOSTIC",    "class_flag_11", "LOCAL"};
    return pick(t, v);
}
const char* command_operation(std::int32_t v) { return pick(std::array<const char*, 3>{"READ", "WRITE", "COMMAND"}, v); }
const char* response_code_type(std::int32_t v) {
    static constexpr std::array<const char*, 7> t{"SUCCESS",    "DATA_ENTRY_WARNING", "MISC_WARNING", "DATA_ENTRY_ERROR",
                                                  "MODE_ERROR", "PROCESS_ERROR",      "MISC_ERROR"};
    return pick(t, v);
}
const char* data_item_kind(std::int32_t v) {
    return pick(std::array<const char*, 2>{"DATA_ITEM_CONSTANT", "DATA_ITEM_REFERENCE"}, v);
}
const char* menu_item_qualifier(std::int32_t v) { return pick(std::array<const char*, 2>{"DISPLAY_VALUE", "READ_ONLY"}, v); }
const char* status_class_flag(std::int32_t v) {
    // The named values are sparse, so a switch is used rather than a table; each other value,
    // including 1 to 4, gives nullptr.
    switch (v) {
    case 0: return "status_class_0";
    case 5: return "status_class_5";
    case 9: return "status_class_9";
    case 13: return "status_class_13";
    case 15: return "status_class_15";
    default: return nullptr;
    }
}
// 0 gives "DV" and 2 gives "AO"; 1 and every other value give nullptr.
const char* output_class_kind(std::int32_t v) { return v == 0 ? "DV" : v == 2 ? "AO" : nullptr; }
const char* output_class_flag(std::int32_t v) {
    return pick(std::array<const char*, 2>{"output_class_flag_0", "output_class_flag_1"}, v);
}

}  // namespace names

}  // namespace host
