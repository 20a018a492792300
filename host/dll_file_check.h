#pragma once
// Why a file cannot be a plug-in for a 32-bit host, found from its headers
// before the loader sees it: the loader's own answer (error 193 for a text
// file, a 64-bit DLL and a truncated one alike) does not tell an installer
// author which of them it is.

#include <optional>
#include <string>

namespace pxhost {

// Nothing when the file is a 32-bit (i386) Windows DLL image; otherwise what
// is wrong with it, as words that follow the file's name.
std::optional<std::string> whyNotA32BitDll(const std::string& windowsPath);

}  // namespace pxhost
