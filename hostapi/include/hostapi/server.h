// The two interfaces that the library's classes implement for the host, and the classes' member-less
// default interfaces. Operations in slot order.
#pragma once

#include "hostapi/fwd.h"
#include "hostapi/library_ids.h"

namespace hostapi {

// Who the device is. All but GetExtMenuDescription are read-only properties.
struct IKernelInformation : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    // Listed in all_identifiers in hostapi.h, whose compile-time check rejects any duplicate; the
    // same holds for the other identifiers in this file.
    static constexpr comrt::IID iid = comrt::guid("{4D50156D-83C6-443F-9E64-EA9E2CF0CB36}");
    // Operations follow declaration order in the table, so inserting or moving one shifts every
    // later slot and the host would call the wrong operation.
    virtual comrt::HRESULT get_ManufacturerIcon(comrt::IPictureDisp** result) = 0;
    virtual comrt::HRESULT get_ManufacturerName(comrt::BSTR* result) = 0;
    virtual comrt::HRESULT get_DeviceIcon(comrt::IPictureDisp** result) = 0;
    virtual comrt::HRESULT get_DeviceName(comrt::BSTR* result) = 0;
    virtual comrt::HRESULT get_DeviceDescription(comrt::BSTR* result) = 0;
    virtual comrt::HRESULT get_ExternalHelpFile(comrt::BSTR* result) = 0;
    // Standard menu entries are looked up by MenuId and extension entries by a position Index;
    // both come back as a string.
    virtual comrt::HRESULT get_StdMenuEntry(comrt::LONG MenuId, comrt::BSTR* result) = 0;
    virtual comrt::HRESULT get_ExtMenuEntry(comrt::LONG Index, comrt::BSTR* result) = 0;
    // Unlike the get_ operations, it yields three values for one Index, each through its own
    // out-parameter.
    virtual comrt::HRESULT GetExtMenuDescription(comrt::LONG Index, comrt::LONG* ApplicationID, comrt::BSTR* Name,
                                                 comrt::BSTR* Description) = 0;
    virtual comrt::HRESULT get_ServerPath(comrt::BSTR* result) = 0;
    virtual comrt::HRESULT get_ServerName(comrt::BSTR* result) = 0;
    // A property, though its name reads like a method.
    virtual comrt::HRESULT get_GetLocalVersion(comrt::BSTR* result) = 0;
};

// Default interface of class KernelInformation: dual, no members of its own.
struct _KernelInformation : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    // Taken from library_ids.h; asking the class for this interface gives only the IDispatch
    // operations, since it adds none.
    static constexpr comrt::IID iid = IID_KernelInformationDefault;
};

// The device description. `Name` and `Obj` come by reference: the library writes into the object that
// `Obj` refers to and returns that object again as the result.
struct IDDDataModel : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{A2BFC9E3-753C-4753-9783-141CAB744611}");
    // Returns the standard collection, as _Collection is an alias of comrt::ICollection.
    virtual comrt::HRESULT GetCompilerAttrs(_Collection** result) = 0;

    // Each Init operation takes the same three arguments: the component model, whose get_Items
    // table holds registered items, and the two IDDItemRefList objects that the host owns, where
    // Add with Before 0 and After 0 appends a reference.
    virtual comrt::HRESULT InitVariables(IDDComponentModel* ComponentModel, IDDItemRefList* CommandList,
                                         IDDItemRefList* RelationList) = 0;
    virtual comrt::HRESULT InitCommands(IDDComponentModel* ComponentModel, IDDItemRefList* CommandList,
                                        IDDItemRefList* RelationList) = 0;
    virtual comrt::HRESULT InitCollections(IDDComponentModel* ComponentModel, IDDItemRefList* CommandList,
                                           IDDItemRefList* RelationList) = 0;
    virtual comrt::HRESULT InitMenus(IDDComponentModel* ComponentModel, IDDItemRefList* CommandList,
                                     IDDItemRefList* RelationList) = 0;
    virtual comrt::HRESULT InitEditDisplays(IDDComponentModel* ComponentModel, IDDItemRefList* CommandList,
                                            IDDItemRefList* RelationList) = 0;
    virtual comrt::HRESULT InitMethods(IDDComponentModel* ComponentModel, IDDItemRefList* CommandList,
                                       IDDItemRefList* RelationList) = 0;
    virtual comrt::HRESULT InitRelations(IDDComponentModel* ComponentModel, IDDItemRefList* CommandList,
                                         IDDItemRefList* RelationList) = 0;
    virtual comrt::HRESULT InitArrays(IDDComponentModel* ComponentModel, IDDItemRefList* CommandList,
                                      IDDItemRefList* RelationList) = 0;

    // The Compute operations share a shape: Kernel offers ResolveVariable, ResolveReferenceArray,
    // ResolveMethod, GetElement and GetMember for reaching other items, ComponentModel offers the
    // item table and error reporter, Name names the item, and Obj with result carry the object
    // being filled.
    virtual comrt::HRESULT ComputeArrayAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel,
                                             comrt::BSTR* Name, IDDReferenceArray** Obj,
                                             IDDReferenceArray** result) = 0;
    // Obj is an IDDCommand, whose transactions, data items and response codes are the interfaces
    // declared under Commands in fwd.h.
    virtual comrt::HRESULT ComputeCmdAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel, comrt::BSTR* Name,
                                           IDDCommand** Obj, IDDCommand** result) = 0;
    virtual comrt::HRESULT ComputeCollectionAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel,
                                                  comrt::BSTR* Name, IDDCollection** Obj,
                                                  IDDCollection** result) = 0;
    virtual comrt::HRESULT ComputeEditDisplayAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel,
                                                   comrt::BSTR* Name, IDDEditDisplay** Obj,
                                                   IDDEditDisplay** result) = 0;
    // Obj is an IDDMenu, whose setters are put_Label, putref_ItemRef and putref_Items.
    virtual comrt::HRESULT ComputeMenuAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel, comrt::BSTR* Name,
                                            IDDMenu** Obj, IDDMenu** result) = 0;
    // IDDMethod offers put_Label, put_Help and putref_ItemRef for the method's attributes.
    virtual comrt::HRESULT ComputeMethodAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel,
                                              comrt::BSTR* Name, IDDMethod** Obj, IDDMethod** result) = 0;
    // The two relation specifiers and the write-as-one specifier follow the same Obj-and-result
    // shape as the Attrs operations.
    virtual comrt::HRESULT ComputeRefreshSpecifier(IDDKernel* Kernel, IDDComponentModel* ComponentModel,
                                                   comrt::BSTR* Name, IDDRefreshRelation** Obj,
                                                   IDDRefreshRelation** result) = 0;
    virtual comrt::HRESULT ComputeUnitSpecifier(IDDKernel* Kernel, IDDComponentModel* ComponentModel,
                                                comrt::BSTR* Name, IDDUnitRelation** Obj,
                                                IDDUnitRelation** result) = 0;
    virtual comrt::HRESULT ComputeVarAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel, comrt::BSTR* Name,
                                           IDDVariable** Obj, IDDVariable** result) = 0;
    virtual comrt::HRESULT ComputeWriteAsOneSpecifier(IDDKernel* Kernel, IDDComponentModel* ComponentModel,
                                                      comrt::BSTR* Name, IDDWriteAsOneRelation** Obj,
                                                      IDDWriteAsOneRelation** result) = 0;

    // Has no result parameter, and InAbort comes by pointer; Obj is the generic IDDItem, the same
    // type that IDDComponentModel::GetBuiltins takes together with a Name to produce the run's
    // built-in functions.
    virtual comrt::HRESULT ExecuteMethodBody(IDDKernel* Kernel, IDDComponentModel* ComponentModel, comrt::BSTR* Name,
                                             IDDItem** Obj, comrt::VARIANT_BOOL* InAbort) = 0;
    // Validity operations answer with a VARIANT_BOOL rather than returning Obj again.
    virtual comrt::HRESULT ComputeMethodValidity(IDDKernel* Kernel, IDDComponentModel* ComponentModel,
                                                 comrt::BSTR* Name, IDDMethod** Obj,
                                                 comrt::VARIANT_BOOL* result) = 0;
    // Has the same signature as ComputeVarAttrs, so only the slot tells the two apart; swapping
    // their declarations would swap which one the host calls.
    virtual comrt::HRESULT ComputeVarType(IDDKernel* Kernel, IDDComponentModel* ComponentModel, comrt::BSTR* Name,
                                          IDDVariable** Obj, IDDVariable** result) = 0;
    virtual comrt::HRESULT ComputeVarValidity(IDDKernel* Kernel, IDDComponentModel* ComponentModel,
                                              comrt::BSTR* Name, IDDVariable** Obj, comrt::VARIANT_BOOL* result) = 0;
};

// Default interface of class DDDataModel: dual, no members of its own.
struct _DDDataModel : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    // Taken from library_ids.h and, like _KernelInformation, adds no operations to IDispatch.
    static constexpr comrt::IID iid = IID_DDDataModelDefault;
};

}  // namespace hostapi
