#include "host/machine_replay.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "base/known_folders.h"
#include "host/disk_facts.h"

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
                             unsigned codePage, bool windowsArm64)
    : registry_(machine, windows64),
      codePage_(codePage),
      disk_(machine.facts().disk),
      windowsArm64_(windowsArm64) {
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
    // Redirected, and the system's own function kept for what is not
    // replayed.
    const auto kept = [&](const char* name, auto* replacement, auto& real) {
      const ImportRedirect* made = redirect("kernel32.dll", name, replacement);
      if (made->active() && !real) {
        real = made->originalAs<std::remove_reference_t<decltype(real)>>();
      }
    };
    kept("GetProcAddress", &getProcAddress, realGetProcAddress_);
    redirect("kernel32.dll", "GetFileAttributesW", &getFileAttributes);
    kept("CreateFileW", &createFile, realCreateFile_);
    kept("ReadFile", &readFile, realReadFile_);
    kept("CloseHandle", &closeHandle, realCloseHandle_);
  }
}

const DiskFact* MachineReplay::fact(const wchar_t* path) {
  const std::wstring asked = path ? path : L"";
  const DiskFact* found = disk_.find(asked);
  if (!found && std::find(unrecorded_.begin(), unrecorded_.end(), asked) ==
                    unrecorded_.end()) {
    unrecorded_.push_back(asked);
  }
  return found;
}

DWORD WINAPI MachineReplay::getFileAttributes(LPCWSTR path) {
  MachineReplay& replay = ActiveHooks<MachineReplay>::serving();
  const DiskFact* found = replay.fact(path);
  if (!found || found->entry == DiskEntry::kMissing) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return found->entry == DiskEntry::kFolder ? FILE_ATTRIBUTE_DIRECTORY
                                            : FILE_ATTRIBUTE_ARCHIVE;
}

// A probe opens for reading an existing file; any other open is the
// host's own, and reaches the real disk.
HANDLE WINAPI MachineReplay::createFile(LPCWSTR path, DWORD access, DWORD share,
                                        LPSECURITY_ATTRIBUTES security,
                                        DWORD disposition, DWORD flags,
                                        HANDLE templateFile) {
  MachineReplay& replay = ActiveHooks<MachineReplay>::serving();
  if (access != GENERIC_READ || disposition != OPEN_EXISTING) {
    return replay.realCreateFile_(path, access, share, security, disposition,
                                  flags, templateFile);
  }
  const DiskFact* found = replay.fact(path);
  if (!found || found->entry != DiskEntry::kFile) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto program = std::make_unique<OpenedProgram>();
  if (found->machine && *found->machine != pxps::ProgramMachine::kUnknown) {
    const USHORT machines[] = {
        IMAGE_FILE_MACHINE_UNKNOWN, IMAGE_FILE_MACHINE_I386,
        IMAGE_FILE_MACHINE_AMD64, IMAGE_FILE_MACHINE_ARM64};
    program->header = peHeaderFor(machines[static_cast<int>(*found->machine)]);
  }
  // The record's own address, which no real handle can be.
  const HANDLE handle = reinterpret_cast<HANDLE>(program.get());
  replay.opened_[handle] = std::move(program);
  return handle;
}

BOOL WINAPI MachineReplay::readFile(HANDLE file, LPVOID buffer, DWORD size,
                                    LPDWORD read, LPOVERLAPPED overlapped) {
  MachineReplay& replay = ActiveHooks<MachineReplay>::serving();
  const auto opened = replay.opened_.find(file);
  if (opened == replay.opened_.end()) {
    return replay.realReadFile_(file, buffer, size, read, overlapped);
  }
  const std::string& header = opened->second->header;
  const DWORD count = std::min<DWORD>(size, static_cast<DWORD>(header.size()));
  std::memcpy(buffer, header.data(), count);
  if (read) *read = count;
  return TRUE;
}

BOOL WINAPI MachineReplay::closeHandle(HANDLE handle) {
  MachineReplay& replay = ActiveHooks<MachineReplay>::serving();
  if (replay.opened_.erase(handle)) return TRUE;
  return replay.realCloseHandle_(handle);
}

// The Windows replayed, from a 32-bit process: under WOW64 on a 64-bit
// Windows of its processor, natively on a 32-bit one.
BOOL WINAPI MachineReplay::isWow64Process2(HANDLE, USHORT* processMachine,
                                           USHORT* nativeMachine) {
  MachineReplay& replay = ActiveHooks<MachineReplay>::serving();
  const bool windows64 = replay.registry_.windows64();
  if (processMachine) {
    *processMachine =
        windows64 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_UNKNOWN;
  }
  if (nativeMachine) {
    *nativeMachine = replay.windowsArm64_ ? IMAGE_FILE_MACHINE_ARM64
                     : windows64          ? IMAGE_FILE_MACHINE_AMD64
                                          : IMAGE_FILE_MACHINE_I386;
  }
  return TRUE;
}

HRESULT WINAPI MachineReplay::getFolderPath(HWND, int csidl, HANDLE, DWORD,
                                            LPWSTR path) {
  MachineReplay& replay = ActiveHooks<MachineReplay>::serving();
  for (const auto& [known, recorded] : replay.disk_.knownFolders) {
    if (pxps::csidlOf(known) == (csidl & 0xFF) && recorded.size() < MAX_PATH) {
      std::wcscpy(path, recorded.c_str());
      return S_OK;
    }
  }
  return E_FAIL;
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
  if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0) {
    const auto answer = [](auto* replacement) {
      return reinterpret_cast<FARPROC>(
          reinterpret_cast<void (*)()>(replacement));
    };
    if (std::strcmp(name, "IsWow64Process") == 0 &&
        module == GetModuleHandleA("kernel32.dll")) {
      return answer(&isWow64Process);
    }
    if (std::strcmp(name, "IsWow64Process2") == 0) {
      return answer(&isWow64Process2);
    }
    if (std::strcmp(name, "SHGetFolderPathW") == 0) {
      return answer(&getFolderPath);
    }
  }
  return replay.realGetProcAddress_(module, name);
}

}  // namespace pxhost
