#pragma once
// Digits, blanks and letter case in texts the plug-in reads itself: ASCII
// only, whatever locale or code page the host runs under. The letter-case
// rules work on 8-bit text and on UTF-16 alike; a character beyond ASCII is
// only ever equal to itself.

#include <cstddef>
#include <string_view>

namespace pxps {

template <typename Char>
bool isAsciiDigit(Char c) {
  return c >= '0' && c <= '9';
}

// A blank between words: the space or the tab, nothing else.
template <typename Char>
constexpr bool isBlank(Char c) {
  return c == Char{' '} || c == Char{'\t'};
}

// White space as the "C" locale knows it: blanks and line breaks.
inline bool isAsciiSpace(char c) {
  return isBlank(c) || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text without the blanks around it; in the host's UTF-16 too.
template <typename Char>
std::basic_string_view<Char> trimmedText(std::basic_string_view<Char> text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}
inline std::string_view trimmed(std::string_view text) {
  return trimmedText(text);
}
inline std::wstring_view trimmed(std::wstring_view text) {
  return trimmedText(text);
}

template <typename Char>
Char asciiLower(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Char>
bool equalIgnoringAsciiCase(std::basic_string_view<Char> a,
                            std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

inline bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return equalIgnoringAsciiCase<char>(a, b);
}

inline bool equalIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
  return equalIgnoringAsciiCase<wchar_t>(a, b);
}

// A UTF-16 text against one of the plug-in's own ASCII texts.
inline bool equalIgnoringAsciiCase(std::wstring_view text,
                                   std::string_view ascii) {
  if (text.size() != ascii.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (asciiLower(text[i]) != static_cast<wchar_t>(asciiLower(
                                   static_cast<unsigned char>(ascii[i])))) {
      return false;
    }
  }
  return true;
}

inline bool startsWithIgnoringAsciiCase(std::string_view text,
                                        std::string_view prefix) {
  return text.size() >= prefix.size() &&
         equalIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

inline bool startsWithIgnoringAsciiCase(std::wstring_view text,
                                        std::string_view prefix) {
  return text.size() >= prefix.size() &&
         equalIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace pxps
