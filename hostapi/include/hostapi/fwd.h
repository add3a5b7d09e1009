// Forward declarations of every host interface, so that each header can name the others.
#pragma once

#include "comrt/unknown.h"
#include "comrt/variant.h"

namespace comrt {
struct IPictureDisp;  // comrt/picture.h
struct ICollection;   // comrt/collection.h: the standard collection
}

namespace hostapi {

// The library's server interfaces.
struct IKernelInformation;
struct _KernelInformation;
struct IDDDataModel;
struct _DDDataModel;

// Kernel, component model and item bookkeeping.
struct IDDKernel;
struct IDDComponentModel;
struct IDDItemTable;
struct IDDErrorReporter;
struct IDDItemRef;
struct IDDItemRefList;
struct IDDItem;

// Variables.
struct IDDVariable;
struct IDDTypeInfo;
struct IDDClassFlags;
struct IDDEnumValue;
struct IDDBitEnumValue;
struct IDDStatusClass;
struct IDDOutputClassList;
struct IDDOutputClass;
struct IDDIndexValueList;

// Collections, reference arrays, relations and the two kinds the description does not use.
struct IDDCollection;
struct IDDCollectionMemberList;
struct IDDCollectionMember;
struct IDDReferenceArray;
struct IDDArrayElementList;
struct IDDArrayElement;
struct IDDUnitRelation;
struct IDDRefreshRelation;
struct IDDReferenceList;
struct IDDEditDisplay;
struct IDDWriteAsOneRelation;

// Commands.
struct IDDCommand;
struct IDDTransactionList;
struct IDDTransaction;
struct IDDDataItemList;
struct IDDDataItem;
struct IDDResponseCodeList;
struct IDDResponseCode;

// Menus.
struct IDDMenu;
struct IDDMenuItemList;
struct IDDMenuItem;

// Methods.
struct IDDMethod;
struct IDDBuiltins;
struct IDDBuiltins2;
struct IDDByteArray;
using _Collection = comrt::ICollection;

}  // namespace hostapi
