#include <windows.h>

#include "plugin/events_handler.h"
#include "runtime/thread_locals.h"

namespace __gnu_cxx {
// Frees the C++ runtime's emergency exception pool, which it allocates as
// the module loads and otherwise never frees; no public declaration.
void __freeres();
}  // namespace __gnu_cxx

// Loading always succeeds; the host drives the module through its events.
// A host may unload the module and load it again as often as it likes, so
// the unload gives back all that the runtime took for it, and the proxy of
// a start event that no end event followed. When the process ends instead
// (reserved not null), the system reclaims everything and the other
// threads are already gone, so nothing is walked.
extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason,
                               LPVOID reserved) {
  switch (reason) {
    case DLL_THREAD_DETACH:
      pxps::releaseThisThreadsLocals();
      break;
    case DLL_PROCESS_DETACH:
      if (!reserved) {
        pxps::releaseCurrentProxy();
        pxps::releaseAllThreadLocals();
        __gnu_cxx::__freeres();
      }
      break;
  }
  return TRUE;
}
