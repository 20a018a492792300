#pragma once
// A parameter's own name as a test name: letters and digits kept, every
// other character an underscore, as GoogleTest requires.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace pxtest {

struct ParamName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    std::string name = info.param.name;
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
  }
};

}  // namespace pxtest
