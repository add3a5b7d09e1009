// `ddhost menu [NAME]`: a menu and everything below it, as a host shows it to a person.
#pragma once

#include <string>
#include <string_view>

#include "host/session.h"

namespace ddhost {

// Computes the named menu and, depth first, every menu its entries open, and prints one line per menu and
// entry, nested menus indented by two blanks a level:
//
//     Online [root_menu]
//       Overview [process_variables_root_menu]
//         Device Status [device_status_hh_menu]
//           method Refresh Alerts [refresh_alerts]
//           variable Device status [device_status] (DISPLAY_VALUE, READ_ONLY) = 0
//         variable Pressure [pressure_value] (DISPLAY_VALUE, READ_ONLY) =    42.5 kPa
//         unresolved (DISPLAY_VALUE, READ_ONLY)
//
// Labels and values show in the session's language. Variable and method entries show the item's label when
// the library describes it, and a variable entry with DISPLAY_VALUE the session's current value when it holds
// one, as a prompt shows it: scaled, by its label, in its display format, with its unit. An entry without a reference is marked unresolved; a menu the library does not describe, or whose request
// fails, says so on its line. The messages reported while printing follow under "reports:". A registered
// session is expected (session::register_all).
std::string print_menu_tree(host::session& s, std::u16string_view name);

}  // namespace ddhost
