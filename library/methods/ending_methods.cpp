// The three methods that close a procedure with one message: registered by other methods as abort methods,
// and runnable by name. No label of their own, no locals, one prompt each.
#include "frame/items.h"
#include "frame/method_runtime.h"

namespace t88 {

void MethodAttrs_method_complete(const item_context& c, IDDMethod* obj) { BuildMethodAttrs(c, obj, u""); }

void MethodBody_method_complete(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    method_run m(c, Name, Obj, InAbort);
    m.delay(1, u"Method Complete");
}

void MethodAttrs_method_cancelled(const item_context& c, IDDMethod* obj) { BuildMethodAttrs(c, obj, u""); }

void MethodBody_method_cancelled(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    method_run m(c, Name, Obj, InAbort);
    m.acknowledge(u"Method Cancelled.");
}

void MethodAttrs_return_to_auto(const item_context& c, IDDMethod* obj) { BuildMethodAttrs(c, obj, u""); }

void MethodBody_return_to_auto(const item_context& c, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) {
    method_run m(c, Name, Obj, InAbort);
    m.closing_loop_note();
}

}  // namespace t88
