#include "base/registry.h"

#include <algorithm>

namespace pxps {

RegistryAnswer<UniqueHkey> openKeyForReading(HKEY parent, const wchar_t* path,
                                             REGSAM view) {
  HKEY key;
  const LONG code =
      RegOpenKeyExW(parent, path, /*ulOptions=*/0, KEY_READ | view, &key);
  // A failed open may leave garbage in the out-parameter: never own it.
  if (code != ERROR_SUCCESS) return RegistryAnswer<UniqueHkey>::none(code);
  return RegistryAnswer<UniqueHkey>::found(/*size=*/0, key);
}

RegistryAnswer<std::wstring> enumerateSubKeyName(HKEY key, DWORD index,
                                                 RegistryBuffer& buffer) {
  DWORD nameSize = kRegistryBufferLength;  // in characters, NUL included
  const LONG code = RegEnumKeyExW(key, index, buffer.data(), &nameSize,
                                  /*lpReserved=*/nullptr, /*lpClass=*/nullptr,
                                  /*lpcchClass=*/nullptr,
                                  /*lpftLastWriteTime=*/nullptr);
  if (code != ERROR_SUCCESS) return RegistryAnswer<std::wstring>::none(code);
  const auto end = std::find(buffer.begin(), buffer.end(), L'\0');
  return RegistryAnswer<std::wstring>::found(/*size=*/0, buffer.begin(), end);
}

RegistryAnswer<std::wstring> queryValueText(HKEY key, const wchar_t* valueName,
                                            RegistryBuffer& buffer) {
  const auto text = queryValueInBuffer(key, valueName, buffer);
  if (!text) {
    return RegistryAnswer<std::wstring>::none(text.code(), text.size());
  }
  return RegistryAnswer<std::wstring>::foundData(text.size(), text.type(),
                                                 *text);
}

RegistryAnswer<std::wstring_view> queryValueInBuffer(HKEY key,
                                                     const wchar_t* valueName,
                                                     RegistryBuffer& buffer) {
  DWORD dataSize = sizeof buffer;  // in bytes
  DWORD type = REG_NONE;
  const LONG code =
      RegQueryValueExW(key, valueName, /*lpReserved=*/nullptr, &type,
                       reinterpret_cast<BYTE*>(buffer.data()), &dataSize);
  if (code != ERROR_SUCCESS) {
    return RegistryAnswer<std::wstring_view>::none(code, dataSize);
  }
  // A text of an odd number of bytes ends in half a character, which no
  // text holds.
  const auto returned =
      buffer.begin() +
      std::min<DWORD>(dataSize / sizeof(wchar_t), kRegistryBufferLength);
  return RegistryAnswer<std::wstring_view>::foundData(
      dataSize, type, buffer.data(),
      std::find(buffer.begin(), returned, L'\0') - buffer.begin());
}

}  // namespace pxps
