#pragma once

#include <optional>
#include <string>

#include "detect/config_parameters.h"
#include "detect/editor_options.h"
#include "engine/pelorin_engine.h"

namespace pxps {

// The "Config" parameters, expanded by the host, and the options they ask
// for.
struct Configuration {
  ConfigTexts texts;
  EditorOptions options;
};

inline constexpr char kConfigurationBoxCaption[] = "pxPSPlugin";
inline constexpr char kConfigurationBoxText[] =
    "There appears to be an error in the Pelorin configuration\n"
    "file used to create this installer.  Please ensure that you\n"
    "have added the InstallPathKey, InstallPathLabel and\n"
    "DefaultPath to the \"Config\" ParamGroup of pxPSPlugin,\n"
    "and that you have given each of the variables values.\n";

// Reads and expands the required parameters, all before any is tested. If
// one is empty, shows the configuration box and yields nothing: the run
// ends. Then reads and expands the optional ones (one size query each when
// absent); a value not accepted ends the run in a box of its own.
std::optional<Configuration> readConfiguration(PelorinEngine& engine);

}  // namespace pxps
