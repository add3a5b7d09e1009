// What a host object stores of what the library wrote, and its JSON form.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "comrt/comrt.h"
#include "host/enum_names.h"
#include "host/json_writer.h"

namespace host {

// Text, an integer, a truth value, a VARIANT as the library passed it, or an object (null: set to none).
using value = std::variant<std::u16string, std::int32_t, bool, comrt::variant, comrt::com_ptr<comrt::IUnknown>>;

// {"I2": 5}, {"R8": 3.125e-05}, {"BSTR": "x"}, null for EMPTY; a host object as it shows itself.
void write_json(json_writer& w, const comrt::VARIANT& v);
void write_json(json_writer& w, const value& v, namer names = nullptr);
// The same as a tree (include <nlohmann/json.hpp> to use it).
nlohmann::ordered_json to_json(const comrt::VARIANT& v);
nlohmann::ordered_json to_json(const value& v, namer names = nullptr);

}  // namespace host
