// The standard library's error paths for the shipped DLL only. libstdc++'s
// own versions construct std::logic_error and its kind, whose message is an
// old-ABI reference-counted string, and linking them brings that whole
// string class, its stream helpers and std::string's every member along
// (some 80 KB) for errors that the module's bounded loops and tested
// positions never let happen. These raise the library's texts as
// std::exception, which every failure guard reports alike. Should another
// error path of the same archive object ever be needed (say
// __throw_invalid_argument), the runtime's versions come back: the link
// still succeeds under LTO, and the module image check then fails on size.

#include <new>

#include "runtime/library_error.h"

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }

void __throw_bad_array_new_length() { throw bad_array_new_length(); }

void __throw_logic_error(const char* text) { pxps::raiseLibraryError(text); }

void __throw_length_error(const char* text) { pxps::raiseLibraryError(text); }

void __throw_out_of_range_fmt(const char* format, ...) {
  char text[pxps::kLibraryErrorCapacity];
  va_list args;
  va_start(args, format);
  pxps::formatLibraryText(text, sizeof text, format, args);
  va_end(args);
  pxps::raiseLibraryError(text);
}

}  // namespace std
