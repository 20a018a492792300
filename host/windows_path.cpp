#include "host/windows_path.h"

#include <algorithm>

namespace pxhost {

std::string windowsPathFor(const std::string& path) {
  std::string converted = path;
  if (!converted.empty() && converted.front() == '/')
    converted = "Z:" + converted;
  std::replace(converted.begin(), converted.end(), '/', '\\');
  return converted;
}

}  // namespace pxhost
