#pragma once
// Names an author may have meant: a given name that differs from a known
// one only in ASCII letter case or by at most two letters' edits (a letter
// left out, added, changed or two swapped) is a slip for it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pxhost {

// The edits that make one name the other, ASCII letter case ignored.
std::size_t editsBetween(std::string_view a, std::string_view b);

// The known name that given is a slip for, the nearest if several are;
// nothing when given is one of them as written or near none.
std::optional<std::string> meantName(std::string_view given,
                                     const std::vector<std::string>& known);

// "; did you mean NAME?", or nothing.
std::string didYouMean(const std::optional<std::string>& meant);

}  // namespace pxhost
