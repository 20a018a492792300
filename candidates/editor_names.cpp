#include "candidates/editor_names.h"

#include <algorithm>
#include <cstring>

#include "base/ascii_text.h"
#include "base/decimal_text.h"
#include "candidates/editor_layouts.h"

namespace pxps {
namespace {

// JASC's product name, its one character of any kind, then the version.
constexpr std::size_t kJascVersionOffset = sizeof kJascProductName;

// The version key's name, as shown after the names' prefix or their
// prefix for other keys.
struct ShownVersion {
  const char* prefix;
  std::string_view version;
  bool capitalFirst = false;  // the first letter written in upper case
};

ShownVersion shownVersion(const EditorNames& names,
                          std::string_view versionKey) {
  for (const VersionKeyName& known : names.known) {
    if (versionKey == known.key) return {names.prefix, known.name};
  }
  const char* prefix = names.othersPrefix ? names.othersPrefix : names.prefix;
  switch (names.others) {
    case OtherVersionKeys::kAsWritten:
      break;
    case OtherVersionKeys::kWithCapitalX:
      return {prefix, versionKey, true};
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
      return {prefix, {}};
  }
  return {prefix, versionKey};
}

}  // namespace

std::string displayNameOf(const EditorNames& names, std::string_view versionKey,
                          unsigned folder) {
  const ShownVersion shown = shownVersion(names, versionKey);
  constexpr std::size_t kFolderSuffixRoom = sizeof " (folder )" - 1;
  std::string name;
  // One allocation for the whole name: a search of thousands of versions
  // names each of their folders.
  name.reserve(std::strlen(shown.prefix) + shown.version.size() +
               (folder > 1 ? kFolderSuffixRoom + kMaxDecimalDigits : 0));
  name += shown.prefix;
  const std::size_t versionAt = name.size();
  name += shown.version;
  if (shown.capitalFirst && name.size() > versionAt) {
    name[versionAt] = asciiUpper(name[versionAt]);
  }
  if (folder > 1) {
    name += " (folder ";
    appendDecimal(name, folder);
    name += ')';
  }
  return name;
}

std::string_view lineNameOf(const PSPlugDir& candidate) {
  const std::string& name = candidate.displayNameInPlace();
  if (!name.empty()) return name;
  // Only the two candidates the run makes itself are left unnamed.
  const std::string kind = candidate.getName();
  if (kind == kDefaultName) return kDefaultFolderDisplayName;
  if (kind == kPreviousInstallName) return kEarlierInstallationDisplayName;
  return {};
}

}  // namespace pxps
