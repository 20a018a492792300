#pragma once
// The lines of a list variable as the plug-in writes it: CR LF between
// them, none after the last.

#include <string>
#include <vector>

namespace pxhost {

inline std::vector<std::string> listLines(const std::string& list) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find("\r\n", start);
    lines.push_back(list.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

}  // namespace pxhost
