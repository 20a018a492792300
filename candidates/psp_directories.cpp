#include "candidates/psp_directories.h"

#include "base/failure_guard.h"
#include "base/registry.h"
#include "candidates/plugin_folder.h"
#include "candidates/version_number.h"

namespace pxps {
namespace {

// Version keys are "Paint Shop Pro" (case as written), one character of any
// kind, then the version: "Paint Shop Pro 7", "Paint Shop Pro-8".
constexpr std::size_t kProductPrefixLength = sizeof kPaintShopProName - 1;
constexpr std::size_t kVersionOffset = kProductPrefixLength + 1;

bool isVersionKeyName(const std::string& name) {
  return name.size() >= kVersionOffset + 1 &&
         name.compare(0, kProductPrefixLength, kPaintShopProName) == 0;
}

void appendVersionCandidate(HKEY jasc, const std::string& versionName,
                            RegistryBuffer& buffer, CandidateList& candidates) {
  const std::string versionText = versionName.substr(kVersionOffset);
  const std::string filterPath = versionName + "\\ImageProcessingFilter";
  const UniqueHkey filterKey = openKeyForReading(jasc, filterPath.c_str());
  if (!filterKey) return;
  const auto directory = queryValueText(filterKey.get(), "Directory1", buffer);
  if (!directory) return;
  candidates.push_back(makeCandidate(kPaintShopProName,
                                     readVersionNumber(versionText),
                                     productFolderIn(*directory)));
}

}  // namespace

CandidateList GetPSPDirectories() {
  CandidateList candidates;
  runGuarded("C++ Exception: GetPSPDirectories", [&] {
    const UniqueHkey jasc =
        openKeyForReading(HKEY_CURRENT_USER, "Software\\JASC");
    if (!jasc) return;
    RegistryBuffer buffer;
    for (DWORD index = 0;; ++index) {
      const auto name = enumerateSubKeyName(jasc.get(), index, buffer);
      if (!name) break;
      if (!isVersionKeyName(*name)) continue;
      runGuarded("C++ Exception: Jasc Section", [&] {
        appendVersionCandidate(jasc.get(), *name, buffer, candidates);
      });
    }
  });
  return candidates;
}

}  // namespace pxps
