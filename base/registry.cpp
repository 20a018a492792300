#include "base/registry.h"

#include <algorithm>

namespace pxps {

UniqueHkey openKeyForReading(HKEY parent, const char* path, REGSAM view,
                             RegistryAnswer* answer) {
  UniqueHkey key;
  const LONG code =
      RegOpenKeyExA(parent, path, /*ulOptions=*/0, KEY_READ | view, key.put());
  if (answer) answer->code = code;
  if (code != ERROR_SUCCESS) {
    // A failed open may leave garbage in the out-parameter: never close it.
    key.release();
  }
  return key;
}

std::optional<std::string> enumerateSubKeyName(HKEY key, DWORD index,
                                               RegistryBuffer& buffer,
                                               RegistryAnswer* answer) {
  DWORD nameSize = kRegistryBufferSize;  // in characters, NUL included
  const LONG code = RegEnumKeyExA(key, index, buffer.data(), &nameSize,
                                  /*lpReserved=*/nullptr, /*lpClass=*/nullptr,
                                  /*lpcchClass=*/nullptr,
                                  /*lpftLastWriteTime=*/nullptr);
  if (answer) answer->code = code;
  if (code != ERROR_SUCCESS) return std::nullopt;
  const auto end = std::find(buffer.begin(), buffer.end(), '\0');
  return std::string(buffer.begin(), end);
}

std::optional<std::string> queryValueText(HKEY key, const char* valueName,
                                          RegistryBuffer& buffer,
                                          RegistryAnswer* answer) {
  const auto text = queryValueInBuffer(key, valueName, buffer, answer);
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::optional<std::string_view> queryValueInBuffer(HKEY key,
                                                   const char* valueName,
                                                   RegistryBuffer& buffer,
                                                   RegistryAnswer* answer) {
  DWORD dataSize = kRegistryBufferSize;  // in bytes
  const LONG code = RegQueryValueExA(
      key, valueName, /*lpReserved=*/nullptr,
      /*lpType=*/nullptr, reinterpret_cast<BYTE*>(buffer.data()), &dataSize);
  if (answer) *answer = {code, dataSize};
  if (code != ERROR_SUCCESS) return std::nullopt;
  const auto returned =
      buffer.begin() + std::min<DWORD>(dataSize, kRegistryBufferSize);
  return std::string_view(
      buffer.data(),
      std::find(buffer.begin(), returned, '\0') - buffer.begin());
}

}  // namespace pxps
