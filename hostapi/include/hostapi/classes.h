// Class identifiers of the host classes that the library creates (29), each used through its default
// interface, and of the component runtime's standard collection.
#pragma once

#include <iterator>

#include "comrt/base.h"
#include "hostapi/ids.h"

namespace hostapi {

// Item references, type descriptions and enumeration values.
inline constexpr comrt::CLSID CLSID_DDItemRef = comrt::guid("{65488EEC-01BE-11D5-8151-00E0291221F9}");
inline constexpr comrt::CLSID CLSID_DDTypeInfo = comrt::guid("{113218AE-E4F5-41FB-8F48-9D6186873ACA}");
inline constexpr comrt::CLSID CLSID_DDEnumValue = comrt::guid("{AD90D09D-C162-4D73-878E-5A69FAA9CC54}");
inline constexpr comrt::CLSID CLSID_DDBitEnumValue = comrt::guid("{62D8F59F-49B1-4BEE-A37D-77E7A4290722}");
inline constexpr comrt::CLSID CLSID_DDStatusClass = comrt::guid("{796D8C3C-ECE0-413E-9AD8-5500E9F6B970}");
inline constexpr comrt::CLSID CLSID_DDOutputClassList = comrt::guid("{B2184AC2-6953-4F5C-8538-A2024689E659}");
inline constexpr comrt::CLSID CLSID_DDOutputClass = comrt::guid("{356CDFC9-73C3-4006-B036-00CF8C332B00}");
inline constexpr comrt::CLSID CLSID_DDIndexValueList = comrt::guid("{9B497CAB-4981-43A0-BC81-AF4EB809BEAB}");

// Members, elements and relation sides.
inline constexpr comrt::CLSID CLSID_DDCollectionMemberList = comrt::guid("{4469DF0B-86F4-46C4-9268-AA6B98007E1D}");
inline constexpr comrt::CLSID CLSID_DDCollectionMember = comrt::guid("{0D421E5D-A704-4336-A2A0-46954B691A64}");
inline constexpr comrt::CLSID CLSID_DDArrayElementList = comrt::guid("{5C38D006-B8E9-47C6-92D7-6BD6A02ABB1B}");
inline constexpr comrt::CLSID CLSID_DDArrayElement = comrt::guid("{A735CAD4-A5E8-4EDA-BEC2-BF8784B4EF7C}");
inline constexpr comrt::CLSID CLSID_DDReferenceList = comrt::guid("{783E1629-A8B3-47BD-8EB0-2741B691899A}");

// The item classes that registration creates, one object per item.
inline constexpr comrt::CLSID CLSID_DDVariable = comrt::guid("{9439C1CD-5332-4AA2-B705-0C7CE8D76C5C}");
inline constexpr comrt::CLSID CLSID_DDCommand = comrt::guid("{7FE08CD9-8894-42E4-A37C-0BBC3F9039AC}");
inline constexpr comrt::CLSID CLSID_DDMenu = comrt::guid("{895D9BBF-60CF-43B4-99AC-1D859886F197}");
inline constexpr comrt::CLSID CLSID_DDMethod = comrt::guid("{8FF1A18B-9D0C-4492-ABCD-C386B04BE0D0}");
inline constexpr comrt::CLSID CLSID_DDRefreshRelation = comrt::guid("{96B5A483-EC4D-49DD-930F-7C717C321345}");
inline constexpr comrt::CLSID CLSID_DDUnitRelation = comrt::guid("{774D5FC1-422A-4C3B-B535-29AEDE3560E5}");
inline constexpr comrt::CLSID CLSID_DDReferenceArray = comrt::guid("{BE1E614C-0FA8-4638-B34B-10CA56119801}");
inline constexpr comrt::CLSID CLSID_DDCollection = comrt::guid("{C39E2F1C-0733-40A0-BE6F-4AAFCD6ED4A4}");

// Commands and menus: no published identifiers, ours (ids.h).
inline constexpr comrt::CLSID CLSID_DDTransaction = project_ids::CLSID_DDTransaction;
inline constexpr comrt::CLSID CLSID_DDDataItemList = project_ids::CLSID_DDDataItemList;
inline constexpr comrt::CLSID CLSID_DDDataItem = project_ids::CLSID_DDDataItem;
inline constexpr comrt::CLSID CLSID_DDResponseCodeList = project_ids::CLSID_DDResponseCodeList;
inline constexpr comrt::CLSID CLSID_DDResponseCode = project_ids::CLSID_DDResponseCode;
inline constexpr comrt::CLSID CLSID_DDMenuItemList = project_ids::CLSID_DDMenuItemList;
inline constexpr comrt::CLSID CLSID_DDMenuItem = project_ids::CLSID_DDMenuItem;

// The status buffer of method bodies.
inline constexpr comrt::CLSID CLSID_DDByteArray = comrt::guid("{C9D4A58F-145C-48BC-86C2-70F89035F427}");

// The component runtime's standard collection (interface `_Collection`), not a host class.
inline constexpr comrt::CLSID CLSID_Collection = comrt::guid("{A4C4671C-499F-101B-BB78-00AA00383CBB}");

// Every class above that belongs to the host, in the order above.
inline constexpr comrt::CLSID host_classes[] = {
    CLSID_DDItemRef,          CLSID_DDTypeInfo,         CLSID_DDEnumValue,       CLSID_DDBitEnumValue,
    CLSID_DDStatusClass,      CLSID_DDOutputClassList,  CLSID_DDOutputClass,     CLSID_DDIndexValueList,
    CLSID_DDCollectionMemberList, CLSID_DDCollectionMember, CLSID_DDArrayElementList, CLSID_DDArrayElement,
    CLSID_DDReferenceList,    CLSID_DDVariable,         CLSID_DDCommand,         CLSID_DDMenu,
    CLSID_DDMethod,           CLSID_DDRefreshRelation,  CLSID_DDUnitRelation,    CLSID_DDReferenceArray,
    CLSID_DDCollection,       CLSID_DDTransaction,      CLSID_DDDataItemList,    CLSID_DDDataItem,
    CLSID_DDResponseCodeList, CLSID_DDResponseCode,     CLSID_DDMenuItemList,    CLSID_DDMenuItem,
    CLSID_DDByteArray,
};
static_assert(std::size(host_classes) == 29, "the library creates objects of 29 host classes");

}  // namespace hostapi
