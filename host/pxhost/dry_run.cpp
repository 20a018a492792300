#include "host/pxhost/dry_run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "detect/configuration.h"
#include "host/pxhost/decision.h"
#include "host/pxhost/fault_report.h"
#include "host/pxhost/hints.h"
#include "host/pxhost/usable_answer.h"
#include "host/registry_hooks.h"

namespace pxhost {
namespace {

// The last InstallPath the event wrote, if it wrote one.
std::optional<std::string> installPathWritten(
    const std::vector<HostCall>& calls) {
  std::optional<std::string> written;
  for (const HostCall& call : calls) {
    if (call.message == pxps::kSetVariableMessage &&
        call.dataText == "InstallPath") {
      written = call.extraText;
    }
  }
  return written;
}

std::string writtenText(const std::optional<std::string>& path) {
  return path ? quoted(*path) : "nothing";
}

// The box that asks for the three parameters, shown when one is missing or
// empty; a faulty optional parameter has a box of its own that names it.
bool askedForTheParameters(const std::vector<CapturedBox>& boxes) {
  return std::any_of(boxes.begin(), boxes.end(), [](const CapturedBox& box) {
    return box.caption == pxps::kConfigurationBoxCaption &&
           box.text == pxps::kConfigurationBoxText;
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

  bool disagreed = false;
  std::size_t slips = 0;
  std::vector<pxps::ListVariable> listVariables;
  // Sends one event with fresh logs and reports what it caused; after a run
  // event, the decision the module's code makes on the same configuration
  // and registry, held against the DLL's. Tells whether it wrote
  // InstallPath.
  const auto handle = [&](const std::string& label, bool isRun, auto send) {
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
    const std::vector<HostCall> calls = host.calls();
    const std::optional<std::string> written = installPathWritten(calls);
    ConfigurationHints configuration =
        configurationHints(calls, host, askedForTheParameters(plugin.boxes()));
    slips += configuration.slips;
    std::vector<std::string>& hints = configuration.lines;
    if (isRun) {
      const Decision decision = decide(host);
      report.lines(decision.lines);
      if (decision.installPath != written) {
        disagreed = true;
        report.lines({"  the DLL disagrees: it wrote " + writtenText(written) +
                      ", the decision is " +
                      writtenText(decision.installPath)});
      }
      hints.insert(hints.end(), decision.hints.begin(), decision.hints.end());
      slips += decision.slips;
      listVariables = decision.listVariables;
    }
    report.hints(hints);
    return written.has_value();
  };

  handle("start event", false, [&] { return plugin.start(host); });
  bool everyRunWrote = settings.runs > 0;
  for (std::uint32_t run = 1; run <= settings.runs; ++run) {
    const std::string label =
        settings.runs == 1 ? "run event" : "run event " + std::to_string(run);
    if (!handle(label, true, [&] { return plugin.run(); })) {
      everyRunWrote = false;
    }
  }
  handle("end event", false, [&] { return plugin.end(); });
  report.variables(host);

  if (disagreed) {
    report.result("the DLL's InstallPath disagrees with the decision", 1);
    return 1;
  }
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
  const std::vector<std::string> unusable =
      unusableAnswers(host, listVariables);
  if (!unusable.empty()) {
    for (const std::string& fault : unusable) {
      report.lines({"  unusable: " + fault});
    }
    report.result(
        "InstallPath written, but the installer could not use what was "
        "written",
        1);
    return 1;
  }
  if (slips) {
    report.result("InstallPath written, but the configuration names " +
                      std::string(slips == 1 ? "a name" : "names") +
                      " otherwise than meant (did you mean ...? above)",
                  1);
    return 1;
  }
  report.result("InstallPath written, no message box", 0);
  return 0;
}

}  // namespace pxhost
