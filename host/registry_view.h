#pragma once
// The views of HKLM\Software. On 64-bit Windows a 32-bit process, such as a
// plug-in and its host, reads the 32-bit view (which the 64-bit view shows
// as HKLM\Software\Wow6432Node) unless a call asks for the 64-bit one with
// KEY_WOW64_64KEY; a 32-bit Windows has one view, the 32-bit programs' own,
// and ignores the flags. HKCU\Software is one key in both views.

#include <windows.h>

namespace pxhost {

enum class RegistryView { k32Bit, k64Bit };

inline const char* nameOf(RegistryView view) {
  return view == RegistryView::k64Bit ? "64-bit view" : "32-bit view";
}

// Whether this 32-bit process runs on 64-bit Windows, as a WoW64 process.
inline bool runsOn64BitWindows() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// The view a key opened with this access lies in, below a key in `parent`.
inline RegistryView viewOpened(RegistryView parent, REGSAM access,
                               bool windows64) {
  if (!windows64) return RegistryView::k32Bit;
  if (access & KEY_WOW64_64KEY) return RegistryView::k64Bit;
  if (access & KEY_WOW64_32KEY) return RegistryView::k32Bit;
  return parent;
}

}  // namespace pxhost
