#pragma once
// Reading the headers of a module loaded in this process: its image is laid
// out by section, so every address in the headers is an offset (RVA) from
// the module's base.

#include <windows.h>

namespace pxhost {

template <class T>
T* atRva(HMODULE module, DWORD rva) {
  return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

inline const IMAGE_NT_HEADERS* ntHeadersOf(HMODULE module) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  return atRva<const IMAGE_NT_HEADERS>(module, dos->e_lfanew);
}

inline const IMAGE_DATA_DIRECTORY& dataDirectoryOf(HMODULE module, int entry) {
  return ntHeadersOf(module)->OptionalHeader.DataDirectory[entry];
}

}  // namespace pxhost
