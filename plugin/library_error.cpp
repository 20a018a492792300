#include "plugin/library_error.h"

#include <cstring>

namespace __gnu_cxx {
// libstdc++'s own "%s"/"%zu" formatter, the one that makes the texts of its
// out-of-range errors; it has no public declaration.
int __snprintf_lite(char* buffer, std::size_t size, const char* format,
                    std::va_list args);
}  // namespace __gnu_cxx

namespace pxps {

LibraryError::LibraryError(const char* text) noexcept {
  std::strncpy(text_, text, sizeof text_ - 1);
  text_[sizeof text_ - 1] = '\0';
}

LibraryError::LibraryError(const char* format, std::va_list args) noexcept {
  __gnu_cxx::__snprintf_lite(text_, sizeof text_, format, args);
}

}  // namespace pxps
