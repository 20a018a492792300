#include "host/machine_replay.h"

#include <algorithm>
#include <cstring>

namespace pxhost {
namespace {

const char* const kAnswered[] = {"RegOpenKeyExW", "RegEnumKeyExW",
                                 "RegQueryValueExW", "RegCloseKey",
                                 "RegEnumValueW"};

}  // namespace

std::vector<std::string> MachineReplay::unansweredImports(HMODULE module) {
  std::vector<std::string> unanswered;
  for (const std::string& name : importedNames(module, "advapi32.dll")) {
    const bool answered = std::find(std::begin(kAnswered), std::end(kAnswered),
                                    name) != std::end(kAnswered);
    if (name.rfind("Reg", 0) == 0 && !answered) unanswered.push_back(name);
  }
  return unanswered;
}

MachineReplay::MachineReplay(const RegistryMachine& machine, bool windows64,
                             const std::vector<HMODULE>& modules,
                             unsigned codePage)
    : registry_(machine, windows64), codePage_(codePage) {
  for (const HMODULE module : modules) {
    const auto redirect = [&](const char* dll, const char* name,
                              auto* replacement) {
      redirects_.push_back(std::make_unique<ImportRedirect>(
          module, dll, name, reinterpret_cast<void*>(replacement)));
      return redirects_.back().get();
    };
    redirect("advapi32.dll", kAnswered[0], &openKey);
    redirect("advapi32.dll", kAnswered[1], &enumKey);
    redirect("advapi32.dll", kAnswered[2], &queryValue);
    redirect("advapi32.dll", kAnswered[3], &closeKey);
    redirect("advapi32.dll", kAnswered[4], &enumValue);
    redirect("kernel32.dll", "IsWow64Process", &isWow64Process);
    if (codePage_) redirect("kernel32.dll", "GetACP", &getAcp);
    const ImportRedirect* lookup =
        redirect("kernel32.dll", "GetProcAddress", &getProcAddress);
    if (lookup->active() && !realGetProcAddress_) {
      realGetProcAddress_ =
          lookup->originalAs<FARPROC(WINAPI*)(HMODULE, LPCSTR)>();
    }
  }
}

LONG WINAPI MachineReplay::openKey(HKEY parent, LPCWSTR subKey, DWORD,
                                   REGSAM access, PHKEY result) {
  return ActiveHooks<MachineReplay>::serving().registry_.openKey(
      parent, subKey, access, result);
}

LONG WINAPI MachineReplay::enumKey(HKEY key, DWORD index, LPWSTR name,
                                   LPDWORD nameSize, LPDWORD, LPWSTR className,
                                   LPDWORD classSize, PFILETIME lastWrite) {
  return ActiveHooks<MachineReplay>::serving().registry_.enumKey(
      key, index, name, nameSize, className, classSize, lastWrite);
}

LONG WINAPI MachineReplay::queryValue(HKEY key, LPCWSTR valueName, LPDWORD,
                                      LPDWORD type, LPBYTE data,
                                      LPDWORD dataSize) {
  return ActiveHooks<MachineReplay>::serving().registry_.queryValue(
      key, valueName, type, data, dataSize);
}

// Names only: pxhost lists a key's values by name.
LONG WINAPI MachineReplay::enumValue(HKEY key, DWORD index, LPWSTR name,
                                     LPDWORD nameSize, LPDWORD, LPDWORD type,
                                     LPBYTE data, LPDWORD dataSize) {
  if (type || data || dataSize) return ERROR_INVALID_PARAMETER;
  return ActiveHooks<MachineReplay>::serving().registry_.enumValue(
      key, index, name, nameSize);
}

LONG WINAPI MachineReplay::closeKey(HKEY key) {
  return ActiveHooks<MachineReplay>::serving().registry_.closeKey(key);
}

BOOL WINAPI MachineReplay::isWow64Process(HANDLE, PBOOL wow64) {
  if (!wow64) return FALSE;
  *wow64 = ActiveHooks<MachineReplay>::serving().registry_.windows64();
  return TRUE;
}

UINT WINAPI MachineReplay::getAcp() {
  return ActiveHooks<MachineReplay>::serving().codePage_;
}

FARPROC WINAPI MachineReplay::getProcAddress(HMODULE module, LPCSTR name) {
  MachineReplay& replay = ActiveHooks<MachineReplay>::serving();
  // A name, not an ordinal, and kernel32's: the platform test.
  if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0 &&
      std::strcmp(name, "IsWow64Process") == 0 &&
      module == GetModuleHandleA("kernel32.dll")) {
    return reinterpret_cast<FARPROC>(
        reinterpret_cast<void (*)()>(&isWow64Process));
  }
  return replay.realGetProcAddress_(module, name);
}

}  // namespace pxhost
