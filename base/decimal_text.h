#pragma once

#include <cstddef>
#include <string>

namespace pxps {

inline constexpr std::size_t kMaxDecimalDigits = 10;  // of a 32-bit number

// The number's decimal digits appended, without the C library's formatting
// (which would bring its locale and much of its size into the module).
// In 8-bit text or UTF-16 alike.
template <typename Char>
void appendDecimal(std::basic_string<Char>& text, unsigned number) {
  Char digits[kMaxDecimalDigits];
  int count = 0;
  do {
    digits[count++] = static_cast<Char>('0' + number % 10);
    number /= 10;
  } while (number);
  while (count) text += digits[--count];
}

}  // namespace pxps
