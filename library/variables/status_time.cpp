// The extended and first standardized status bytes, the time-set option and the real-time clock flags.
#include "frame/coded_variable.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ClassFlag;
using enum StatusClassFlag;

// Status-class sets that the bit tables below attach to their bits: the simulation bit carries one
// class, and each unused bit carries two.
constexpr StatusClassFlag simulation_flags[] = {status_class_5};
constexpr StatusClassFlag unused_flags[] = {status_class_5, status_class_15};
// Each status_class wraps the flag array above it. The arrays and these objects are constexpr at
// namespace scope, so the pointers that the bit tables store stay valid for the whole run.
constexpr status_class simulation{simulation_flags};
constexpr status_class unused{unused_flags};

// Only bit 0x02 of the extended status byte is described, and it is marked unused.
constexpr own_value extended_status_bits[] = {
    {0x02, u"Unused", u"Unused", &unused},
};

// The bit texts are the variable's own, not those of the standardized status code table.
constexpr own_value standardized_status_0_bits[] = {
    {0x01, u"Simulation Active", u"", &simulation},
    {0x02, u"Unused", u"Unused", &unused},
    {0x40, u"Unused", u"Unused", &unused},
};

}  // namespace

// Builds a one-byte, read-only, bit-enumerated variable from the description and the bit table. It
// has the same HART, DYNAMIC and DIAGNOSTIC classes as standardized status 0 below.
void VarAttrs_extended_fld_device_status(const item_context& c, IDDVariable* obj) {
    BuildCodedVariable(c, obj,
                       {u"Ext dev status",
                        u"Extended Field Device Status- This provides additional Device Status information",
                        {HART, DYNAMIC, DIAGNOSTIC}, read_only, VariableType::BIT_ENUMERATED, 1},
                       extended_status_bits);
}

// The help is empty, so only the label and the per-bit texts of standardized_status_0_bits
// describe this byte.
void VarAttrs_standardized_status_0(const item_context& c, IDDVariable* obj) {
    BuildCodedVariable(c, obj,
                       {u"Device Diagnostic Status 0", u"", {HART, DYNAMIC, DIAGNOSTIC}, read_only,
                        VariableType::BIT_ENUMERATED, 1},
                       standardized_status_0_bits);
}

void VarAttrs_time_set(const item_context& c, IDDVariable* obj) {
    BuildCopyingVariable(c, obj,
                         {u"Time Set Option", u"", {DEVICE, class_flag_11}, write_only, VariableType::ENUMERATED, 1},
                         u"time_set_codes", {0, 1});
}

// Unlike the time-set option, this variable is read-only and bit-enumerated. Its list {0x01, 0x02}
// therefore names single bits, where the time-set option's {0, 1} names whole values.
void VarAttrs_real_time_clock_flag(const item_context& c, IDDVariable* obj) {
    BuildCopyingVariable(
        c, obj, {u"Real Time Clock Flags", u"", {DEVICE, DYNAMIC}, read_only, VariableType::BIT_ENUMERATED, 1},
        u"real_time_clock_flag_codes", {0x01, 0x02});
}

}  // namespace t88
