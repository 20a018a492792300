#pragma once
// Replays a machine to modules: their imports of the four registry functions
// the module reads with (the wide-character ones) are pointed at a
// ReplayedRegistry, so that they read the machine a RegistryMachine describes
// and never the registry they run on; and their test of the platform
// (IsWow64Process, imported or looked up through GetProcAddress) sees the
// Windows replayed, 32- or 64-bit. RegistryHooks made afterwards on the same
// module watch the replayed calls as they watch real ones.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "host/active_hooks.h"
#include "host/import_redirect.h"
#include "host/registry_machine.h"
#include "host/replayed_registry.h"

namespace pxhost {

class MachineReplay {
 public:
  // The modules must stay loaded for as long as this lives.
  // With a codePage other than 0, the modules' GetACP gives it: the code
  // page the machine was captured with.
  MachineReplay(const RegistryMachine& machine, bool windows64,
                const std::vector<HMODULE>& modules, unsigned codePage = 0);
  MachineReplay(const MachineReplay&) = delete;
  MachineReplay& operator=(const MachineReplay&) = delete;

  const ReplayedRegistry& registry() const { return registry_; }

  // The registry functions module imports that a replay does not answer:
  // any would read the real registry behind the replay's back.
  static std::vector<std::string> unansweredImports(HMODULE module);

 private:
  static LONG WINAPI openKey(HKEY parent, LPCWSTR subKey, DWORD options,
                             REGSAM access, PHKEY result);
  static LONG WINAPI enumKey(HKEY key, DWORD index, LPWSTR name,
                             LPDWORD nameSize, LPDWORD reserved,
                             LPWSTR className, LPDWORD classSize,
                             PFILETIME lastWrite);
  static LONG WINAPI queryValue(HKEY key, LPCWSTR valueName, LPDWORD reserved,
                                LPDWORD type, LPBYTE data, LPDWORD dataSize);
  static LONG WINAPI enumValue(HKEY key, DWORD index, LPWSTR name,
                               LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                               LPBYTE data, LPDWORD dataSize);
  static LONG WINAPI closeKey(HKEY key);
  static BOOL WINAPI isWow64Process(HANDLE process, PBOOL wow64);
  static UINT WINAPI getAcp();
  static FARPROC WINAPI getProcAddress(HMODULE module, LPCSTR name);

  ActiveHooks<MachineReplay> active_{this};
  ReplayedRegistry registry_;
  const unsigned codePage_;
  // The system's own, for every other name looked up.
  FARPROC(WINAPI* realGetProcAddress_)(HMODULE, LPCSTR) = nullptr;
  // Last, so the redirections are undone before anything they use goes.
  std::vector<std::unique_ptr<ImportRedirect>> redirects_;
};

}  // namespace pxhost
