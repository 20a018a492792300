#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "candidates/version_number.h"
#include "tests/fixtures/decimal_comma_locale.h"

namespace {

using pxps::readVersionNumber;

constexpr float kInf = std::numeric_limits<float>::infinity();

std::uint32_t bitsOf(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// What the C library makes of the text in the "C" locale, rounded to double
// and narrowed as the reader narrows it.
float strtodInCLocale(const std::string& text) {
  return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

struct VersionCase {
  std::string text;
  float expected;
  bool asStrtod;  // false where the reader departs from the C library
};

const std::string k300Digits = "1" + std::string(299, '0');
// Just above the midpoint of 1 and the next float: rounded to float directly
// it goes up, rounded to double first it lands on the midpoint and goes to
// the even neighbour, 1.
const std::string kAboveFloatMidpoint = "1.000000059604644775390625000001";

const VersionCase kVersionCases[] = {
    {"7.0", 7.0f, true},
    {"5.5", 5.5f, true},
    {"10.0", 10.0f, true},
    {"7.04", static_cast<float>(7.04), true},
    {"CS", 0.0f, true},
    {"CS2", 0.0f, true},
    {"8.0 Beta", 8.0f, true},
    {"", 0.0f, true},
    {"  7.5", 7.5f, true},
    {"\t\n\v\f\r7.5", 7.5f, true},
    {"+7.5", 7.5f, true},
    {"-1", -1.0f, true},
    {"-0", -0.0f, true},
    {"+", 0.0f, true},
    {"-", 0.0f, true},
    {".5", 0.5f, true},
    {"5.", 5.0f, true},
    {".", 0.0f, true},
    {"7.5.3", 7.5f, true},
    {"1e3", 1000.0f, true},
    {"1E3", 1000.0f, true},
    {"2.5e-1", 0.25f, true},
    {"1e+3", 1000.0f, true},
    {"5.e3", 5000.0f, true},
    {".5e1", 5.0f, true},
    {".e1", 0.0f, true},
    {"1e", 1.0f, true},
    {"1e+", 1.0f, true},
    {"1e-", 1.0f, true},
    {"1ex", 1.0f, true},
    {"7,5", 7.0f, true},
    {"007", 7.0f, true},
    {"1e39", kInf, true},
    {"-1e39", -kInf, true},
    {"3.4028235e38", std::numeric_limits<float>::max(), true},
    {"3.4028236e38", kInf, true},  // past the midpoint above the largest
    {"1e-45", std::numeric_limits<float>::denorm_min(), true},
    {"1e-46", 0.0f, true},
    {"1e-50", 0.0f, true},
    {"1e400", kInf, true},
    {"-1e400", -kInf, true},
    {"1e-400", 0.0f, true},
    {"0.0000000001e400", kInf, true},
    {"0e99999", 0.0f, true},
    {"1e99999999999999999999", kInf, true},
    {k300Digits, kInf, true},
    {"0." + k300Digits, 0.1f, true},
    {kAboveFloatMidpoint, 1.0f, true},
    // The C library also reads hexadecimal, infinity and not-a-number forms;
    // key names are decimal, and a NaN would break the order of preference.
    {"0x10", 0.0f, false},
    {"inf", 0.0f, false},
    {"-inf", 0.0f, false},
    {"Infinity", 0.0f, false},
    {"nan", 0.0f, false},
    {"NaN", 0.0f, false},
    {"-nan(ind)", 0.0f, false},
    // Here the C library converts nothing yet answers -0.
    {"- 5", 0.0f, false},
};

TEST(VersionNumber, ReadsTheDecimalNumberAtTheStart) {
  for (const VersionCase& c : kVersionCases) {
    EXPECT_EQ(bitsOf(readVersionNumber(c.text)), bitsOf(c.expected))
        << '"' << c.text << "\" read as " << readVersionNumber(c.text);
  }
}

TEST(VersionNumber, AgreesWithTheCLibraryInTheCLocale) {
  ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  for (const VersionCase& c : kVersionCases) {
    if (!c.asStrtod) continue;
    EXPECT_EQ(bitsOf(readVersionNumber(c.text)),
              bitsOf(strtodInCLocale(c.text)))
        << '"' << c.text << '"';
  }
}

TEST(VersionNumber, NeverYieldsNotANumber) {
  for (const char* text : {"nan", "NAN", "nan(123)", "-nan", "+NaN", " nan"}) {
    EXPECT_FALSE(std::isnan(readVersionNumber(text))) << text;
  }
}

TEST(VersionNumber, IgnoresADecimalCommaLocale) {
  const pxtest::DecimalCommaLocale locale;
  ASSERT_TRUE(locale.active()) << "no locale with a decimal comma";
  // The C library now reads "7.5" as 7: the locale is really in force.
  EXPECT_EQ(std::strtod("7.5", nullptr), 7.0);
  EXPECT_EQ(readVersionNumber("7.5"), 7.5f);
  EXPECT_EQ(readVersionNumber("8.0 Beta"), 8.0f);
  EXPECT_EQ(readVersionNumber("7,5"), 7.0f);
  EXPECT_EQ(readVersionNumber("1e39"), kInf);
  // And the reader leaves the process locale as it found it.
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

}  // namespace
