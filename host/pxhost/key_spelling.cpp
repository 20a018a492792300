#include "host/pxhost/key_spelling.h"

#include <cstring>

#include "base/ascii_text.h"
#include "candidates/registry_root.h"

namespace pxhost {

KeySpelling keySpelledRight(const std::string& key) {
  KeySpelling spelling;
  const std::size_t first = key.find_first_not_of(' ');
  if (first == std::string::npos) return spelling;
  if (first > 0) spelling.slips.push_back("no blank before it");
  std::string path = key.substr(first, key.find_last_not_of(' ') + 1 - first);
  if (path.size() + first < key.size()) {
    spelling.slips.push_back("no blank after it");
  }
  if (path.find('/') != std::string::npos) {
    for (char& c : path) c = c == '/' ? '\\' : c;
    spelling.slips.push_back("a backslash for each /");
  }
  if (path.find("\\\\") != std::string::npos) {
    std::string single;
    for (const char c : path) {
      if (c != '\\' || single.empty() || single.back() != '\\') single += c;
    }
    path = single;
    spelling.slips.push_back("one backslash between key names");
  }
  for (const pxps::RegistryRootRow& root : pxps::kRegistryRoots) {
    for (const std::string& written :
         {std::string(root.longName) + "\\", std::string(root.prefix)}) {
      if (pxps::startsWithIgnoringAsciiCase(path, written)) {
        spelling.meant = root.prefix + path.substr(written.size());
        return spelling;
      }
    }
  }
  return spelling;
}

}  // namespace pxhost
