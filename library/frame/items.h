// Declarations of every item function that is written, expanded from the item catalogue.
#pragma once

#include "frame/frame.h"

namespace t88 {

#define DD_DECLARE_built(fn, type) type fn;
#define DD_DECLARE_none(fn, type)
#define DD_VARIABLE(name, attrs) DD_DECLARE_##attrs(VarAttrs_##name, var_attrs_fn)
#define DD_COMMAND(name, attrs) DD_DECLARE_##attrs(CmdAttrs_##name, cmd_attrs_fn)
#define DD_MENU(name, attrs) DD_DECLARE_##attrs(MenuAttrs_##name, menu_attrs_fn)
#define DD_METHOD(name, attrs, body) \
    DD_DECLARE_##attrs(MethodAttrs_##name, method_attrs_fn) DD_DECLARE_##body(MethodBody_##name, method_body_fn)
#define DD_RELATION_UNIT(name, spec) DD_DECLARE_##spec(UnitSpecifier_##name, unit_specifier_fn)
#define DD_RELATION_REFRESH(name, spec) DD_DECLARE_##spec(RefreshSpecifier_##name, refresh_specifier_fn)
#define DD_RELATION(kind, name, spec) DD_RELATION_##kind(name, spec)
#define DD_ARRAY(name, attrs) DD_DECLARE_##attrs(ArrayAttrs_##name, array_attrs_fn)
#define DD_COLLECTION(name, attrs) DD_DECLARE_##attrs(CollectionAttrs_##name, collection_attrs_fn)
#include "frame/catalogue.def"
#undef DD_RELATION_UNIT
#undef DD_RELATION_REFRESH
#undef DD_DECLARE_built
#undef DD_DECLARE_none

}  // namespace t88
