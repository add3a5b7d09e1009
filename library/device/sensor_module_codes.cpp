// The construction codes of the process connection, the remote seals and the sensor module, and the two
// display values of the device lock. All are one-byte enumerations whose values carry labels of their own;
// the device reports them as static data, and the pressure formats are chosen by two of the module codes.
#include <span>

#include "frame/coded_variable.h"
#include "frame/items.h"

namespace t88 {

namespace {

using enum ClassFlag;
// Every code in this file is built as this type with a size of 1, so every listed value must fit
// in one byte. All of them lie between 0 and 255.
constexpr VariableType enumerated = VariableType::ENUMERATED;

// ---- process connection and remote seals: read and written with the static data ----------------------

constexpr own_value flange_types[] = {
    {12, u"Conventional"},
    {13, u"Vestrane"},
    {14, u"Remote Seal"},
    {15, u"Level; 3in, 150lb."},
    {16, u"Level; 4in, 150lb."},
    {17, u"Level; 3in, 300lb."},
    {18, u"Level; 4in, 300lb."},
    {19, u"Level; DN 80, PN 40"},
    {20, u"Level; DN 100, PN 40"},
    {21, u"Level; DN 100, PN 10/16"},
    {22, u"Level; 2in, 150lb."},
    {23, u"Level; 2in, 300lb."},
    {24, u"Level; DN 50, PN 6"},
    {25, u"Level; DN 50, PN 40"},
    {44, u"1/2in, NPTF"},
    {45, u"DIN16288G 1/2 A male"},
    {46, u"1/4in, NPTF"},
    {241, u"M20 x 1.5 male"},
    {250, u"Reserved"},
    {251, u"Reserved"},
    {252, u"Unknown"},
    {253, u"Special"},
    {254, u"Reserved"},
    {255, u"Reserved"},
};

// The values have gaps (0, 2, 3, 4, 24), so a byte such as 1 has no label in this list. Unlike
// most construction lists, it has no None, Unknown or Special entry.
constexpr own_value flange_materials[] = {
    {0, u"Carbon Steel"},
    {2, u"316 Stainless Steel"},
    {3, u"Alloy C-276"},
    {4, u"Monel"},
    {24, u"Kynar"},
};

// This list ends with 251 None, 252 Unknown and 253 Special. Six of the nine construction lists
// end with that same trio.
constexpr own_value oring_materials[] = {
    {10, u"PTFE"},
    {11, u"Viton"},
    {12, u"Buna-N"},
    {13, u"Ethyl-Prop"},
    {36, u"PTFE Glass"},
    {37, u"PTFE Graphite"},
    {251, u"None"},
    {252, u"Unknown"},
    {253, u"Special"},
};

// Values 1 to 7 run without a gap, followed by the 251 to 253 trio.
constexpr own_value meter_installations[] = {
    {1, u"Installed"},
    {2, u"Engineering Units"},
    {3, u"Percent of Range"},
    {4, u"Alternate Percent of Range and Engineering Units"},
    {5, u"Scaled Display"},
    {6, u"Alternative Scaled/Engineering Units"},
    {7, u"Alternative Scaled/Percent of Range"},
    {251, u"None"},
    {252, u"Unknown"},
    {253, u"Special"},
};

// Values 2 to 4 have the same labels as in flange_materials. This list drops 0 and 24 and adds the
// trio.
constexpr own_value drain_vent_materials[] = {
    {2, u"316 Stainless Steel"},
    {3, u"Alloy C-276"},
    {4, u"Monel"},
    {251, u"None"},
    {252, u"Unknown"},
    {253, u"Special"},
};

// Values run without a gap from 2 to 15, followed by the trio.
constexpr own_value remote_seal_types[] = {
    {2, u"KQX"},
    {3, u"JMZ"},
    {4, u"BDX"},
    {5, u"GHZ"},
    {6, u"KBY"},
    {7, u"DJQ"},
    {8, u"XKM"},
    {9, u"High Temperature"},
    {10, u"ZQJ"},
    {11, u"YBG"},
    {12, u"MZD"},
    {13, u"QJKD"},
    {14, u"ZXMB"},
    {15, u"JYGK"},
    {251, u"None"},
    {252, u"Unknown"},
    {253, u"Special"},
};

// The same byte can mean different things in this list and in module_fill_fluids. For example, 2
// is Silicone Oil here but Inert in the module list, and 4 is Inert here. Keep the two lists
// separate.
constexpr own_value remote_seal_fill_fluids[] = {
    {2, u"Silicone Oil"},
    {3, u"Syltherm 800"},
    {4, u"Inert"},
    {5, u"Glycerin H2O"},
    {6, u"Prop Gly/H2O"},
    {7, u"Neobee"},
    {8, u"Syltherm XLT"},
    {9, u"Dioctyl phthalate"},
    {10, u"D. C. 704"},
    {11, u"Therminol 66"},
    {12, u"D. C. 210H"},
    {13, u"Distilled water"},
    {14, u"D. C. 200"},
    {251, u"None"},
    {252, u"Unknown"},
    {253, u"Special"},
};

// This list shares 2, 3, 5 and 34 with module_isolator_materials but has no 4 or 6. It adds 9 and
// the trio.
constexpr own_value remote_seal_isolator_materials[] = {
    {2, u"316 Stainless Steel"},
    {3, u"Alloy C-276"},
    {5, u"Tantalum"},
    {9, u"Co Cr Ni"},
    {34, u"PTFE Coated 316L SST"},
    {251, u"None"},
    {252, u"Unknown"},
    {253, u"Special"},
};

// Among the construction lists, this is the only one with None and Unknown but no 253 Special.
constexpr own_value remote_seal_counts[] = {
    {1, u"One Seal"},
    {2, u"Two Seals"},
    {251, u"None"},
    {252, u"Unknown"},
};

// ---- sensor module: reported by the device, never written --------------------------------------------

constexpr own_value module_fill_fluids[] = {
    {1, u"Silicone"},
    {2, u"Inert"},
    {7, u"Neobee"},
};

// Of the three escape values, this reported list has only 253 Special.
constexpr own_value module_isolator_materials[] = {
    {2, u"316 Stainless Steel"},
    {3, u"Alloy C-276"},
    {4, u"Monel"},
    {5, u"Tantalum"},
    {6, u"Titanium"},
    {15, u"Gold Monel"},
    {34, u"PTFE Coated 316L SST"},
    {35, u"Gold Plated Alloy C-276"},
    {253, u"Special"},
};

// There are only three values, so any other byte the device reports has no label here.
constexpr own_value module_types[] = {
    {0, u"Differential Pressure"},
    {1, u"Gauge Pressure"},
    {2, u"Absolute Pressure"},
};

// Each label is the digit of its own value, so the range number is shown exactly as reported.
constexpr own_value module_ranges[] = {
    {0, u"0"},
    {1, u"1"},
    {2, u"2"},
    {3, u"3"},
    {4, u"4"},
    {5, u"5"},
};

// This list has 0 to 4 and then 252 Unknown, with neither 251 nor 253.
constexpr own_value module_configuration_types[] = {
    {0, u"Standard vestrane"},
    {1, u"Standard threaded"},
    {2, u"Level vestrane"},
    {3, u"Reference class vestrane"},
    {4, u"High temperature conventional"},
    {252, u"Unknown"},
};

// Both lock values use the value 0 and differ only in label. That is why each is its own variable
// with a one-entry list.
constexpr own_value lock_on[] = {{0, u"On"}};
constexpr own_value lock_off[] = {{0, u"Off"}};

// One byte each, with values of their own. The static data carries the construction codes both ways; the
// device alone reports the module codes; the two lock values belong to no command.
void construction_code(const item_context& c, IDDVariable* obj, text label, text help,
                       std::span<const own_value> values, head_order order = head_order::usual) {
    // Construction codes are read_write under DEVICE. Only meter installation and remote seal fill
    // fluid pass an order other than head_order::usual.
    BuildCodedVariable(c, obj, {label, help, {DEVICE}, read_write, enumerated, 1, order}, values);
}

void module_code(const item_context& c, IDDVariable* obj, text label, text help, std::span<const own_value> values) {
    // The head matches construction_code's but is read_only, and it passes no order field at all.
    BuildCodedVariable(c, obj, {label, help, {DEVICE}, read_only, enumerated, 1}, values);
}

void lock_value(const item_context& c, IDDVariable* obj, std::span<const own_value> value) {
    // The label, empty help, LOCAL class and read_only handling are fixed. Callers supply only the
    // value list.
    BuildCodedVariable(c, obj, {u"Device Lock", u"", {LOCAL}, read_only, enumerated, 1}, value);
}

}  // namespace

void VarAttrs_flange_type_code(const item_context& c, IDDVariable* obj) {
    construction_code(c, obj, u"Process Connection",
                      u"Hardware that physically connects the process to the sensor.",
                      flange_types);
}

void VarAttrs_flange_material_code(const item_context& c, IDDVariable* obj) {
    construction_code(c, obj, u"Process Connection Material",
                      u"Sensor flange material and process connector material.",
                      flange_materials);
}

void VarAttrs_oring_material_code(const item_context& c, IDDVariable* obj) {
    construction_code(c, obj, u"O-ring Material",
                      u"Construction material for seal that exists between the module and flange.",
                      oring_materials);
}

// The one code without a help attribute.
void VarAttrs_meter_installation_code(const item_context& c, IDDVariable* obj) {
    // This is the only call that pairs the empty help text with head_order::without_help.
    construction_code(c, obj, u"Meter Installation", u"", meter_installations, head_order::without_help);
}

void VarAttrs_drain_vent_material_code(const item_context& c, IDDVariable* obj) {
    construction_code(c, obj, u"Drain/Vent Material",
                      u"Construction material of a removable plug that exists on the flange type that can be opened "
                      u"temporarily to remove unwanted process from the sensor area.",
                      drain_vent_materials);
}

void VarAttrs_remote_seal_type_code(const item_context& c, IDDVariable* obj) {
    construction_code(c, obj, u"Seal Type",
                      u"Type of diaphragm seal connected to the field device. This field assumes if two remote seals "
                      u"are attached, they are the same type.",
                      remote_seal_types);
}

// Its handling comes before its classes; the flags it leaves are those of the others.
void VarAttrs_remote_seal_fill_fluid_code(const item_context& c, IDDVariable* obj) {
    // The head order is the only difference from the other construction codes. The label is the
    // same as module_fill_fluid_code's, but the value list is not.
    construction_code(c, obj, u"Fill Fluid", u"Fluid material in the remote seal.", remote_seal_fill_fluids,
                      head_order::handling_first);
}

void VarAttrs_remote_seal_isolator_material_code(const item_context& c, IDDVariable* obj) {
    construction_code(c, obj, u"Diaphragm Material",
                      u"The construction material of the remote seal isolating diaphragm. This field assumes that if "
                      u"two remote seals are installed, both have the same material.",
                      remote_seal_isolator_materials);
}

// The count shares the head of the other construction codes. Its list is the short one without
// 253.
void VarAttrs_number_of_remote_seals_code(const item_context& c, IDDVariable* obj) {
    construction_code(c, obj, u"Num of Remote Seals",
                      u"Physical quantity of the remote seals that are installed.",
                      remote_seal_counts);
}

void VarAttrs_module_fill_fluid_code(const item_context& c, IDDVariable* obj) {
    // Its label matches the remote seal's fill fluid, so the two variables differ only by name and
    // value list.
    module_code(c, obj, u"Fill Fluid", u"Fluid material in the sensor.", module_fill_fluids);
}

void VarAttrs_module_isolator_material_code(const item_context& c, IDDVariable* obj) {
    module_code(c, obj, u"Isolator Material",
                u"Construction material of a part of the module type that comes in contact with the process.",
                module_isolator_materials);
}

void VarAttrs_module_type_code(const item_context& c, IDDVariable* obj) {
    module_code(c, obj, u"Measurement Type",
                u"Type of measurement application this field device is intended to be used with.",
                module_types);
}

void VarAttrs_module_range_code(const item_context& c, IDDVariable* obj) {
    // Only ranges 0 to 5 carry a label.
    module_code(c, obj, u"Sensor Range", u"Pressure range number located on the side of the sensor.", module_ranges);
}

void VarAttrs_module_configuration_type_code(const item_context& c, IDDVariable* obj) {
    // This code is the one that comes last in the static data read, apart from the other module
    // codes.
    module_code(c, obj, u"Configuration",
                u"A manufacturer set field describing the functional configuration of the module assembly.",
                module_configuration_types);
}

void VarAttrs_device_lock_on(const item_context& c, IDDVariable* obj) {
    // The on and off values share lock_value's head and differ only in their one-entry list.
    lock_value(c, obj, lock_on);
}

void VarAttrs_device_lock_off(const item_context& c, IDDVariable* obj) {
    lock_value(c, obj, lock_off);
}

}  // namespace t88
