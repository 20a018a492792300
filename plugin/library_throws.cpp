// The standard library's error paths for the shipped DLL only. libstdc++'s
// own versions construct std::logic_error and its kind, whose message is an
// old-ABI reference-counted string, and linking them brings that whole
// string class, its stream helpers and std::string's every member along
// (some 80 KB) for errors that the module's bounded loops and tested
// positions never let happen. These raise the library's texts as
// std::exception, which every failure guard reports alike. Should some
// other part of the library ever be needed from the same archive object,
// the link fails with duplicate definitions instead of growing silently.

#include <new>

#include "plugin/library_error.h"

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }

void __throw_bad_array_new_length() { throw bad_array_new_length(); }

void __throw_logic_error(const char* text) { throw pxps::LibraryError(text); }

void __throw_length_error(const char* text) { throw pxps::LibraryError(text); }

void __throw_out_of_range_fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const pxps::LibraryError error(format, args);
  va_end(args);
  throw error;
}

}  // namespace std
