#pragma once

#include <optional>
#include <string>

#include "detect/editor_options.h"
#include "engine/pelorin_engine.h"

namespace pxps {

// The "Config" parameters, expanded by the host.
struct Configuration {
  std::string installPathKey;
  std::string installPathLabel;
  std::string defaultPath;
  EditorOptions options;
};

// Every parameter of "Config" the plug-in reads, in the order it reads
// them: the three it needs first, then the optional ones. For a host that
// tells an author which names count.
inline constexpr const char* kConfigParameterNames[] = {
    "InstallPathKey",     "InstallPathLabel", "DefaultPath",      "Editors",
    "PluginArchitecture", "PathListVariable", "NameListVariable",
};
inline constexpr std::size_t kRequiredConfigParameters = 3;
// Those the search reads, the first ones; the others name the variables a
// run writes.
inline constexpr std::size_t kSearchConfigParameters = 5;

inline constexpr char kConfigurationBoxCaption[] = "pxPSPlugin";
inline constexpr char kConfigurationBoxText[] =
    "There appears to be an error in the Pelorin configuration\n"
    "file used to create this installer.  Please ensure that you\n"
    "have added the InstallPathKey, InstallPathLabel and\n"
    "DefaultPath to the \"Config\" ParamGroup of pxPSPlugin,\n"
    "and that you have given each of the variables values.\n";

// Reads and expands the three parameters, all before any is tested. If one
// is empty, shows the configuration box and yields nothing: the run ends.
// Then reads and expands the optional ones (one size query each when
// absent); a value not accepted ends the run in a box of its own.
std::optional<Configuration> readConfiguration(PelorinEngine& engine);

}  // namespace pxps
