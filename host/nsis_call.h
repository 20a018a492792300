#pragma once
// A call of an NSIS plug-in's function as a Unicode NSIS installer makes
// it: a stack of entries of string_size characters each, GlobalAlloc'd, the
// installer's variables, and the extra parameters with its flags.

#include <windows.h>

#include <string>
#include <vector>

namespace pxhost {

// NSIS's own length of its texts, NSIS_MAX_STRLEN.
inline constexpr int kNsisStringSize = 1024;

struct NsisAnswer {
  std::vector<std::wstring> stack;  // top first, the whole stack after it
  bool errorFlag = false;           // the flag the script's IfErrors reads
};

// Calls function (an export of an NSIS plug-in) on a stack holding entries,
// top first, each cut to stringSize characters with its NUL.
NsisAnswer callNsisFunction(FARPROC function,
                            const std::vector<std::wstring>& entries,
                            int stringSize = kNsisStringSize);

}  // namespace pxhost
