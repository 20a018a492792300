#pragma once
// How an author meant an InstallPathKey that the plug-in cannot use as
// written: the plug-in takes exactly HKLM\ or HKCU\ and one backslash
// between key names, as the registry does.

#include <string>
#include <vector>

namespace pxhost {

struct KeySpelling {
  std::string meant;  // empty when no root can be made out
  // What was changed, for people: "no blank before it", ...
  std::vector<std::string> slips;
};

// The key with its root written HKLM\ or HKCU\ (from any letter case, the
// long names or a forward slash), blanks around it dropped, every / a
// backslash and doubled backslashes single.
KeySpelling keySpelledRight(const std::string& key);

}  // namespace pxhost
