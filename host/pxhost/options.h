#pragma once
// pxhost's command line.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/hosted_plugin.h"
#include "host/pxhost/parameter.h"

namespace pxhost {

struct Options {
  std::string dllPath;                // empty: pxPSPlugin.dll beside pxhost
  std::string configPath;             // empty: no configuration file
  std::vector<Parameter> parameters;  // --param, applied after the file
  std::vector<std::pair<std::string, std::string>> variables;
  std::uint32_t runs = 1;
  std::uint32_t hostVersion = kHostVersion;
  bool showBoxes = false;
  bool trace = false;
  bool help = false;
  bool version = false;
  // --machine files, in order: the registry is answered from them.
  std::vector<std::string> machinePaths;
  bool windows64 = true;    // --windows, the Windows the machine replays
  std::string capturePath;  // --capture: this machine's registry, written
};

// Throws UsageError naming the offending argument.
Options parseCommandLine(int argc, const char* const* argv);

std::string usageText();

}  // namespace pxhost
