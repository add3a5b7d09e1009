// The status and identity fields that every device variable carries beside its value: data quality, limit
// status, family status, classification, family, serial number, update period and write code. Each kind has
// one builder; a device variable's item function passes only what differs between device variables.
#pragma once

#include "frame/variable.h"

namespace t88 {

// Label "Status", the values 0 to 3 with their own labels. The help names the device variable; the
// measured variables are writable, the derived ones read only.
void BuildDataQuality(const item_context& ctx, IDDVariable* obj, text help, handling_flags handling);

// The values 0 to 3, their labels copied from the code table `limit_status`.
void BuildLimitStatus(const item_context& ctx, IDDVariable* obj);

// The one value 8 with its own label.
void BuildFamilyStatus(const item_context& ctx, IDDVariable* obj);

// The one value 0, its label copied from `device_variable_classification_codes`.
void BuildClassification(const item_context& ctx, IDDVariable* obj);

// The one value 250, its label copied from `device_variable_family_codes`.
void BuildDeviceFamily(const item_context& ctx, IDDVariable* obj);

// Three bytes, no handling block.
void BuildSerialNumber(const item_context& ctx, IDDVariable* obj);

// Four bytes, no help; its handling comes after its type.
void BuildUpdatePeriod(const item_context& ctx, IDDVariable* obj);

// Write only, the values 0 and 1 copied from `write_device_variable_codes`; the label names the device
// variable.
void BuildWriteCode(const item_context& ctx, IDDVariable* obj, text label);

}  // namespace t88
