// What the device's own commands share: one transaction numbered 0, replies that open with the response
// code and the status byte, and two response-code texts that stand in English alone.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "frame/command.h"

namespace t88 {

namespace response_text {
inline constexpr text nv_failure = u"NV Failure";
inline constexpr text nv_read_failure = u"NV Read Failure";
}  // namespace response_text

// The response codes of a read that can find its stored data unreadable.
inline constexpr response_code nv_read_codes[] = {
    {0, ResponseCodeType::SUCCESS, response_text::no_specific_error},
    {112, ResponseCodeType::MISC_WARNING, response_text::nv_read_failure},
};

inline constexpr data_item status_reply[] = {ref(u"response_code"), ref(u"device_status")};

// The items of several lists, one after the other.
template <std::size_t... N>
constexpr std::array<data_item, (N + ...)> join(const data_item (&... parts)[N]) {
    std::array<data_item, (N + ...)> out{};
    std::size_t n = 0;
    ((std::ranges::copy(parts, out.begin() + n), n += N), ...);
    return out;
}

// A command of one transaction, number 0.
inline void BuildDeviceCommand(const item_context& c, IDDCommand* obj, SHORT number, CommandOperation operation,
                               std::span<const data_item> request, std::span<const data_item> reply,
                               std::span<const response_code> codes) {
    cmd k(c, obj);
    k.number(number);
    k.operation(operation);
    k.transaction(0, request, reply);
    k.response_codes(codes);
}

}  // namespace t88
