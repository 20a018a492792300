#include <windows.h>

#include "plugin/events_handler.h"
#include "runtime/thread_locals.h"
#include "runtime/unload.h"

// Loading always succeeds; the host drives the module through its events.
// A host may unload the module and load it again as often as it likes, so
// the unload gives back the proxy of a start event that no end event
// followed and all that the runtime took for the module. When the process ends
// instead (reserved not null), the system reclaims everything and the other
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
        pxps::releaseRuntimeAtUnload();
      }
      break;
  }
  return TRUE;
}
