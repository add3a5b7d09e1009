// What the common-practice commands share: the data items that reach a member of the device variable an
// index variable selects, at their place in the common-practice command library.
#pragma once

#include "frame/command.h"

namespace t88 {

// deviceVariables[code_variable].MEMBER, with the bits of its byte that it holds (0: the whole value).
constexpr data_item device_variable_member(text code_variable, text member_name, SHORT line, SHORT column,
                                           SHORT mask = 0) {
    return ref(runtime_ref(u"deviceVariables", sources::in_common_practice(line, column), at(code_variable),
                           member(member_name)),
               mask);
}

// deviceVariables[device_variable_code].MEMBER: in the common-practice library every such reference stands in
// column 51.
constexpr data_item addressed(text member_name, SHORT line, SHORT mask = 0) {
    return device_variable_member(u"device_variable_code", member_name, line, 51, mask);
}

}  // namespace t88
