// The registration routines behind the eight Init operations.
#pragma once

#include "frame/frame.h"

namespace t88 {

// The host's objects for one registration call. RegisterCommands fails on a null CommandList and
// RegisterRelations on a null RelationList; the other routines never read either list.
struct registration_args {
    IDDComponentModel* ComponentModel;
    IDDItemRefList* CommandList;
    IDDItemRefList* RelationList;
};

// Registers one variable by name, on no list.
void RegisterVariable(IDDComponentModel* model, std::u16string_view name);
void RegisterVariables(const registration_args& a);
void RegisterCommands(const registration_args& a);
void RegisterCollections(const registration_args& a);
void RegisterMenus(const registration_args& a);
void RegisterEditDisplays(const registration_args& a);
void RegisterMethods(const registration_args& a);
void RegisterRelations(const registration_args& a);
void RegisterArrays(const registration_args& a);

}  // namespace t88
