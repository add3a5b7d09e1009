// The languages a description's texts come in.
#pragma once

#include <string>

namespace host {
class session;
}

namespace ddhost {

// The language code as the session shows texts in it: lower case, "" for English; std::invalid_argument
// listing the codes the description has when it has none of that code.
std::string chosen_language(host::session& s, const std::string& code);

}  // namespace ddhost
