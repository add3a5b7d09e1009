// The text of one report as the library writes it: the source path, the line in four places and the column in
// three, then the message.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace item_testing {

inline std::string report_text(std::string_view path, int line, int column, std::string_view message) {
    char position[32];
    std::snprintf(position, sizeof position, ":%4d,%3d: ", line, column);
    return std::string(path) + position + std::string(message);
}

}  // namespace item_testing
