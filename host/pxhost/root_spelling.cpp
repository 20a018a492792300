#include "host/pxhost/root_spelling.h"

#include <cstring>

#include "base/ascii_text.h"

namespace pxhost {

std::string rootSpelledRight(const std::string& key) {
  struct Spelling {
    const char* written;
    const char* meant;
  };
  static const Spelling kSpellings[] = {
      {"HKEY_LOCAL_MACHINE\\", "HKLM\\"},
      {"HKEY_CURRENT_USER\\", "HKCU\\"},
      {"HKEY_LOCAL_MACHINE/", "HKLM\\"},
      {"HKEY_CURRENT_USER/", "HKCU\\"},
      {"HKLM\\", "HKLM\\"},
      {"HKCU\\", "HKCU\\"},
      {"HKLM/", "HKLM\\"},
      {"HKCU/", "HKCU\\"},
  };
  for (const Spelling& spelling : kSpellings) {
    if (pxps::startsWithIgnoringAsciiCase(key, spelling.written)) {
      return spelling.meant + key.substr(std::strlen(spelling.written));
    }
  }
  return "";
}

}  // namespace pxhost
