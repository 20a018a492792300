#pragma once
// What pxhost prints: the same for the same plug-in, configuration and
// registry, so that a run can be compared with an earlier one. Texts are
// quoted, with control characters and quotes written as C escapes; no
// address is printed except as an offset into the plug-in.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/host_boundary.h"
#include "host/message_box_capture.h"
#include "host/pxhost/machine_capture.h"
#include "host/reference_host.h"
#include "host/registry_hooks.h"

namespace pxhost {

std::string quoted(const std::string& text);

class Report {
 public:
  explicit Report(std::FILE* out) : out_(out) {}

  void header(const std::string& dllPath);
  void replayedMachine(const std::vector<std::string>& machinePaths);
  // What the machine files record and how the replay follows it: each
  // flag that overrides a record is named.
  void replayedFacts(const MachineFacts& facts,
                     const std::optional<bool>& windows64Flag,
                     const std::optional<unsigned>& codePageFlag,
                     unsigned ownCodePage, bool arm64 = false);
  void capturedMachine(const std::string& capturePath);
  // The paths a replay was asked about that its files record nothing of.
  void unrecordedPaths(const std::vector<std::wstring>& paths);
  // A capture made with nothing run: what it wrote, and what to do with it.
  void captureAlone(const std::string& capturePath,
                    const CaptureSummary& summary);
  void information(const pxps::PluginInfo& info, HMODULE module);
  // One event: what the host was asked, the registry calls (when traced)
  // and the boxes shown while the plug-in handled it.
  void event(const std::string& label, std::uint32_t answer,
             const std::vector<HostCall>& calls,
             const std::vector<RegistryCall>* registry,
             const std::vector<CapturedBox>& boxes);
  void boxes(const std::vector<CapturedBox>& boxes);
  // Near misses of the configuration, one line each.
  void hints(const std::vector<std::string>& hints);
  // Lines made elsewhere, indented as they are.
  void lines(const std::vector<std::string>& lines);
  void variables(const ReferenceHost& host);
  void result(const std::string& outcome, int status);

 private:
  void line(const std::string& text);
  void hostCall(std::size_t number, const HostCall& call);
  void registryCall(std::size_t number, const RegistryCall& call);

  std::FILE* out_;
};

}  // namespace pxhost
