#pragma once
// The one rule on what a folder read from the registry must be to be a
// plug-in folder or an earlier installation. It rules on the text alone (in
// UTF-16, as the registry holds it) and on whether the host can be given
// it; it does not rule on whether the folder exists.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/host_text.h"

namespace pxps {

// Why a text read as a folder is no plug-in folder, if it is not.
enum class FolderFault : std::uint8_t {
  kNone,       // it may be one
  kNumber,     // REG_DWORD, REG_DWORD_BIG_ENDIAN or REG_QWORD data
  kEmpty,      // the empty text: the current drive's root, for an installer
  kCharacter,  // a control character or one of *?"<>|, in no path
  // Not "X:\..." nor "\\server\share...": resolved against whatever the
  // installer's current folder or drive is ("Plugins", "\Plugins",
  // "C:Plugins").
  kRelative,
  kDevicePath,  // a device or Win32 namespace path: \\.\, \\?\, \??\ .
  kDotFolder,   // a "." or ".." folder in it
  kColon,       // a ':' other than the drive's: an alternate data stream
  kDotOrBlank,  // a folder name ending in '.' or ' ', which Windows strips
  kDeviceName,  // a folder named CON, PRN, AUX, NUL, COM1-9 or LPT1-9
  kTooLong,     // longer than an installer can make (kLongestFolder)
  kNotHeld,     // a character the host cannot be given exactly
};

// The longest folder, in the host's units, that an installer can still make
// the product's folder in with the ANSI functions (MAX_PATH less the room
// of an 8.3 file name); measured before "\%ProductName%".
inline constexpr std::size_t kLongestFolder = 247;

// Control characters and *?"<>| are in no path.
inline bool isCharacterNoPathHolds(wchar_t c) {
  return c < 0x20 || c == L'*' || c == L'?' || c == L'"' || c == L'<' ||
         c == L'>' || c == L'|';
}

// The path separators Windows takes: the backslash and the slash.
bool isSeparator(wchar_t c);

// Whether the path begins with a drive letter's root, "X:\" or "X:/": an
// absolute path on a local or mapped drive, neither a server's share, a
// device or long-path form, nor relative.
bool startsWithDriveRoot(std::wstring_view path);

// The rule for a value of the given type whose text is folder, as recorded;
// appended is how many ASCII characters the plug-in adds to it before
// "\%ProductName%" ("\Plug-ins"), counted in the length, where the
// backslashes the folder ends in are not.
FolderFault folderFaultOf(DWORD type, std::wstring_view folder,
                          const HostText& host, std::size_t appended = 0);

}  // namespace pxps
