#pragma once

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace pxps {

// Appended to every discovered editor folder and left for the installer to
// expand: the product's own folder inside the editor's plug-in folder.
inline constexpr wchar_t kProductFolderSuffix[] = L"\\%ProductName%";

// A recorded folder without the backslashes it may end in, so that one
// separator joins it to what follows.
inline std::wstring_view withoutTrailingSeparators(std::wstring_view folder) {
  while (!folder.empty() && folder.back() == L'\\') folder.remove_suffix(1);
  return folder;
}

// Whether a separator goes between a recorded folder and the sub-folder
// appended to it.
inline bool separatedFrom(std::wstring_view recorded, const char* appended) {
  return appended && (recorded.empty() || recorded.back() != L'\\');
}

// How many characters the plug-in puts between a recorded folder and
// "\%ProductName%": the separator and the sub-folder `appended`, if any.
inline std::size_t appendedLength(std::wstring_view recorded,
                                  const char* appended) {
  return separatedFrom(recorded, appended) +
         (appended ? std::strlen(appended) : 0);
}

// The product's folder inside a recorded editor folder, or inside its
// sub-folder `appended` ("Plug-ins", ASCII) when the recorded folder is the
// editor's own. Built in one allocation: every candidate of a search of
// thousands of versions comes through here.
inline std::wstring productFolderIn(std::wstring_view recorded,
                                    const char* appended = nullptr) {
  std::wstring folder;
  folder.reserve(recorded.size() + appendedLength(recorded, appended) +
                 std::size(kProductFolderSuffix) - 1);
  folder += recorded;
  if (separatedFrom(recorded, appended)) folder += L'\\';
  for (const char* c = appended; c && *c; ++c) {
    folder += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  }
  folder += kProductFolderSuffix;
  return folder;
}

}  // namespace pxps
