#include "detect/detect_install_dir.h"

#include <algorithm>

#include "base/failure_guard.h"
#include "candidates/photoshop_directories.h"
#include "candidates/psp_directories.h"
#include "detect/configuration.h"
#include "detect/previous_install.h"
#include "plugin/engine_proxy.h"

namespace pxps {
namespace {

// A run outside a start and its end has no host to read from or write to;
// saying so keeps it from passing for a run that found nothing.
inline constexpr char kNotStartedText[] =
    "pxPSPlugin was not started: the installer sent a run event with no "
    "start event in force, so there is no connection to the installer to "
    "read the configuration from or to write InstallPath to.";

void appendAll(const CandidateList& found, CandidateList& candidates) {
  const std::size_t count = found.size();
  for (std::size_t i = 0; i < count; ++i) candidates.push_back(found.at(i));
}

}  // namespace

void DetectInstallDir() {
  runGuarded("C++ Exception: DetectInstallDir", [] {
    if (!engineProxy) throw kNotStartedText;
    PelorinEngine& engine = *engineProxy;
    const auto config = readConfiguration(engine);
    if (!config) return;

    CandidateList candidates;
    candidates.push_back(
        makeCandidate(kDefaultName, 0.0f, config->defaultPath));
    appendAll(GetPhotoshopDirectories(), candidates);
    appendAll(GetPSPDirectories(), candidates);
    appendPreviousInstall(config->installPathKey, config->installPathLabel,
                          candidates);

    // Stable, so that among equal candidates the one appended later wins at
    // every list length, not only in the short lists that the standard sort
    // handles by insertion.
    std::stable_sort(candidates.begin(), candidates.end());
    const PSPlugDir& winner = candidates.at(candidates.size() - 1);
    engine.setVariable("InstallPath", winner.getPath());
  });
}

}  // namespace pxps
