// A variable, its type description, class flags, enumeration and bit-enumeration values with their
// status and output classes, and the valid values of an index variable. Operations in slot order.
//
// Flag setters take the flag's index by reference as a 32-bit integer and the value by value
// (VARIANT_TRUE sets, VARIANT_FALSE clears).
#pragma once

#include "hostapi/fwd.h"

namespace hostapi {

// Default interface of class DDVariable (created by registration).
struct IDDVariable : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{53E47713-8A46-4618-8BA4-F6BF4F85791C}");
    virtual comrt::HRESULT get_ClassFlags(IDDClassFlags** result) = 0;
    virtual comrt::HRESULT put_ConstantUnit(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT put_Help(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT put_Label(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT get_TypeInfo(IDDTypeInfo** result) = 0;
    virtual comrt::HRESULT putref_TypeInfo(IDDTypeInfo* TypeInfo) = 0;
    virtual comrt::HRESULT put_Handling(comrt::LONG* Flag, comrt::VARIANT_BOOL Value) = 0;  // HandlingFlag
    virtual comrt::HRESULT putref_ItemRef(IDDItemRef** Ref) = 0;
    virtual comrt::HRESULT get_GenericItem(IDDItem** result) = 0;
    virtual comrt::HRESULT get_Value(comrt::VARIANT* result) = 0;
};

// Default interface of class DDTypeInfo.
struct IDDTypeInfo : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{934F2C43-D1F5-4925-B7A6-BC9D4B35A663}");
    virtual comrt::HRESULT put_Type(comrt::LONG* Type) = 0;  // VariableType
    // Bytes, or characters for ASCII and PACKED_ASCII.
    virtual comrt::HRESULT put_Size(comrt::SHORT* Size) = 0;
    virtual comrt::HRESULT put_ArithmeticFlag(comrt::SHORT* Flag) = 0;
    virtual comrt::HRESULT put_MinValue(comrt::LONG* Index, comrt::VARIANT* Value) = 0;
    virtual comrt::HRESULT put_MaxValue(comrt::LONG* Index, comrt::VARIANT* Value) = 0;
    virtual comrt::HRESULT put_ScalingFactor(comrt::VARIANT* Value) = 0;
    virtual comrt::HRESULT put_DisplayFormat(comrt::BSTR* Format) = 0;
    virtual comrt::HRESULT put_EditFormat(comrt::BSTR* Format) = 0;
    virtual comrt::HRESULT put_MaxEnumValue(comrt::LONG* Value) = 0;
    virtual comrt::HRESULT put_MaxBitEnumValue(comrt::LONG* Mask) = 0;
    // The entry stored under that value: an object that answers IDDEnumValue.
    virtual comrt::HRESULT get_EnumValue(comrt::LONG Value, comrt::IDispatch** result) = 0;
    // Stores the entry under its value, in place of an earlier one.
    virtual comrt::HRESULT putref_EnumValue(comrt::LONG Value, IDDEnumValue** Entry) = 0;
    virtual comrt::HRESULT putref_BitEnumValue(comrt::LONG Mask, IDDBitEnumValue** Entry) = 0;
    virtual comrt::HRESULT get_IndexedArray(IDDReferenceArray** result) = 0;
    virtual comrt::HRESULT putref_IndexedArray(IDDReferenceArray** Array) = 0;
    virtual comrt::HRESULT get_IndexValues(IDDIndexValueList** result) = 0;
    virtual comrt::HRESULT putref_IndexValues(IDDIndexValueList** List) = 0;
};

// The thirteen class flags of a variable; never created by the library.
struct IDDClassFlags : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{5CC55F24-6F93-4BE8-A475-6DB710714EEA}");
    virtual comrt::HRESULT put_Flag(comrt::LONG* Flag, comrt::VARIANT_BOOL Value) = 0;  // ClassFlag
};

// Default interface of class DDEnumValue.
struct IDDEnumValue : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{4866107D-0C09-4B67-99E1-A6855464A12D}");
    virtual comrt::HRESULT put_Value(comrt::LONG Value) = 0;
    virtual comrt::HRESULT get_Description(comrt::BSTR* result) = 0;
    virtual comrt::HRESULT put_Description(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT put_Help(comrt::BSTR Text) = 0;
};

// Default interface of class DDBitEnumValue.
struct IDDBitEnumValue : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{109B4D45-C07A-419D-89F4-3415360DF3A0}");
    virtual comrt::HRESULT put_Value(comrt::LONG Mask) = 0;
    virtual comrt::HRESULT put_Description(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT put_Help(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT putref_ClassFlags(IDDClassFlags* ClassFlags) = 0;
    virtual comrt::HRESULT get_StatusClass(IDDStatusClass** result) = 0;
    virtual comrt::HRESULT putref_StatusClass(IDDStatusClass* StatusClass) = 0;
    virtual comrt::HRESULT putref_Actions(IDDItemRef* Action) = 0;
};

// Default interface of class DDStatusClass.
struct IDDStatusClass : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{C9BB3A6D-F289-4720-ABB4-BB1D373F64BB}");
    virtual comrt::HRESULT get_OutputClasses(IDDOutputClassList** result) = 0;
    virtual comrt::HRESULT putref_OutputClasses(IDDOutputClassList* List) = 0;
    virtual comrt::HRESULT put_Flag(comrt::LONG* Flag, comrt::VARIANT_BOOL Value) = 0;  // StatusClassFlag
};

// Default interface of class DDOutputClassList.
struct IDDOutputClassList : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{708DD2CC-B4DC-4355-89F8-AE6C4A2D5747}");
    virtual comrt::HRESULT Add(IDDOutputClass** Entry) = 0;  // appends
};

// Default interface of class DDOutputClass.
struct IDDOutputClass : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{BC0C6444-84BF-4A1C-B8E8-DF35669CBB39}");
    virtual comrt::HRESULT put_Flag(comrt::LONG* Flag, comrt::VARIANT_BOOL Value) = 0;  // OutputClassFlag
    virtual comrt::HRESULT put_Kind(comrt::LONG Kind) = 0;                               // OutputClassKind
};

// Default interface of class DDIndexValueList: the valid values of an index variable.
struct IDDIndexValueList : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{720A70A7-6CA6-47CD-9A77-F1C738E68D5D}");
    virtual comrt::HRESULT Add(comrt::VARIANT* Value) = 0;  // a VT_I2 element index; appends
};

}  // namespace hostapi
