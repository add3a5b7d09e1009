/*
 * Reads variable values, compares them with constants under VARIANT rules, and walks run-time
 * references from a reference array through member and element steps. Every lookup builds a fresh
 * item reference or fetches the host object again, so each result reflects the host at the moment
 * of the call. A reference that reaches nothing, or reaches an item of the wrong kind, is reported
 * with a "path:line,column" position, and resolution goes on. A failing host call ends the request
 * through check. ResolveReferenceName is a narrower form of the same walk that returns a
 * variable's name or a marker string.
 */
#include "frame/references.h"

#include <cstdio>

namespace t88 {

namespace {

// The host's objects of the request, at the moment the library calls them: a host that gave none ends the
// request there with E_POINTER, as a failing call would.
IDDKernel& kernel(const item_context& ctx) { return *check_pointer(ctx.Kernel); }
IDDComponentModel& model(const item_context& ctx) { return *check_pointer(ctx.ComponentModel); }

// Fetches an item's own reference. An item that reports success but gives no reference ends the
// request, so callers can use the result directly.
com_ptr<IDDItemRef> item_ref_of(IDDItem* item) {
    com_ptr<IDDItemRef> ref;
    check(item->get_ItemRef(ref.put()));
    check_pointer(ref.get());
    return ref;
}

LONG kind_of(IDDItemRef* ref) {
    LONG kind = -1;
    check(ref->get_Kind(&kind));
    return kind;
}

variant index_value(const item_context& ctx, const reference_step& s) {
    if (s.kind == reference_step::form::constant_index) return variant(s.constant);
    return ReadVariableValue(ctx, s.name);
}

// The kind test of a place: MENU_ENTRY reads the kind four times before it compares.
bool kind_accepted(IDDItemRef* ref, ReferenceCheck test) {
    if (test == ReferenceCheck::MENU_ENTRY) {
        // All four reads happen before any comparison, so the host is asked for the kind four
        // times even when the first read already matches VARIABLE.
        LONG k[4];
        for (auto& x : k) x = kind_of(ref);
        return k[0] == value_of(ItemKind::VARIABLE) || k[1] == value_of(ItemKind::MENU) ||
               k[2] == value_of(ItemKind::EDIT_DISPLAY) || k[3] == value_of(ItemKind::METHOD);
    }
    return kind_of(ref) == value_of(ItemKind::VARIABLE);
}

text kind_message(ReferenceCheck test) {
    switch (test) {
    case ReferenceCheck::VARIABLE: return must_be_variable;
    case ReferenceCheck::VARIABLES: return must_be_variables;
    case ReferenceCheck::MENU_ENTRY: return must_be_menu_entry;
    case ReferenceCheck::NONE: break;
    }
    // NONE has no message and is never reached from ResolveItemReference, which skips the kind
    // test for NONE.
    return {};
}

}  // namespace

com_ptr<IDDVariable> ResolveVariable(const item_context& ctx, text variable) {
    auto ref = NewItemRef(variable, ItemKind::VARIABLE);
    IDDItemRef* raw = ref.get();
    com_ptr<comrt::IDispatch> found;
    // The kernel takes the reference as a pointer to its raw pointer; ref stays alive across the
    // call, which keeps raw valid.
    check(kernel(ctx).ResolveVariable(&raw, found.put()));
    return found.as<IDDVariable>();
}

com_ptr<IDDReferenceArray> ResolveArray(const item_context& ctx, text array) {
    auto ref = NewItemRef(array, ItemKind::REFERENCE_ARRAY);
    IDDItemRef* raw = ref.get();
    com_ptr<comrt::IDispatch> found;
    check(kernel(ctx).ResolveReferenceArray(&raw, found.put()));
    return found.as<IDDReferenceArray>();
}

variant ReadVariableValue(const item_context& ctx, text variable) {
    auto var = ResolveVariable(ctx, variable);
    variant value;
    check(var->get_Value(value.put()));
    return value;
}

truth compare(const VARIANT& value, comparison op, SHORT constant) {
    variant right(constant);
    HRESULT r = comrt::VarCmp(&value, &right);
    // VarCmp gives VARCMP_NULL when either side is NULL. It is tested before check(r), so it
    // becomes truth::null rather than a comparison outcome.
    if (r == comrt::VARCMP_NULL) return truth::null;
    check(r);
    // Example: value 7, op greater, constant 3: VarCmp yields VARCMP_GT, which equals wanted, so
    // the result is yes; with op less the same comparison gives no.
    HRESULT wanted = op == comparison::equal ? comrt::VARCMP_EQ : op == comparison::greater ? comrt::VARCMP_GT
                                                                                            : comrt::VARCMP_LT;
    return r == wanted ? truth::yes : truth::no;
}

truth any_of(std::initializer_list<truth> operands) {
    // Example: {no, null, no} gives null, {null, yes} gives yes, and an empty list gives no.
    truth result = truth::no;
    for (truth t : operands) {
        if (t == truth::yes) return truth::yes;
        if (t == truth::null) result = truth::null;
    }
    return result;
}

std::u16string reference_message(const source_position& at, text message) {
    char numbers[16];
    std::snprintf(numbers, sizeof numbers, "%4d,%3d", at.line, at.column);
    std::u16string out(at.path);
    out += u':';
    // The digits, spaces, comma and minus sign are all ASCII, so widening each char keeps its
    // value.
    for (const char* p = numbers; *p; ++p) out += static_cast<char16_t>(*p);
    out += u": ";
    out += message;
    return out;
}

void ReportReferenceError(const item_context& ctx, text message) {
    com_ptr<IDDErrorReporter> reporter;
    check(model(ctx).get_ErrorReporter(reporter.put()));
    check_pointer(reporter.get());
    bstr m(message);
    BSTR raw = m.get();
    check(reporter->ReportError(&raw));
}

com_ptr<IDDItemRef> NewItemRef(text name, ItemKind kind) {
    auto ref = comrt::create<IDDItemRef>(CLSID_DDItemRef);
    bstr n(name);
    BSTR raw = n.get();
    LONG k = value_of(kind);
    check(ref->Init(&raw, &k));
    return ref;
}

resolved_item ResolveItemReference(const item_context& ctx, const runtime_reference& r, ReferenceCheck test) {
    com_ptr<IDDItem> current;
    {
        auto array = ResolveArray(ctx, r.array);
        check(array->get_GenericItem(current.put()));
        check_pointer(current.get());
    }
    // Once a step reaches nothing, the later steps are not tried, but each one still reports at
    // its own position. With three steps and nothing after the first, three reports are made.
    for (std::uint8_t i = 0; i < r.count; ++i) {
        const reference_step& s = r.steps[i];
        if (current) {
            com_ptr<IDDItem> next;
            if (s.kind == reference_step::form::member) {
                com_ptr<IDDCollection> collection;
                check(current->get_Collection(collection.put()));
                variant name(s.name);
                IDDCollection* raw = collection.get();
                check(kernel(ctx).GetMember(&raw, &name, next.put()));
            } else {
                variant index = index_value(ctx, s);
                com_ptr<IDDReferenceArray> array;
                check(current->get_ReferenceArray(array.put()));
                // An item that is no array has no element: the step reaches nothing, and the kernel is never
                // handed an empty array.
                IDDReferenceArray* raw = array.get();
                // With no array, next stays empty, and the report below fires for this step.
                if (raw) check(kernel(ctx).GetElement(&raw, &index, next.put()));
            }
            current = next ? next.as<IDDItem>() : nullptr;
        }
        if (!current) ReportReferenceError(ctx, reference_message(r.position_of(s), evaluates_to_nothing));
    }
    resolved_item result;
    // The kind test runs only on an item that was reached and only when the place imposes one. A
    // rejected kind leaves ref empty, but the item is still returned.
    if (current && test != ReferenceCheck::NONE) {
        auto ref = item_ref_of(current.get());
        if (kind_accepted(ref.get(), test))
            result.ref = ref;
        else
            ReportReferenceError(ctx, reference_message(r.where, kind_message(test)));
    }
    result.item = std::move(current);
    return result;
}

std::u16string ResolveReferenceName(const item_context& ctx, IDDBuiltins* builtins, text array, text index_variable,
                                    text member_name, const source_position& element, const source_position& whole) {
    const std::u16string nothing = u"!Nothing!";
    com_ptr<IDDReferenceArray> arr;
    {
        auto ref = NewItemRef(array, ItemKind::REFERENCE_ARRAY);
        IDDItemRef* raw = ref.get();
        com_ptr<comrt::IDispatch> found;
        check(kernel(ctx).ResolveReferenceArray(&raw, found.put()));
        // A missing array or element returns the marker without a report; only the collection and
        // member checks below report.
        if (!found) return nothing;
        arr = found.as<IDDReferenceArray>();
    }
    bstr index_name(index_variable);
    SHORT index_value = 0;
    // The index comes from the builtins' ivar_value, not from a variable read, and is passed to
    // the kernel as a 16-bit VARIANT.
    check(check_pointer(builtins)->ivar_value(index_name.get(), &index_value));
    variant index(index_value);
    com_ptr<IDDItem> element_item;
    {
        IDDReferenceArray* raw = arr.get();
        com_ptr<IDDItem> found;
        check(kernel(ctx).GetElement(&raw, &index, found.put()));
        if (!found) return nothing;
        element_item = found.as<IDDItem>();
    }
    if (kind_of(item_ref_of(element_item.get()).get()) != value_of(ItemKind::COLLECTION)) {
        ReportReferenceError(ctx, reference_message(element, must_be_collections));
        return nothing;
    }
    com_ptr<IDDCollection> collection;
    check(element_item->get_Collection(collection.put()));
    if (!collection) return nothing;
    collection = collection.as<IDDCollection>();
    com_ptr<IDDItem> member_item;
    {
        variant name(member_name);
        IDDCollection* raw = collection.get();
        com_ptr<IDDItem> found;
        check(kernel(ctx).GetMember(&raw, &name, found.put()));
        if (!found) {
            ReportReferenceError(ctx, reference_message(whole, evaluates_to_nothing));
            return nothing;
        }
        member_item = found.as<IDDItem>();
    }
    if (kind_of(item_ref_of(member_item.get()).get()) != value_of(ItemKind::VARIABLE)) {
        ReportReferenceError(ctx, reference_message(whole, must_be_Variable));
        return nothing;
    }
    bstr name;
    // The name is read through a third fetch of the member's reference, after the fetch used for
    // the kind test.
    check(item_ref_of(member_item.get())->get_Name(name.put()));
    return std::u16string(name.view());
}

}  // namespace t88
