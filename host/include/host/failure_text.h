// Result codes as a person reads them.
#pragma once

#include <string>

#include "comrt/comrt.h"

namespace host {

// "0x80004005"
std::string hresult_text(comrt::HRESULT hr);
// A failure as a person reads it, with its code: "division by zero (0x80020012)"; the code alone where it has no
// words here.
std::string failure_text(comrt::HRESULT hr);

}  // namespace host
