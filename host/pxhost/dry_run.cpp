#include "host/pxhost/dry_run.h"

#include <algorithm>
#include <memory>

#include "detect/configuration.h"
#include "host/pxhost/fault_report.h"
#include "host/pxhost/hints.h"
#include "host/registry_hooks.h"

namespace pxhost {
namespace {

bool wroteInstallPath(const std::vector<HostCall>& calls) {
  return std::any_of(calls.begin(), calls.end(), [](const HostCall& call) {
    return call.message == pxps::kSetVariableMessage &&
           call.dataText == "InstallPath";
  });
}

bool showedConfigurationBox(const std::vector<CapturedBox>& boxes) {
  return std::any_of(boxes.begin(), boxes.end(), [](const CapturedBox& box) {
    return box.caption == pxps::kConfigurationBoxCaption;
  });
}

}  // namespace

int dryRun(HostedPlugin& plugin, ReferenceHost& host,
           const DryRunSettings& settings, Report& report) {
  report.information(plugin.info(), plugin.module());
  // GetPluginInfo may already have shown boxes: they count like all others.
  std::size_t boxesShown = plugin.boxes().size();
  if (boxesShown) report.boxes(plugin.boxes());
  plugin.clearBoxes();

  std::unique_ptr<RegistryHooks> registry;
  if (settings.trace)
    registry = std::make_unique<RegistryHooks>(plugin.module());

  // Sends one event with fresh logs and reports what it caused; tells
  // whether it wrote InstallPath.
  const auto handle = [&](const std::string& label, auto send) {
    host.clearCalls();
    plugin.clearBoxes();
    if (registry) registry->clearCalls();
    const std::uint32_t answer = [&] {
      const RoutineInProgress routine("EventsHandler (" + label + ")");
      return send();
    }();
    boxesShown += plugin.boxes().size();
    report.event(label, answer, host.calls(),
                 registry ? &registry->calls() : nullptr, plugin.boxes());
    report.hints(configurationHints(host.calls(), host,
                                    showedConfigurationBox(plugin.boxes())));
    return wroteInstallPath(host.calls());
  };

  handle("start event", [&] { return plugin.start(host); });
  bool everyRunWrote = settings.runs > 0;
  for (std::uint32_t run = 1; run <= settings.runs; ++run) {
    const std::string label =
        settings.runs == 1 ? "run event" : "run event " + std::to_string(run);
    if (!handle(label, [&] { return plugin.run(); })) everyRunWrote = false;
  }
  handle("end event", [&] { return plugin.end(); });
  report.variables(host);

  if (boxesShown) {
    report.result("the plug-in showed " + std::to_string(boxesShown) +
                      (boxesShown == 1 ? " message box" : " message boxes"),
                  1);
    return 1;
  }
  if (!everyRunWrote) {
    report.result(settings.runs == 0
                      ? "no run event sent, InstallPath not written"
                      : "InstallPath not written",
                  1);
    return 1;
  }
  report.result("InstallPath written, no message box", 0);
  return 0;
}

}  // namespace pxhost
