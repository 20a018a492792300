#include "candidates/editor_names.h"

#include <algorithm>

#include "base/decimal_text.h"

namespace pxps {
namespace {

// "Paint Shop Pro", its one character of any kind, then the version.
constexpr std::size_t kJascVersionOffset = sizeof kPaintShopProName;

std::string_view shownVersion(const EditorNames& names,
                              std::string_view versionKey) {
  for (std::uint8_t i = 0; i < names.knownCount; ++i) {
    if (versionKey == names.known[i].key) return names.known[i].name;
  }
  switch (names.others) {
    case OtherVersionKeys::kAsWritten:
      break;
    case OtherVersionKeys::kWithoutPointZero:
      if (versionKey.size() > 2 &&
          versionKey.substr(versionKey.size() - 2) == ".0") {
        versionKey.remove_suffix(2);
      }
      break;
    case OtherVersionKeys::kAfterJascProductName:
      versionKey.remove_prefix(std::min(kJascVersionOffset, versionKey.size()));
      break;
    case OtherVersionKeys::kNothing:
      return {};
  }
  return versionKey;
}

}  // namespace

std::string displayNameOf(const EditorNames& names, std::string_view versionKey,
                          unsigned folder) {
  std::string name = names.prefix;
  name += shownVersion(names, versionKey);
  if (folder > 1) {
    name += " (folder ";
    appendDecimal(name, folder);
    name += ')';
  }
  return name;
}

std::string lineNameOf(const PSPlugDir& candidate) {
  const std::string kind = candidate.getName();
  if (kind == kDefaultName) return kDefaultFolderDisplayName;
  if (kind == kPreviousInstallName) return kEarlierInstallationDisplayName;
  return candidate.getDisplayName();
}

}  // namespace pxps
