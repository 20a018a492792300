#include <windows.h>

#include "base/failure_guard.h"

// Every load and unload notification succeeds; the host drives the module
// through its events, not through loading. The loading thread and every
// thread started later are made ready to report failures while memory is
// still there: the host may deliver its events on any of them.
extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason,
                               LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH || reason == DLL_THREAD_ATTACH) {
    pxps::prepareThreadForFailures();
  }
  return TRUE;
}
