// Must not compile: an item function whose name matches no item of the catalogue (the variable is
// pressure_value) would otherwise build and link, and the item would silently stay unanswered.
#include "frame/items.h"

namespace t88 {

void VarAttrs_pressure_Value(const item_context&, IDDVariable*) {}

}  // namespace t88
