// pxhost: the reference host as a command-line tool, so that an installer
// author can see what the plug-in chooses on this machine, and why.

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/code_page.h"
#include "host/hosted_plugin.h"
#include "host/machine_file.h"
#include "host/machine_replay.h"
#include "host/pxhost/dry_run.h"
#include "host/pxhost/fault_report.h"
#include "host/pxhost/ini_file.h"
#include "host/pxhost/machine_capture.h"
#include "host/pxhost/nsis_dry_run.h"
#include "host/pxhost/options.h"
#include "host/pxhost/report.h"
#include "host/pxhost/usage_error.h"
#include "host/reference_host.h"
#include "version_numbers.h"

namespace {

// The DLL of that name beside pxhost.exe, as they are shipped together
// (the build tree puts copies there too). Only this one place: a shipped
// pxhost must name no folder of the machine that built it.
std::string defaultDllPath(const std::string& name) {
  char exe[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string beside(exe, length);
  beside.erase(beside.find_last_of('\\') + 1);
  return beside + name;
}

// --capture with nothing to run: the customer's one command. Needs no DLL,
// so that pxhost.exe alone will do.
int captureAlone(const std::string& path) {
  const pxhost::CaptureSummary summary = pxhost::captureMachine(nullptr, path);
  pxhost::Report report(stdout);
  report.captureAlone(path, summary);
  return 0;
}

// The Windows a replay is: as --windows says, else as the files record.
bool replayedWindows64(const pxhost::Options& options,
                       const pxhost::MachineFacts& facts) {
  if (options.windows64) return *options.windows64;
  return facts.windowsBits.value_or(64) == 64;
}

// The code page a replay converts with: as --code-page says, else as the
// machine files record; the process's own when neither says. Tells whether
// it is another, in which the arguments are to be taken again.
bool replaysAnotherCodePage(const pxhost::Options& options) {
  if (options.machinePaths.empty()) return false;
  pxhost::RegistryMachine recorded;
  for (const std::string& path : options.machinePaths) {
    pxhost::readMachineFile(path, recorded);
  }
  const std::optional<unsigned> page =
      options.codePage ? options.codePage : recorded.facts().ansiCodePage;
  if (!page || *page == GetACP()) return false;
  if (!pxhost::useAnsiCodePage(*page)) {
    throw pxhost::UsageError("ANSI code page " + std::to_string(*page) +
                             (options.codePage
                                  ? " (--code-page)"
                                  : " (recorded in the machine file)") +
                             ": this Windows has no such code page");
  }
  return true;
}

int hostAndRun(const pxhost::Options& options, unsigned ownCodePage) {
  if (!options.capturePath.empty() && !options.nsis &&
      options.configPath.empty() && options.parameters.empty() &&
      options.variables.empty()) {
    return captureAlone(options.capturePath);
  }
  const std::string dllName = options.nsis ? "nsPxPS.dll" : "pxPSPlugin.dll";
  const std::string dll =
      options.dllPath.empty() ? defaultDllPath(dllName) : options.dllPath;
  if (options.dllPath.empty() &&
      GetFileAttributesA(dll.c_str()) == INVALID_FILE_ATTRIBUTES) {
    throw pxhost::UsageError(dll + ": does not exist (put " + dllName +
                             " beside pxhost.exe or give --dll)");
  }
  pxhost::ReferenceHost host;
  pxhost::configureFromSwitches(options.nsisSwitches, host);
  if (!options.configPath.empty()) {
    for (const auto& p : pxhost::readIniFile(options.configPath)) {
      host.setParameter(p.group, p.name, p.value);
    }
  }
  for (const auto& p : options.parameters) {
    host.setParameter(p.group, p.name, p.value);
  }
  for (const auto& [name, value] : options.variables) {
    host.setVariable(name, value);
  }
  pxhost::RegistryMachine machine;
  for (const std::string& path : options.machinePaths) {
    pxhost::readMachineFile(path, machine);
  }
  const auto loaded = [&] {
    const pxhost::RoutineInProgress routine("GetPluginInfo");
    return std::make_unique<pxhost::HostedPlugin>(
        dll,
        pxhost::HostedPlugin::Options{options.hostVersion, options.showBoxes});
  };
  // An NSIS plug-in is loaded as NSIS loads it, with no information record.
  std::unique_ptr<pxhost::HostedPlugin> plugin;
  std::unique_ptr<pxhost::NsisPlugin> nsisPlugin;
  if (options.nsis) {
    nsisPlugin = std::make_unique<pxhost::NsisPlugin>(dll);
  } else {
    plugin = loaded();
  }
  const HMODULE module = plugin ? plugin->module() : nsisPlugin->module();
  // Checked once the DLL is known to be sound: without a configuration the
  // plug-in could only show the box that asks for one.
  if (!options.nsis && options.configPath.empty() &&
      options.parameters.empty()) {
    throw pxhost::UsageError(
        "no configuration given: give --config FILE.ini with a [Config] "
        "section, or --param Config.Name=Value (see pxhost --help)");
  }
  if (!options.capturePath.empty()) {
    pxhost::captureMachine(&host, options.capturePath);
  }
  // The plug-in and pxhost's own reading of the registry (the decision,
  // the hints, the platform) alike; undone before the DLL is unloaded.
  std::optional<pxhost::MachineReplay> replay;
  // On ARM64 as --windows says, else as the files record (when --windows
  // does not name another Windows).
  const bool arm64 =
      options.windowsArm64 ||
      (!options.windows64 && machine.facts().windowsArm64.value_or(0) == 1);
  if (!options.machinePaths.empty()) {
    const auto unanswered = pxhost::MachineReplay::unansweredImports(module);
    if (!unanswered.empty()) {
      throw pxhost::UsageError(dll + ": imports " + unanswered.front() +
                               ", which --machine does not replay");
    }
    replay.emplace(
        machine, replayedWindows64(options, machine.facts()),
        std::vector<HMODULE>{module, GetModuleHandleA(nullptr)},
        pxhost::ansiCodePage() == ownCodePage ? 0 : pxhost::ansiCodePage(),
        arm64);
  }
  pxhost::Report report(stdout);
  report.header(dll);
  if (replay) {
    report.replayedMachine(options.machinePaths);
    report.replayedFacts(machine.facts(), options.windows64, options.codePage,
                         ownCodePage, arm64);
  }
  if (!options.capturePath.empty()) {
    report.capturedMachine(options.capturePath);
  }
  const int status =
      nsisPlugin ? pxhost::nsisDryRun(module, options.nsisSwitches, host,
                                      options.trace, report)
                 : pxhost::dryRun(*plugin, host, {options.runs, options.trace},
                                  report);
  if (replay) report.unrecordedPaths(replay->unrecordedPaths());
  return status;
}

// The arguments after the program's name as the system holds them, in
// UTF-16.
std::vector<std::wstring> givenArguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) throw std::runtime_error("cannot read the command line");
  std::vector<std::wstring> given(wide + (count > 0 ? 1 : 0), wide + count);
  LocalFree(wide);
  return given;
}

// The arguments each in the ANSI code page, as the installer would hand the
// plug-in the same texts; one the code page cannot hold keeps its fault,
// for the parser to name by its option.
std::vector<pxhost::AnsiConversion> ansiArguments(
    const std::vector<std::wstring>& given) {
  std::vector<pxhost::AnsiConversion> arguments;
  for (const std::wstring& text : given) {
    pxhost::AnsiConversion argument = pxhost::ansiFromUtf16(text);
    if (!argument.fault.empty()) {
      argument.text = pxhost::ansiShowingEveryCharacter(text);
      // In --option=value, the fault counts its characters in the value.
      const std::size_t equals = text.find(L'=');
      if (text.rfind(L"--", 0) == 0 && equals != std::wstring::npos) {
        const pxhost::AnsiConversion value =
            pxhost::ansiFromUtf16(text.substr(equals + 1));
        if (!value.fault.empty()) argument.fault = value.fault;
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

void printError(const std::string& what) {
  pxhost::writeText(stderr, "pxhost: error: " + what + "\n");
}

}  // namespace

int main() {
  pxhost::reportFaultsInOneLine();
  // Line feeds only, on a console and through a pipe alike, so that output
  // compares equal under Wine and on Windows.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  try {
    // Before any replay answers the process's GetACP.
    const unsigned ownCodePage = GetACP();
    const std::vector<std::wstring> given = givenArguments();
    pxhost::Options options =
        pxhost::parseCommandLine(ansiArguments(given), given);
    if (replaysAnotherCodePage(options)) {
      options = pxhost::parseCommandLine(ansiArguments(given), given);
    }
    if (options.help) {
      pxhost::writeText(stdout, pxhost::usageText());
      return 0;
    }
    if (options.version) {
      pxhost::writeText(stdout, "pxhost " PXPS_VERSION_TEXT "\n");
      return 0;
    }
    return hostAndRun(options, ownCodePage);
  } catch (const std::bad_alloc&) {
    printError("out of memory");
  } catch (const std::exception& error) {
    // Bad usage, a DLL that cannot be hosted, or the host itself out of
    // resources.
    printError(error.what());
  }
  return 2;
}
