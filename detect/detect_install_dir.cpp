#include "detect/detect_install_dir.h"

#include <algorithm>
#include <optional>

#include "base/failure_guard.h"
#include "candidates/editor_search.h"
#include "detect/path_list.h"
#include "detect/previous_install.h"

namespace pxps {
namespace {

// A run outside a start and its end has no host to read from or write to;
// saying so keeps it from passing for a run that found nothing.
inline constexpr char kNotStartedText[] =
    "pxPSPlugin was not started: the installer sent a run event with no "
    "start event in force, so there is no connection to the installer to "
    "read the configuration from or to write InstallPath to.";

}  // namespace

CandidateList orderedCandidates(const Configuration& config,
                                const HostText& host,
                                SearchObserver* observer) {
  CandidateList candidates;
  const ConfigTexts& given = config.texts;
  const std::string& defaultPath = given[ConfigParameter::kDefaultPath];
  candidates.push_back(
      makeCandidate(kDefaultName, 0.0f, host.wideOf(defaultPath)));
  candidates.back().setHostPath(defaultPath);
  appendEditorFolders(config.options.search, host, candidates, observer);
  appendPreviousInstall(given[ConfigParameter::kInstallPathKey],
                        given[ConfigParameter::kInstallPathLabel], host,
                        candidates, observer);
  // Stable, so that among equal candidates the one appended later wins at
  // every list length, not only in the short lists that the standard sort
  // handles by insertion.
  std::stable_sort(candidates.begin(), candidates.end());
  return candidates;
}

void DetectInstallDir(PelorinEngine* const connection) {
  runGuarded("C++ Exception: DetectInstallDir", [connection] {
    if (!connection) throw kNotStartedText;
    PelorinEngine& engine = *connection;
    const auto config = readConfiguration(engine);
    if (!config) return;

    // The installer takes every text in its ANSI code page.
    const HostText host = HostText::ansiCodePage();
    const CandidateList candidates = orderedCandidates(*config, host);
    const PSPlugDir& winner = candidates.at(candidates.size() - 1);
    const EditorOptions& options = config->options;
    auto installPath =
        engine.prepareWrite("InstallPath", pathForHost(winner, host));
    if (options.pathListVariable.empty() && !options.search.names) {
      engine.send(installPath);
      return;
    }
    std::string names;
    const std::string paths = preferenceList(
        candidates, host, options.search.names ? &names : nullptr);
    // All made before any is written: a run that fails writes nothing.
    std::optional<PelorinEngine::PreparedWrite> pathList, nameList;
    if (!options.pathListVariable.empty()) {
      pathList.emplace(engine.prepareWrite(options.pathListVariable, paths));
    }
    if (options.search.names) {
      nameList.emplace(engine.prepareWrite(options.nameListVariable, names));
    }
    engine.send(installPath);
    if (pathList) engine.send(*pathList);
    if (nameList) engine.send(*nameList);
  });
}

}  // namespace pxps
