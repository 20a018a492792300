#include "detect/configuration.h"

#include "base/failure_guard.h"

namespace pxps {
namespace {

std::string readExpanded(PelorinEngine& engine, const char* name) {
  return engine.parseText(engine.getParameter("Config", name));
}

}  // namespace

std::optional<Configuration> readConfiguration(PelorinEngine& engine) {
  Configuration config;
  config.installPathKey = readExpanded(engine, "InstallPathKey");
  config.installPathLabel = readExpanded(engine, "InstallPathLabel");
  config.defaultPath = readExpanded(engine, "DefaultPath");
  if (config.installPathKey.empty() || config.installPathLabel.empty() ||
      config.defaultPath.empty()) {
    showFailureBox(kConfigurationBoxText, kConfigurationBoxCaption);
    return std::nullopt;
  }
  OptionalParameters given;
  given.editors = readExpanded(engine, "Editors");
  given.architecture = readExpanded(engine, "PluginArchitecture");
  given.pathList = readExpanded(engine, "PathListVariable");
  given.nameList = readExpanded(engine, "NameListVariable");
  OptionFault fault;
  if (!parseEditorOptions(given, config.options, fault)) {
    showFailureBox(configurationBoxText(fault).c_str(),
                   kConfigurationBoxCaption);
    return std::nullopt;
  }
  return config;
}

}  // namespace pxps
