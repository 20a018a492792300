#include <gtest/gtest.h>

#include <cstdarg>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/library_error.h"

namespace {

std::string formatted(const char* format, ...) {
  char text[pxps::kLibraryErrorCapacity];
  va_list args;
  va_start(args, format);
  pxps::formatLibraryText(text, sizeof text, format, args);
  va_end(args);
  return text;
}

template <class Error, class Action>
std::string whatOf(Action action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return "(nothing raised)";
}

// The shipped DLL raises the library's error texts through LibraryError;
// this program's libstdc++ raises them as it always does.
TEST(LibraryError, FormatsTheTextsTheLibraryMakes) {
  EXPECT_EQ(formatted("vector::_M_range_check: __n (which is %zu) >= "
                      "this->size() (which is %zu)",
                      std::size_t{5}, std::size_t{3}),
            whatOf<std::out_of_range>([] { std::vector<int>(3).at(5); }));
  EXPECT_EQ(formatted("%s: __pos (which is %zu) > this->size() (which is %zu)",
                      "basic_string::substr", std::size_t{9}, std::size_t{2}),
            whatOf<std::out_of_range>(
                [] { static_cast<void>(std::string("ab").substr(9)); }));
}

TEST(LibraryError, IsAStandardExceptionWithItsTextCutToFit) {
  EXPECT_EQ(whatOf<std::exception>(
                [] { pxps::raiseLibraryError("basic_string::_M_create"); }),
            "basic_string::_M_create");
  const std::string longText(2000, 'x');
  EXPECT_EQ(whatOf<std::exception>(
                [&] { pxps::raiseLibraryError(longText.c_str()); }),
            longText.substr(0, pxps::kLibraryErrorCapacity - 1));
}

}  // namespace
