#pragma once
// Whether this 32-bit process runs on 64-bit Windows, as a WoW64 process:
// there HKLM\Software has a 32-bit view, the process's own, and a 64-bit
// one beside it.

#include <windows.h>

namespace pxhost {

inline bool runsOn64BitWindows() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace pxhost
