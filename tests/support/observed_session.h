#pragma once
// A plug-in session watched from every side the shipped DLL touches: the
// calls its host received, the boxes it showed and its registry reads.

#include <cstdint>
#include <string>
#include <vector>

#include "host/hosted_plugin.h"
#include "host/reference_host.h"
#include "host/registry_hooks.h"
#include "tests/support/plugin_session.h"

namespace pxtest {

struct ObservedSession : PluginSession {
  ObservedSession() = default;
  ObservedSession(const std::string& installPathKey,
                  const std::string& installPathLabel,
                  const std::string& defaultPath)
      : PluginSession(installPathKey, installPathLabel, defaultPath) {}

  // Declared after the plug-in, so the hooks go before the DLL is unloaded.
  pxhost::RegistryHooks registry{plugin.module()};
};

// One line per host call: "CM_GETPCPARAM Config.DefaultPath: size 12" for a
// size query and its answer, "...: fill" for the fill call that follows,
// "CM_SETVARIABLE InstallPath = C:\Dir" for a write.
std::vector<std::string> callLines(const pxhost::ReferenceHost& host);

// The lines a host with the reference host's answers receives when the
// parameter name of "Config" holds raw and the host expands it to expanded.
std::vector<std::string> expectedReadLines(const std::string& name,
                                           const std::string& raw,
                                           const std::string& expanded);

// Every value written into InstallPath, in order.
std::vector<std::string> installPathWrites(const pxhost::ReferenceHost& host);

// "HKLM\Software\Adobe\Photoshop" for each RegOpenKeyExA call, in order.
std::vector<std::string> openedKeyPaths(const pxhost::RegistryHooks& hooks);

// Calls of all four registry functions together.
std::uint64_t registryCallCount(const pxhost::RegistryHooks& hooks);

// Expects boxes to be exactly one box as the module shows them: this text
// and caption, no owner window, type 0 (MB_OK).
void expectOneBox(const std::vector<pxhost::CapturedBox>& boxes,
                  const std::string& caption, const std::string& text);

}  // namespace pxtest
