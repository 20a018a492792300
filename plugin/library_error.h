#pragma once
// A standard exception that carries a runtime error text in itself.

#include <cstdarg>
#include <exception>

namespace pxps {

class LibraryError : public std::exception {
 public:
  // The text, cut to the capacity if it is longer.
  explicit LibraryError(const char* text) noexcept;
  // The text that libstdc++'s own formatter makes of format and args.
  LibraryError(const char* format, std::va_list args) noexcept;

  const char* what() const noexcept override { return text_; }

 private:
  // Room for every message the library formats: a fixed text of under a
  // hundred characters and at most two numbers.
  char text_[512];
};

}  // namespace pxps
