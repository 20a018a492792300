#pragma once
// A module's export at its real type. GetProcAddress hands every export out
// as FARPROC, a function of no arguments; the caller knows the true type.

#include <windows.h>

namespace pxhost {

// Null when the module has no export of that name.
template <class Function>
Function procAddress(HMODULE module, const char* name) {
  // Through void(*)(), the one function type that converts to any other
  // without a cast-function-type warning.
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace pxhost
