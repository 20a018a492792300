#include "host/pxhost/registry_near_misses.h"

#include <algorithm>

#include "base/ascii_text.h"
#include "base/registry.h"
#include "candidates/editor_search.h"
#include "host/pxhost/report.h"

namespace pxhost {
namespace {

struct Place {
  HKEY root;
  REGSAM view;  // 0, KEY_WOW64_32KEY or KEY_WOW64_64KEY
};

std::vector<std::string> versionKeysAt(const Place& place, const char* key) {
  std::vector<std::string> names;
  const pxps::UniqueHkey parent =
      *pxps::openKeyForReading(place.root, key, place.view);
  if (!parent) return names;
  pxps::RegistryBuffer buffer;
  for (DWORD index = 0;; ++index) {
    const auto name = pxps::enumerateSubKeyName(parent.get(), index, buffer);
    if (!name) break;
    names.push_back(*name);
  }
  return names;
}

// Version keys at other that are not at searched, quoted and joined.
std::string missingThere(const std::vector<std::string>& other,
                         const std::vector<std::string>& searched) {
  std::string list;
  for (const std::string& name : other) {
    const bool there = std::any_of(
        searched.begin(), searched.end(), [&](const std::string& s) {
          return pxps::equalIgnoringAsciiCase(s, name);
        });
    if (!there) list += (list.empty() ? "" : ", ") + quoted(name);
  }
  return list;
}

// Whether the family's registration under the other root is read too
// (PhotoPlus records its folders under either).
bool otherRootRead(const pxps::EditorRegistration& registration) {
  for (const pxps::EditorRegistration& row : pxps::kEditorRegistrations) {
    if (&row != &registration && row.family == registration.family &&
        row.root != registration.root &&
        std::string_view(row.key) == registration.key) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> registryNearMisses(
    const std::vector<SearchedRegistration>& searched) {
  std::vector<std::string> hints;
  for (const SearchedRegistration& s : searched) {
    const pxps::EditorRegistration& registration = *s.registration;
    const std::string family = pxps::candidateNameOf(registration.family);
    const bool machine = registration.root == pxps::RegistryRoot::kMachine;
    const Place place{machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, s.view};
    const std::vector<std::string> found =
        versionKeysAt(place, registration.key);
    const std::string key = registration.key;

    if (machine && pxps::windowsHas64BitView()) {
      const bool read64 = s.view == KEY_WOW64_64KEY;
      const std::string other = missingThere(
          versionKeysAt(
              {HKEY_LOCAL_MACHINE,
               static_cast<REGSAM>(read64 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY)},
              registration.key),
          found);
      if (!other.empty()) {
        hints.push_back(
            read64 ? "32-bit " + family + " is registered (HKLM\\" + key +
                         " in the 32-bit view: " + other +
                         "); leave PluginArchitecture out if your plug-in is "
                         "32-bit"
                   : "64-bit " + family + " is registered (HKLM\\" + key +
                         " in the 64-bit view: " + other +
                         "); give PluginArchitecture=x64 if your plug-in is "
                         "64-bit");
      }
    }
    const std::string other = missingThere(
        versionKeysAt({machine ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, 0},
                      registration.key),
        found);
    if (!other.empty() && !otherRootRead(registration)) {
      hints.push_back(family + " is registered under the other root (" +
                      (machine ? "HKCU\\" : "HKLM\\") + key + ": " + other +
                      "), where the plug-in does not look: it reads " +
                      (machine ? "HKLM\\" : "HKCU\\") + key + " only");
    }
  }
  return hints;
}

}  // namespace pxhost
