// Declarations of every item function of the catalogue. They are weak: a function that is not written yet
// resolves to null, and the dispatchers then leave the host's object untouched. Writing an item is adding
// its function; nothing else changes. Built with DD_REQUIRE_ALL_ITEMS they are strong, and a missing item
// function fails the link.
#pragma once

#include "frame/frame.h"

namespace t88 {

#ifdef DD_REQUIRE_ALL_ITEMS
#define DD_DECLARE(fn, type) [[gnu::visibility("hidden")]] type fn;
#else
#define DD_DECLARE(fn, type) [[gnu::weak, gnu::visibility("hidden")]] type fn;
#endif
#define DD_VARIABLE(name) DD_DECLARE(VarAttrs_##name, var_attrs_fn)
#define DD_COMMAND(name) DD_DECLARE(CmdAttrs_##name, cmd_attrs_fn)
#define DD_MENU(name) DD_DECLARE(MenuAttrs_##name, menu_attrs_fn)
#define DD_METHOD(name) DD_DECLARE(MethodAttrs_##name, method_attrs_fn) DD_DECLARE(MethodBody_##name, method_body_fn)
#define DD_RELATION_UNIT(name) DD_DECLARE(UnitSpecifier_##name, unit_specifier_fn)
#define DD_RELATION_REFRESH(name) DD_DECLARE(RefreshSpecifier_##name, refresh_specifier_fn)
#define DD_RELATION(kind, name) DD_RELATION_##kind(name)
#define DD_ARRAY(name) DD_DECLARE(ArrayAttrs_##name, array_attrs_fn)
#define DD_COLLECTION(name) DD_DECLARE(CollectionAttrs_##name, collection_attrs_fn)
#include "frame/catalogue.def"
#undef DD_RELATION_UNIT
#undef DD_RELATION_REFRESH
#undef DD_DECLARE

}  // namespace t88
