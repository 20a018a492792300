#include "host/pxhost/registry_near_misses.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "base/ascii_text.h"
#include "base/host_text.h"
#include "base/registry.h"
#include "host/code_page.h"
#include "host/machine_file.h"
#include "host/pxhost/near_miss.h"
#include "host/pxhost/report.h"

namespace pxhost {
namespace {

using pxps::EditorFamily;
using pxps::EditorSearch;
using pxps::PluginArchitecture;

struct Place {
  HKEY root;
  REGSAM view;  // 0, KEY_WOW64_32KEY or KEY_WOW64_64KEY
};

std::vector<std::string> versionKeysAt(const Place& place, const char* key) {
  std::vector<std::string> names;
  const pxps::UniqueHkey parent = *pxps::openKeyForReading(
      place.root, pxps::WideName(key).c_str(), place.view);
  if (!parent) return names;
  pxps::RegistryBuffer buffer;
  for (DWORD index = 0;; ++index) {
    const auto name = pxps::enumerateSubKeyName(parent.get(), index, buffer);
    if (!name) break;
    names.push_back(shownInAnsi(*name));
  }
  return names;
}

std::string quotedList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    list += (list.empty() ? "" : ", ") + quoted(name);
  }
  return list;
}

// Version keys at other that are not at searched.
std::vector<std::string> missingThere(
    const std::vector<std::string>& other,
    const std::vector<std::string>& searched) {
  std::vector<std::string> missing;
  for (const std::string& name : other) {
    const bool there = std::any_of(
        searched.begin(), searched.end(), [&](const std::string& s) {
          return pxps::equalIgnoringAsciiCase(s, name);
        });
    if (!there) missing.push_back(name);
  }
  return missing;
}

// Settings a hint proposes, tried with the module's search before they are.
struct Proposal {
  EditorSearch search;
  std::string advice;  // "give Editors=Photoshop and PluginArchitecture=x64"
};

// The version keys whose folders a search finds in a registration.
class FoldersFound : public pxps::SearchObserver {
 public:
  FoldersFound(const pxps::EditorRegistration& registration,
               const EditorSearch& search) {
    if (search.architecture == PluginArchitecture::kX64 &&
        !pxps::windowsHas64BitView()) {
      return;
    }
    pxps::searchRegistration(registration, search,
                             pxps::HostText::ansiCodePage(), this);
  }

  void looked(const pxps::Look& look) override {
    if (look.at == pxps::LookAt::kFolderValue &&
        look.outcome == pxps::LookOutcome::kFound &&
        !holds(shownInAnsi(look.versionKey))) {
      keys_.push_back(shownInAnsi(look.versionKey));
    }
  }

  bool holds(const std::string& key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
  }
  const std::vector<std::string>& keys() const { return keys_; }

 private:
  std::vector<std::string> keys_;
};

// How many of the version keys the search as changed finds a folder in.
std::size_t foldersIn(const pxps::EditorRegistration& registration,
                      const EditorSearch& search,
                      const std::vector<std::string>& keys) {
  const FoldersFound found(registration, search);
  return std::count_if(keys.begin(), keys.end(), [&](const std::string& key) {
    return found.holds(key);
  });
}

// Of the proposals for the other architecture, the one that makes the
// search find folders in the most of the version keys, the first of them at
// equal counts: the architecture alone, then with the family named in
// Editors, which the classic search needs for today's forms. None
// when no proposal finds one.
const Proposal* proposalThatFinds(const pxps::EditorRegistration& registration,
                                  const EditorSearch& now,
                                  PluginArchitecture architecture,
                                  const std::vector<std::string>& keys,
                                  std::vector<Proposal>& tried) {
  const bool x64 = architecture == PluginArchitecture::kX64;
  EditorSearch changed = now;
  changed.architecture = architecture;
  tried.push_back({changed, x64 ? "give PluginArchitecture=x64"
                                : "leave PluginArchitecture out"});
  if (now.classic()) {
    changed.families = pxps::FamilySet::of(registration.family);
    tried.push_back(
        {changed, "give Editors=" +
                      std::string(pxps::candidateNameOf(registration.family)) +
                      (x64 ? " and PluginArchitecture=x64"
                           : " and leave PluginArchitecture out")});
  }
  const Proposal* best = nullptr;
  std::size_t most = 0;
  for (const Proposal& proposal : tried) {
    const std::size_t found = foldersIn(registration, proposal.search, keys);
    if (found > most) {
      best = &proposal;
      most = found;
    }
  }
  return best;
}

std::string rootText(bool machine) {
  return pxps::prefixOf(machine ? pxps::RegistryRoot::kMachine
                                : pxps::RegistryRoot::kUser);
}

// An editor in the view the search did not read.
void otherView(const SearchedRegistration& s, const EditorSearch& search,
               const std::vector<std::string>& found,
               std::vector<std::string>& hints) {
  const pxps::EditorRegistration& registration = *s.registration;
  const bool read64 = s.view == KEY_WOW64_64KEY;
  const std::vector<std::string> other = missingThere(
      versionKeysAt(
          {HKEY_LOCAL_MACHINE,
           static_cast<REGSAM>(read64 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY)},
          registration.key),
      found);
  if (other.empty()) return;
  const std::string family = pxps::candidateNameOf(registration.family);
  const char* const bits = read64 ? "32" : "64";
  std::string hint = std::string(bits) + "-bit " + family +
                     " is registered (HKLM\\" + registration.key + " in the " +
                     bits + "-bit view: " + quotedList(other) + ")";
  std::vector<Proposal> tried;
  const Proposal* proposal = proposalThatFinds(
      registration, search,
      read64 ? PluginArchitecture::kX86 : PluginArchitecture::kX64, other,
      tried);
  if (proposal) {
    hint += "; " + proposal->advice + " if your plug-in is " + bits + "-bit";
  } else {
    hint += ", but records no folder the plug-in reads, even after \"" +
            tried.back().advice + "\"";
  }
  hints.push_back(hint);
}

// Versions whose folders the classic search does not read, in a
// registration it reads in part or not at all.
void readOnlyWithEditors(const SearchedRegistration& s,
                         const EditorSearch& search,
                         std::vector<std::string>& hints) {
  if (!search.classic()) return;
  const pxps::EditorRegistration& registration = *s.registration;
  EditorSearch withEditors;
  withEditors.families = pxps::FamilySet::of(registration.family);
  withEditors.architecture = search.architecture;
  std::vector<std::string> unread =
      FoldersFound(registration, withEditors).keys();
  if (s.read) {
    const FoldersFound now(registration, search);
    unread.erase(
        std::remove_if(unread.begin(), unread.end(),
                       [&](const std::string& key) { return now.holds(key); }),
        unread.end());
  }
  if (unread.empty()) return;
  const bool machine = registration.root == pxps::RegistryRoot::kMachine;
  std::string place = rootText(machine) + registration.key;
  if (machine) {
    place += s.view == KEY_WOW64_64KEY ? " in the 64-bit view"
                                       : " in the 32-bit view";
  }
  hints.push_back(std::string(pxps::candidateNameOf(registration.family)) +
                  " is registered (" + place + ": " + quotedList(unread) +
                  ") in a form read only with Editors; give Editors=" +
                  pxps::candidateNameOf(registration.family));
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
    const std::vector<SearchedRegistration>& searched,
    const EditorSearch& search) {
  std::vector<std::string> hints;
  for (const SearchedRegistration& s : searched) {
    const pxps::EditorRegistration& registration = *s.registration;
    const bool machine = registration.root == pxps::RegistryRoot::kMachine;
    const Place place{machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, s.view};
    const std::vector<std::string> found =
        versionKeysAt(place, registration.key);
    readOnlyWithEditors(s, search, hints);
    if (!s.read) continue;
    if (machine && pxps::windowsHas64BitView()) {
      otherView(s, search, found, hints);
    }
    const std::vector<std::string> other = missingThere(
        versionKeysAt({machine ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, 0},
                      registration.key),
        found);
    if (!other.empty() && !otherRootRead(registration)) {
      const std::string key = registration.key;
      hints.push_back(std::string(pxps::candidateNameOf(registration.family)) +
                      " is registered under the other root (" +
                      rootText(!machine) + key + ": " + quotedList(other) +
                      "), where the plug-in does not look: it reads " +
                      rootText(machine) + key + " only");
    }
  }
  return hints;
}

std::vector<std::string> valuesBesideTheLabel(const std::string& keyText,
                                              const std::string& valueName,
                                              bool& slip) {
  slip = false;
  const auto root = pxps::rootNamedBy(keyText);
  if (!root) return {};
  const auto key = pxps::openKeyForReading(
      pxps::handleOf(*root),
      utf16FromAnsi(keyText.substr(pxps::prefixLength(*root))).c_str(), 0);
  if (!key) return {};
  std::vector<std::string> names;
  wchar_t name[16384];
  for (DWORD index = 0;; ++index) {
    DWORD size = static_cast<DWORD>(std::size(name));
    if (RegEnumValueW(key->get(), index, name, &size, nullptr, nullptr, nullptr,
                      nullptr) != ERROR_SUCCESS) {
      break;
    }
    names.push_back(shownInAnsi(std::wstring_view(name, size)));
  }
  // Value names are found whatever their letter case: then it is there.
  if (names.empty() ||
      std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return pxps::equalIgnoringAsciiCase(name, valueName);
      })) {
    return {};
  }
  std::stable_sort(names.begin(), names.end(),
                   [&](const std::string& a, const std::string& b) {
                     return editsBetween(valueName, a) <
                            editsBetween(valueName, b);
                   });
  const auto meant = meantName(valueName, names);
  slip = meant.has_value();
  constexpr std::size_t kMostListed = 10;
  const std::size_t listed = std::min(names.size(), kMostListed);
  std::string hint = keyText + " holds no value " + quoted(valueName) +
                     ", so no earlier installation is found; it holds " +
                     quotedList({names.begin(), names.begin() + listed});
  if (names.size() > listed) {
    hint += " and " + std::to_string(names.size() - listed) + " more";
  }
  hint += listed > 1 ? " (nearest first)" : "";
  if (meant) {
    hint += "; did you mean InstallPathLabel=" + *meant + "?";
  }
  return {hint};
}

std::vector<std::string> earlierInstallationOfTheOtherBuild(
    const EditorSearch& search, const std::string& earlierPath,
    const std::function<std::string(const std::string&)>& expand) {
  const auto folder = [](std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
  };
  const std::string earlier = folder(earlierPath);
  // The candidate of a search whose folder, as the installer expands it,
  // is the earlier installation's.
  const auto offering = [&](const EditorSearch& made) {
    pxps::CandidateList found;
    if (made.architecture == PluginArchitecture::kX64 &&
        !pxps::windowsHas64BitView()) {
      return found;
    }
    pxps::appendEditorFolders(made, pxps::HostText::ansiCodePage(), found,
                              nullptr);
    found.erase(std::remove_if(
                    found.begin(), found.end(),
                    [&](const pxps::PSPlugDir& candidate) {
                      return !pxps::equalIgnoringAsciiCase(
                          folder(expand(shownInAnsi(candidate.pathInPlace()))),
                          earlier);
                    }),
                found.end());
    return found;
  };
  EditorSearch other = search;
  const bool x64 = search.architecture == PluginArchitecture::kX64;
  other.architecture =
      x64 ? PluginArchitecture::kX86 : PluginArchitecture::kX64;
  const pxps::CandidateList there = offering(other);
  if (there.empty() || !offering(search).empty()) return {};
  const pxps::PSPlugDir& editor = there.back();
  char version[32];
  std::snprintf(version, sizeof version, "%g",
                static_cast<double>(editor.getVersion()));
  const char* const bits = x64 ? "32" : "64";
  const char* const otherBits = x64 ? "64" : "32";
  return {"the earlier installation " + quoted(earlierPath) + " is " +
          editor.getName() + " " + version + "'s folder for a " + bits +
          "-bit plug-in, which the search for a " + otherBits +
          "-bit plug-in does not offer: if you ship both builds, have each "
          "record its own earlier installation (for example "
          "InstallPathLabel=InstallDir_%PluginBits%), or this build follows "
          "the other one into that editor"};
}

std::vector<std::string> earlierInstallationElsewhere(
    const std::string& keyText, const std::string& valueName) {
  const std::string root = "HKLM\\";
  if (keyText.compare(0, root.size(), root) != 0 ||
      !pxps::windowsHas64BitView()) {
    return {};
  }
  const pxps::HostText host = pxps::HostText::ansiCodePage();
  const auto key = pxps::openKeyForReading(
      HKEY_LOCAL_MACHINE, host.wideOf(keyText.substr(root.size())).c_str(),
      KEY_WOW64_64KEY);
  if (!key) return {};
  pxps::RegistryBuffer buffer{};
  const auto directory =
      pxps::queryValueText(key->get(), host.wideOf(valueName).c_str(), buffer);
  if (!directory) return {};
  return {"the earlier installation is recorded in the 64-bit view only (" +
          keyText + ", " +
          (valueName.empty() ? std::string("the default value")
                             : "value " + quoted(valueName)) +
          ": " + quoted(shownInAnsi(*directory)) +
          "), which the plug-in, a 32-bit program, does not read; have your "
          "installer record it in the 32-bit view, as a 32-bit installer "
          "does, or under HKCU\\"};
}

}  // namespace pxhost
