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

// Whether a version key's name, in UTF-16, is the table's ASCII key.
bool isKnownKey(std::wstring_view versionKey, const char* known) {
  std::size_t i = 0;
  for (; known[i] != '\0'; ++i) {
    if (i == versionKey.size() ||
        versionKey[i] != static_cast<unsigned char>(known[i])) {
      return false;
    }
  }
  return i == versionKey.size();
}

// The version key's name, as shown after the names' prefix or their
// prefix for other keys: a listed entry's name (known), or what the rule of
// the registration leaves of the key.
struct ShownVersion {
  const char* prefix;
  const char* known = nullptr;
  std::wstring_view key{};
  bool capitalFirst = false;  // the first letter written in upper case
};

ShownVersion shownVersion(const EditorNames& names,
                          std::wstring_view versionKey) {
  for (const VersionKeyName& known : names.known) {
    if (isKnownKey(versionKey, known.key)) return {names.prefix, known.name};
  }
  const char* prefix = names.othersPrefix ? names.othersPrefix : names.prefix;
  switch (names.others) {
    case OtherVersionKeys::kAsWritten:
      break;
    case OtherVersionKeys::kWithCapitalX:
      return {prefix, nullptr, versionKey, true};
    case OtherVersionKeys::kWithoutPointZero:
      if (versionKey.size() > 2 &&
          versionKey.substr(versionKey.size() - 2) == L".0") {
        versionKey.remove_suffix(2);
      }
      break;
    case OtherVersionKeys::kAfterJascProductName:
      versionKey.remove_prefix(std::min(kJascVersionOffset, versionKey.size()));
      break;
    case OtherVersionKeys::kNothing:
      return {prefix};
  }
  return {prefix, nullptr, versionKey};
}

void appendAscii(std::wstring& text, const char* ascii) {
  for (; *ascii; ++ascii) {
    text += static_cast<wchar_t>(static_cast<unsigned char>(*ascii));
  }
}

}  // namespace

std::wstring displayNameOf(const EditorNames& names,
                           std::wstring_view versionKey, unsigned folder) {
  const ShownVersion shown = shownVersion(names, versionKey);
  constexpr std::size_t kFolderSuffixRoom = sizeof " (folder )" - 1;
  std::wstring name;
  // One allocation for the whole name: a search of thousands of versions
  // names each of their folders.
  name.reserve(std::strlen(shown.prefix) +
               (shown.known ? std::strlen(shown.known) : shown.key.size()) +
               (folder > 1 ? kFolderSuffixRoom + kMaxDecimalDigits : 0));
  appendAscii(name, shown.prefix);
  const std::size_t versionAt = name.size();
  if (shown.known) {
    appendAscii(name, shown.known);
  } else {
    name += shown.key;
  }
  if (shown.capitalFirst && name.size() > versionAt &&
      name[versionAt] == L'x') {
    name[versionAt] = L'X';
  }
  if (folder > 1) {
    name += L" (folder ";
    appendDecimal(name, folder);
    name += L')';
  }
  return name;
}

std::wstring_view lineNameOf(const PSPlugDir& candidate) {
  const std::wstring& name = candidate.displayNameInPlace();
  if (!name.empty()) return name;
  // Only the two candidates the run makes itself are left unnamed.
  const std::string kind = candidate.getName();
  if (kind == kDefaultName) return kDefaultFolderDisplayName;
  if (kind == kPreviousInstallName) return kEarlierInstallationDisplayName;
  return {};
}

}  // namespace pxps
