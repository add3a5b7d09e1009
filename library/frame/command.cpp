/*
 * Writes a command's attributes into the host's object: its number, its operation, one transaction
 * and a new response-code list. Each data item and response code is built as a new host object,
 * then handed to a list that is fetched back from its owner just before the add. BuildCmdAttrs
 * runs these steps in one fixed order for a constant command description.
 */
#include "frame/command.h"

namespace t88 {

void cmd::number(SHORT n) { check(obj_->put_Number(n)); }

void cmd::operation(CommandOperation op) { check(obj_->put_Operation(value_of(op))); }

void cmd::transaction(SHORT number, std::span<const data_item> request, std::span<const data_item> reply) {
    auto t = comrt::create<IDDTransaction>(CLSID_DDTransaction);
    check(t->put_Number(number));
    // The new request list must be in place before add_items, which reaches it again through
    // get_Request; the same holds for the reply below.
    check(t->putref_Request(comrt::create<IDDDataItemList>(CLSID_DDDataItemList).get()));
    add_items(t.get(), &IDDTransaction::get_Request, request);
    check(t->putref_Reply(comrt::create<IDDDataItemList>(CLSID_DDDataItemList).get()));
    add_items(t.get(), &IDDTransaction::get_Reply, reply);
    com_ptr<IDDTransactionList> list;
    check(obj_->get_Transactions(list.put()));
    IDDTransaction* raw = t.get();
    // Add takes the address of an interface pointer, so the raw pointer is first copied into a
    // local.
    check(check_pointer(list.get())->Add(&raw));
}

// Each item goes in at the front, so the items are added from the last to the first.
void cmd::add_items(IDDTransaction* t, list_getter list, std::span<const data_item> items) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) AddDataItem(t, list, *it);
}

void cmd::AddDataItem(IDDTransaction* t, list_getter list, const data_item& d) {
    auto item = comrt::create<IDDDataItem>(CLSID_DDDataItem);
    // Both the named and the run-time forms are written as reference items; only the constant form
    // is a constant.
    LONG kind = value_of(d.kind == data_item::form::constant ? DataItemKind::DATA_ITEM_CONSTANT
                                                             : DataItemKind::DATA_ITEM_REFERENCE);
    check(item->put_Kind(&kind));
    if (d.kind == data_item::form::constant) {
        variant v(d.value);
        check(item->put_Value(v));
    } else {
        // A run-time reference that did not resolve to a variable has been reported; the item goes on
        // without a reference.
        com_ptr<IDDItemRef> ref = d.kind == data_item::form::variable
                                      ? NewItemRef(d.variable, ItemKind::VARIABLE)
                                      : ResolveItemReference(ctx_, d.runtime, ReferenceCheck::VARIABLE).ref;
        IDDItemRef* raw = ref.get();
        check(item->putref_Reference(&raw));
        check(item->put_Mask(d.mask));
        // Either qualifier sets INFO; only info_index adds INDEX, so INDEX is never set without
        // INFO.
        if (d.qualifiers != data_item::qualifier::none) check(item->put_Info(comrt::VARIANT_TRUE));
        if (d.qualifiers == data_item::qualifier::info_index) check(item->put_Index(comrt::VARIANT_TRUE));
    }
    com_ptr<IDDDataItemList> items;
    check((t->*list)(items.put()));
    IDDDataItem* raw = item.get();
    LONG before = 1, after = 0;
    check(check_pointer(items.get())->Add(&raw, &before, &after));
}

void cmd::response_codes(std::span<const response_code> codes) {
    check(obj_->putref_ResponseCodes(comrt::create<IDDResponseCodeList>(CLSID_DDResponseCodeList).get()));
    for (const response_code& c : codes) AddResponseCode(c);
}

void cmd::AddResponseCode(const response_code& c) {
    auto code = comrt::create<IDDResponseCode>(CLSID_DDResponseCode);
    check(code->put_Value(c.value));
    check(code->put_Type(value_of(c.type)));
    bstr description(c.description);
    check(code->put_Description(description.get()));
    // Every response code gets an empty help; only the value, type and description come from the
    // table.
    bstr help(u"");
    check(code->put_Help(help.get()));
    com_ptr<IDDResponseCodeList> list;
    check(obj_->get_ResponseCodes(list.put()));
    IDDResponseCode* raw = code.get();
    check(check_pointer(list.get())->Add(&raw));
}

void BuildCmdAttrs(const item_context& ctx, IDDCommand* obj, const command_description& d) {
    cmd k(ctx, obj);
    k.number(d.number);
    k.operation(d.operation);
    // A described command always has exactly one transaction, numbered 0.
    k.transaction(0, d.request, d.reply);
    k.response_codes(d.codes);
}

}  // namespace t88
