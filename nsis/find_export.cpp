// nsPxPS::Find, the one function the NSIS plug-in exports, and what the DLL
// needs around it.

#include <windows.h>

#include "base/failure_guard.h"
#include "nsis/find_call.h"
#include "nsis/nsis_stack.h"
#include "nsis/switches.h"
#include "runtime/thread_locals.h"
#include "runtime/unload.h"

namespace pxps {

namespace nsis {
namespace {

// Tells the script's IfErrors too, for a script that pops no word first.
void setErrorFlag(ExtraParameters* extra) noexcept {
  if (extra && extra->execFlags) extra->execFlags->execError = 1;
}

void find(int stringSize, StackEntry** stacktop,
          ExtraParameters* extra) noexcept {
  Stack stack(stacktop, stringSize);
  if (!makeThreadReadyForFailures()) {
    stack.pushInPopOrder(kErrorWord, std::bad_alloc().what());
    setErrorFlag(extra);
    return;
  }
  bool switchesTaken = false;
  try {
    const std::vector<Switch> switches = popSwitches(stack);
    switchesTaken = true;
    const auto texts = poppedTexts(answerFind(switches), stack.stringSize());
    if (texts.front() == kErrorWord) setErrorFlag(extra);
    if (!stack.pushInPopOrder(texts)) throw std::bad_alloc();
  } catch (...) {
    // What is on top once the switches are taken is the script's own, a
    // slash or not.
    if (!switchesTaken) dropSwitches(stack);
    stack.pushInPopOrder(kErrorWord, currentFailureText(kUnknownExceptionText));
    setErrorFlag(extra);
  }
}

}  // namespace
}  // namespace nsis
}  // namespace pxps

extern "C" void __cdecl Find(HWND /*parent*/, int stringSize,
                             wchar_t* /*variables*/,
                             pxps::nsis::StackEntry** stacktop,
                             pxps::nsis::ExtraParameters* extra) {
  pxps::nsis::find(stringSize, stacktop, extra);
}

static_assert(std::is_same_v<decltype(&Find), pxps::nsis::PluginFunction>);

// The installer loads the DLL for a call and may unload it right after, so
// the unload gives back all that the runtime took for it; when the process
// ends instead (reserved not null), the system reclaims everything.
extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason,
                               LPVOID reserved) {
  switch (reason) {
    case DLL_THREAD_DETACH:
      pxps::releaseThisThreadsLocals();
      break;
    case DLL_PROCESS_DETACH:
      if (!reserved) {
        pxps::releaseRuntimeAtUnload();
      }
      break;
  }
  return TRUE;
}
