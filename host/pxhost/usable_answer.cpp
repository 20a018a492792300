#include "host/pxhost/usable_answer.h"

#include <cstring>
#include <optional>

#include "base/ascii_text.h"
#include "base/registry.h"
#include "host/list_lines.h"
#include "host/pxhost/report.h"

namespace pxhost {
namespace {

// MAX_PATH less the terminating NUL: the longest path the ANSI file
// functions an installer calls accept.
constexpr std::size_t kLongestPath = 259;

constexpr char kSuffix[] = "%ProductName%";

// Whether path starts at a drive's root ("C:\\") or a share ("\\\\server\\");
// it does not rule on what follows.
bool isRooted(const std::string& path) {
  const bool drive = path.size() >= 3 && pxps::asciiLower(path[0]) >= 'a' &&
                     pxps::asciiLower(path[0]) <= 'z' && path[1] == ':' &&
                     path[2] == '\\';
  const bool share =
      path.size() > 2 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\';
  return drive || share;
}

// Why a text is no folder path, or nothing when it may be one.
std::optional<std::string> pathFault(const std::string& path) {
  if (path.find_first_not_of(" \t") == std::string::npos) {
    return path.empty() ? "is empty" : "is blanks only";
  }
  for (std::size_t i = 0; i < path.size(); ++i) {
    // A colon only after a drive letter.
    const bool badColon = path[i] == ':' && i != 1;
    if (pxps::isCharacterNoPathHolds(path[i]) || badColon) {
      return characterFault(path[i]);
    }
  }
  if (!isRooted(path)) {
    return "has no drive or UNC root (C:\\... or \\\\server\\share\\...): "
           "the installer would take it from whatever its current folder is";
  }
  if (path.size() > kLongestPath) {
    return "is " + std::to_string(path.size()) + " characters long, over the " +
           std::to_string(kLongestPath) + " a Windows path may have";
  }
  return std::nullopt;
}

// A %Name% the installer does not define stays in the folder's name as
// written. ProductName has a line of its own.
std::optional<std::string> referenceFault(const std::string& expanded) {
  for (const std::string& name : unexpandedReferences(expanded)) {
    if (name == "ProductName") continue;
    return "still holds %" + name + "%, which no installer variable defines " +
           "(with pxhost: --var " + name + "=...)";
  }
  return std::nullopt;
}

void checkPath(const ReferenceHost& host, const std::string& what,
               const std::string& written, std::vector<std::string>& faults) {
  const std::string expanded = host.expand(written);
  // A reference left explains the rest: it is what the author forgot.
  auto fault = referenceFault(expanded);
  if (!fault) fault = pathFault(expanded);
  if (fault) {
    faults.push_back(
        what + " " + quoted(expanded) +
        (expanded == written ? "" : ", as the installer expands it,") + " " +
        *fault);
  }
}

void checkProductName(const ReferenceHost& host, const std::string& installPath,
                      std::vector<std::string>& faults) {
  const std::size_t length = std::strlen(kSuffix);
  if (installPath.size() < length ||
      installPath.compare(installPath.size() - length, length, kSuffix) != 0) {
    return;
  }
  if (const auto productName = host.variable("ProductName")) {
    // The product's folder would be no folder of its own: the editor's
    // folder itself, or a name Windows drops the blanks of.
    if (productName->find_first_not_of(" \t") == std::string::npos) {
      faults.push_back(
          "InstallPath ends in %ProductName%, but the installer variable "
          "ProductName is " +
          std::string(productName->empty() ? "empty" : "blanks only") +
          ", so the folder would end in " + quoted("\\" + *productName) +
          "; give ProductName your product's name");
    }
    return;
  }
  std::string fault =
      "InstallPath ends in %ProductName%, but no installer variable "
      "ProductName is given";
  for (const auto& [name, value] : host.variables()) {
    if (pxps::equalIgnoringAsciiCase(name, "ProductName")) {
      fault += " (" + name +
               " differs from it only in letter case: the installer matches "
               "names exactly)";
    }
  }
  faults.push_back(fault +
                   "; the installer would make a folder named "
                   "%ProductName% (with pxhost: --var "
                   "ProductName=...)");
}

}  // namespace

std::string characterFault(char c) {
  std::string fault =
      "holds " + quoted(std::string(1, c)) + ", which no Windows path may hold";
  if (c == '?') {
    fault +=
        " (the ANSI registry functions give it for a character the ANSI "
        "code page lacks)";
  }
  return fault;
}

std::vector<std::string> unusableAnswers(
    const ReferenceHost& host,
    const std::vector<pxps::ListVariable>& listVariables) {
  // A list variable that would replace InstallPath, ProductName or the
  // other list is the plug-in's own faulty configuration: it writes none.
  std::vector<std::string> faults;
  const auto installPath = host.variable("InstallPath");
  if (!installPath) return faults;
  checkPath(host, "InstallPath", *installPath, faults);
  checkProductName(host, *installPath, faults);
  std::optional<std::size_t> pathLines;
  for (const pxps::ListVariable& list : listVariables) {
    const auto written = host.variable(list.name);
    if (!written) continue;
    const std::vector<std::string> lines = listLines(*written);
    // Names are no paths; each names the path list's line beside it.
    if (list.parameter == pxps::ConfigParameter::kNameListVariable) {
      if (pathLines && *pathLines != lines.size()) {
        faults.push_back(list.name + " holds " + std::to_string(lines.size()) +
                         " names for the " + std::to_string(*pathLines) +
                         " lines of the path list");
      }
      continue;
    }
    pathLines = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      checkPath(host, "line " + std::to_string(i + 1) + " of " + list.name,
                lines[i], faults);
    }
  }
  return faults;
}

}  // namespace pxhost
