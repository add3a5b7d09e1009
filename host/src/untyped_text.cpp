// Text read as it looks, where nothing is known of the variable.
#include "host/values.h"

#include <cstdint>
#include <utility>

#include "host/text_input.h"

namespace host {

std::optional<comrt::variant> number_from_text(std::string_view text) {
    // Only the lowercase words become booleans.
    if (text == "true" || text == "false") return comrt::variant(text == "true");
    if (auto i = decimal_integer(text)) {
        // Takes the smaller of the 2-byte and 4-byte integers that fits: 300 becomes a SHORT,
        // 40000 a LONG. 5000000000 fits neither and falls through to a double.
        if (*i >= -32768 && *i <= 32767) return comrt::variant(static_cast<comrt::SHORT>(*i));
        if (*i >= INT32_MIN && *i <= INT32_MAX) return comrt::variant(static_cast<comrt::LONG>(*i));
    }
    if (auto d = decimal_number(text)) return comrt::variant(*d);
    return std::nullopt;
}

comrt::variant value_from_text(const std::string& text) {
    // Text that reads as no number is kept as a UTF-16 string.
    if (auto n = number_from_text(text)) return std::move(*n);
    return comrt::variant(std::u16string_view(comrt::to_utf16(text)));
}

}  // namespace host
