#pragma once
// The folders Windows keeps for every program, as the system names them:
// never built from a guessed drive letter or an environment variable.

#include <cstdint>
#include <string>

namespace pxps {

enum class KnownFolder : std::uint8_t {
  kCommonAppData,  // C:\ProgramData on today's Windows
  kUserProfile,    // the current user's own folder, C:\Users\<name>
};

// The folder, without a trailing backslash, in path; false when the system
// names none. Asks SHGetFolderPathW, looked up in shell32 when asked for.
bool knownFolderPath(KnownFolder folder, std::wstring& path);

// The CSIDL the system knows the folder by.
constexpr int csidlOf(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::kCommonAppData:
      return 0x0023;  // CSIDL_COMMON_APPDATA
    case KnownFolder::kUserProfile:
      break;
  }
  return 0x0028;  // CSIDL_PROFILE
}

}  // namespace pxps
