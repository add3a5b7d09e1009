// HART's dates: typed and shown as YYYY-MM-DD, held as day, month and year - 1900.
#include <chrono>
#include <cstdio>

#include "value_layer.h"

namespace host {

using namespace comrt;

namespace {

// Indexed by month - 1; only parse_date's refusal text uses it.
const char* const month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// The days of a month (1 to 12) of the Gregorian calendar.
int days_in(int year, int month) {
    using namespace std::chrono;
    // The last day of the month comes from std::chrono, so leap years follow the Gregorian rule:
    // days_in(2000, 2) is 29, days_in(1900, 2) is 28.
    return static_cast<int>(static_cast<unsigned>(
        year_month_day_last(std::chrono::year(year), month_day_last(std::chrono::month(static_cast<unsigned>(month)))).day()));
}

}  // namespace

std::optional<std::string> iso_date(double n) {
    auto whole = whole_from(n);
    // Only whole numbers from 0 to 0xFFFFFF can be dates; anything else gives no text.
    if (!whole || *whole < 0 || *whole > 0xFFFFFF) return std::nullopt;
    const auto held = static_cast<std::uint32_t>(*whole);
    // Day in the top byte, month in the middle, year - 1900 in the low: 986212 is 0x0F0C64, day
    // 15, month 12, year 2000, so 2000-12-15.
    const int day = static_cast<int>(held >> 16), month = static_cast<int>((held >> 8) & 0xFF);
    const int year = 1900 + static_cast<int>(held & 0xFF);
    // Bytes that make no real date, such as day 31 of month 4, give no text.
    if (month < 1 || month > 12 || day < 1 || day > days_in(year, month)) return std::nullopt;
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// Exactly YYYY-MM-DD, so that no number or short form is taken for a date it might not mean.
value_type::entry value_type::parse_date(std::string_view text) const {
    auto number = [&](std::size_t at, std::size_t length) {
        int n = 0;
        for (char c : text.substr(at, length)) {
            // Any non-digit makes the field -1, which the caller takes as malformed.
            if (c < '0' || c > '9') return -1;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    const entry malformed{std::nullopt, "not a date YYYY-MM-DD"};
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return malformed;
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 0 || month < 0 || day < 0) return malformed;
    // Checked before days_in, which works only for months 1 to 12.
    if (month < 1 || month > 12) return {std::nullopt, "no such date: months are 01 to 12"};
    const int days = days_in(year, month);
    if (day < 1 || day > days)
        return {std::nullopt, "no such date: " + std::string(month_names[month - 1]) + " " + std::to_string(year) +
                                  " has days 01 to " + std::to_string(days)};
    // Checked after the day so a bad day is named first; 2155 is 1900 + 255, the most the low byte
    // holds.
    if (year < 1900 || year > 2155) return {std::nullopt, "outside 1900-01-01 to 2155-12-31"};
    // 2000-12-15 packs to 15 << 16 | 12 << 8 | 100 = 986212, the number iso_date turns back into
    // the same text.
    return {variant(static_cast<LONG>(day << 16 | month << 8 | (year - 1900))), {}};
}

}  // namespace host
