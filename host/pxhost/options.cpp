#include "host/pxhost/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "base/ascii_text.h"
#include "detect/config_parameters.h"
#include "host/pxhost/usage_error.h"

namespace pxhost {
namespace {

// Each run event is reported in full; beyond this the report is no longer
// something to read, and a typing slip would run for hours.
constexpr std::uint32_t kMostRuns = 1000;

// Before and after the --config entry, which names the plug-in's own
// parameters.
constexpr char kUsageBeforeConfig[] =
    "usage: pxhost [options]\n"
    "Loads a plug-in DLL the way the installer engine does, sends it a start\n"
    "event, run events and an end event, and prints what it asked and did,\n"
    "and after each run event the decision with every place looked at.\n"
    "\n"
    "  --dll PATH              the plug-in DLL (default: pxPSPlugin.dll "
    "beside\n"
    "                          pxhost.exe)\n";
constexpr char kUsageAfterConfig[] =
    "  --param Group.Name=Value  one parameter (after those of the file)\n"
    "  --var Name=Value        an installer variable, for %Name% expansion\n"
    "  --runs N                run events between the start and the end event\n"
    "                          (default 1, at most 1000)\n"
    "  --host-version N        host version word given to GetPluginInfo\n"
    "                          (default 0x10000)\n"
    "  --show-boxes            show the plug-in's message boxes for real\n"
    "  --trace                 list every registry call the plug-in made\n"
    "  --machine FILE.reg      answer the plug-in's registry calls from this\n"
    "                          regedit export, never from this machine's\n"
    "                          registry (may be repeated: later files win)\n"
    "  --windows 32|64|arm64   the Windows a --machine replays (default: the\n"
    "                          one the file records, else 64; arm64: a 64-bit\n"
    "                          Windows on an ARM64 processor)\n"
    "  --code-page N           the ANSI code page a --machine replays with\n"
    "                          (default: the file's, else this Windows' own)\n"
    "  --capture FILE.reg      first write every key the plug-in could read\n"
    "                          on this machine, for --machine elsewhere\n"
    "  --nsis /NAME=value... [/END]  in place of a configuration, the "
    "switches\n"
    "                          of an nsPxPS::Find call, each an argument of\n"
    "                          its own: the DLL (default: nsPxPS.dll beside\n"
    "                          pxhost.exe) is called as an NSIS installer\n"
    "                          calls it\n"
    "  --help, -h, /?          this text (-?, /h, /help, -help too, in any\n"
    "                          letter case)\n"
    "  --version               pxhost's version\n"
    "\n"
    "Exit status: 0 InstallPath written as decided and no box shown; 1 a box\n"
    "shown, InstallPath not written, not the decision or not usable by the\n"
    "installer; 2 bad usage or a DLL that cannot be hosted; 3 the plug-in\n"
    "faulted (one line on standard error names the exception, the routine\n"
    "and the offset inside the DLL).\n";

// Words joined into lines of at most 78 columns below an option's name.
std::string optionEntry(const std::string& option, const std::string& text) {
  constexpr std::size_t kIndent = 26;
  constexpr std::size_t kWidth = 78;
  std::string entry = "  " + option;
  entry.resize(kIndent, ' ');
  std::size_t lineStart = 0;
  bool first = true;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    if (!first && entry.size() - lineStart + 1 + word.size() > kWidth) {
      entry += "\n";
      lineStart = entry.size();
      entry += std::string(kIndent, ' ');
    } else if (!first) {
      entry += ' ';
    }
    entry += word;
    first = false;
    at = end + 1;
  }
  return entry + "\n";
}

// "A, B and C": the names of the required parameters, or of the others.
std::string parameterNames(bool required) {
  std::vector<const char*> names;
  for (const pxps::ConfigParameterRow& parameter : pxps::kConfigParameters) {
    if (parameter.required == required) names.push_back(parameter.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += (i == 0                  ? ""
             : i + 1 == names.size() ? " and "
                                     : ", ") +
            std::string(names[i]);
  }
  return text;
}

std::string quotedArgument(const std::string& text) { return "'" + text + "'"; }

// "Name=Value" split at the first '='; the name may not be empty. The
// error names the form the option takes.
std::pair<std::string, std::string> nameAndValue(const std::string& option,
                                                 const std::string& text,
                                                 const char* form) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) {
    throw UsageError(option + " " + quotedArgument(text) + ": expected " +
                     form);
  }
  return {text.substr(0, equals), text.substr(equals + 1)};
}

Parameter parameterFrom(const std::string& text) {
  const char form[] = "Group.Name=Value";
  const auto [qualified, value] = nameAndValue("--param", text, form);
  const std::size_t dot = qualified.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == qualified.size()) {
    throw UsageError("--param " + quotedArgument(text) + ": expected " + form);
  }
  return {qualified.substr(0, dot), qualified.substr(dot + 1), value};
}

// Decimal, or hexadecimal after 0x; the whole text, at most highest.
std::uint32_t numberFrom(const std::string& option, const std::string& text,
                         std::uint32_t highest = 0xFFFFFFFFu) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const bool hex = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
  const unsigned long long number =
      std::strtoull(hex ? begin + 2 : begin, &end, hex ? 16 : 10);
  const char first = text[hex ? 2 : 0];
  if (first == '\0' || !std::isxdigit(static_cast<unsigned char>(first)) ||
      *end != '\0' || errno == ERANGE || number > highest) {
    char range[64];
    std::snprintf(range, sizeof range, "from 0 to %lu (or 0x0 to 0x%lX)",
                  static_cast<unsigned long>(highest),
                  static_cast<unsigned long>(highest));
    throw UsageError(option + " " + quotedArgument(text) +
                     ": expected a number " + range);
  }
  return static_cast<std::uint32_t>(number);
}

// -h, -?, /?, /h, /help, -help, --help, in any letter case: every spelling
// of other tools.
bool asksForHelp(const std::string& argument) {
  std::string_view word = argument;
  if (word.rfind("--", 0) == 0) {
    word.remove_prefix(2);
  } else if (word.rfind('-', 0) == 0 || word.rfind('/', 0) == 0) {
    word.remove_prefix(1);
  } else {
    return false;
  }
  for (const char* spelling : {"help", "h", "?"}) {
    if (pxps::equalIgnoringAsciiCase(word, spelling)) return true;
  }
  return false;
}

// A name given with --param or --var for the second time: an error, as a
// name twice in one section of a configuration file is.
void givenOnce(std::set<std::string>& given, const std::string& option,
               const std::string& name) {
  if (!given.insert(option + " " + name).second) {
    throw UsageError("option " + option + " names " + name +
                     " twice: give each name once");
  }
}

}  // namespace

std::string usageText() {
  return kUsageBeforeConfig +
         optionEntry("--config FILE.ini",
                     "parameter groups: [Config] with " + parameterNames(true) +
                         ", and optionally " + parameterNames(false) +
                         "; other sections are further groups") +
         kUsageAfterConfig;
}

Options parseCommandLine(const std::vector<AnsiConversion>& arguments,
                         const std::vector<std::wstring>& given) {
  Options options;
  // The options that take one value: a second one would silently win.
  std::set<std::string> singleValuedSeen;
  // Parameters and variables given: a second one for the same name would
  // silently win, as a name twice in one section of the file would.
  std::set<std::string> namesGiven;
  const std::size_t count = arguments.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::string option = arguments[i].text;
    std::string value;
    bool hasInlineValue = false;
    if (asksForHelp(option)) {
      option = "--help";
    } else if (option.rfind("--", 0) == 0) {
      const std::size_t equals = option.find('=');
      if (equals != std::string::npos) {
        value = option.substr(equals + 1);
        option.resize(equals);
        hasInlineValue = true;
      }
    } else if (!arguments[i].fault.empty()) {
      throw UsageError("argument " + quotedArgument(option) + ": " +
                       arguments[i].fault);
    } else if (option.size() > 4 &&
               pxps::equalIgnoringAsciiCase(
                   std::string_view(option).substr(option.size() - 4),
                   ".ini")) {
      throw UsageError("unexpected argument " + quotedArgument(option) +
                       " (did you mean --config " + option + "?)");
    } else {
      throw UsageError("unexpected argument " + quotedArgument(option) +
                       " (options start with --; see pxhost --help)");
    }
    // A text the plug-in could not be given unchanged, named by its option.
    const auto taken = [&](const AnsiConversion& argument) {
      if (!argument.fault.empty()) {
        throw UsageError(option + " " + quotedArgument(value) + ": " +
                         argument.fault);
      }
    };
    if (hasInlineValue) taken(arguments[i]);
    const auto flag = [&](bool& target) {
      if (hasInlineValue) {
        throw UsageError("option " + option + " takes no value");
      }
      target = true;
    };
    const auto takeValue = [&]() -> const std::string& {
      if (!hasInlineValue) {
        if (i + 1 >= count)
          throw UsageError("option " + option + " needs a value");
        value = arguments[++i].text;
        taken(arguments[i]);
      }
      return value;
    };
    const auto once = [&] {
      if (!singleValuedSeen.insert(option).second) {
        throw UsageError("option " + option + " given twice");
      }
    };

    if (option == "--help") {
      flag(options.help);
    } else if (option == "--version") {
      flag(options.version);
    } else if (option == "--show-boxes") {
      flag(options.showBoxes);
    } else if (option == "--trace") {
      flag(options.trace);
    } else if (option == "--dll") {
      once();
      options.dllPath = takeValue();
      if (options.dllPath.empty())
        throw UsageError("option --dll needs a path");
    } else if (option == "--config") {
      once();
      options.configPath = takeValue();
      if (options.configPath.empty()) {
        throw UsageError("option --config needs a path");
      }
    } else if (option == "--param") {
      const Parameter parameter = parameterFrom(takeValue());
      givenOnce(namesGiven, option, parameter.group + "." + parameter.name);
      options.parameters.push_back(parameter);
    } else if (option == "--var") {
      const auto variable = nameAndValue("--var", takeValue(), "Name=Value");
      givenOnce(namesGiven, option, variable.first);
      options.variables.push_back(variable);
    } else if (option == "--runs") {
      once();
      options.runs = numberFrom(option, takeValue(), kMostRuns);
    } else if (option == "--host-version") {
      once();
      options.hostVersion = numberFrom(option, takeValue());
    } else if (option == "--machine" || option == "--capture") {
      if (option == "--capture") once();
      const std::string& path = takeValue();
      if (path.empty()) throw UsageError("option " + option + " needs a path");
      if (option == "--capture") {
        options.capturePath = path;
      } else {
        options.machinePaths.push_back(path);
      }
    } else if (option == "--code-page") {
      once();
      options.codePage = numberFrom(option, takeValue(), 65535);
    } else if (option == "--nsis") {
      once();
      if (hasInlineValue) {
        throw UsageError(
            "option --nsis takes Find's switches after it, each "
            "/NAME=value an argument of its own");
      }
      options.nsis = true;
      // Taken as given: an NSIS installer is Unicode.
      while (i + 1 < count && given[i + 1].rfind(L'/', 0) == 0) {
        ++i;
        if (pxps::equalIgnoringAsciiCase(arguments[i].text, "/END")) break;
        options.nsisSwitches.push_back(given[i]);
      }
    } else if (option == "--windows") {
      once();
      const std::string& bits = takeValue();
      if (bits != "32" && bits != "64" && bits != "arm64") {
        throw UsageError("--windows " + quotedArgument(bits) +
                         ": expected 32, 64 or arm64");
      }
      options.windows64 = bits != "32";
      options.windowsArm64 = bits == "arm64";
    } else {
      throw UsageError("unknown option " + quotedArgument(option) +
                       " (see pxhost --help)");
    }
  }
  if (singleValuedSeen.count("--windows") && options.machinePaths.empty()) {
    throw UsageError(
        "option --windows needs --machine: without one, the Windows is "
        "the one pxhost runs on");
  }
  if (options.codePage && options.machinePaths.empty()) {
    throw UsageError(
        "option --code-page needs --machine: without one, the code page is "
        "the one pxhost runs in");
  }
  if (options.nsis &&
      (!options.configPath.empty() || !options.parameters.empty() ||
       options.runs != 1 || options.showBoxes)) {
    throw UsageError(
        "option --nsis takes the configuration as Find's switches, and Find "
        "is one call: give no --config, --param, --runs or --show-boxes");
  }
  if (!options.capturePath.empty() && !options.machinePaths.empty()) {
    throw UsageError(
        "options --capture and --machine exclude each other: --capture "
        "reads this machine's registry, --machine replaces it");
  }
  return options;
}

}  // namespace pxhost
