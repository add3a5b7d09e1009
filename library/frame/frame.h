// What every part of the library shares: the host's interfaces, the runtime's tools, and the context an
// item function receives.
#pragma once

#include <string_view>

#include "comrt/comrt.h"
#include "hostapi/hostapi.h"

namespace t88 {

using namespace hostapi;
using comrt::BSTR;
using comrt::bstr;
using comrt::check;
using comrt::check_pointer;
using comrt::com_ptr;
using comrt::HRESULT;
using comrt::LONG;
using comrt::SHORT;
using comrt::variant;
using comrt::VARIANT;
using comrt::VARIANT_BOOL;

// The two objects every request hands down to the item function; the frame holds its own references to
// both for the length of the request.
struct item_context {
    IDDKernel* Kernel;
    IDDComponentModel* ComponentModel;
};

// Item functions write into the host's object and throw comrt::hresult_error when a host call fails.
using var_attrs_fn = void(const item_context&, IDDVariable* Obj);
using cmd_attrs_fn = void(const item_context&, IDDCommand* Obj);
using menu_attrs_fn = void(const item_context&, IDDMenu* Obj);
using method_attrs_fn = void(const item_context&, IDDMethod* Obj);
using unit_specifier_fn = void(const item_context&, IDDUnitRelation* Obj);
using refresh_specifier_fn = void(const item_context&, IDDRefreshRelation* Obj);
using array_attrs_fn = void(const item_context&, IDDReferenceArray* Obj);
using collection_attrs_fn = void(const item_context&, IDDCollection* Obj);
// A method body reads Name and InAbort and never writes them.
using method_body_fn = void(const item_context&, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort);

// Runs the body of the named method, if there is one (the entry through which method bodies also start
// their abort methods).
void DispatchMethodBody(const item_context& ctx, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort);

// Any address inside this library, by which the runtime finds the library's file and resources.
const void* module_address();

}  // namespace t88
