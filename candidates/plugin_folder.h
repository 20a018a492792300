#pragma once

#include <string>

namespace pxps {

// Appended to every discovered editor folder and left for the installer to
// expand: the product's own folder inside the editor's plug-in folder.
inline constexpr char kProductFolderSuffix[] = "\\%ProductName%";

inline std::string productFolderIn(const std::string& editorFolder) {
  return editorFolder + kProductFolderSuffix;
}

}  // namespace pxps
