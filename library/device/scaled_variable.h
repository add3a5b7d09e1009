// What the scaled variable's items share: the response codes that its commands list with one value, type and
// text each, and the status items that begin every reply.
#pragma once

#include "frame/command.h"

namespace t88::scaled {

inline constexpr response_code success{0, ResponseCodeType::SUCCESS, response_text::no_specific_error};
inline constexpr response_code invalid_selection{2, ResponseCodeType::DATA_ENTRY_ERROR,
                                                 response_text::invalid_selection};
inline constexpr response_code too_few_data_bytes{5, ResponseCodeType::MISC_ERROR, response_text::too_few_data_bytes};
inline constexpr response_code write_protected{7, ResponseCodeType::MODE_ERROR, response_text::write_protect_mode};
inline constexpr response_code access_restricted{16, ResponseCodeType::MODE_ERROR, response_text::access_restricted};
inline constexpr response_code nv_failure{70, ResponseCodeType::MISC_ERROR, u"NV Failure"};

// The codes of a plain write: the selection may be refused, the device may be protected or fail to store.
inline constexpr response_code write_codes[] = {success,         invalid_selection, too_few_data_bytes,
                                                write_protected, access_restricted, nv_failure};
// A read answers with success alone.
inline constexpr response_code read_codes[] = {success};

inline constexpr data_item response_code_item = ref(u"response_code");
inline constexpr data_item device_status_item = ref(u"device_status");

// A user-entered pressure of the scaled variable: read and write, with the formats of the pressure in force.
void pressure_valued(const item_context& c, IDDVariable* obj, text label, text help);

}  // namespace t88::scaled
