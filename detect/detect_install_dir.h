#pragma once

#include "base/host_text.h"
#include "candidates/ps_plug_dir.h"
#include "candidates/search_observer.h"
#include "detect/configuration.h"
#include "engine/pelorin_engine.h"

namespace pxps {

// The run event's work through connection, the host proxy the run began
// with (null when no start event is in force): reads the configuration,
// gathers the candidates, orders them and writes the winner's path into
// InstallPath (and, when asked, every path into the list variable). Every
// failure ends in a box inside; only a run called off from inside one of
// its boxes or host calls unwinds out, to the entry routine that began it.
void DetectInstallDir(PelorinEngine* connection);

// Every candidate of a configuration that passed, in ascending order of
// preference: the winner last. What a run decides, for a host to explain.
// Folders host could not be given exactly are none.
CandidateList orderedCandidates(const Configuration& config,
                                const HostText& host,
                                SearchObserver* observer = nullptr);

}  // namespace pxps
