// The description's source files, as reference reports name them. In the two command-library paths every
// separator is written as two backslash characters, and the reports carry them so.
#pragma once

#include "frame/references.h"

namespace t88::sources {

inline constexpr text main_file = u"../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_main.dd";
inline constexpr text pressure_spec =
    u"../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_pressure_spec.dd";
inline constexpr text hart7 = u"../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_H7.dd";
inline constexpr text menu_basic =
    u"../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_menu_basic.dd";
// The main file as the reports of the dynamic-variable collections spell it: without its extension.
inline constexpr text main_file_without_extension =
    u"../../Divisions/quarndale_measurement/pressure/hart/T88/2.2/Source/4815_0202_main";
inline constexpr text universal = uR"(00\\02\\0702\\Univ7.ddl)";
inline constexpr text common_practice = uR"(00\\03\\0902\\Common9.ddl)";

static_assert(common_practice.size() == 25);

// A position in one of these files.
constexpr source_position in_main(SHORT line, SHORT column) { return {main_file, line, column}; }
constexpr source_position in_main_without_extension(SHORT line, SHORT column) {
    return {main_file_without_extension, line, column};
}
constexpr source_position in_pressure_spec(SHORT line, SHORT column) { return {pressure_spec, line, column}; }
constexpr source_position in_hart7(SHORT line, SHORT column) { return {hart7, line, column}; }
constexpr source_position in_menu_basic(SHORT line, SHORT column) { return {menu_basic, line, column}; }
constexpr source_position in_universal(SHORT line, SHORT column) { return {universal, line, column}; }
constexpr source_position in_common_practice(SHORT line, SHORT column) { return {common_practice, line, column}; }

}  // namespace t88::sources
