// Identifiers of the library's own type library and classes, and of the host's two type libraries.
#pragma once

#include "comrt/base.h"

namespace hostapi {

// The library's type library `DDCQRVH48150202`, version 1.0, locale 0x0409.
inline constexpr comrt::GUID LIBID_DDCQRVH48150202 = comrt::guid("{5E1D7C20-3B44-4A8F-9D02-6C71B0E3A915}");
inline constexpr unsigned short LIBVER_DDCQRVH48150202_MAJOR = 1;
inline constexpr unsigned short LIBVER_DDCQRVH48150202_MINOR = 0;

// Class `KernelInformation` and its default (member-less, dual) interface `_KernelInformation`.
inline constexpr comrt::CLSID CLSID_KernelInformation = comrt::guid("{0B6F2D91-7E35-4C08-A1D4-92E5F3C7B604}");
inline constexpr comrt::IID IID_KernelInformationDefault = comrt::guid("{7D90B3E4-2C61-4F5A-B8E2-05A4D16C9F37}");

// Class `DDDataModel` and its default (member-less, dual) interface `_DDDataModel`.
inline constexpr comrt::CLSID CLSID_DDDataModel = comrt::guid("{E3A05C72-19D8-4B6E-8F41-3D27C9A0E851}");
inline constexpr comrt::IID IID_DDDataModelDefault = comrt::guid("{9C2E47A1-D053-4B19-86FA-E2B7305D14C8}");

// The host's component library: IKernelInformation, IDDDataModel, IDDKernel, IDDComponentModel. Version 0.24.
inline constexpr comrt::GUID LIBID_DDCHartComps = comrt::guid("{5E86A626-92F9-11D4-80F3-00E0291221F9}");
inline constexpr unsigned short LIBVER_DDCHartComps_MAJOR = 0;
inline constexpr unsigned short LIBVER_DDCHartComps_MINOR = 24;

// The host's type library of the item interfaces and IDDItemRefList. Version 0.20.
inline constexpr comrt::GUID LIBID_DDCHartTypes = comrt::guid("{016E9347-5C94-11D4-80BA-00E0291221F9}");
inline constexpr unsigned short LIBVER_DDCHartTypes_MAJOR = 0;
inline constexpr unsigned short LIBVER_DDCHartTypes_MINOR = 20;

}  // namespace hostapi
