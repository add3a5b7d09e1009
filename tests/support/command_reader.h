// A command as the host holds it, read back from its JSON in wire order: each transaction's request and reply
// as words, the calls made for each data item, and the response codes in order.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace item_testing {

// One data item as a word: the referenced name, "-" for a reference item without a reference, "=254" for a
// constant; a mask follows as "&0xF8", qualifiers as "+info", "+index".
inline std::string word(const nlohmann::ordered_json& item) {
    std::string w;
    if (item.at("Kind") == "DATA_ITEM_CONSTANT") {
        w = "=" + std::to_string(item.at("Value").at("I2").get<int>());
    } else {
        const auto& r = item.at("Reference");
        w = r.is_null() ? "-" : r.at("name").get<std::string>();
        if (int mask = item.at("Mask").get<int>()) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "&0x%02X", mask);
            w += hex;
        }
    }
    if (item.contains("Info")) w += "+info";
    if (item.contains("Index")) w += "+index";
    return w;
}

inline std::vector<std::string> words(const nlohmann::ordered_json& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(word(item));
    return out;
}

inline const nlohmann::ordered_json& transaction(const nlohmann::ordered_json& command, std::size_t t) {
    return command.at("Transactions").at(t);
}
inline std::vector<std::string> request(const nlohmann::ordered_json& command, std::size_t t = 0) {
    return words(transaction(command, t).at("Request"));
}
inline std::vector<std::string> reply(const nlohmann::ordered_json& command, std::size_t t = 0) {
    return words(transaction(command, t).at("Reply"));
}

// The response codes in order, each as its value and type name.
inline std::vector<std::pair<int, std::string>> response_codes(const nlohmann::ordered_json& command) {
    std::vector<std::pair<int, std::string>> out;
    if (!command.contains("ResponseCodes")) return out;
    for (const auto& c : command.at("ResponseCodes")) out.emplace_back(c.at("Value").get<int>(), c.at("Type").get<std::string>());
    return out;
}

// The calls made for each data item: from its creation to its insertion.
inline std::vector<std::vector<std::string>> item_calls(const std::vector<std::string>& trace) {
    std::vector<std::vector<std::string>> items;
    bool open = false;
    for (const std::string& line : trace) {
        if (line == "create DDDataItem") items.emplace_back(), open = true;
        if (open) items.back().push_back(line);
        if (line.starts_with("IDDDataItemList.Add(")) open = false;
    }
    return items;
}

}  // namespace item_testing
