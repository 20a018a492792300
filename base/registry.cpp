#include "base/registry.h"

#include <algorithm>

namespace pxps {

RegistryAnswer<UniqueHkey> openKeyForReading(HKEY parent, const char* path,
                                             REGSAM view) {
  HKEY key;
  const LONG code =
      RegOpenKeyExA(parent, path, /*ulOptions=*/0, KEY_READ | view, &key);
  // A failed open may leave garbage in the out-parameter: never own it.
  if (code != ERROR_SUCCESS) return RegistryAnswer<UniqueHkey>::none(code);
  return RegistryAnswer<UniqueHkey>::found(/*size=*/0, key);
}

RegistryAnswer<std::string> enumerateSubKeyName(HKEY key, DWORD index,
                                                RegistryBuffer& buffer) {
  DWORD nameSize = kRegistryBufferSize;  // in characters, NUL included
  const LONG code = RegEnumKeyExA(key, index, buffer.data(), &nameSize,
                                  /*lpReserved=*/nullptr, /*lpClass=*/nullptr,
                                  /*lpcchClass=*/nullptr,
                                  /*lpftLastWriteTime=*/nullptr);
  if (code != ERROR_SUCCESS) return RegistryAnswer<std::string>::none(code);
  const auto end = std::find(buffer.begin(), buffer.end(), '\0');
  return RegistryAnswer<std::string>::found(/*size=*/0, buffer.begin(), end);
}

RegistryAnswer<std::string> queryValueText(HKEY key, const char* valueName,
                                           RegistryBuffer& buffer) {
  const auto text = queryValueInBuffer(key, valueName, buffer);
  if (!text) return RegistryAnswer<std::string>::none(text.code(), text.size());
  return RegistryAnswer<std::string>::foundData(text.size(), text.type(),
                                                *text);
}

RegistryAnswer<std::string_view> queryValueInBuffer(HKEY key,
                                                    const char* valueName,
                                                    RegistryBuffer& buffer) {
  DWORD dataSize = kRegistryBufferSize;  // in bytes
  DWORD type = REG_NONE;
  const LONG code =
      RegQueryValueExA(key, valueName, /*lpReserved=*/nullptr, &type,
                       reinterpret_cast<BYTE*>(buffer.data()), &dataSize);
  if (code != ERROR_SUCCESS) {
    return RegistryAnswer<std::string_view>::none(code, dataSize);
  }
  const auto returned =
      buffer.begin() + std::min<DWORD>(dataSize, kRegistryBufferSize);
  return RegistryAnswer<std::string_view>::foundData(
      dataSize, type, buffer.data(),
      std::find(buffer.begin(), returned, '\0') - buffer.begin());
}

FolderFault folderFaultOf(DWORD type, std::string_view text) {
  if (type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN || type == REG_QWORD) {
    return FolderFault::kNumber;
  }
  if (text.empty()) return FolderFault::kEmpty;
  return std::any_of(text.begin(), text.end(), isCharacterNoPathHolds)
             ? FolderFault::kCharacter
             : FolderFault::kNone;
}

}  // namespace pxps
