#include "candidates/version_number.h"

#include <charconv>
#include <limits>

namespace pxps {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// White space as the "C" locale knows it.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// The decimal number at the start of [begin, end), unsigned: digits with at
// most one full stop and at least one digit, then an exponent if one is
// complete. Returns where it stops, or begin when there is none.
const char* scanDecimal(const char* begin, const char* end,
                        bool& magnitudeAboveOne) {
  const char* p = begin;
  bool anyDigit = false;
  long leadingDigits = 0;  // significant digits before the full stop
  bool seenSignificant = false;
  long zerosAfterPoint = 0;  // before the first significant digit
  while (p != end && isDigit(*p)) {
    anyDigit = true;
    if (*p != '0') seenSignificant = true;
    if (seenSignificant) ++leadingDigits;
    ++p;
  }
  if (p != end && *p == '.') {
    ++p;
    while (p != end && isDigit(*p)) {
      anyDigit = true;
      if (*p != '0') seenSignificant = true;
      if (!seenSignificant) ++zerosAfterPoint;
      ++p;
    }
  }
  if (!anyDigit) return begin;

  long exponent = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (q != end && isDigit(*q)) {
      constexpr long kClamp = 100000;  // far beyond any double's exponent
      for (; q != end && isDigit(*q); ++q) {
        if (exponent < kClamp) exponent = exponent * 10 + (*q - '0');
      }
      if (negative) exponent = -exponent;
      p = q;
    }
  }
  // Decimal position of the first significant digit, to tell an overflow
  // from an underflow when the value lies outside double's range.
  const long magnitude =
      (leadingDigits > 0 ? leadingDigits : -zerosAfterPoint) + exponent;
  magnitudeAboveOne = seenSignificant && magnitude > 0;
  return p;
}

}  // namespace

float readVersionNumber(const std::string& text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && isBlank(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';

  bool magnitudeAboveOne = false;
  const char* const numberEnd = scanDecimal(p, end, magnitudeAboveOne);
  if (numberEnd == p) return 0.0f;

  double value = 0.0;
  const auto result =
      std::from_chars(p, numberEnd, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    value = magnitudeAboveOne ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return static_cast<float>(negative ? -value : value);
}

}  // namespace pxps
