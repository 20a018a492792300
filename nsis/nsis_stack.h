#pragma once
// NSIS's plug-in calling convention, for Unicode installers: an exported
// cdecl function receives the installer's window, the length of its texts
// in characters (string_size, NSIS_MAX_STRLEN), its variables, the top of
// its stack and the extra parameters. Parameters are popped from the
// stack, results pushed onto it; each entry is a block from GlobalAlloc
// holding the link and string_size characters, freed with GlobalFree by
// whoever pops it.

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pxps::nsis {

struct StackEntry {
  StackEntry* next;
  wchar_t text[1];  // string_size characters in truth
};
static_assert(sizeof(wchar_t) == 2);
static_assert(offsetof(StackEntry, next) == 0);
static_assert(offsetof(StackEntry, text) == sizeof(void*));

// The installer's state flags, of which a plug-in may set the error flag
// for the script's IfErrors.
struct ExecFlags {
  int autoclose;
  int allUserVar;
  int execError;
  int abort;
  int execReboot;
  int rebootCalled;
  int curInstallType;
  int installTypeChanged;
  int silent;
  int instdirError;
  int rtl;
  int errorLevel;
};
static_assert(offsetof(ExecFlags, execError) == 8);
static_assert(sizeof(ExecFlags) == 48);

struct ExtraParameters {
  ExecFlags* execFlags;
  int(WINAPI* executeCodeSegment)(int, HWND);
  void(WINAPI* validateFilename)(wchar_t*);
  int(WINAPI* registerPluginCallback)(HMODULE, void*);
};
static_assert(offsetof(ExtraParameters, execFlags) == 0);
static_assert(offsetof(ExtraParameters, registerPluginCallback) ==
              3 * sizeof(void*));

// The type of every exported function.
using PluginFunction = void(__cdecl*)(HWND parent, int stringSize,
                                      wchar_t* variables, StackEntry** stacktop,
                                      ExtraParameters* extra);

// The installer's stack as one call sees it.
class Stack {
 public:
  Stack(StackEntry** top, int stringSize) noexcept;

  // The top entry's text, without taking it; nothing when the stack is
  // empty.
  std::optional<std::wstring> peek() const;
  // The top entry's text in place, NUL-terminated within the entry; null
  // when the stack is empty.
  const wchar_t* topText() const noexcept;
  // Takes the top entry off and frees it.
  void drop() noexcept;

  // The characters of an entry, its NUL included.
  std::size_t stringSize() const noexcept { return stringSize_; }

  // Pushes the texts so that the script pops them in the order given. All
  // entries are made before any is pushed: when memory runs out, none is
  // pushed and the answer is false. A text longer than an entry is cut.
  bool pushInPopOrder(const std::vector<std::wstring>& texts) const noexcept;
  // The same for two texts, the second in ASCII, cut to fit; needs no
  // memory but the entries'.
  bool pushInPopOrder(const wchar_t* first, const char* second) const noexcept;

 private:
  StackEntry** top_;
  std::size_t stringSize_;
};

}  // namespace pxps::nsis
