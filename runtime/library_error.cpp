#include "runtime/library_error.h"

#include <cstring>

namespace __gnu_cxx {
// The formatter behind the texts of libstdc++'s out-of-range errors; it has
// no public declaration.
int __snprintf_lite(char* buffer, std::size_t size, const char* format,
                    std::va_list args);
}  // namespace __gnu_cxx

namespace pxps {

LibraryError::LibraryError(const char* text) noexcept {
  std::strncpy(text_, text, sizeof text_ - 1);
  text_[sizeof text_ - 1] = '\0';
}

const char* LibraryError::what() const noexcept { return text_; }

void raiseLibraryError(const char* text) { throw LibraryError(text); }

void formatLibraryText(char* buffer, std::size_t size, const char* format,
                       std::va_list args) noexcept {
  __gnu_cxx::__snprintf_lite(buffer, size, format, args);
}

}  // namespace pxps
