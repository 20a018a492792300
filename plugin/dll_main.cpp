#include <windows.h>

// Every load and unload notification succeeds; the host drives the module
// through its events, not through loading.
extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/,
                               LPVOID /*reserved*/) {
  return TRUE;
}
