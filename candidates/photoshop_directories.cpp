#include "candidates/photoshop_directories.h"

#include "base/failure_guard.h"
#include "base/registry.h"
#include "candidates/plugin_folder.h"
#include "candidates/version_number.h"

namespace pxps {

CandidateList GetPhotoshopDirectories() {
  CandidateList candidates;
  runGuarded("C++ Exception: GetPhotoshopDirectories", [&] {
    const UniqueHkey photoshop =
        openKeyForReading(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop");
    if (!photoshop) return;
    RegistryBuffer buffer;
    for (DWORD index = 0;; ++index) {
      const auto versionName =
          enumerateSubKeyName(photoshop.get(), index, buffer);
      if (!versionName) break;
      const UniqueHkey versionKey =
          openKeyForReading(photoshop.get(), versionName->c_str());
      if (!versionKey) continue;
      const auto pluginPath =
          queryValueText(versionKey.get(), "PluginPath", buffer);
      if (!pluginPath) continue;
      candidates.push_back(makeCandidate(kPhotoshopName,
                                         readVersionNumber(*versionName),
                                         productFolderIn(*pluginPath)));
    }
  });
  return candidates;
}

}  // namespace pxps
