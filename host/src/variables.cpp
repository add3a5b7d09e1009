// Variables: the item, its class flags and type description, enumeration and bit-enumeration entries with
// their status and output classes, and the valid values of an index variable.
#include "classes.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

class index_value_list final : public list_object<index_value_list, IDDIndexValueList> {
public:
    static constexpr const char* interface_name = "IDDIndexValueList";
    const char* class_name() const override { return "DDIndexValueList"; }

    HRESULT Add(VARIANT* Value) override {
        // Every method in this file follows this line's pattern. The interface-qualified name and
        // the arguments go to call first, and a failing HRESULT is returned before anything is
        // stored, appended or answered.
        if (auto hr = call("IDDIndexValueList.Add", Value); failed(hr)) return hr;
        // Value is handed to append as the pointer it arrived as. The output-class list below
        // instead passes on the object its argument points to.
        return append(Value);
    }
};

class output_class final : public com_object<output_class, object, IDDOutputClass> {
public:
    const char* class_name() const override { return "DDOutputClass"; }

    HRESULT put_Flag(LONG* Flag, VARIANT_BOOL Value) override {
        // boolean{Value} wraps the VARIANT_BOOL only for call. store_flag gets the raw Value and
        // the output-class name table. status_class and class_flags use the same property name
        // Flag, each with its own table.
        if (auto hr = call("IDDOutputClass.put_Flag", Flag, boolean{Value}); failed(hr)) return hr;
        return store_flag("Flag", Flag, Value, names::output_class_flag);
    }
    HRESULT put_Kind(LONG Kind) override {
        if (auto hr = call("IDDOutputClass.put_Kind", Kind); failed(hr)) return hr;
        // Kind arrives by value, unlike Flag, and is stored with names::output_class_kind.
        return store("Kind", Kind, names::output_class_kind);
    }
};

class output_class_list final : public list_object<output_class_list, IDDOutputClassList> {
public:
    static constexpr const char* interface_name = "IDDOutputClassList";
    const char* class_name() const override { return "DDOutputClassList"; }

    HRESULT Add(IDDOutputClass** Entry) override {
        if (auto hr = call("IDDOutputClassList.Add", Entry); failed(hr)) return hr;
        // call runs before the null check, so a null Entry is still reported and then yields
        // E_POINTER without appending. Only the object *Entry points to is appended.
        return Entry ? append(*Entry) : E_POINTER;
    }
};

class status_class final : public com_object<status_class, object, IDDStatusClass> {
public:
    const char* class_name() const override { return "DDStatusClass"; }

    HRESULT get_OutputClasses(IDDOutputClassList** result) override {
        if (auto hr = call("IDDStatusClass.get_OutputClasses"); failed(hr)) return hr;
        // The getter and putref_OutputClasses share the property name OutputClasses, and
        // output_class_list is the type named for answer_or_new.
        return answer_or_new<output_class_list>("OutputClasses", result);
    }
    HRESULT putref_OutputClasses(IDDOutputClassList* List) override {
        if (auto hr = call("IDDStatusClass.putref_OutputClasses", List); failed(hr)) return hr;
        return store_object("OutputClasses", List);
    }
    HRESULT put_Flag(LONG* Flag, VARIANT_BOOL Value) override {
        if (auto hr = call("IDDStatusClass.put_Flag", Flag, boolean{Value}); failed(hr)) return hr;
        // Same property name and shape as output_class's put_Flag, but with
        // names::status_class_flag as the table.
        return store_flag("Flag", Flag, Value, names::status_class_flag);
    }
};

// The thirteen class flags of a variable (or of a bit); they show as {"DEVICE": true, ...}.
class class_flags final : public com_object<class_flags, object, IDDClassFlags> {
public:
    const char* class_name() const override { return "ClassFlags"; }

    HRESULT put_Flag(LONG* Flag, VARIANT_BOOL Value) override {
        if (auto hr = call("IDDClassFlags.put_Flag", Flag, boolean{Value}); failed(hr)) return hr;
        return store_flag("Flag", Flag, Value, names::class_flag);
    }
    void write_json(json_writer& w) const override {
        // If write_property reports false for Flag, an empty object is written instead, so the
        // output shows {} rather than no value at all.
        if (props().write_property(w, "Flag")) return;
        w.begin_object();
        w.end_object();
    }
};

class enum_value final : public com_object<enum_value, object, IDDEnumValue> {
public:
    const char* class_name() const override { return "DDEnumValue"; }

    HRESULT put_Value(LONG Value) override {
        if (auto hr = call("IDDEnumValue.put_Value", Value); failed(hr)) return hr;
        // The code stays on the entry itself. type_info's putref_EnumValue takes its own code
        // argument when it files the entry.
        return store("Value", Value);
    }
    HRESULT get_Description(BSTR* result) override {
        if (auto hr = call("IDDEnumValue.get_Description"); failed(hr)) return hr;
        // Description is the only property enum_value answers. It reads back what put_Description
        // stored.
        return answer("Description", result);
    }
    HRESULT put_Description(BSTR Text) override {
        if (auto hr = call("IDDEnumValue.put_Description", Text); failed(hr)) return hr;
        return store("Description", Text);
    }
    HRESULT put_Help(BSTR Text) override {
        if (auto hr = call("IDDEnumValue.put_Help", Text); failed(hr)) return hr;
        return store("Help", Text);
    }
};

class bit_enum_value final : public com_object<bit_enum_value, object, IDDBitEnumValue> {
public:
    const char* class_name() const override { return "DDBitEnumValue"; }

    HRESULT put_Value(LONG Mask) override {
        if (auto hr = call("IDDBitEnumValue.put_Value", Mask); failed(hr)) return hr;
        // Mask is stored under the property name Value, the same name enum_value uses for its
        // code.
        return store("Value", Mask);
    }
    HRESULT put_Description(BSTR Text) override {
        if (auto hr = call("IDDBitEnumValue.put_Description", Text); failed(hr)) return hr;
        return store("Description", Text);
    }
    HRESULT put_Help(BSTR Text) override {
        if (auto hr = call("IDDBitEnumValue.put_Help", Text); failed(hr)) return hr;
        return store("Help", Text);
    }
    HRESULT putref_ClassFlags(IDDClassFlags* ClassFlags) override {
        if (auto hr = call("IDDBitEnumValue.putref_ClassFlags", ClassFlags); failed(hr)) return hr;
        return store_object("ClassFlags", ClassFlags);
    }
    HRESULT get_StatusClass(IDDStatusClass** result) override {
        if (auto hr = call("IDDBitEnumValue.get_StatusClass"); failed(hr)) return hr;
        // answer_or_new is given status_class, the type that putref_StatusClass also stores under
        // StatusClass.
        return answer_or_new<status_class>("StatusClass", result);
    }
    HRESULT putref_StatusClass(IDDStatusClass* StatusClass) override {
        if (auto hr = call("IDDBitEnumValue.putref_StatusClass", StatusClass); failed(hr)) return hr;
        return store_object("StatusClass", StatusClass);
    }
    HRESULT putref_Actions(IDDItemRef* Action) override {
        if (auto hr = call("IDDBitEnumValue.putref_Actions", Action); failed(hr)) return hr;
        return store_object("Actions", Action);
    }
};

class type_info final : public com_object<type_info, object, IDDTypeInfo> {
public:
    const char* class_name() const override { return "DDTypeInfo"; }

    HRESULT put_Type(LONG* Type) override {
        if (auto hr = call("IDDTypeInfo.put_Type", Type); failed(hr)) return hr;
        // Of the setters in this class, only Type is stored with a name table,
        // names::variable_type. The others store the pointed-to value plainly.
        return store("Type", Type, names::variable_type);
    }
    HRESULT put_Size(SHORT* Size) override {
        if (auto hr = call("IDDTypeInfo.put_Size", Size); failed(hr)) return hr;
        return store("Size", Size);
    }
    HRESULT put_ArithmeticFlag(SHORT* Flag) override {
        if (auto hr = call("IDDTypeInfo.put_ArithmeticFlag", Flag); failed(hr)) return hr;
        return store("ArithmeticFlag", Flag);
    }
    HRESULT put_MinValue(LONG* Index, VARIANT* Value) override {
        if (auto hr = call("IDDTypeInfo.put_MinValue", Index, Value); failed(hr)) return hr;
        // Index goes to store ahead of Value, in the position where putref_EnumValue passes its
        // code. put_MaxValue does the same.
        return store("MinValue", Index, Value);
    }
    HRESULT put_MaxValue(LONG* Index, VARIANT* Value) override {
        if (auto hr = call("IDDTypeInfo.put_MaxValue", Index, Value); failed(hr)) return hr;
        return store("MaxValue", Index, Value);
    }
    HRESULT put_ScalingFactor(VARIANT* Value) override {
        if (auto hr = call("IDDTypeInfo.put_ScalingFactor", Value); failed(hr)) return hr;
        return store("ScalingFactor", Value);
    }
    HRESULT put_DisplayFormat(BSTR* Format) override {
        if (auto hr = call("IDDTypeInfo.put_DisplayFormat", Format); failed(hr)) return hr;
        return store("DisplayFormat", Format);
    }
    HRESULT put_EditFormat(BSTR* Format) override {
        if (auto hr = call("IDDTypeInfo.put_EditFormat", Format); failed(hr)) return hr;
        return store("EditFormat", Format);
    }
    HRESULT put_MaxEnumValue(LONG* Value) override {
        if (auto hr = call("IDDTypeInfo.put_MaxEnumValue", Value); failed(hr)) return hr;
        return store("MaxEnumValue", Value);
    }
    HRESULT put_MaxBitEnumValue(LONG* Mask) override {
        if (auto hr = call("IDDTypeInfo.put_MaxBitEnumValue", Mask); failed(hr)) return hr;
        return store("MaxBitEnumValue", Mask);
    }
    // No entry under the value: S_OK and no object.
    HRESULT get_EnumValue(LONG Value, IDispatch** result) override {
        if (auto hr = call("IDDTypeInfo.get_EnumValue", Value); failed(hr)) return hr;
        // Reads the EnumValues property that putref_EnumValue fills, with the same code. For
        // example, after putref_EnumValue(3, &e), get_EnumValue(3, &p) answers from that entry.
        return answer("EnumValues", Value, result);
    }
    HRESULT putref_EnumValue(LONG Value, IDDEnumValue** Entry) override {
        if (auto hr = call("IDDTypeInfo.putref_EnumValue", Value, Entry); failed(hr)) return hr;
        // The pointer-to-pointer is checked only after call. The object it points to, not the
        // pointer, is stored under the code Value.
        return Entry ? store_object("EnumValues", Value, *Entry) : E_POINTER;
    }
    HRESULT putref_BitEnumValue(LONG Mask, IDDBitEnumValue** Entry) override {
        if (auto hr = call("IDDTypeInfo.putref_BitEnumValue", Mask, Entry); failed(hr)) return hr;
        // BitEnumValues is filed the same way, by Mask. This class has no getter for it.
        return Entry ? store_object("BitEnumValues", Mask, *Entry) : E_POINTER;
    }
    // Never set: S_OK and no object.
    HRESULT get_IndexedArray(IDDReferenceArray** result) override {
        if (auto hr = call("IDDTypeInfo.get_IndexedArray"); failed(hr)) return hr;
        // Uses answer, not answer_or_new as get_IndexValues does, so this getter names no type to
        // produce.
        return answer("IndexedArray", result);
    }
    HRESULT putref_IndexedArray(IDDReferenceArray** Array) override {
        if (auto hr = call("IDDTypeInfo.putref_IndexedArray", Array); failed(hr)) return hr;
        return Array ? store_object("IndexedArray", *Array) : E_POINTER;
    }
    HRESULT get_IndexValues(IDDIndexValueList** result) override {
        if (auto hr = call("IDDTypeInfo.get_IndexValues"); failed(hr)) return hr;
        // answer_or_new is given index_value_list, the list whose Add appends VARIANTs.
        return answer_or_new<index_value_list>("IndexValues", result);
    }
    HRESULT putref_IndexValues(IDDIndexValueList** List) override {
        if (auto hr = call("IDDTypeInfo.putref_IndexValues", List); failed(hr)) return hr;
        return List ? store_object("IndexValues", *List) : E_POINTER;
    }
};

// A fresh variable holds its own class-flag set and type description (the library writes into them
// without giving new ones, except the type description of FLOAT and INTEGER variables).
class variable final : public item_object<variable, IDDVariable> {
public:
    static constexpr const char* interface_name = "IDDVariable";
    const char* class_name() const override { return "DDVariable"; }

    HRESULT get_ClassFlags(IDDClassFlags** result) override {
        if (auto hr = call("IDDVariable.get_ClassFlags"); failed(hr)) return hr;
        // answer_or_new is given class_flags. A variable reaches its flags through this getter,
        // while bit_enum_value takes a set through putref_ClassFlags.
        return answer_or_new<class_flags>("ClassFlags", result);
    }
    HRESULT put_ConstantUnit(BSTR Text) override {
        if (auto hr = call("IDDVariable.put_ConstantUnit", Text); failed(hr)) return hr;
        return store("ConstantUnit", Text);
    }
    HRESULT put_Help(BSTR Text) override {
        if (auto hr = call("IDDVariable.put_Help", Text); failed(hr)) return hr;
        return store("Help", Text);
    }
    HRESULT put_Label(BSTR Text) override {
        if (auto hr = call("IDDVariable.put_Label", Text); failed(hr)) return hr;
        return store("Label", Text);
    }
    HRESULT get_TypeInfo(IDDTypeInfo** result) override {
        if (auto hr = call("IDDVariable.get_TypeInfo"); failed(hr)) return hr;
        // get_TypeInfo and putref_TypeInfo share the property name TypeInfo, with type_info as the
        // type for answer_or_new.
        return answer_or_new<type_info>("TypeInfo", result);
    }
    HRESULT putref_TypeInfo(IDDTypeInfo* TypeInfo) override {
        if (auto hr = call("IDDVariable.putref_TypeInfo", TypeInfo); failed(hr)) return hr;
        return store_object("TypeInfo", TypeInfo);
    }
    HRESULT put_Handling(LONG* Flag, VARIANT_BOOL Value) override {
        if (auto hr = call("IDDVariable.put_Handling", Flag, boolean{Value}); failed(hr)) return hr;
        // Flag indexes the handling flags (HandlingFlag: WRITE 0, READ 1). The pair is stored with
        // names::handling_flag under Handling.
        return store_flag("Handling", Flag, Value, names::handling_flag);
    }
    // Its session's current value of the variable; VT_EMPTY when it has none.
    HRESULT get_Value(VARIANT* result) override {
        if (auto hr = call("IDDVariable.get_Value"); failed(hr)) return hr;
        // The null check follows call, so a null result is reported before E_POINTER is returned.
        if (!result) return E_POINTER;
        // Initialising first means the caller gets VT_EMPTY when there is no session.
        VariantInit(result);
        // guarded wraps the session lookup and current_value, and its HRESULT is what the caller
        // receives.
        return guarded([&] {
            if (auto* session = this->session()) session->current_value(*this, result);
        });
    }

    void write_members(json_writer& w) const override {
        // The base item's members are written first; Value, when present, comes after them.
        item::write_members(w);
        variant v;
        if (auto* session = this->session()) session->current_value(*this, &v);
        // A VT_EMPTY value leaves the Value key out entirely rather than writing an empty one.
        // This is the same case in which get_Value answers VT_EMPTY.
        if (v.vt == VT_EMPTY) return;
        w.key("Value");
        host::write_json(w, v);
    }
};

}  // namespace

std::span<const class_entry> variable_classes() {
    // A function-local static, built once, whose span stays valid after return. Each name matches
    // the class_name() of the class it creates, and class_flags is the one class in this file
    // without an entry.
    static const class_entry entries[] = {
        {CLSID_DDTypeInfo, "DDTypeInfo", create_instance<type_info>},
        {CLSID_DDEnumValue, "DDEnumValue", create_instance<enum_value>},
        {CLSID_DDBitEnumValue, "DDBitEnumValue", create_instance<bit_enum_value>},
        {CLSID_DDStatusClass, "DDStatusClass", create_instance<status_class>},
        {CLSID_DDOutputClassList, "DDOutputClassList", create_instance<output_class_list>},
        {CLSID_DDOutputClass, "DDOutputClass", create_instance<output_class>},
        {CLSID_DDIndexValueList, "DDIndexValueList", create_instance<index_value_list>},
        {CLSID_DDVariable, "DDVariable", create_instance<variable>},
    };
    return entries;
}

}  // namespace host
