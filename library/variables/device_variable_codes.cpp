// The index variables that name a device variable by its number: the four dynamic-variable codes, the
// device variable a command addresses and the device variable to trim. Each offers as valid values the
// indexes of its array as the host holds them at the moment of the request.
#include "frame/items.h"
#include "frame/variable.h"

namespace t88 {

namespace {

using enum ClassFlag;

// Holds everything that differs between the six code variables. Each one becomes a constant below
// and is passed whole to BuildDeviceVariableCode.
struct device_variable_code_item {
    text label;
    text help;
    // A single class flag per code: HART for the four dynamic-variable codes and LOCAL for the
    // command and trim codes.
    ClassFlag flag;
    // The array name is handed to type_index. It must match the name of an ArrayAttrs_ array, so
    // pvVariables here is built by ArrayAttrs_pvVariables.
    text indexed_array;
};

// Only the primary code indexes pvVariables, which holds pressure (0) and the scaled variable (2).
// The primary variable therefore cannot be mapped to code 1, 244 or 245, which the other three
// dynamic codes allow.
constexpr device_variable_code_item primary_variable_code{
    u"PV is|fr|VP est|de|PV ist|kt|.b.PV.e.ha",
    u"Primary Index into Dynamic Variables Array- An index location, that indicates which Field Device "
    u"dynamic variable has been mapped into the Primary Variable dynamic variable."
    u"|fr|Index primaire de groupe de variables dynamiques- Index indiquant à quelle variable dynamique "
    u"d'instrument correspond la variable dynamique primaire."
    u"|de|Erster Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche "
    u"dynamische Variable eines Feldgerätes eingetragen wurde als erste dynamische Variable.",
    HART, u"pvVariables"};

// The secondary, tertiary and quaternary codes all index mappableVariables, which is built from
// the same five-entry list as deviceVariables.
constexpr device_variable_code_item secondary_variable_code{
    u"SV is|fr|Var 2 est|de|SV ist|kt|.b.SV.e.ha",
    u"Secondary Index into Dynamic Variables Array- An index location, that indicates which Field Device "
    u"dynamic variable has been mapped into the Secondary Variable dynamic variable."
    u"|fr|Index secondaire de groupe de variables dynamiques- Index indiquant à quelle variable dynamique "
    u"d'instrument correspond la variable dynamique secondaire."
    u"|de|Zweiter Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche "
    u"dynamische Variable eines Feldgerätes eingetragen wurde als zweite dynamische Variable.",
    HART, u"mappableVariables"};

constexpr device_variable_code_item tertiary_variable_code{
    u"TV is|fr|Var 3 est|de|TV ist|kt|.b.TV.e.ha",
    u"Tertiary Index into Dynamic Variables Array- An index location, that indicates which Field Device "
    u"dynamic variable has been mapped into the Tertiary Variable dynamic variable."
    u"|fr|Index tertiaire de groupe de variables dynamiques- Index indiquant à quelle variable dynamique "
    u"d'instrument correspond la variable dynamique tertiaire."
    u"|de|Dritter Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche "
    u"dynamische Variable eines Feldgerätes eingetragen wurde als dritte dynamische Variable.",
    HART, u"mappableVariables"};

constexpr device_variable_code_item quaternary_variable_code{
    u"QV is|fr|Var 4 est|de|QV ist|kt|.b.QV.e.ha",
    u"Quaternary Index into Dynamic Variables Array- An index location, that indicates which Field Device "
    u"dynamic variable has been mapped into the Quaternary Variable dynamic variable."
    u"|fr|Index quatrième de groupe de variables dynamiques- Index indiquant à quelle variable dynamique "
    u"d'instrument correspond la variable dynamique quatrième."
    u"|de|Vierter Index in der Aufstellung dynamischer Variablen- ein Indexort, der anzeigt welche "
    u"dynamische Variable eines Feldgerätes eingetragen wurde als vierte dynamische Variable.",
    HART, u"mappableVariables"};

// LOCAL rather than HART. It indexes deviceVariables, the same array the burst slots and refresh
// relations reach through codes at run time.
constexpr device_variable_code_item device_variable_code{
    u"Device Variable",
    u"Index into Dynamic Variables Array- An index that identifies a Field Device Variable that is "
    u"dynamic with respect to time, with no user input."
    u"|fr|Index de groupe de variables dynamiques- Index identifiant une variable d'instrument qui varie "
    u"en fonction du temps sans intervention de l'utilisateur."
    u"|de|Index in Aufstellung dynamischer Variablen- ein Index zur Identifizierung einer Feldgeräte "
    u"Variablen, die ohne Zutun des Bedieners sich ändern kann.",
    LOCAL, u"deviceVariables"};

// trimVariables holds pressure alone, so 0 is the only valid value. This help has no translations.
constexpr device_variable_code_item device_variable_trim_code{
    u"Variable to trim",
    u"Device Variable Trim Code- An index that identifies a Field Device Variable that supports the trim "
    u"procedure.",
    LOCAL, u"trimVariables"};

// No handling block: none of them is written or read on its own.
void BuildDeviceVariableCode(const item_context& c, IDDVariable* obj, const device_variable_code_item& item) {
    // Every code variable is built by this one sequence. A change here applies to all six at once.
    var v(c, obj);
    v.label(item.label);
    v.help(item.help);
    // The braces make a one-element list, so each code gets exactly the one flag from its item.
    v.classes({item.flag});
    // One byte wide. The valid values are the indexes of the named array: for the primary code, 0
    // and 2; for the trim code, only 0.
    v.type_index(1, item.indexed_array);
}

}  // namespace

// Each entry point only selects its constant. A new code variable needs a new item, a wrapper like
// these and an existing array name.
void VarAttrs_primary_variable_code(const item_context& c, IDDVariable* obj) {
    BuildDeviceVariableCode(c, obj, primary_variable_code);
}

void VarAttrs_secondary_variable_code(const item_context& c, IDDVariable* obj) {
    BuildDeviceVariableCode(c, obj, secondary_variable_code);
}

void VarAttrs_tertiary_variable_code(const item_context& c, IDDVariable* obj) {
    BuildDeviceVariableCode(c, obj, tertiary_variable_code);
}

void VarAttrs_quaternary_variable_code(const item_context& c, IDDVariable* obj) {
    BuildDeviceVariableCode(c, obj, quaternary_variable_code);
}

void VarAttrs_device_variable_code(const item_context& c, IDDVariable* obj) {
    BuildDeviceVariableCode(c, obj, device_variable_code);
}

void VarAttrs_device_variable_trim_code(const item_context& c, IDDVariable* obj) {
    BuildDeviceVariableCode(c, obj, device_variable_trim_code);
}

}  // namespace t88
