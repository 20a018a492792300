// Key names generated from a seed, each read by the module's reader and by
// the reader it replaced (std::from_chars, then narrowed to float), which
// must agree bit for bit. The seed is printed; PXPS_VERSION_SEED replays a
// run and PXPS_VERSION_CASES sets its length.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "candidates/version_number.h"
#include "tests/fixtures/number_from_environment.h"

namespace {

std::uint32_t bitsOf(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The reader as it was before it had its own conversion.
namespace replaced {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

const char* scanDecimal(const char* begin, const char* end,
                        bool& magnitudeAboveOne) {
  const char* p = begin;
  bool anyDigit = false;
  long leadingDigits = 0;
  bool seenSignificant = false;
  long zerosAfterPoint = 0;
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
      constexpr long kClamp = 100000;
      for (; q != end && isDigit(*q); ++q) {
        if (exponent < kClamp) exponent = exponent * 10 + (*q - '0');
      }
      if (negative) exponent = -exponent;
      p = q;
    }
  }
  const long magnitude =
      (leadingDigits > 0 ? leadingDigits : -zerosAfterPoint) + exponent;
  magnitudeAboveOne = seenSignificant && magnitude > 0;
  return p;
}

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

}  // namespace replaced

// The exact decimal digits of mantissa times 2^exponent, as an integer
// string and a power of ten: 2^-k is 5^k / 10^k.
struct ExactDecimal {
  std::string digits;
  int powerOfTen = 0;
};

void multiplyDigits(std::string& digits, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    carry += static_cast<std::uint64_t>(*it - '0') * factor;
    *it = static_cast<char>('0' + carry % 10);
    carry /= 10;
  }
  for (; carry != 0; carry /= 10) {
    digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
  }
}

ExactDecimal exactly(std::uint64_t mantissa, int exponent) {
  ExactDecimal exact{std::to_string(mantissa), 0};
  for (; exponent > 0; exponent -= 16) {
    multiplyDigits(exact.digits, std::uint32_t{1} << std::min(exponent, 16));
  }
  for (; exponent < 0; exponent += 8) {
    const int step = std::min(-exponent, 8);
    std::uint32_t power = 1;
    for (int i = 0; i < step; ++i) power *= 5;
    multiplyDigits(exact.digits, power);
    exact.powerOfTen -= step;
  }
  return exact;
}

// The same number a hair below: the last digit one less, then nines.
ExactDecimal justBelow(ExactDecimal exact, int nines) {
  std::string& d = exact.digits;
  std::size_t i = d.size();
  while (d[--i] == '0') d[i] = '9';
  --d[i];
  d.append(static_cast<std::size_t>(nines), '9');
  exact.powerOfTen -= nines;
  return exact;
}

ExactDecimal justAbove(ExactDecimal exact, int zeros) {
  exact.digits.append(static_cast<std::size_t>(zeros), '0');
  exact.digits += '1';
  exact.powerOfTen -= zeros + 1;
  return exact;
}

class NameMaker {
 public:
  explicit NameMaker(std::uint32_t seed) : random_(seed) {}

  unsigned below(unsigned bound) { return random_() % bound; }
  std::uint64_t bits64() {
    return (std::uint64_t{random_()} << 32) | random_();
  }

  std::string randomDigits(unsigned count) {
    std::string digits;
    for (unsigned i = 0; i < count; ++i) {
      digits += static_cast<char>('0' + below(10));
    }
    return digits;
  }

  // Spells digits times 10^powerOfTen as a key name would hold it: the full
  // stop anywhere (or leading zeros before it), the rest in the exponent,
  // now and then with blanks before it, a sign or text after it.
  std::string spell(const ExactDecimal& number) {
    std::string text;
    if (below(8) == 0) text += below(2) ? " " : "\t ";
    if (below(6) == 0) text += below(2) ? "-" : "+";
    const std::string& digits = number.digits;
    long exponent = number.powerOfTen;
    switch (below(4)) {
      case 0: {  // leading zeros and a full stop before the digits
        const unsigned zeros = below(40);
        text +=
            std::string(below(3), '0') + "." + std::string(zeros, '0') + digits;
        exponent += static_cast<long>(zeros + digits.size());
        break;
      }
      case 1: {  // a full stop within the digits
        const std::size_t at = below(static_cast<unsigned>(digits.size()) + 1);
        exponent += static_cast<long>(digits.size() - at);
        text += std::string(below(3), '0') + digits.substr(0, at) + "." +
                digits.substr(at);
        break;
      }
      default:
        text += std::string(below(4) == 0 ? below(30) : 0, '0') + digits;
        break;
    }
    if (exponent != 0 || below(4) == 0) {
      text += below(2) ? "e" : "E";
      if (exponent >= 0 && below(2)) text += '+';
      text += std::to_string(exponent);
    }
    static const char* const kTails[] = {"", "", "", " Beta", ".5", "e", "x"};
    return text + kTails[below(sizeof kTails / sizeof *kTails)];
  }

  // Random digits, a few or more than a thousand, times a power of ten
  // from small to far beyond any double's.
  ExactDecimal plain() {
    const unsigned length = below(5) == 0 ? 20 + below(1200) : 1 + below(20);
    static const unsigned kRanges[] = {40, 40, 400, 700, 200000};
    const unsigned range = kRanges[below(sizeof kRanges / sizeof *kRanges)];
    return {randomDigits(length),
            static_cast<int>(below(2 * range)) - static_cast<int>(range)};
  }

  // Halfway between two neighbouring doubles or floats, subnormals and the
  // largest ones included, exactly or a hair to either side. The reader
  // answers a float, so a double rounded the wrong way shows only next to a
  // float's tie: the ties of the doubles beside one come often.
  ExactDecimal nearTie() {
    const bool ofFloat = below(3) != 0;
    const int mantissaBits = ofFloat ? 24 : 53;
    const int minExponent = ofFloat ? -149 : -1074;
    const int maxExponent = ofFloat ? 104 : 971;
    std::uint64_t mantissa = bits64() >> (64 - mantissaBits);
    int exponent = minExponent + static_cast<int>(below(static_cast<unsigned>(
                                     maxExponent - minExponent)));
    switch (below(5)) {
      case 0:  // subnormal
        mantissa >>= below(static_cast<unsigned>(mantissaBits));
        exponent = minExponent;
        break;
      case 1:  // the largest, next to infinity
        mantissa = (std::uint64_t{1} << mantissaBits) - 1;
        exponent = maxExponent;
        break;
      default:
        mantissa |= std::uint64_t{1} << (mantissaBits - 1);
        break;
    }
    std::uint64_t tie = 2 * mantissa + 1;
    --exponent;
    if (ofFloat && below(2) == 0) {
      // The float's tie as a double, then a double's tie beside it.
      while (tie >> 52 == 0) {
        tie <<= 1;
        --exponent;
      }
      tie = below(2) ? 2 * tie + 1 : 2 * tie - 1;
      --exponent;
    }
    const ExactDecimal exact = exactly(tie, exponent);
    const int hair = static_cast<int>(below(3) ? below(4) : below(900));
    switch (below(3)) {
      case 0:
        return exact;
      case 1:
        return justBelow(exact, hair);
      default:
        return justAbove(exact, hair);
    }
  }

 private:
  std::mt19937 random_;
};

TEST(VersionNumberSweep, AgreesWithFromCharsBitForBit) {
  const std::uint32_t seed = pxtest::numberFromEnvironment(
      "PXPS_VERSION_SEED", std::random_device{}() ^ GetTickCount());
  const std::uint32_t cases =
      pxtest::numberFromEnvironment("PXPS_VERSION_CASES", 40000);
  std::printf(
      "version names: seed %u, %u cases (PXPS_VERSION_SEED=%u replays them)\n",
      seed, cases, seed);
  std::fflush(stdout);

  NameMaker maker(seed);
  unsigned mismatches = 0;
  for (std::uint32_t i = 0; i < cases && mismatches < 10; ++i) {
    const std::string name =
        maker.spell(maker.below(2) ? maker.nearTie() : maker.plain());
    const float expected = replaced::readVersionNumber(name);
    const float actual = pxps::readVersionNumber(name);
    if (bitsOf(actual) != bitsOf(expected)) {
      ++mismatches;
      ADD_FAILURE() << "case " << i << ": \"" << name << "\" read as " << actual
                    << ", from_chars gives " << expected;
    }
  }
}

}  // namespace
