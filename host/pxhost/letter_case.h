#pragma once
// Comparisons that ignore letter case, for telling a near miss from an
// unrelated name: the names compared (groups, parameters, registry roots
// and key names) are ASCII.

#include <algorithm>
#include <cctype>
#include <string>

namespace pxhost {

inline bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

inline bool startsIgnoringCase(const std::string& text,
                               const std::string& prefix) {
  return text.size() >= prefix.size() &&
         sameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace pxhost
