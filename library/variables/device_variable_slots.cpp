// The eight device-variable code slots: index variables over `deviceVariables`, so their valid values are
// the array's element indexes as the host holds them at each request. Codes 1 to 4 are the slots of
// command 33; 5 to 8 are described alike.
#include "frame/items.h"
#include "frame/variable.h"

namespace t88 {

namespace {

void device_variable_slot(const item_context& c, IDDVariable* obj) {
    var v(c, obj);
    v.classes({ClassFlag::LOCAL});
    v.type_index(1, u"deviceVariables");
}

}  // namespace

void VarAttrs_device_variable_code_1(const item_context& c, IDDVariable* obj) { device_variable_slot(c, obj); }
void VarAttrs_device_variable_code_2(const item_context& c, IDDVariable* obj) { device_variable_slot(c, obj); }
void VarAttrs_device_variable_code_3(const item_context& c, IDDVariable* obj) { device_variable_slot(c, obj); }
void VarAttrs_device_variable_code_4(const item_context& c, IDDVariable* obj) { device_variable_slot(c, obj); }
void VarAttrs_device_variable_code_5(const item_context& c, IDDVariable* obj) { device_variable_slot(c, obj); }
void VarAttrs_device_variable_code_6(const item_context& c, IDDVariable* obj) { device_variable_slot(c, obj); }
void VarAttrs_device_variable_code_7(const item_context& c, IDDVariable* obj) { device_variable_slot(c, obj); }
void VarAttrs_device_variable_code_8(const item_context& c, IDDVariable* obj) { device_variable_slot(c, obj); }

}  // namespace t88
