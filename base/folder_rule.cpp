#include "base/folder_rule.h"

#include <algorithm>

#include "base/ascii_text.h"

namespace pxps {
namespace {

bool isDeviceName(std::wstring_view name) {
  // With or without an extension: "NUL.txt" is the device too.
  name = name.substr(0, name.find(L'.'));
  // Blanks before the extension do not help either: "CON .txt".
  while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
  static constexpr const char* kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* device : kDevices) {
    if (equalIgnoringAsciiCase(name, device)) return true;
  }
  return name.size() == 4 &&
         (startsWithIgnoringAsciiCase(name, "COM") ||
          startsWithIgnoringAsciiCase(name, "LPT")) &&
         name[3] >= L'1' && name[3] <= L'9';
}

// Where the folder names begin after the root, or npos when the text has no
// root this rule takes: "X:\", "\\server\share", or an environment
// reference ("%ProgramFiles%\..."), which the installer expands.
std::size_t namesAfterRoot(std::wstring_view folder) {
  if (folder.size() >= 3 && folder[0] == L'%') {
    const std::size_t end = folder.find(L'%', 1);
    if (end != std::wstring_view::npos && end > 1 &&
        (end + 1 == folder.size() || folder[end + 1] == L'\\')) {
      return end + 1;
    }
  }
  if (startsWithDriveRoot(folder)) return 3;
  if (folder.size() >= 2 && folder[0] == L'\\' && folder[1] == L'\\') {
    return 2;  // the server and the share are names like the others
  }
  return std::wstring_view::npos;
}

FolderFault formFaultOf(std::wstring_view folder) {
  if (folder.substr(0, 4) == L"\\\\.\\" || folder.substr(0, 4) == L"\\\\?\\" ||
      folder.substr(0, 4) == L"\\??\\") {
    return FolderFault::kDevicePath;
  }
  const std::size_t begin = namesAfterRoot(folder);
  if (begin == std::wstring_view::npos) return FolderFault::kRelative;
  std::wstring_view names = folder.substr(begin);
  if (names.find(L':') != std::wstring_view::npos) return FolderFault::kColon;
  // A server and a share, both named, begin a network folder.
  if (begin == 2) {
    const std::size_t server =
        std::find_if(names.begin(), names.end(), isSeparator) - names.begin();
    if (server == 0 || server + 1 >= names.size() ||
        isSeparator(names[server + 1])) {
      return FolderFault::kRelative;
    }
  }
  for (;;) {
    const std::size_t end =
        std::find_if(names.begin(), names.end(), isSeparator) - names.begin();
    // A doubled or trailing backslash names no folder of its own.
    const std::wstring_view name = names.substr(0, end);
    if (name == L"." || name == L"..") return FolderFault::kDotFolder;
    if (!name.empty() && (name.back() == L'.' || name.back() == L' ')) {
      return FolderFault::kDotOrBlank;
    }
    if (isDeviceName(name)) return FolderFault::kDeviceName;
    if (end == names.size()) break;
    names.remove_prefix(end + 1);
  }
  return FolderFault::kNone;
}

}  // namespace

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool startsWithDriveRoot(std::wstring_view path) {
  const bool letter =
      path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') ||
                           (path[0] >= L'a' && path[0] <= L'z'));
  return letter && path[1] == L':' && isSeparator(path[2]);
}

FolderFault folderFaultOf(DWORD type, std::wstring_view folder,
                          const HostText& host, std::size_t appended) {
  if (type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN || type == REG_QWORD) {
    return FolderFault::kNumber;
  }
  if (folder.empty()) return FolderFault::kEmpty;
  if (std::any_of(folder.begin(), folder.end(), isCharacterNoPathHolds)) {
    return FolderFault::kCharacter;
  }
  const FolderFault form = formFaultOf(folder);
  if (form != FolderFault::kNone) return form;
  auto length = host.lengthOf(folder);
  if (!length) return FolderFault::kNotHeld;
  // The folder's own length: backslashes it ends in join nothing.
  for (std::size_t i = folder.size(); i > 0 && folder[i - 1] == L'\\'; --i) {
    --*length;
  }
  return *length + appended > kLongestFolder ? FolderFault::kTooLong
                                             : FolderFault::kNone;
}

}  // namespace pxps
