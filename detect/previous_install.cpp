#include "detect/previous_install.h"

#include "base/folder_rule.h"
#include "base/registry.h"
#include "candidates/registry_root.h"

namespace pxps {

void appendPreviousInstall(const std::string& keyText,
                           const std::string& valueName, const HostText& host,
                           CandidateList& candidates,
                           SearchObserver* observer) {
  const std::optional<RegistryRoot> root = rootNamedBy(keyText);
  // A bare prefix leaves an empty sub-key: the value is read under the root.
  // A text with neither prefix names no key at all.
  const auto key =
      root ? openKeyForReading(
                 handleOf(*root),
                 host.wideOf(keyText.substr(prefixLength(*root))).c_str())
           : RegistryAnswer<UniqueHkey>::none(ERROR_INVALID_NAME);
  Look look{LookAt::kEarlierInstallationKey,
            root ? keyOutcome(key.code()) : LookOutcome::kNoRootPrefix};
  look.keyText = keyText;
  look.valueName = valueName;
  look.code = key.code();
  tell(observer, look);
  if (!key) return;
  RegistryBuffer buffer{};  // zero-filled
  const auto directory =
      queryValueText(key->get(), host.wideOf(valueName).c_str(), buffer);
  // What no plug-in folder is is no earlier installation either: an empty
  // one would install into the installer's current directory.
  look.fault = folderFaultOf(directory.type(), *directory, host);
  look.outcome = folderOutcome(directory.code(), look.fault);
  const bool found = look.outcome == LookOutcome::kFound;
  if (found) {
    candidates.push_back(makeCandidate(kPreviousInstallName, 0.0f, *directory));
  }
  look.at = LookAt::kEarlierInstallationValue;
  look.code = directory.code();
  look.size = directory.size();
  look.type = directory.type();
  look.text = *directory;
  if (found) look.candidate = &candidates.back();
  tell(observer, look);
}

}  // namespace pxps
