// Everything of the host's object model that the library and our host share.
#pragma once

#include "hostapi/classes.h"
#include "hostapi/collections.h"
#include "hostapi/commands.h"
#include "hostapi/enums.h"
#include "hostapi/fwd.h"
#include "hostapi/ids.h"
#include "hostapi/kernel.h"
#include "hostapi/library_ids.h"
#include "hostapi/menus.h"
#include "hostapi/methods.h"
#include "hostapi/server.h"
#include "hostapi/standard_collection.h"
#include "hostapi/variables.h"

namespace hostapi::detail {

// A copied identifier would make QueryInterface or class creation answer for the wrong type.
inline constexpr comrt::GUID all_identifiers[] = {
    IKernelInformation::iid, _KernelInformation::iid, IDDDataModel::iid, _DDDataModel::iid,
    IDDKernel::iid, IDDComponentModel::iid, IDDItemTable::iid, IDDErrorReporter::iid, IDDItemRef::iid,
    IDDItemRefList::iid, IDDItem::iid, IDDVariable::iid, IDDTypeInfo::iid, IDDClassFlags::iid,
    IDDEnumValue::iid, IDDBitEnumValue::iid, IDDStatusClass::iid, IDDOutputClassList::iid,
    IDDOutputClass::iid, IDDIndexValueList::iid, IDDCollection::iid, IDDCollectionMemberList::iid,
    IDDCollectionMember::iid, IDDReferenceArray::iid, IDDArrayElementList::iid, IDDArrayElement::iid,
    IDDUnitRelation::iid, IDDRefreshRelation::iid, IDDReferenceList::iid, IDDEditDisplay::iid,
    IDDWriteAsOneRelation::iid, IDDCommand::iid, IDDTransactionList::iid, IDDTransaction::iid,
    IDDDataItemList::iid, IDDDataItem::iid, IDDResponseCodeList::iid, IDDResponseCode::iid, IDDMenu::iid,
    IDDMenuItemList::iid, IDDMenuItem::iid, IDDMethod::iid, IDDBuiltins::iid, IDDBuiltins2::iid,
    IDDByteArray::iid, _Collection::iid,
    CLSID_DDItemRef, CLSID_DDTypeInfo, CLSID_DDEnumValue, CLSID_DDBitEnumValue, CLSID_DDStatusClass,
    CLSID_DDOutputClassList, CLSID_DDOutputClass, CLSID_DDIndexValueList, CLSID_DDCollectionMemberList,
    CLSID_DDCollectionMember, CLSID_DDArrayElementList, CLSID_DDArrayElement, CLSID_DDReferenceList,
    CLSID_DDVariable, CLSID_DDCommand, CLSID_DDMenu, CLSID_DDMethod, CLSID_DDRefreshRelation,
    CLSID_DDUnitRelation, CLSID_DDReferenceArray, CLSID_DDCollection, CLSID_DDTransaction,
    CLSID_DDDataItemList, CLSID_DDDataItem, CLSID_DDResponseCodeList, CLSID_DDResponseCode,
    CLSID_DDMenuItemList, CLSID_DDMenuItem, CLSID_DDByteArray, CLSID_Collection,
    CLSID_KernelInformation, CLSID_DDDataModel,
    LIBID_DDCQRVH48150202, LIBID_DDCHartComps, LIBID_DDCHartTypes,
};

// Compares every pair of entries at compile time and returns false at the first equal pair;
// consteval forbids a run-time call, so the check costs nothing in the built program.
consteval bool all_distinct() {
    // Starting j at i + 1 visits each unordered pair once and never compares an entry with itself,
    // which would always match: for three entries the pairs are (0,1), (0,2) and (1,2).
    for (std::size_t i = 0; i < std::size(all_identifiers); ++i)
        for (std::size_t j = i + 1; j < std::size(all_identifiers); ++j)
            if (all_identifiers[i] == all_identifiers[j]) return false;
    // Reached only when no pair matched, so the static_assert below passes.
    return true;
}
// Interface, class and library identifiers sit in one list, so even an interface identifier that
// equals a class identifier stops the build of every file that includes this header; a new
// interface or class must be added to the list for the check to cover it.
static_assert(all_distinct(), "two host identifiers are the same");

}  // namespace hostapi::detail
