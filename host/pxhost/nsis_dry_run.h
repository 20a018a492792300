#pragma once
// A dry run of nsPxPS::Find: the call an NSIS installer makes, with the
// switches its script gives, and the decision the module's own code makes
// on the same configuration, held against what the DLL answered.

#include <windows.h>

#include <string>
#include <vector>

#include "host/pxhost/report.h"
#include "host/reference_host.h"

namespace pxhost {

// An NSIS plug-in loaded as NSIS loads it: no information record, its
// functions found by name. Throws HostingError when it cannot be loaded.
class NsisPlugin {
 public:
  explicit NsisPlugin(const std::string& dllPath);
  ~NsisPlugin();
  NsisPlugin(const NsisPlugin&) = delete;
  NsisPlugin& operator=(const NsisPlugin&) = delete;

  HMODULE module() const { return module_; }

 private:
  HMODULE module_;
};

// The configuration the switches give, as "Config" parameters of host (for
// the decision and a capture); unknown switches are left for Find to name,
// and a value the ANSI code page cannot hold, which the reference host
// cannot take, is left out.
void configureFromSwitches(const std::vector<std::wstring>& switches,
                           ReferenceHost& host);

// The exit status: 0 when Find answered "ok" as the decision has it and no
// box was shown; 1 otherwise. A switch that host could not take leaves the
// decision's explanation out.
int nsisDryRun(HMODULE plugin, const std::vector<std::wstring>& switches,
               ReferenceHost& host, bool trace, Report& report);

}  // namespace pxhost
