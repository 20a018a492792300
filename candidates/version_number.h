#pragma once

#include <cstddef>
#include <string_view>

namespace pxps {

// Reads the number at the start of a registry key name the way the standard
// text-to-floating conversion reads a decimal number: leading white space,
// an optional sign, digits with at most one full stop, an optional exponent;
// anything after that is ignored and a text without a number gives 0. The
// value is rounded to double, then narrowed to float.
//
// Unlike the C library, it ignores the process locale (the host may have set
// one whose decimal mark is a comma) and reads no "inf", "nan" or hex forms,
// so the result is never NaN. Out-of-range values become infinity or zero,
// as the C library makes them.
float readVersionNumber(std::string_view text);

// The same for a key name in UTF-16, as the registry gives it; a key name is
// at most this long.
inline constexpr std::size_t kLongestVersionText = 256;
float readVersionNumber(std::wstring_view text);

}  // namespace pxps
