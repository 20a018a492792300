#include "candidates/version_number.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/ascii_text.h"

namespace pxps {
namespace {

// A non-negative number as 0.d1d2d3... times 10^point, its first digit not 0
// and no trailing zeros once shifted. The conversion shifts it by powers of
// two in decimal and reads the double's bits off the integer part, so it is
// exact: a number halfway between two doubles has at most 767 significant
// digits, and of any digits past the buffer only whether one was not 0
// matters (it tips a tie upwards).
struct Decimal {
  static constexpr int kMaxDigits = 800;
  unsigned char digits[kMaxDigits];
  int count = 0;
  int point = 0;
  bool truncated = false;

  void append(unsigned digit) {
    if (count < kMaxDigits) {
      digits[count++] = static_cast<unsigned char>(digit);
    } else if (digit != 0) {
      truncated = true;
    }
  }
  void trimTrailingZeros() {
    while (count > 0 && digits[count - 1] == 0) --count;
  }
};

// A digit times 2^28 plus the carry still fits in 32 bits, so the shifts
// need no 64-bit division.
constexpr int kMaxShift = 28;

void multiplyByPowerOfTwo(Decimal& d, int shift) {
  // 2^28 has nine digits: the product is at most nine digits longer.
  unsigned char product[Decimal::kMaxDigits + 9];
  int first = sizeof product;
  std::uint32_t carry = 0;
  for (int i = d.count; i-- > 0;) {
    carry += std::uint32_t{d.digits[i]} << shift;
    product[--first] = static_cast<unsigned char>(carry % 10);
    carry /= 10;
  }
  for (; carry != 0; carry /= 10) {
    product[--first] = static_cast<unsigned char>(carry % 10);
  }
  const int length = static_cast<int>(sizeof product) - first;
  d.point += length - d.count;
  d.count = 0;
  for (int i = first; i < static_cast<int>(sizeof product); ++i) {
    d.append(product[i]);
  }
  d.trimTrailingZeros();
}

// Writes the quotient over the digits it has already read.
void divideByPowerOfTwo(Decimal& d, int shift) {
  const std::uint32_t mask = (std::uint32_t{1} << shift) - 1;
  std::uint32_t remainder = 0;
  int read = 0;
  while ((remainder >> shift) == 0) {
    remainder = remainder * 10 + (read < d.count ? d.digits[read] : 0);
    ++read;
  }
  d.point -= read - 1;
  const int count = d.count;
  d.count = 0;
  for (;;) {
    d.append(remainder >> shift);
    remainder &= mask;
    if (read < count) {
      remainder = remainder * 10 + d.digits[read++];
    } else if (remainder != 0) {
      remainder *= 10;
    } else {
      break;
    }
  }
  d.trimTrailingZeros();
}

void shiftBinary(Decimal& d, int shift) {
  while (shift > 0) {
    const int step = shift < kMaxShift ? shift : kMaxShift;
    multiplyByPowerOfTwo(d, step);
    shift -= step;
  }
  while (shift < 0) {
    const int step = -shift < kMaxShift ? -shift : kMaxShift;
    divideByPowerOfTwo(d, step);
    shift += step;
  }
}

// The integer part, rounded to nearest with ties to even.
std::uint64_t roundedInteger(const Decimal& d) {
  std::uint64_t n = 0;
  for (int i = 0; i < d.point; ++i)
    n = n * 10 + (i < d.count ? d.digits[i] : 0);
  if (d.point < 0 || d.point >= d.count) return n;
  const unsigned next = d.digits[d.point];
  const bool exactlyHalf = next == 5 && d.point + 1 == d.count && !d.truncated;
  return n + (next > 5 || (next == 5 && (!exactlyHalf || (n & 1) != 0)));
}

double toDouble(Decimal& d) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // Far outside the range, whatever the digits: below half the smallest
  // subnormal, above the largest double.
  if (d.count == 0 || d.point < -330) return 0.0;
  if (d.point > 310) return kInfinity;

  // Scale into [0.5, 1), by steps that never pass below 0.5 from above.
  static constexpr unsigned char kStepForPoint[] = {1,  3,  6,  9, 13,
                                                    16, 19, 23, 26};
  constexpr int kSteps = sizeof kStepForPoint;
  int exponent = 0;
  while (d.point > 0) {
    const int step = d.point < kSteps ? kStepForPoint[d.point] : 27;
    shiftBinary(d, -step);
    exponent += step;
  }
  while (d.point < 0 || (d.point == 0 && d.digits[0] < 5)) {
    const int step = -d.point < kSteps ? kStepForPoint[-d.point] : 27;
    shiftBinary(d, step);
    exponent -= step;
  }
  --exponent;  // now value = 1.f times 2^exponent

  constexpr int kMinExponent = -1022;
  constexpr int kMaxExponent = 1023;
  constexpr int kMantissaBits = 52;
  if (exponent < kMinExponent) {  // subnormal: fewer bits to keep
    shiftBinary(d, exponent - kMinExponent);
    exponent = kMinExponent;
  }
  if (exponent > kMaxExponent) return kInfinity;
  shiftBinary(d, kMantissaBits + 1);
  std::uint64_t mantissa = roundedInteger(d);
  if (mantissa >> (kMantissaBits + 1) != 0) {  // rounded up to 2^53
    mantissa >>= 1;
    if (++exponent > kMaxExponent) return kInfinity;
  }
  const std::uint64_t biased =
      mantissa >> kMantissaBits != 0 ? exponent - kMinExponent + 1 : 0;
  const std::uint64_t bits =
      (mantissa & ((std::uint64_t{1} << kMantissaBits) - 1)) |
      biased << kMantissaBits;
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The decimal number at the start of [begin, end), unsigned: digits with at
// most one full stop and at least one digit, then an exponent if one is
// complete. Returns where it stops, or begin when there is none.
const char* scanDecimal(const char* begin, const char* end, Decimal& d) {
  const char* p = begin;
  bool anyDigit = false;
  bool afterStop = false;
  for (; p != end; ++p) {
    if (*p == '.' && !afterStop) {
      afterStop = true;
      continue;
    }
    if (!isAsciiDigit(*p)) break;
    anyDigit = true;
    const unsigned digit = *p - '0';
    if (digit == 0 && d.count == 0) {  // a leading zero
      if (afterStop) --d.point;
      continue;
    }
    d.append(digit);
    if (!afterStop) ++d.point;
  }
  if (!anyDigit) return begin;

  if (p != end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (q != end && isAsciiDigit(*q)) {
      constexpr int kClamp = 100000;  // far beyond any double's exponent
      int exponent = 0;
      for (; q != end && isAsciiDigit(*q); ++q) {
        if (exponent < kClamp) exponent = exponent * 10 + (*q - '0');
      }
      d.point += negative ? -exponent : exponent;
      p = q;
    }
  }
  return p;
}

}  // namespace

float readVersionNumber(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && isAsciiSpace(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';

  Decimal decimal;
  if (scanDecimal(p, end, decimal) == p) return 0.0f;
  const double value = toDouble(decimal);
  return static_cast<float>(negative ? -value : value);
}

float readVersionNumber(std::wstring_view text) {
  // A number is ASCII; any other character ends it, as a letter would.
  char ascii[kLongestVersionText];
  const std::size_t length = std::min(text.size(), sizeof ascii);
  for (std::size_t i = 0; i < length; ++i) {
    ascii[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : 'x';
  }
  return readVersionNumber(std::string_view(ascii, length));
}

}  // namespace pxps
