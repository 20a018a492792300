#include "detect/previous_install.h"

#include "base/registry.h"

namespace pxps {
namespace {

constexpr std::size_t kRootPrefixLength = 5;

// The root named by the key text's prefix, compared byte for byte; nothing
// for any other form (lower case, long names, forward slashes).
HKEY rootNamedBy(const std::string& keyText) {
  const std::string prefix = keyText.substr(0, kRootPrefixLength);
  if (prefix == "HKLM\\") return HKEY_LOCAL_MACHINE;
  if (prefix == "HKCU\\") return HKEY_CURRENT_USER;
  return nullptr;
}

}  // namespace

void appendPreviousInstall(const std::string& keyText,
                           const std::string& valueName,
                           CandidateList& candidates,
                           SearchObserver* observer) {
  Look look{LookAt::kPreviousInstallKey, LookOutcome::kNoRootPrefix};
  look.keyText = keyText;
  look.valueName = valueName;
  const HKEY root = rootNamedBy(keyText);
  if (!root) {
    if (observing(observer)) observer->looked(look);
    return;
  }
  RegistryBuffer buffer{};  // zero-filled
  // A bare prefix leaves an empty sub-key: the value is read under the root.
  const std::string subKey = keyText.substr(kRootPrefixLength);
  RegistryAnswer answer;
  const UniqueHkey key =
      openKeyForReading(root, subKey.c_str(), /*view=*/0,
                        observing(observer) ? &answer : nullptr);
  if (observing(observer)) {
    look.outcome = key ? LookOutcome::kFound : LookOutcome::kKeyAbsent;
    look.code = answer.code;
    observer->looked(look);
  }
  if (!key) return;
  const auto directory =
      queryValueText(key.get(), valueName.c_str(), buffer,
                     observing(observer) ? &answer : nullptr);
  if (directory) {
    candidates.push_back(makeCandidate(kPreviousInstallName, 0.0f, *directory));
  }
  if (observing(observer)) {
    look.at = LookAt::kPreviousInstallValue;
    look.outcome = directory ? LookOutcome::kFound : unreadValueOutcome(answer);
    look.code = answer.code;
    look.size = answer.size;
    if (directory) {
      look.text = *directory;
      look.candidate = &candidates.back();
    }
    observer->looked(look);
  }
}

}  // namespace pxps
