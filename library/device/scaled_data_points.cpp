// The scaled variable's two-point table: each point pairs a pressure input (X) with a scaled output (Y). The
// index that selects a point, the two integers the device reports about the table, the four point
// variables, the two point collections and the array that holds them; commands 181 and 182 carry the point
// that the index selects at the moment of the request.
#include "device/scaled_variable.h"
#include "frame/items.h"
#include "frame/structures.h"
#include "frame/variable.h"
#include "variables/format_rules.h"

namespace t88 {

namespace {

using enum ResponseCodeType;

// Shape of scaled_max_index and scaled_index_used: a read-only one-byte integer with a label and
// no help.
void table_integer(const item_context& c, IDDVariable* obj, text label) {
    var v(c, obj);
    v.label(label);
    v.classes({ClassFlag::class_flag_0});
    v.handling(read_only);
    v.type_integer(1);
}

// Scaled outputs keep a fixed format, unlike the pressure inputs: "8.6f" shows 1.5 as 1.500000,
// eight characters with six decimals.
void scaled_output(const item_context& c, IDDVariable* obj, text label, text help) {
    var v = scaled::user_float(c, obj, label, help);
    v.display_format(u"8.6f");
    v.edit_format(u"8.6f");
}

// selected() looks up the member names X_DATA and Y_DATA, so renaming one here needs the same
// change there.
constexpr collection_member point_1_members[] = {
    {u"X_DATA", variable_link(u"scaled_point_x_1")},
    {u"Y_DATA", variable_link(u"scaled_point_y_1")},
};
constexpr collection_member point_2_members[] = {
    {u"X_DATA", variable_link(u"scaled_point_x_2")},
    {u"Y_DATA", variable_link(u"scaled_point_y_2")},
};

// Element 0 is point 1 and element 1 is point 2; with scaled_index at 1 the commands carry
// scaled_point_x_2 and scaled_point_y_2.
constexpr array_element data_points[] = {
    {0, collection_link(u"scaled_point_1")},
    {1, collection_link(u"scaled_point_2")},
};

// scaled_data_points[scaled_index].MEMBER, at its line of the pressure source; all stand in column 46.
constexpr data_item selected(text member_name, SHORT line) {
    // The element comes from the scaled_index variable at run time, not from a fixed number; each
    // call builds a separate item, so the write, its reply and the read each have their own.
    return ref(runtime_ref(u"scaled_data_points", sources::in_pressure_spec(line, 46), at(u"scaled_index"),
                           member(member_name)));
}

// Shared by all three lists: the index marked with info_index() and the pressure units with
// info().
constexpr data_item index_item = ref(u"scaled_index").info_index();
constexpr data_item pressure_units_item = ref(u"pressure_units").info();

// Command 181 sends the index, the pressure units, then X and Y of the selected point.
constexpr data_item write_pair_request[] = {
    index_item,
    pressure_units_item,
    selected(u"X_DATA", 1434),
    selected(u"Y_DATA", 1435),
};
// The reply data repeats the request's order after the status entries, with new X and Y items.
constexpr data_item write_pair_data[] = {index_item, pressure_units_item, selected(u"X_DATA", 1442),
                                         selected(u"Y_DATA", 1443)};
constexpr auto write_pair_reply = join(status_reply, write_pair_data);

constexpr data_item read_pair_request[] = {index_item};
// Command 182's data names the units on each side: pressure units before X, scaled units before Y,
// then the two table integers.
constexpr data_item read_pair_data[] = {
    index_item,
    pressure_units_item,
    selected(u"X_DATA", 1477),
    ref(u"scaled_variable_units").info(),
    selected(u"Y_DATA", 1479),
    ref(u"scaled_max_index"),
    ref(u"scaled_index_used"),
};
constexpr auto read_pair_reply = join(status_reply, read_pair_data);

// Code 15 refuses the index with the text of code 2.
constexpr response_code write_pair_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
    {7, MODE_ERROR, response_text::write_protect_mode},
    {9, DATA_ENTRY_ERROR, u"Pressure value too large"},
    {10, DATA_ENTRY_ERROR, u"Pressure value too small"},
    {11, DATA_ENTRY_ERROR, u"Scaled Variable value too large"},
    {12, DATA_ENTRY_ERROR, u"Scaled Variable value too small"},
    {15, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {16, MODE_ERROR, response_text::access_restricted},
    {70, MISC_ERROR, response_text::nv_failure},
};

// The read lists no write-protect, access or NV codes; it has only success, the index code 2 and
// too few bytes.
constexpr response_code read_pair_codes[] = {
    {0, SUCCESS, response_text::no_specific_error},
    {2, DATA_ENTRY_ERROR, response_text::invalid_selection},
    {5, MISC_ERROR, response_text::too_few_data_bytes},
};

constexpr command_description write_scaled_data_pair{181, CommandOperation::WRITE, write_pair_request,
                                                     write_pair_reply, write_pair_codes};
// Command 182 sends just the index and gets back the whole selected point.
constexpr command_description scaled_data_pair{182, CommandOperation::READ, read_pair_request, read_pair_reply,
                                               read_pair_codes};

}  // namespace

namespace scaled {

// Sets the attributes every user-entered scaled float shares and returns the var by value, leaving
// the formats to the callers: scaled_output, pressure_valued and the scaled cutoff.
var user_float(const item_context& c, IDDVariable* obj, text label, text help) {
    var v(c, obj);
    v.label(label);
    v.help(help);
    v.classes({ClassFlag::class_flag_0});
    v.handling(read_write);
    v.type_float();
    return v;
}

// Each format from an evaluation of its own.
void pressure_valued(const item_context& c, IDDVariable* obj, text label, text help) {
    var v = user_float(c, obj, label, help);
    v.display_format(SelectPressureFormat(c));
    v.edit_format(SelectPressureFormat(c));
}

}  // namespace scaled

// A read-write one-byte index into scaled_data_points in the local class; its value selects the
// point that commands 181 and 182 carry.
void VarAttrs_scaled_index(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.label(u"SV index");
    v.classes({ClassFlag::LOCAL});
    v.handling(read_write);
    v.type_index(1, u"scaled_data_points");
}

void VarAttrs_scaled_max_index(const item_context& c, IDDVariable* obj) { table_integer(c, obj, u"SV max index"); }

void VarAttrs_scaled_index_used(const item_context& c, IDDVariable* obj) { table_integer(c, obj, u"SV index used"); }

// The pressure inputs get their formats from SelectPressureFormat through pressure_valued; the
// outputs below use the fixed format of scaled_output.
void VarAttrs_scaled_point_x_1(const item_context& c, IDDVariable* obj) {
    scaled::pressure_valued(c, obj, u"Pressure Input 1",
                            u"The first pressure value which will be associated with the first scaled variable value.");
}

void VarAttrs_scaled_point_x_2(const item_context& c, IDDVariable* obj) {
    scaled::pressure_valued(c, obj, u"Pressure Input 2",
                            u"The second pressure value which will be associated with the second scaled variable value.");
}

void VarAttrs_scaled_point_y_1(const item_context& c, IDDVariable* obj) {
    scaled_output(c, obj, u"Scaled Output 1",
                  u"The first scaled variable value which will be associated with the first pressure value.");
}

void VarAttrs_scaled_point_y_2(const item_context& c, IDDVariable* obj) {
    scaled_output(c, obj, u"Scaled Output 2",
                  u"The second scaled variable value which will be associated with the second pressure value.");
}

// Each collection passes std::nullopt as its second attribute, along with its own pair of members.
void CollectionAttrs_scaled_point_1(const item_context& c, IDDCollection* obj) {
    BuildCollectionAttrs(c, obj, {u"Scaled Point 1", std::nullopt, point_1_members});
}

void CollectionAttrs_scaled_point_2(const item_context& c, IDDCollection* obj) {
    BuildCollectionAttrs(c, obj, {u"Scaled Point 2", std::nullopt, point_2_members});
}

// The array labelled Scaled Data holds the two collections by index.
void ArrayAttrs_scaled_data_points(const item_context& c, IDDReferenceArray* obj) {
    BuildArrayAttrs(c, obj, {u"Scaled Data", data_points});
}

void CmdAttrs_write_scaled_data_pair(const item_context& c, IDDCommand* obj) {
    BuildCmdAttrs(c, obj, write_scaled_data_pair);
}

void CmdAttrs_scaled_data_pair(const item_context& c, IDDCommand* obj) { BuildCmdAttrs(c, obj, scaled_data_pair); }

}  // namespace t88
