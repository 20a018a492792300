#pragma once

#include <string>

namespace pxhost {

// An earlier installation's key as the plug-in takes it (HKLM\ or HKCU\),
// for the other spellings of the two roots people write (hklm\,
// HKEY_LOCAL_MACHINE\, HKCU/); empty for a key that names neither.
std::string rootSpelledRight(const std::string& key);

}  // namespace pxhost
