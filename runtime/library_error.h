#pragma once
// A standard exception that carries a runtime error text in itself, and the
// runtime's own way of making such texts.

#include <cstdarg>
#include <cstddef>
#include <exception>

namespace pxps {

// Room for every message the library formats: a fixed text of under a
// hundred characters and at most two numbers.
inline constexpr std::size_t kLibraryErrorCapacity = 512;

class LibraryError : public std::exception {
 public:
  // The text, cut to the capacity if it is longer.
  explicit LibraryError(const char* text) noexcept;
  const char* what() const noexcept override;

 private:
  char text_[kLibraryErrorCapacity];
};

// Raises a LibraryError; out of line, so that callers need none of the
// class's code.
[[noreturn]] void raiseLibraryError(const char* text);

// What libstdc++'s own formatter makes of format ("%s", "%zu") and args, cut
// to size bytes with its NUL.
void formatLibraryText(char* buffer, std::size_t size, const char* format,
                       std::va_list args) noexcept;

}  // namespace pxps
