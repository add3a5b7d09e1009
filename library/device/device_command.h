// What the device's own commands share: two response-code texts that stand in English alone and the code
// lists that recur.
#pragma once

#include "frame/command.h"

namespace t88 {

namespace response_text {
inline constexpr text nv_failure = u"NV Failure";
inline constexpr text nv_read_failure = u"NV Read Failure";
}  // namespace response_text

// The response codes of a write that checks its selection.
inline constexpr response_code selection_write_codes[] = {
    {0, ResponseCodeType::SUCCESS, response_text::no_specific_error},
    {2, ResponseCodeType::DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, ResponseCodeType::MISC_ERROR, response_text::too_few_data_bytes},
    {7, ResponseCodeType::MODE_ERROR, response_text::write_protect_mode},
    {16, ResponseCodeType::MODE_ERROR, response_text::access_restricted},
    {70, ResponseCodeType::MISC_ERROR, response_text::nv_failure},
};

// The response codes of a read that can find its stored data unreadable.
inline constexpr response_code nv_read_codes[] = {
    {0, ResponseCodeType::SUCCESS, response_text::no_specific_error},
    {112, ResponseCodeType::MISC_WARNING, response_text::nv_read_failure},
};

}  // namespace t88
