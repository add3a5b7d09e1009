// Failures as a person reads them.
#pragma once

#include <string>

#include "comrt/comrt.h"

namespace host {

// A failure as it came: its code and, for an unexpected one, the words it left (comrt::GetErrorText); "" when
// it left none.
struct failure {
    comrt::HRESULT code = comrt::S_OK;
    std::string said;
};

// The failure of a result code just answered on this thread, with the words an unexpected one left.
failure failure_answered(comrt::HRESULT hr);

// A failure as a person reads it, wherever one is shown: in words with its code, "division by zero (0x80020012)",
// or the code alone where it has no words here ("0x80040111"); then what it said of itself, if anything:
// "unexpected failure (0x8000FFFF): index 7 of 3".
std::string failure_text(const failure& f);

}  // namespace host
