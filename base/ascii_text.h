#pragma once
// Digits, blanks and letter case in texts the plug-in reads itself: ASCII
// only, whatever locale or code page the host runs under.

#include <string_view>

namespace pxps {

inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A blank between words: the space or the tab, nothing else.
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// White space as the "C" locale knows it: blanks and line breaks.
inline bool isAsciiSpace(char c) {
  return isBlank(c) || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text without the blanks around it.
inline std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

inline char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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
