#pragma once
// One dry run of a hosted plug-in: the start event, the run events and the
// end event, each reported as it is handled.

#include <cstdint>

#include "host/hosted_plugin.h"
#include "host/pxhost/report.h"
#include "host/reference_host.h"

namespace pxhost {

struct DryRunSettings {
  std::uint32_t runs = 1;
  bool trace = false;
};

// The exit status: 0 when every run wrote InstallPath, the decision made
// again agreed with it, no message box was shown and the installer could
// use what was written; 1 otherwise.
int dryRun(HostedPlugin& plugin, ReferenceHost& host,
           const DryRunSettings& settings, Report& report);

}  // namespace pxhost
