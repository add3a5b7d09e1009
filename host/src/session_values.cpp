// A session's current values of variables: set and cleared by name, read by the items, the method runs and the
// device.
#include "host/session.h"

#include <string>
#include <utility>

namespace host {

using namespace comrt;

// VariantCopyInd stores the referenced value itself rather than a by-reference VARIANT. Each set
// stamps the name with a new generation, which changed_since compares against a unit relation's
// reading.
void session::set_value(std::string_view name, const VARIANT& v) {
    variant copy;
    check(VariantCopyInd(&copy, &v));
    std::u16string key = to_utf16(name);
    value_changed_.insert_or_assign(key, ++values_generation_);
    values_.insert_or_assign(std::move(key), std::move(copy));
}

// A name with no value is still stamped as changed, so a unit relation reading that read it is
// read again.
void session::clear_value(std::string_view name) {
    std::u16string key = to_utf16(name);
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    value_changed_.insert_or_assign(std::move(key), ++values_generation_);
}

variant session::value(std::string_view name) const { return held(to_utf16(name)); }

variant session::held(std::u16string_view variable) const {
    auto it = values_.find(variable);
    return it == values_.end() ? variant() : it->second;
}

// A read is noted even when no value is held, because the absence can change too. An exception
// leaves result as it was.
void session::current_value(const item& variable, VARIANT* result) noexcept {
    try {
        if (values_read_) values_read_->emplace_back(variable.name_view());
        auto it = values_.find(variable.name_view());
        if (it != values_.end()) VariantCopy(result, &it->second);
    } catch (...) {
        // No value then.
    }
}

variant session::value(std::u16string_view variable) { return held(variable); }

void session::assign(std::u16string_view variable, const VARIANT& v) { set_value(to_utf8(variable), v); }

}  // namespace host
