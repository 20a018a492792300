#pragma once
// The shipped DLL hosted by the reference host, with the three "Config"
// parameters set: the starting point of every end-to-end test.

#include <optional>
#include <string>

#include "host/hosted_plugin.h"
#include "host/reference_host.h"
#include "tests/support/shipped_dll.h"

namespace pxtest {

// The three "Config" parameters, as an installer project would give them.
inline void configure(pxhost::ReferenceHost& host,
                      const std::string& installPathKey,
                      const std::string& installPathLabel,
                      const std::string& defaultPath) {
  host.setParameter("Config", "InstallPathKey", installPathKey);
  host.setParameter("Config", "InstallPathLabel", installPathLabel);
  host.setParameter("Config", "DefaultPath", defaultPath);
}

struct PluginSession {
  PluginSession() = default;
  PluginSession(const std::string& installPathKey,
                const std::string& installPathLabel,
                const std::string& defaultPath) {
    configure(installPathKey, installPathLabel, defaultPath);
  }

  void configure(const std::string& installPathKey,
                 const std::string& installPathLabel,
                 const std::string& defaultPath) {
    pxtest::configure(host, installPathKey, installPathLabel, defaultPath);
  }

  // Start, one run, end: the installer's usual sequence.
  void startRunEnd() {
    plugin.start(host);
    plugin.run();
    plugin.end();
  }

  std::optional<std::string> installPath() const {
    return host.variable("InstallPath");
  }

  pxhost::HostedPlugin plugin{shippedDllPath()};
  pxhost::ReferenceHost host;
};

}  // namespace pxtest
