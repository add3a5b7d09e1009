// Commands: the item, its transactions with request and reply data items, and its response codes.
#include "classes.h"

namespace host {

using namespace comrt;
using namespace hostapi;

namespace {

// A field of a transaction's request or reply, set only: Kind goes to store with a names table,
// the two flags go as boolean, and Value is stored from its address.
class data_item final : public com_object<data_item, object, IDDDataItem> {
public:
    const char* class_name() const override { return "DDDataItem"; }

    // Kind arrives as a pointer and is handed on unchanged to call and store; store also receives
    // names::data_item_kind for this property.
    HRESULT put_Kind(LONG* Kind) override {
        if (auto hr = call("IDDDataItem.put_Kind", Kind); failed(hr)) return hr;
        return store("Kind", Kind, names::data_item_kind);
    }
    // A null Ref pointer gives E_POINTER, but only after call has run; otherwise the pointed-to
    // reference is stored.
    HRESULT putref_Reference(IDDItemRef** Ref) override {
        if (auto hr = call("IDDDataItem.putref_Reference", Ref); failed(hr)) return hr;
        return Ref ? store_object("Reference", *Ref) : E_POINTER;
    }
    HRESULT put_Mask(SHORT Mask) override {
        if (auto hr = call("IDDDataItem.put_Mask", Mask); failed(hr)) return hr;
        return store("Mask", Mask);
    }
    // The VARIANT_BOOL is wrapped in boolean for both call and store, so both see the same value;
    // put_Index below does the same.
    HRESULT put_Info(VARIANT_BOOL Value) override {
        if (auto hr = call("IDDDataItem.put_Info", boolean{Value}); failed(hr)) return hr;
        return store("Info", boolean{Value});
    }
    HRESULT put_Index(VARIANT_BOOL Value) override {
        if (auto hr = call("IDDDataItem.put_Index", boolean{Value}); failed(hr)) return hr;
        return store("Index", boolean{Value});
    }
    // store gets the address of Value, the by-value copy that lives only for this call.
    HRESULT put_Value(VARIANT Value) override {
        if (auto hr = call("IDDDataItem.put_Value", Value); failed(hr)) return hr;
        return store("Value", &Value);
    }
};

// A transaction holds two of these, one under Request and one under Reply; Add passes Before and
// After on to insert as given.
class data_item_list final : public list_object<data_item_list, IDDDataItemList> {
public:
    static constexpr const char* interface_name = "IDDDataItemList";
    const char* class_name() const override { return "DDDataItemList"; }

    HRESULT Add(IDDDataItem** Item, LONG* Before, LONG* After) override {
        if (auto hr = call("IDDDataItemList.Add", Item, Before, After); failed(hr)) return hr;
        return Item ? insert(*Item, Before, After) : E_POINTER;
    }
};

// Request and Reply are each written by a putref and read by a getter under one key, which must
// stay identical in both.
class transaction final : public com_object<transaction, object, IDDTransaction> {
public:
    const char* class_name() const override { return "DDTransaction"; }

    HRESULT put_Number(SHORT Number) override {
        if (auto hr = call("IDDTransaction.put_Number", Number); failed(hr)) return hr;
        return store("Number", Number);
    }
    HRESULT putref_Request(IDDDataItemList* List) override {
        if (auto hr = call("IDDTransaction.putref_Request", List); failed(hr)) return hr;
        return store_object("Request", List);
    }
    HRESULT putref_Reply(IDDDataItemList* List) override {
        if (auto hr = call("IDDTransaction.putref_Reply", List); failed(hr)) return hr;
        return store_object("Reply", List);
    }
    HRESULT get_Request(IDDDataItemList** result) override {
        if (auto hr = call("IDDTransaction.get_Request"); failed(hr)) return hr;
        return answer_or_new<data_item_list>("Request", result);
    }
    HRESULT get_Reply(IDDDataItemList** result) override {
        if (auto hr = call("IDDTransaction.get_Reply"); failed(hr)) return hr;
        return answer_or_new<data_item_list>("Reply", result);
    }
};

// The command's own list; no class of it is ever created by the library.
class transaction_list final : public list_object<transaction_list, IDDTransactionList> {
public:
    static constexpr const char* interface_name = "IDDTransactionList";
    // This name has no DD prefix and no entry in command_classes, so class_name_of never yields
    // it.
    const char* class_name() const override { return "TransactionList"; }

    HRESULT Add(IDDTransaction** Transaction) override {
        if (auto hr = call("IDDTransactionList.Add", Transaction); failed(hr)) return hr;
        return Transaction ? append(*Transaction) : E_POINTER;
    }
};

// put_Type passes names::response_code_type to store along with the value; Value, Description and
// Help are stored plainly.
class response_code final : public com_object<response_code, object, IDDResponseCode> {
public:
    const char* class_name() const override { return "DDResponseCode"; }

    HRESULT put_Value(SHORT Value) override {
        if (auto hr = call("IDDResponseCode.put_Value", Value); failed(hr)) return hr;
        return store("Value", Value);
    }
    HRESULT put_Type(SHORT Type) override {
        if (auto hr = call("IDDResponseCode.put_Type", Type); failed(hr)) return hr;
        return store("Type", Type, names::response_code_type);
    }
    HRESULT put_Description(BSTR Text) override {
        if (auto hr = call("IDDResponseCode.put_Description", Text); failed(hr)) return hr;
        return store("Description", Text);
    }
    HRESULT put_Help(BSTR Text) override {
        if (auto hr = call("IDDResponseCode.put_Help", Text); failed(hr)) return hr;
        return store("Help", Text);
    }
};

class response_code_list final : public list_object<response_code_list, IDDResponseCodeList> {
public:
    static constexpr const char* interface_name = "IDDResponseCodeList";
    const char* class_name() const override { return "DDResponseCodeList"; }

    HRESULT Add(IDDResponseCode** Code) override {
        if (auto hr = call("IDDResponseCodeList.Add", Code); failed(hr)) return hr;
        return Code ? append(*Code) : E_POINTER;
    }
};

// Holds its transaction list from its creation; the library only appends to it, so the session empties
// it before each request.
class command final : public item_object<command, IDDCommand> {
public:
    static constexpr const char* interface_name = "IDDCommand";
    const char* class_name() const override { return "DDCommand"; }

    // The list is stored before any call reaches the object, which is why get_Transactions can use
    // answer rather than answer_or_new.
    command() { props().set("Transactions", make_object<transaction_list>()->identity_ptr()); }

    HRESULT put_Number(SHORT Number) override {
        if (auto hr = call("IDDCommand.put_Number", Number); failed(hr)) return hr;
        return store("Number", Number);
    }
    // Answers the list the constructor stored; the command has no putref_Transactions, so that
    // list is never replaced.
    HRESULT get_Transactions(IDDTransactionList** result) override {
        if (auto hr = call("IDDCommand.get_Transactions"); failed(hr)) return hr;
        return answer("Transactions", result);
    }
    HRESULT get_ResponseCodes(IDDResponseCodeList** result) override {
        if (auto hr = call("IDDCommand.get_ResponseCodes"); failed(hr)) return hr;
        return answer_or_new<response_code_list>("ResponseCodes", result);
    }
    HRESULT putref_ResponseCodes(IDDResponseCodeList* List) override {
        if (auto hr = call("IDDCommand.putref_ResponseCodes", List); failed(hr)) return hr;
        return store_object("ResponseCodes", List);
    }
    HRESULT put_Operation(SHORT Operation) override {
        if (auto hr = call("IDDCommand.put_Operation", Operation); failed(hr)) return hr;
        return store("Operation", Operation, names::command_operation);
    }

    // Drops every property but the item reference and the transaction list, so Number, Operation
    // and ResponseCodes must be set again; the list object stays, and its contents are cleared
    // only by before_request.
    void start_afresh() override { props().erase_all_but({"ItemRef", "Transactions"}); }
    void before_request() override {
        // If Transactions holds no list_base, object_as gives null and nothing is cleared.
        if (auto* list = object_as<list_base>(props().object("Transactions"))) list->clear();
    }
};

}  // namespace

// Six entries; transaction_list has none, so its objects come only from the command's constructor.
std::span<const class_entry> command_classes() {
    static const class_entry entries[] = {
        {CLSID_DDCommand, "DDCommand", create_instance<command>},
        {CLSID_DDTransaction, "DDTransaction", create_instance<transaction>},
        {CLSID_DDDataItemList, "DDDataItemList", create_instance<data_item_list>},
        {CLSID_DDDataItem, "DDDataItem", create_instance<data_item>},
        {CLSID_DDResponseCodeList, "DDResponseCodeList", create_instance<response_code_list>},
        {CLSID_DDResponseCode, "DDResponseCode", create_instance<response_code>},
    };
    return entries;
}

}  // namespace host
