// A variable's value description as its item holds it now.
#include "host/values.h"

#include <algorithm>
#include <utility>

#include "host/objects.h"

namespace host {

using namespace comrt;
using hostapi::VariableType;

namespace {

// Returns the object behind a value that holds an IUnknown pointer which object_of recognizes;
// null for a null value, any other alternative or a foreign object.
const object* object_in(const value* v) {
    auto* p = v ? std::get_if<com_ptr<IUnknown>>(v) : nullptr;
    return p ? object_of(p->get()) : nullptr;
}

}  // namespace

value_description describe(const item* variable, std::string_view language) {
    value_description d;
    // A label in English too, where the user reads another language: a person may give either.
    auto english = [&](const std::u16string& text) {
        // Empty when the language is empty or "en", so no second label repeats the first.
        return language.empty() || language == "en" ? std::string() : in_language(text, "");
    };
    if (const std::u16string* label = variable ? variable->props().text("Label") : nullptr)
        d.label = in_language(*label, language);
    const object* type = variable ? object_of(variable->props().object("TypeInfo")) : nullptr;
    auto code = type ? type->props().integer("Type") : std::nullopt;
    // Without TypeInfo's Type, the description carries only the label: no type, size, format or
    // ranges.
    if (!code) return d;
    d.type = static_cast<VariableType>(*code);
    const auto& p = type->props();
    d.size = p.integer("Size");
    if (auto display = p.text("DisplayFormat")) d.display_format = to_utf8(*display);
    if (auto* factor = p.get("ScalingFactor"))
        if (auto* v = std::get_if<variant>(factor)) d.scaling_factor = *v;
    // The MIN/MAX pairs by index.
    std::vector<std::int32_t> keys;
    // Keys are gathered from both MinValue and MaxValue in first-seen order, without duplicates.
    // MinValue {1} with MaxValue {1, 2} gives pairs for 1 and 2, the second with no minimum.
    for (const char* name : {"MinValue", "MaxValue"})
        if (const auto* e = p.entries(name))
            for (const auto& [key, v] : *e)
                if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    auto limit = [&](const char* name, std::int32_t key) -> std::optional<variant> {
        auto* v = p.get_at(name, key);
        auto* x = v ? std::get_if<variant>(v) : nullptr;
        // An entry that is missing, or holds something other than a variant, gives no limit.
        return x ? std::optional(*x) : std::nullopt;
    };
    for (std::int32_t key : keys) d.ranges.push_back({limit("MinValue", key), limit("MaxValue", key)});
    // The labels a choice or a shown value takes.
    if (*d.type == VariableType::ENUMERATED) {
        if (const auto* entries = p.entries("EnumValues"))
            for (const auto& [key, v] : *entries) {
                const object* e = object_in(&v);
                const std::u16string* text = e ? e->props().text("Description") : nullptr;
                // An enumeration value with no Description still becomes a choice: its key's
                // number is the label and the English label is empty.
                d.labels.push_back({key, text ? in_language(*text, language) : std::to_string(key),
                                    text ? english(*text) : ""});
            }
    } else if (*d.type == VariableType::BIT_ENUMERATED) {
        if (const auto* bits = p.entries("BitEnumValues"))
            for (const auto& [mask, v] : *bits) {
                const object* e = object_in(&v);
                // A bit with no Description is left out entirely, unlike an enumeration value.
                if (const std::u16string* text = e ? e->props().text("Description") : nullptr)
                    d.bits.push_back({mask, in_language(*text, language)});
            }
    } else if (*d.type == VariableType::INDEX) {
        auto* array = object_of(p.object("IndexedArray"));
        auto* elements = array ? object_as<list_base>(array->props().object("Elements")) : nullptr;
        auto* indexes = object_as<list_base>(p.object("IndexValues"));
        // Choices follow the order of IndexValues. Without an IndexValues list, INDEX gets no
        // labels.
        for (std::size_t i = 0; indexes && i < indexes->size(); ++i) {
            // An index no 64-bit integer holds (NaN, infinite, huge) is no element's.
            auto n = integer_in(indexes->elements()[i]);
            if (!n) continue;
            const std::int64_t index = *n;
            // The index's number is the default label. The inner loop replaces it with the
            // Description of an element whose Index equals it; the last such element wins.
            choice c{index, std::to_string(index), ""};
            for (std::size_t k = 0; elements && k < elements->size(); ++k) {
                const object* e = elements->element(k);
                const std::u16string* text = e ? e->props().text("Description") : nullptr;
                if (text && e->props().integer("Index") == index) c = {index, in_language(*text, language), english(*text)};
            }
            d.labels.push_back(std::move(c));
        }
    }
    return d;
}

}  // namespace host
