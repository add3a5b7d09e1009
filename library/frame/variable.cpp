/*
 * Implements the var builder methods, which write a variable's label, help, unit, class and
 * handling flags, type description, enumeration values and bits onto the host's IDDVariable,
 * passing each returned HRESULT to check. Every type step fetches the variable's current type
 * description anew through type_info, so call order matters: type_float and type_integer attach a
 * fresh description first, and later format, range, enum and bit steps write into whichever
 * description is attached at that moment. Labels taken from another variable come through
 * variable_view, which resolves the name through the context and reads the host's computed
 * variable. Each bit gets its help, null actions and classes, and optional status class in
 * finish_bit, and is stored under its mask only at the end.
 */
#include "frame/variable.h"

#include <algorithm>
#include <string>

namespace t88 {

namespace {

// The count of class flags ResetClassFlags clears, one index at a time from 0 to 12.
constexpr LONG class_flag_count = 13;

// The bstr holds the converted text until the setter, called through the member pointer, returns.
void put_text(HRESULT (IDDVariable::*op)(BSTR), IDDVariable* obj, text t) {
    bstr s(t);
    check((obj->*op)(s.get()));
}

// CopyEnumLabel's lookup, steps 2 to 5: the table (or source) variable as the host computed it.
com_ptr<IDDVariable> variable_view(const item_context& ctx, text name) {
    auto var = ResolveVariable(ctx, name);
    com_ptr<IDDItem> item;
    check(var->get_GenericItem(item.put()));
    com_ptr<comrt::IDispatch> view;
    // get_Variable yields an IDispatch; check_pointer rejects a null item before this call and a
    // null view before the cast to IDDVariable.
    check(check_pointer(item.get())->get_Variable(view.put()));
    check_pointer(view.get());
    return view.as<IDDVariable>();
}

// A value copied into a label is one text in whatever language its author wrote it: a bar in it would be
// read as the start of a language marker and split the text, so each bar becomes a broken bar (U+00A6).
std::u16string single_piece(text value) {
    // The view is read-only, so the text is copied before replacing; for example "A|B" becomes
    // "A¦B" and every other character is kept.
    std::u16string out(value);
    std::ranges::replace(out, u'|', u'\u00A6');
    return out;
}

}  // namespace

void var::label(text t) { put_text(&IDDVariable::put_Label, obj_, t); }
void var::help(text t) { put_text(&IDDVariable::put_Help, obj_, t); }
void var::constant_unit(text t) { put_text(&IDDVariable::put_ConstantUnit, obj_, t); }

// put_Flag takes the index by pointer, so the loop counter itself is handed over on each step.
void var::ResetClassFlags(IDDClassFlags* flags) {
    for (LONG i = 0; i < class_flag_count; ++i) check(flags->put_Flag(&i, comrt::VARIANT_FALSE));
}

void var::classes(std::initializer_list<ClassFlag> flags) {
    {
        // The scope releases the flag set used for the reset before any class is set.
        com_ptr<IDDClassFlags> set;
        check(obj_->get_ClassFlags(set.put()));
        ResetClassFlags(check_pointer(set.get()));
    }
    // The flag set is fetched again for each class, so each put_Flag writes into the set the
    // variable holds at that moment; an empty list leaves all thirteen flags cleared.
    for (ClassFlag f : flags) {
        com_ptr<IDDClassFlags> set;
        check(obj_->get_ClassFlags(set.put()));
        LONG index = value_of(f);
        check(check_pointer(set.get())->put_Flag(&index, comrt::VARIANT_TRUE));
    }
}

void var::ResetHandlingFlags() {
    for (HandlingFlag f : {HandlingFlag::WRITE, HandlingFlag::READ}) {
        LONG index = value_of(f);
        check(obj_->put_Handling(&index, comrt::VARIANT_FALSE));
    }
}

void var::set_handling(handling_flags flags) {
    // Only true is ever written here, so a flag not listed keeps whatever state it had before;
    // handling and handling_when run the reset first for that reason.
    for (HandlingFlag f : flags) {
        LONG index = value_of(f);
        check(obj_->put_Handling(&index, comrt::VARIANT_TRUE));
    }
}

// For example, read_only after an earlier read_write leaves READ set and WRITE cleared.
void var::handling(handling_flags flags) {
    ResetHandlingFlags();
    set_handling(flags);
}

// Every step of the TYPE block works on the type description the variable holds at that moment.
com_ptr<IDDTypeInfo> var::type_info() {
    // A null description ends the build through check_pointer rather than reaching a later setter.
    com_ptr<IDDTypeInfo> t;
    check(obj_->get_TypeInfo(t.put()));
    check_pointer(t.get());
    return t;
}

// Attaches a newly created type description by reference in place of the one the variable held, so
// all later TYPE steps write into the new one.
void var::new_type_info() {
    auto t = comrt::create<IDDTypeInfo>(CLSID_DDTypeInfo);
    check(obj_->putref_TypeInfo(t.get()));
}

// put_Type takes the code by pointer, hence the local copy.
void var::put_type(VariableType type) {
    LONG code = value_of(type);
    check(type_info()->put_Type(&code));
}

void var::put_size(SHORT size) { check(type_info()->put_Size(&size)); }

// Scaling factor 1, display and edit format "%G", arithmetic flag 0; a display_format or
// edit_format call made after the type step overwrites these formats.
void var::SetNumericDefaults() {
    scaling_factor(variant(SHORT(1)));
    display_format(u"%G");
    edit_format(u"%G");
    SHORT arithmetic = 0;
    check(type_info()->put_ArithmeticFlag(&arithmetic));
}

// No size is written for a float.
void var::type_float() {
    new_type_info();
    put_type(VariableType::FLOAT);
    SetNumericDefaults();
}

void var::type_integer(SHORT size) {
    new_type_info();
    put_type(VariableType::INTEGER);
    put_size(size);
    SetNumericDefaults();
}

// No new description is attached here: the type code and size go into the description the variable
// already holds.
void var::type_unsigned(SHORT size) {
    put_type(VariableType::UNSIGNED_INTEGER);
    put_size(size);
    SetNumericDefaults();
}

// highest_value is written as the largest enumeration value of the type.
void var::type_enumerated(SHORT size, LONG highest_value) {
    put_type(VariableType::ENUMERATED);
    put_size(size);
    check(type_info()->put_MaxEnumValue(&highest_value));
}

void var::type_bit_enumerated(SHORT size, LONG highest_mask) {
    put_type(VariableType::BIT_ENUMERATED);
    put_size(size);
    check(type_info()->put_MaxBitEnumValue(&highest_mask));
}

// The size comes before the index values, which CollectIndexValues takes from the named array.
void var::type_index(SHORT size, text indexed_array) {
    put_type(VariableType::INDEX);
    put_size(size);
    CollectIndexValues(indexed_array);
}

void var::type_ascii(SHORT characters) {
    put_type(VariableType::ASCII);
    put_size(characters);
}

void var::type_packed_ascii(SHORT characters) {
    put_type(VariableType::PACKED_ASCII);
    put_size(characters);
}

void var::type_date(SHORT size) {
    put_type(VariableType::DATE);
    put_size(size);
}

// The bstr in f keeps the text alive while the setter reads it through a pointer to the raw
// handle.
void var::display_format(text format) {
    bstr f(format);
    BSTR raw = f.get();
    check(type_info()->put_DisplayFormat(&raw));
}

void var::edit_format(text format) {
    bstr f(format);
    BSTR raw = f.get();
    check(type_info()->put_EditFormat(&raw));
}

// The setter takes a non-const pointer, so the factor is copied into a local variant.
void var::scaling_factor(const variant& factor) {
    variant v(factor);
    check(type_info()->put_ScalingFactor(&v));
}

// The bound is written at position 0 of the minimum values.
void var::min_value(const variant& value) {
    variant v(value);
    LONG index = 0;
    check(type_info()->put_MinValue(&index, &v));
}

void var::max_value(const variant& value) {
    variant v(value);
    LONG index = 0;
    check(type_info()->put_MaxValue(&index, &v));
}

// The entry is keyed by its own value in the current type description.
void var::store_enum_value(LONG value, IDDEnumValue* entry) { check(type_info()->putref_EnumValue(value, &entry)); }

void var::enum_value(LONG value, text label, text help) {
    auto e = comrt::create<IDDEnumValue>(CLSID_DDEnumValue);
    check(e->put_Value(value));
    bstr l(label), h(help);
    check(e->put_Description(l.get()));
    check(e->put_Help(h.get()));
    store_enum_value(value, e.get());
}

// The label of `value` in the enumeration of the table variable, as the host holds it now.
bstr var::copied_label(LONG value, text table) {
    // The table's current type description supplies the entry for this value; a missing entry
    // comes back null and check_pointer rejects it, so the copy never yields an empty label
    // silently.
    auto view = variable_view(ctx_, table);
    com_ptr<IDDTypeInfo> types;
    check(view->get_TypeInfo(types.put()));
    com_ptr<comrt::IDispatch> found;
    check(check_pointer(types.get())->get_EnumValue(value, found.put()));
    check_pointer(found.get());
    auto entry = found.as<IDDEnumValue>();
    bstr label;
    check(entry->get_Description(label.put()));
    return label;
}

void var::copy_enum_label(LONG value, text table) {
    auto e = comrt::create<IDDEnumValue>(CLSID_DDEnumValue);
    check(e->put_Value(value));
    bstr label = copied_label(value, table);
    bstr none(u"");
    check(e->put_Description(label.get()));
    check(e->put_Help(none.get()));
    store_enum_value(value, e.get());
}

void var::copy_label_from_value(LONG value, text source) {
    auto e = comrt::create<IDDEnumValue>(CLSID_DDEnumValue);
    check(e->put_Value(value));
    // The source's current value is turned into text by VariantToString; for example a value
    // reading "1|2" becomes the label "1¦2".
    auto view = variable_view(ctx_, source);
    variant current;
    check(view->get_Value(current.put()));
    bstr text_value;
    check(comrt::VariantToString(&current, text_value.put()));
    bstr label(single_piece(text_value.view()));
    bstr none(u"");
    check(e->put_Description(label.get()));
    check(e->put_Help(none.get()));
    store_enum_value(value, e.get());
}

void var::bit_value(LONG mask, text label, text help, const status_class* status) {
    auto b = comrt::create<IDDBitEnumValue>(CLSID_DDBitEnumValue);
    check(b->put_Value(mask));
    bstr l(label);
    check(b->put_Description(l.get()));
    finish_bit(mask, b.get(), help, status);
}

// copied_label looks the mask up with get_EnumValue, so the table's enumeration entry whose value
// equals the mask supplies the label.
void var::copy_bit_label(LONG mask, text table, const status_class* status) {
    auto b = comrt::create<IDDBitEnumValue>(CLSID_DDBitEnumValue);
    check(b->put_Value(mask));
    bstr l = copied_label(mask, table);
    check(b->put_Description(l.get()));
    finish_bit(mask, b.get(), u"", status);
}

// AddBitEnumValue from the help on: no action, no class, the status class with its output classes and flags,
// then the bit stored under its mask.
void var::finish_bit(LONG mask, IDDBitEnumValue* b, text help, const status_class* status) {
    bstr h(help);
    check(b->put_Help(h.get()));
    check(b->putref_Actions(nullptr));
    check(b->putref_ClassFlags(nullptr));
    // Without a status the bit's status class is set to null.
    if (!status) {
        check(b->putref_StatusClass(nullptr));
    } else {
        // The new status class and its list are the bit's once handed over; nothing here keeps them.
        check(b->putref_StatusClass(comrt::create<IDDStatusClass>(CLSID_DDStatusClass).get()));
        {
            // The status class is read back from the bit and given a new, empty output class list.
            com_ptr<IDDStatusClass> current;
            check(b->get_StatusClass(current.put()));
            auto list = comrt::create<IDDOutputClassList>(CLSID_DDOutputClassList);
            check(check_pointer(current.get())->putref_OutputClasses(list.get()));
        }
        // Both output-class flags are written explicitly, false included; the status class and its
        // list are fetched from the bit again for each Add.
        for (const output_class& oc : status->outputs) {
            auto o = comrt::create<IDDOutputClass>(CLSID_DDOutputClass);
            check(o->put_Kind(value_of(oc.kind)));
            LONG first = value_of(OutputClassFlag::output_class_flag_0);
            LONG second = value_of(OutputClassFlag::output_class_flag_1);
            check(o->put_Flag(&first, oc.flag0 ? comrt::VARIANT_TRUE : comrt::VARIANT_FALSE));
            check(o->put_Flag(&second, oc.flag1 ? comrt::VARIANT_TRUE : comrt::VARIANT_FALSE));
            com_ptr<IDDStatusClass> current;
            check(b->get_StatusClass(current.put()));
            com_ptr<IDDOutputClassList> list;
            check(check_pointer(current.get())->get_OutputClasses(list.put()));
            IDDOutputClass* raw = o.get();
            check(check_pointer(list.get())->Add(&raw));
        }
        // Only the listed status flags are set true; none is cleared here.
        for (StatusClassFlag f : status->flags) {
            com_ptr<IDDStatusClass> current;
            check(b->get_StatusClass(current.put()));
            LONG index = value_of(f);
            check(check_pointer(current.get())->put_Flag(&index, comrt::VARIANT_TRUE));
        }
    }
    // The bit is stored under its mask after all of its parts are set; b is passed by address.
    check(type_info()->putref_BitEnumValue(mask, &b));
}

// Links the named array into the type description, attaches a new empty index value list, then
// walks the linked array's elements and appends each element's index to that list in enumeration
// order, so elements indexed 0, 1 and 2 give the values 0, 1, 2.
void var::CollectIndexValues(text indexed_array) {
    com_ptr<IDDItem> generic;
    {
        // The scope releases the resolved array once its generic item is held.
        auto array = ResolveArray(ctx_, indexed_array);
        check(array->get_GenericItem(generic.put()));
        check_pointer(generic.get());
    }
    {
        auto types = type_info();
        com_ptr<IDDReferenceArray> array;
        check(generic->get_ReferenceArray(array.put()));
        IDDReferenceArray* raw = array.get();
        check(types->putref_IndexedArray(&raw));
    }
    {
        auto types = type_info();
        auto values = comrt::create<IDDIndexValueList>(CLSID_DDIndexValueList);
        IDDIndexValueList* raw = values.get();
        check(types->putref_IndexValues(&raw));
    }
    com_ptr<comrt::IEnumVARIANT> elements;
    {
        com_ptr<IDDReferenceArray> array;
        // Elements are read from the array as now linked in the type description.
        check(type_info()->get_IndexedArray(array.put()));
        com_ptr<IDDArrayElementList> list;
        check(check_pointer(array.get())->get_Elements(list.put()));
        check(comrt::GetEnumerator(check_pointer(list.get()), elements.put()));
    }
    for (;;) {
        variant element;
        comrt::ULONG fetched = 0;
        // Any result other than S_OK, or a fetch of zero elements, ends the loop, so an array
        // without elements leaves the list empty.
        HRESULT hr = check(elements->Next(1, element.put(), &fetched));
        if (hr != comrt::S_OK || fetched != 1) break;
        // An element that is not an object, or is a null object, stops the build with a
        // type-mismatch error.
        if ((element.vt != comrt::VT_DISPATCH && element.vt != comrt::VT_UNKNOWN) || !element.punkVal)
            throw comrt::hresult_error(comrt::DISP_E_TYPEMISMATCH);
        auto e = com_ptr<comrt::IUnknown>::copy(element.punkVal).as<IDDArrayElement>();
        auto types = type_info();
        com_ptr<IDDIndexValueList> list;
        check(types->get_IndexValues(list.put()));
        SHORT index = 0;
        check(e->get_Index(&index));
        variant v(index);
        check(check_pointer(list.get())->Add(&v));
    }
}

}  // namespace t88
