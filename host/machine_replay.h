#pragma once
// Replays a machine to modules: their imports of the four registry functions
// the module reads with (the wide-character ones) are pointed at a
// ReplayedRegistry, so that they read the machine a RegistryMachine describes
// and never the registry they run on; and their test of the platform
// (IsWow64Process, imported or looked up through GetProcAddress) sees the
// Windows replayed, 32- or 64-bit. RegistryHooks made afterwards on the same
// module watch the replayed calls as they watch real ones.

#include <windows.h>

#include <map>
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
  // The modules must stay loaded for as long as this lives. With a
  // codePage other than 0, the modules' GetACP gives it: the code page the
  // machine was captured with. Their looks at the disk (the wide file
  // functions, IsWow64Process2 and SHGetFolderPathW looked up at run time)
  // are answered from the machine's disk facts; a path without a fact is
  // missing.
  MachineReplay(const RegistryMachine& machine, bool windows64,
                const std::vector<HMODULE>& modules, unsigned codePage = 0,
                bool windowsArm64 = false);
  MachineReplay(const MachineReplay&) = delete;
  MachineReplay& operator=(const MachineReplay&) = delete;

  const ReplayedRegistry& registry() const { return registry_; }

  // Each path the modules asked the disk about that the machine records no
  // fact for, once, in the order first asked.
  const std::vector<std::wstring>& unrecordedPaths() const {
    return unrecorded_;
  }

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
  static BOOL WINAPI isWow64Process2(HANDLE process, USHORT* processMachine,
                                     USHORT* nativeMachine);
  static HRESULT WINAPI getFolderPath(HWND window, int csidl, HANDLE token,
                                      DWORD flags, LPWSTR path);
  static DWORD WINAPI getFileAttributes(LPCWSTR path);
  static HANDLE WINAPI createFile(LPCWSTR path, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security,
                                  DWORD disposition, DWORD flags,
                                  HANDLE templateFile);
  static BOOL WINAPI readFile(HANDLE file, LPVOID buffer, DWORD size,
                              LPDWORD read, LPOVERLAPPED overlapped);
  static BOOL WINAPI closeHandle(HANDLE handle);

  // The fact for a path asked about; null (and the path noted) for none.
  const DiskFact* fact(const wchar_t* path);

  ActiveHooks<MachineReplay> active_{this};
  ReplayedRegistry registry_;
  const unsigned codePage_;
  const DiskFacts& disk_;
  const bool windowsArm64_;
  std::vector<std::wstring> unrecorded_;
  // A program file opened: its header, read from the start.
  struct OpenedProgram {
    std::string header;
  };
  std::map<HANDLE, std::unique_ptr<OpenedProgram>> opened_;
  // The system's own, for every other name looked up, and every file
  // opened or closed that is not a probe.
  FARPROC(WINAPI* realGetProcAddress_)(HMODULE, LPCSTR) = nullptr;
  decltype(&CreateFileW) realCreateFile_ = nullptr;
  decltype(&ReadFile) realReadFile_ = nullptr;
  decltype(&CloseHandle) realCloseHandle_ = nullptr;
  // Last, so the redirections are undone before anything they use goes.
  std::vector<std::unique_ptr<ImportRedirect>> redirects_;
};

}  // namespace pxhost
