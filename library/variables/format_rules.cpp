#include "variables/format_rules.h"

namespace t88 {

// Columns 0..5: module type 0, ranges 0..5; columns 6..10: any other module type, ranges 1..5.
// The cells are constants that follow no formula.
constexpr std::array<pressure_format_row, 27> PressureFormatTable = {{
    {1, {u"7.4f", u"7.3f", u"7.2f", u"8.2f", u"7.1f", u"7.0f", u"7.2f", u"7.1f", u"7.0f", u"8.0f", u"8.0f"}},  // inH2O
    {2, {u"8.5f", u"7.4f", u"7.3f", u"6.2f", u"6.1f", u"7.1f", u"6.2f", u"7.2f", u"7.1f", u"6.0f", u"7.0f"}},  // inHg
    {3, {u"8.5f", u"7.4f", u"7.3f", u"6.2f", u"6.1f", u"6.0f", u"6.2f", u"7.2f", u"7.1f", u"7.0f", u"7.0f"}},  // ftH2O
    {4, {u"6.2f", u"7.2f", u"7.1f", u"7.0f", u"8.0f", u"9.0f", u"7.0f", u"8.0f", u"8.0f", u"9.0f", u"9.0f"}},  // mmH2O
    {5, {u"6.3f", u"7.3f", u"7.2f", u"7.1f", u"7.0f", u"8.0f", u"7.1f", u"6.0f", u"7.0f", u"8.0f", u"8.0f"}},  // mmHg
    {6, {u"8.5f", u"8.5f", u"7.4f", u"7.3f", u"7.2f", u"7.1f", u"7.3f", u"7.2f", u"6.1f", u"7.1f", u"7.0f"}},  // psi
    {7, {u"9.6f", u"9.6f", u"8.5f", u"7.4f", u"7.3f", u"7.2f", u"7.4f", u"7.3f", u"6.2f", u"7.2f", u"6.1f"}},  // bar
    {8, {u"6.3f", u"7.3f", u"7.2f", u"7.1f", u"7.0f", u"8.0f", u"7.1f", u"7.0f", u"7.0f", u"8.0f", u"8.0f"}},  // mbar
    {9, {u"6.3f", u"7.3f", u"7.2f", u"7.1f", u"7.0f", u"8.0f", u"7.1f", u"7.0f", u"7.0f", u"8.0f", u"8.0f"}},  // g/Sqcm
    {10, {u"9.6f", u"9.6f", u"8.5f", u"7.4f", u"7.3f", u"7.2f", u"7.4f", u"7.3f", u"6.2f", u"7.2f", u"6.1f"}},  // kg/Sqcm
    {11, {u"6.1f", u"7.1f", u"7.0f", u"8.0f", u"9.0f", u"10.0f", u"8.0f", u"9.0f", u"9.0f", u"10.0f", u"10.0f"}},  // Pa
    {12, {u"7.4f", u"7.4f", u"7.3f", u"7.2f", u"7.1f", u"7.0f", u"7.2f", u"7.1f", u"6.0f", u"7.0f", u"7.0f"}},  // kPa
    {13, {u"6.3f", u"7.3f", u"7.2f", u"7.1f", u"7.0f", u"8.0f", u"7.1f", u"6.0f", u"7.0f", u"8.0f", u"8.0f"}},  // torr
    {14, {u"9.6f", u"9.6f", u"8.5f", u"7.4f", u"7.3f", u"7.2f", u"7.4f", u"7.3f", u"6.2f", u"7.2f", u"6.1f"}},  // atm
    {145, {u"7.4f", u"7.3f", u"7.2f", u"7.1f", u"6.0f", u"7.0f", u"6.1f", u"7.1f", u"7.0f", u"8.0f", u"8.0f"}},  // inH2O at 60 degF
    {170, {u"6.3f", u"7.3f", u"7.2f", u"7.1f", u"7.0f", u"8.0f", u"7.1f", u"7.0f", u"7.0f", u"8.0f", u"8.0f"}},  // cmH2O at 4 degC
    {171, {u"8.5f", u"8.5f", u"7.4f", u"7.3f", u"7.2f", u"7.1f", u"7.3f", u"7.2f", u"6.1f", u"7.1f", u"6.0f"}},  // mH2O at 4 degC
    {172, {u"7.4f", u"7.4f", u"7.3f", u"7.2f", u"7.1f", u"7.0f", u"7.2f", u"6.1f", u"7.1f", u"7.0f", u"7.0f"}},  // cmHg at 0 degC
    {173, {u"7.3f", u"8.3f", u"8.2f", u"6.0f", u"7.0f", u"8.0f", u"7.1f", u"7.0f", u"8.0f", u"8.0f", u"9.0f"}},  // lb/ft2
    {174, {u"6.3f", u"7.3f", u"7.2f", u"7.1f", u"7.0f", u"8.0f", u"7.1f", u"7.0f", u"7.0f", u"8.0f", u"8.0f"}},  // hPa
    {176, {u"6.2f", u"7.2f", u"7.1f", u"7.0f", u"8.0f", u"9.0f", u"7.0f", u"8.0f", u"8.0f", u"9.0f", u"9.0f"}},  // kg/m2
    {177, {u"8.5f", u"7.4f", u"7.3f", u"6.2f", u"6.1f", u"6.0f", u"6.2f", u"7.2f", u"7.1f", u"7.0f", u"7.0f"}},  // ftH2O at 4 degC
    {178, {u"8.5f", u"7.4f", u"7.3f", u"6.2f", u"6.1f", u"6.0f", u"6.2f", u"7.2f", u"7.1f", u"7.0f", u"7.0f"}},  // ftH2O at 60 degF
    {179, {u"9.6f", u"9.6f", u"8.5f", u"7.4f", u"7.3f", u"7.2f", u"7.4f", u"6.3f", u"7.3f", u"7.2f", u"6.1f"}},  // mHg at 0 degC
    {237, {u"10.7f", u"10.7f", u"9.6f", u"8.5f", u"7.4f", u"7.3f", u"8.5f", u"7.4f", u"6.3f", u"7.3f", u"6.2f"}},  // MPa
    {238, {u"7.4f", u"7.3f", u"7.2f", u"7.1f", u"6.0f", u"7.0f", u"6.1f", u"7.1f", u"7.0f", u"8.0f", u"8.0f"}},  // inH2O at 4 degC
    {239, {u"6.2f", u"7.2f", u"7.1f", u"7.0f", u"8.0f", u"9.0f", u"7.0f", u"8.0f", u"8.0f", u"9.0f", u"9.0f"}},  // mmH2O at 4 degC
}};

namespace {

truth compared(const value_source& read, text variable, comparison op, SHORT constant) {
    return compare(read(variable), op, constant);
}

// Threshold N is exceeded when either point lies beyond N or below -N. All four reads and comparisons
// are made, in this order, before their results are joined.
bool exceeds(const value_source& read, SHORT n) {
    return holds(any_of({compared(read, u"scaled_point_y_2", comparison::greater, n),
                         compared(read, u"scaled_point_y_1", comparison::greater, n),
                         compared(read, u"scaled_point_y_1", comparison::less, static_cast<SHORT>(-n)),
                         compared(read, u"scaled_point_y_2", comparison::less, static_cast<SHORT>(-n))}));
}

// The cell of the current pressure unit in the column chosen.
text unit_cell(const value_source& read, std::size_t column) {
    const variant unit = read(u"pressure_units");
    for (const pressure_format_row& row : PressureFormatTable)
        if (selects(unit, row.unit)) return row.cells[column];
    return no_pressure_cell;
}

value_source host_values(const item_context& ctx) {
    return [&ctx](text variable) { return ReadVariableValue(ctx, variable); };
}

}  // namespace

text SelectPressureFormat(const value_source& read) {
    const bool type_0 = holds(compared(read, u"module_type_code", comparison::equal, 0));
    const variant range = read(u"module_range_code");
    // Type 0 has a column for each range 0..5, the other types for ranges 1..5 only.
    const SHORT first = type_0 ? 0 : 1;
    const std::size_t first_column = type_0 ? 0 : pressure_columns_type_0;
    for (SHORT r = first; r <= 5; ++r)
        if (selects(range, r)) return unit_cell(read, first_column + static_cast<std::size_t>(r - first));
    return no_pressure_cell;
}

text SelectMagnitudeFormat(const value_source& read) {
    std::size_t exceeded = 0;
    while (exceeded < magnitude_thresholds.size() && exceeds(read, magnitude_thresholds[exceeded])) ++exceeded;
    return magnitude_formats[exceeded];
}

text SelectRangeValueFormat(const value_source& read) {
    if (holds(compared(read, u"primary_variable_code", comparison::equal, 0))) return SelectPressureFormat(read);
    return SelectMagnitudeFormat(read);
}

text SelectPressureFormat(const item_context& ctx) { return SelectPressureFormat(host_values(ctx)); }
text SelectMagnitudeFormat(const item_context& ctx) { return SelectMagnitudeFormat(host_values(ctx)); }
text SelectRangeValueFormat(const item_context& ctx) { return SelectRangeValueFormat(host_values(ctx)); }

}  // namespace t88
