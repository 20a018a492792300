#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace pxps {

// Appended to every discovered editor folder and left for the installer to
// expand: the product's own folder inside the editor's plug-in folder.
inline constexpr char kProductFolderSuffix[] = "\\%ProductName%";

// A recorded folder without the backslashes it may end in, so that one
// separator joins it to what follows.
inline std::string_view withoutTrailingSeparators(std::string_view folder) {
  while (!folder.empty() && folder.back() == '\\') folder.remove_suffix(1);
  return folder;
}

// The product's folder inside a recorded editor folder, or inside its
// sub-folder `appended` ("Plug-ins") when the recorded folder is the
// editor's own. Built in one allocation: every candidate of a search of
// thousands of versions comes through here.
inline std::string productFolderIn(std::string_view recorded,
                                   const char* appended = nullptr) {
  const bool separate = appended && recorded.back() != '\\';
  std::string folder;
  folder.reserve(recorded.size() + separate +
                 (appended ? std::strlen(appended) : 0) +
                 sizeof kProductFolderSuffix - 1);
  folder += recorded;
  if (separate) folder += '\\';
  if (appended) folder += appended;
  folder += kProductFolderSuffix;
  return folder;
}

}  // namespace pxps
