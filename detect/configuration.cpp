#include "detect/configuration.h"

#include "base/failure_guard.h"

namespace pxps {
namespace {

void readExpanded(PelorinEngine& engine, const ConfigParameterRow& parameter,
                  ConfigTexts& given) {
  given[parameter.parameter] =
      engine.parseText(engine.getParameter("Config", parameter.name));
}

}  // namespace

std::optional<Configuration> readConfiguration(PelorinEngine& engine) {
  Configuration config;
  ConfigTexts& given = config.texts;
  bool anyEmpty = false;
  for (const ConfigParameterRow& parameter : kConfigParameters) {
    if (!parameter.required) continue;
    readExpanded(engine, parameter, given);
    anyEmpty = anyEmpty || given[parameter.parameter].empty();
  }
  if (anyEmpty) {
    showFailureBox(kConfigurationBoxText, kConfigurationBoxCaption);
    return std::nullopt;
  }
  for (const ConfigParameterRow& parameter : kConfigParameters) {
    if (!parameter.required && isReadIn(parameter, given)) {
      readExpanded(engine, parameter, given);
    }
  }
  OptionFault fault;
  if (!parseEditorOptions(given, config.options, fault)) {
    showFailureBox(configurationBoxText(fault).c_str(),
                   kConfigurationBoxCaption);
    return std::nullopt;
  }
  return config;
}

}  // namespace pxps
