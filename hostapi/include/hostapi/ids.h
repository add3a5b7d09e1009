// Identifiers of this project's own choosing.
//
// The host's command and menu interfaces and classes below have no published identifier, so we chose
// these (random, version 4). They bind only our own host and library: a real host would use others.
// Every identifier that is not in this file is the host's or the library's published one.
#pragma once

#include "comrt/base.h"

namespace hostapi::project_ids {

// Interfaces.
inline constexpr comrt::IID IID_IDDTransactionList = comrt::guid("{C1CD547F-330E-4DA2-B359-429DAA89115C}");
inline constexpr comrt::IID IID_IDDTransaction = comrt::guid("{99D89778-858F-4653-AB5A-81504571C013}");
inline constexpr comrt::IID IID_IDDDataItemList = comrt::guid("{B8878B08-112C-404C-88C0-E20FF3F6BDC8}");
inline constexpr comrt::IID IID_IDDDataItem = comrt::guid("{3FF5F015-C5F7-461A-A9B7-80BCAA1B09F9}");
inline constexpr comrt::IID IID_IDDResponseCodeList = comrt::guid("{3C210871-8894-43AC-AC3A-29E1EAA8CA4A}");
inline constexpr comrt::IID IID_IDDResponseCode = comrt::guid("{BEE054A8-C097-4DFC-BD2F-C2BD1A86850E}");
inline constexpr comrt::IID IID_IDDMenuItemList = comrt::guid("{FB21FC60-9969-4085-8A67-8688D1AF1F80}");
inline constexpr comrt::IID IID_IDDMenuItem = comrt::guid("{2071C191-9257-4CDD-9B28-EDAA85ACA51A}");

// Creatable classes (each used through the interface of the same name with an I in front).
inline constexpr comrt::CLSID CLSID_DDTransaction = comrt::guid("{AC72AFC6-0D01-4AF4-A0CD-BD918A9DC9B3}");
inline constexpr comrt::CLSID CLSID_DDDataItemList = comrt::guid("{0B415BF2-AD74-41E2-B4B0-FAD9005F0A4E}");
inline constexpr comrt::CLSID CLSID_DDDataItem = comrt::guid("{4B0B9AF3-A1B6-489A-A219-0737A0249371}");
inline constexpr comrt::CLSID CLSID_DDResponseCodeList = comrt::guid("{89CED477-A7CA-40F4-89A8-C5940081FA5E}");
inline constexpr comrt::CLSID CLSID_DDResponseCode = comrt::guid("{4999E984-D8F6-4184-9B0B-88FD7BEE0861}");
inline constexpr comrt::CLSID CLSID_DDMenuItemList = comrt::guid("{E8CC3DA1-1A9A-45C4-B177-14D9E2323217}");
inline constexpr comrt::CLSID CLSID_DDMenuItem = comrt::guid("{12D6C8B3-CC65-4099-903C-1B915C06F8F3}");

}  // namespace hostapi::project_ids
