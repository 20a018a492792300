#pragma once
// Digits and letter case in texts the plug-in reads itself: ASCII only,
// whatever locale or code page the host runs under.

#include <string_view>

namespace pxps {

inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

inline char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

inline bool startsWithIgnoringAsciiCase(std::string_view text,
                                        std::string_view prefix) {
  return text.size() >= prefix.size() &&
         equalIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace pxps
