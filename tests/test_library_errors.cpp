#include <gtest/gtest.h>

#include <cstdarg>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/library_error.h"

namespace {

pxps::LibraryError formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const pxps::LibraryError error(format, args);
  va_end(args);
  return error;
}

// The shipped DLL raises the library's own error texts through LibraryError;
// this program's libstdc++ raises them as it always does.
TEST(LibraryError, FormatsTheTextsTheLibraryMakes) {
  std::string vectorText;
  try {
    std::vector<int>(3).at(5);
  } catch (const std::out_of_range& error) {
    vectorText = error.what();
  }
  std::string stringText;
  try {
    (void)std::string("ab").substr(9);
  } catch (const std::out_of_range& error) {
    stringText = error.what();
  }
  EXPECT_STREQ(formatted("vector::_M_range_check: __n (which is %zu) >= "
                         "this->size() (which is %zu)",
                         std::size_t{5}, std::size_t{3})
                   .what(),
               vectorText.c_str());
  EXPECT_STREQ(formatted("%s: __pos (which is %zu) > this->size() (which is "
                         "%zu)",
                         "basic_string::substr", std::size_t{9}, std::size_t{2})
                   .what(),
               stringText.c_str());
}

TEST(LibraryError, KeepsAPlainTextAndCutsOneThatDoesNotFit) {
  EXPECT_STREQ(pxps::LibraryError("basic_string::_M_create").what(),
               "basic_string::_M_create");
  const std::string longText(2000, 'x');
  const pxps::LibraryError error(longText.c_str());
  const std::exception& asStandard = error;
  EXPECT_EQ(std::string(asStandard.what()), longText.substr(0, 511));
}

}  // namespace
