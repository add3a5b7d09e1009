// A parameterised case named as its parameter prints (its PrintTo), in the letters, digits and underscores a
// GoogleTest name may hold: CTest lists the cases under these names, so they say which case fails.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testing_support {

struct printed_name {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        std::string name = ::testing::PrintToString(info.param);
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    }
};

}  // namespace testing_support
