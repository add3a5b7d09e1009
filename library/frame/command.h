// The command attribute builder. A command is data: its number and operation, its transactions with their
// request and reply data items in wire order, and its response codes. The builder owns every host-call
// sequence; a command function passes its tables, one call per attribute:
//
//     constexpr data_item pv_reply[] = {
//         ref(u"response_code"),
//         ref(u"device_status"),
//         ref(runtime_ref(u"deviceVariables", sources::in_universal(402, 52), at(u"primary_variable_code"),
//                         member(u"DIGITAL_UNITS"))),
//         ref(u"hardware_revision", 0xF8),
//         constant(254),
//         ref(u"device_variable_code_1").info_index(),
//     };
//     constexpr response_code pv_codes[] = {{0, ResponseCodeType::SUCCESS, response_text::no_specific_error}};
//
//     void CmdAttrs_read_pv(const item_context& c, IDDCommand* obj) {
//         cmd k(c, obj);
//         k.number(1);
//         k.operation(CommandOperation::READ);
//         k.transaction(0, no_data, pv_reply);
//         k.response_codes(pv_codes);
//     }
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <type_traits>
#include <stdexcept>

#include "frame/references.h"
#include "frame/response_texts.h"
#include "frame/sources.h"

namespace t88 {

// One request or reply data item: a 16-bit constant, or a variable named directly or reached through a
// run-time reference, with the bits of its byte that it holds (0: the whole value) and its qualifiers.
struct data_item {
    enum class form : std::uint8_t { constant, variable, runtime };
    // INDEX never stands without INFO.
    enum class qualifier : std::uint8_t { none, info, info_index };

    form kind = form::constant;
    SHORT value = 0;
    text variable{};
    runtime_reference runtime{};
    SHORT mask = 0;
    qualifier qualifiers = qualifier::none;

    constexpr data_item info() const { return qualified(qualifier::info); }
    constexpr data_item info_index() const { return qualified(qualifier::info_index); }

private:
    constexpr data_item qualified(qualifier q) const {
        // A constant carries no qualifier: a table that gives one is wrong and does not compile.
        if (kind == form::constant) throw std::logic_error("a constant data item takes no qualifier");
        data_item d = *this;
        d.qualifiers = q;
        return d;
    }
};

constexpr data_item constant(SHORT value) { return {data_item::form::constant, value}; }
constexpr data_item ref(text variable, SHORT mask = 0) {
    return {data_item::form::variable, 0, variable, {}, mask};
}
constexpr data_item ref(const runtime_reference& r, SHORT mask = 0) {
    return {data_item::form::runtime, 0, {}, r, mask};
}

// A request that sends no data.
inline constexpr std::span<const data_item> no_data{};

// Every reply of the universal, common-practice and device commands opens with these two.
inline constexpr data_item status_reply[] = {ref(u"response_code"), ref(u"device_status")};

template <class List>
constexpr std::size_t items_in() {
    if constexpr (std::is_array_v<List>)
        return std::extent_v<List>;
    else
        return std::tuple_size_v<List>;
}

// The items of several lists (built-in arrays or std::arrays), one after the other.
template <class... Lists>
constexpr std::array<data_item, (items_in<Lists>() + ...)> join(const Lists&... lists) {
    std::array<data_item, (items_in<Lists>() + ...)> out{};
    std::size_t n = 0;
    ((std::ranges::copy(lists, out.begin() + n), n += items_in<Lists>()), ...);
    return out;
}

struct response_code {
    SHORT value;
    ResponseCodeType type;
    text description;  // the whole multilingual text; every code's help is ""
};

// A command of one transaction, number 0, as one constant description.
struct command_description {
    SHORT number;
    CommandOperation operation;
    std::span<const data_item> request;
    std::span<const data_item> reply;
    std::span<const response_code> codes;
};

class cmd {
public:
    cmd(const item_context& ctx, IDDCommand* obj) : ctx_(ctx), obj_(obj) {}

    void number(SHORT n);
    void operation(CommandOperation op);

    // A new transaction with new request and reply lists, each filled so that it ends in the order given
    // (wire order), then appended to the command's own transaction list.
    void transaction(SHORT number, std::span<const data_item> request, std::span<const data_item> reply);

    // A new response-code list, then each code in the order given.
    void response_codes(std::span<const response_code> codes);

private:
    using list_getter = HRESULT (IDDTransaction::*)(IDDDataItemList**);
    void add_items(IDDTransaction* t, list_getter list, std::span<const data_item> items);
    void AddDataItem(IDDTransaction* t, list_getter list, const data_item& item);
    void AddResponseCode(const response_code& code);

    item_context ctx_;  // a copy: two pointers, valid for the request
    IDDCommand* obj_;
};

// Number, operation, transaction 0 and the response codes of a described command.
void BuildCmdAttrs(const item_context& ctx, IDDCommand* obj, const command_description& d);

}  // namespace t88
