// Display and edit formats chosen from current values at every attribute request. A variable function writes
// one format per line, and each line is a complete evaluation that reads everything afresh:
//
//     v.type_float();
//     v.display_format(SelectPressureFormat(c));
//     v.edit_format(SelectPressureFormat(c));      // omitted by the users whose edit format stays "%G"
//
// The rules write nothing and never fail on a value: every value, of any type the comparisons accept, leads
// to one of their formats. Only a failing read ends the request.
#pragma once

#include <array>
#include <functional>

#include "frame/references.h"

namespace t88 {

// What a rule gives when the pressure table has no cell for the current values.
inline constexpr text no_pressure_cell = u"12.6f";

// The sensor module columns: module type 0 with range 0 to 5, then any other module type with range 1 to 5
// (that group has no column for range 0).
inline constexpr std::size_t pressure_columns_type_0 = 6;
inline constexpr std::size_t pressure_columns_type_other = 5;

// One pressure unit code and its format in each sensor module column.
struct pressure_format_row {
    SHORT unit;
    std::array<text, pressure_columns_type_0 + pressure_columns_type_other> cells;
};

// The rows in the order the unit codes are tested (ascending).
extern const std::array<pressure_format_row, 27> PressureFormatTable;

// The magnitude formats, for none of the thresholds exceeded and then for 1, 10, 100, 1000 and 10000.
inline constexpr std::array<SHORT, 5> magnitude_thresholds = {1, 10, 100, 1000, 10000};
inline constexpr std::array<text, 6> magnitude_formats = {u"8.5f", u"8.4f", u"8.3f", u"8.2f", u"8.1f", u"8.f"};

// Where a rule gets each current value: called once per read, in the rule's order, never cached.
using value_source = std::function<variant(text variable)>;

// The rules over any source of values (the host's, or a test's).
text SelectPressureFormat(const value_source& read);
text SelectMagnitudeFormat(const value_source& read);
text SelectRangeValueFormat(const value_source& read);

// The rules as item functions use them: every value read from the host with ReadVariableValue.
text SelectPressureFormat(const item_context& ctx);
text SelectMagnitudeFormat(const item_context& ctx);
text SelectRangeValueFormat(const item_context& ctx);

}  // namespace t88
