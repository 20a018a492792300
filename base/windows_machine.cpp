#include "base/windows_machine.h"

#include <windows.h>

namespace pxps {
namespace {

template <class Function>
Function kernelFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

}  // namespace

bool windowsHas64BitView() {
  if (sizeof(void*) == 8) return true;
  const auto isWow64Process =
      kernelFunction<BOOL(WINAPI*)(HANDLE, PBOOL)>("IsWow64Process");
  BOOL wow64 = FALSE;
  return isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool windowsRunsOnArm64() {
  const auto isWow64Process2 =
      kernelFunction<BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*)>(
          "IsWow64Process2");
  USHORT processMachine = IMAGE_FILE_MACHINE_UNKNOWN;
  USHORT nativeMachine = IMAGE_FILE_MACHINE_UNKNOWN;
  return isWow64Process2 &&
         isWow64Process2(GetCurrentProcess(), &processMachine,
                         &nativeMachine) &&
         nativeMachine == IMAGE_FILE_MACHINE_ARM64;
}

}  // namespace pxps
