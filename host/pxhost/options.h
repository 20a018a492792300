#pragma once
// pxhost's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/code_page.h"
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
  // --windows, the Windows the machine replays; without it, the one the
  // machine files record, else a 64-bit one.
  std::optional<bool> windows64;
  // --code-page, the ANSI code page a --machine replays with; without it,
  // the one the machine files record, else this Windows' own.
  std::optional<unsigned> codePage;
  // With --windows arm64 also: the 64-bit Windows runs on ARM64.
  bool windowsArm64 = false;
  // --nsis: the switches of an nsPxPS::Find call, each /NAME=value, in
  // place of a configuration; the DLL is then an NSIS plug-in.
  bool nsis = false;
  // As given, in UTF-16: Find takes every character.
  std::vector<std::wstring> nsisSwitches;
  std::string capturePath;  // --capture: this machine's registry, written
};

// The arguments after the program's name, each converted to the ANSI code
// page or with the fault that kept it from being, and the same as given
// (UTF-16); throws UsageError naming the offending option and value.
Options parseCommandLine(const std::vector<AnsiConversion>& arguments,
                         const std::vector<std::wstring>& given);

std::string usageText();

}  // namespace pxhost
