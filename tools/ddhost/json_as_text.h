// JSON as indented text, for the commands' output without --json.
#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

namespace ddhost {

// One property a line ("key: value"), the members of an object or array indented by two blanks a level below
// their key, an array's elements marked "-".
void print_as_text(const nlohmann::ordered_json& j, std::ostream& out, int indent = 0);

}  // namespace ddhost
