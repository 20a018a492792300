#include "host/pxhost/near_miss.h"

#include <algorithm>
#include <numeric>

#include "base/ascii_text.h"

namespace pxhost {
namespace {

constexpr std::size_t kMostEdits = 2;

}  // namespace

std::size_t editsBetween(std::string_view a, std::string_view b) {
  // Optimal string alignment: Levenshtein's edits and the swap of two
  // neighbours, over three rows.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1),
      current(b.size() + 1);
  std::iota(previous.begin(), previous.end(), 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same =
          pxps::asciiLower(a[i - 1]) == pxps::asciiLower(b[j - 1]);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                             previous[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 &&
          pxps::asciiLower(a[i - 1]) == pxps::asciiLower(b[j - 2]) &&
          pxps::asciiLower(a[i - 2]) == pxps::asciiLower(b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    before.swap(previous);
    previous.swap(current);
  }
  return previous[b.size()];
}

std::optional<std::string> meantName(std::string_view given,
                                     const std::vector<std::string>& known) {
  std::optional<std::string> meant;
  std::size_t fewest = kMostEdits + 1;
  for (const std::string& name : known) {
    if (name == given) return std::nullopt;
    const std::size_t edits = editsBetween(given, name);
    if (edits < fewest) {
      fewest = edits;
      meant = name;
    }
  }
  return meant;
}

std::string didYouMean(const std::optional<std::string>& meant) {
  return meant ? "; did you mean " + *meant + "?" : "";
}

}  // namespace pxhost
