// A method as an item, the built-in functions of a method run and the run's status buffer.
#pragma once

#include "hostapi/fwd.h"

namespace hostapi {

// Default interface of class DDMethod (created by registration).
struct IDDMethod : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{1298B72F-778F-4C42-A474-5E869F3D1ACD}");
    virtual comrt::HRESULT put_Label(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT put_Help(comrt::BSTR Text) = 0;
    virtual comrt::HRESULT putref_ItemRef(IDDItemRef** Ref) = 0;
    virtual comrt::HRESULT get_GenericItem(IDDItem** result) = 0;
};

// The built-in functions of one method run (from IDDComponentModel.GetBuiltins).
//
// The host's function table has more slots than the library calls; each operation stands at its byte
// offset in the table's 32-bit layout (noted after it), and the slots between hold placeholders so that
// the order is kept. Strings go by value. `Ids` is the no-ids value (VT_I2 0) or a prompt id array
// (VT_BYREF|VT_ARRAY|VT_I4); `Local` of get_local_var_value is VT_BYREF|VT_R4 and is written through.
// get_AbortMethods yields an object enumerated through IDispatch::Invoke with DISPID_NEWENUM, whose
// items answer IDDItemRef.
struct IDDBuiltins : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{5AFF905E-32F9-4CDA-B077-3DC1C6A0B9C7}");
    virtual comrt::HRESULT reserved_slot_0x1c() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x20() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x24() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x28() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT get_Aborted(comrt::VARIANT_BOOL* result) = 0;  // 0x2c
    virtual comrt::HRESULT reserved_slot_0x30() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT get_AbortMethods(comrt::IDispatch** result) = 0;  // 0x34
    virtual comrt::HRESULT reserved_slot_0x38() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT SetResponseMaskHandling1(comrt::BYTE Mask, comrt::LONG Action) = 0;  // 0x3c
    virtual comrt::HRESULT SetResponseHandling1(comrt::LONG Action) = 0;  // 0x40
    virtual comrt::HRESULT SetResponseHandling2(comrt::LONG Action) = 0;  // 0x44
    virtual comrt::HRESULT reserved_slot_0x48() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x4c() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x50() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT SetResponseMaskHandling2(comrt::BYTE Mask, comrt::LONG Action) = 0;  // 0x54
    virtual comrt::HRESULT SetResponseHandling3(comrt::LONG Action) = 0;  // 0x58
    virtual comrt::HRESULT reserved_slot_0x5c() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT SetResponseHandling4(comrt::LONG Action) = 0;  // 0x60
    virtual comrt::HRESULT reserved_slot_0x64() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x68() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT acknowledge(comrt::BSTR Prompt, comrt::VARIANT* Ids, comrt::LONG* result) = 0;  // 0x6c
    virtual comrt::HRESULT add_abort_method(comrt::BSTR MethodName, comrt::VARIANT_BOOL* result) = 0;  // 0x70
    virtual comrt::HRESULT reserved_slot_0x74() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT AssignFloat(comrt::BSTR VariableName, float Value, comrt::VARIANT_BOOL* result) = 0;  // 0x78
    virtual comrt::HRESULT reserved_slot_0x7c() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x80() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x84() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x88() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT delay(comrt::SHORT Seconds, comrt::BSTR Prompt, comrt::VARIANT* Ids) = 0;  // 0x8c
    virtual comrt::HRESULT reserved_slot_0x90() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x94() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x98() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT display_response_status(comrt::SHORT Command, comrt::SHORT Code) = 0;  // 0x9c
    virtual comrt::HRESULT reserved_slot_0xa0() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0xa4() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0xa8() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT fassign(comrt::BSTR VariableName, float Value, comrt::VARIANT_BOOL* result) = 0;  // 0xac
    virtual comrt::HRESULT reserved_slot_0xb0() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0xb4() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0xb8() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT fvar_value(comrt::BSTR VariableName, double* result) = 0;  // 0xbc
    virtual comrt::HRESULT get_dev_var_value(comrt::BSTR Prompt, comrt::VARIANT* Ids, comrt::BSTR VariableName, comrt::LONG* result) = 0;  // 0xc0
    virtual comrt::HRESULT reserved_slot_0xc4() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT get_local_var_value(comrt::BSTR Prompt, comrt::VARIANT* Ids, comrt::VARIANT* Local, comrt::LONG* result) = 0;  // 0xc8
    virtual comrt::HRESULT reserved_slot_0xcc() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0xd0() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT iassign(comrt::BSTR VariableName, comrt::SHORT Value, comrt::VARIANT_BOOL* result) = 0;  // 0xd4
    virtual comrt::HRESULT reserved_slot_0xd8() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0xdc() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0xe0() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT ivar_value(comrt::BSTR VariableName, comrt::SHORT* result) = 0;  // 0xe4
    virtual comrt::HRESULT reserved_slot_0xe8() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0xec() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0xf0() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0xf4() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0xf8() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0xfc() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT process_abort() = 0;  // 0x100
    virtual comrt::HRESULT reserved_slot_0x104() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT remove_abort_method(comrt::BSTR MethodName, comrt::VARIANT_BOOL* result) = 0;  // 0x108
    virtual comrt::HRESULT remove_all_abort_methods() = 0;  // 0x10c
    virtual comrt::HRESULT reserved_slot_0x110() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT save_values(comrt::LONG* result) = 0;  // 0x114
    virtual comrt::HRESULT select_from_list(comrt::BSTR Prompt, comrt::VARIANT* Ids, comrt::BSTR Options, comrt::LONG* result) = 0;  // 0x118
    virtual comrt::HRESULT send(comrt::SHORT Command, IDDByteArray** Status, comrt::LONG* result) = 0;  // 0x11c
    virtual comrt::HRESULT send_command(comrt::SHORT Command, comrt::LONG* result) = 0;  // 0x120
    virtual comrt::HRESULT reserved_slot_0x124() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT send_trans(comrt::SHORT Command, comrt::SHORT Transaction, IDDByteArray** Status, comrt::LONG* result) = 0;  // 0x128
    virtual comrt::HRESULT reserved_slot_0x12c() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT GetVariableId(comrt::BSTR VariableName, comrt::SHORT* result) = 0;  // 0x130
    virtual comrt::HRESULT reserved_slot_0x134() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x138() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x13c() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT SetLocals(_Collection** Locals) = 0;  // 0x140
};

// Second interface of the builtins object: asked for and held for the run, never called.
struct IDDBuiltins2 : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{01E31822-B09F-4258-ACF4-70C3459032B8}");
};

// Default interface of class DDByteArray: the status buffer; byte 0 holds the last response code.
// Laid out like IDDBuiltins: operations at their 32-bit byte offsets, placeholders between.
struct IDDByteArray : comrt::IDispatch {
    using base_interface = comrt::IDispatch;
    static constexpr comrt::IID iid = comrt::guid("{E89BA353-53C6-4EFB-8F96-E8B5B987449C}");
    virtual comrt::HRESULT reserved_slot_0x1c() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT put_Size(comrt::SHORT Size) = 0;  // 0x20
    virtual comrt::HRESULT reserved_slot_0x24() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT reserved_slot_0x28() { return comrt::E_NOTIMPL; }
    virtual comrt::HRESULT get_Item(comrt::SHORT Index, comrt::BYTE* result) = 0;  // 0x2c
};

}  // namespace hostapi
