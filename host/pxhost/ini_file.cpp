#include "host/pxhost/ini_file.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <utility>

#include "base/ascii_text.h"
#include "host/code_page.h"
#include "host/pxhost/usage_error.h"
#include "host/windows_path.h"

namespace pxhost {
namespace {

// Parameter groups are a few lines; a file larger than this is not one, and
// reading it whole could exhaust a 32-bit process.
constexpr ULONGLONG kLargestFile = 16 * 1024 * 1024;

// A value in double quotes keeps its blanks: the only way to give a value
// that is a blank, which the plug-in accepts as given. A quote at one end
// only is a slip that would otherwise reach the plug-in as part of a path.
std::optional<std::string> unquoted(const std::string& value) {
  const bool opens = !value.empty() && value.front() == '"';
  const bool closes = value.size() >= 2 && value.back() == '"';
  if (opens && closes) return value.substr(1, value.size() - 2);
  if (opens || (!value.empty() && value.back() == '"')) return std::nullopt;
  return value;
}

std::vector<Parameter> parametersIn(const std::string& path,
                                    const std::string& windowsPath) {
  std::ifstream file(windowsPath, std::ios::binary);
  if (!file) {
    throw UsageError(path + ": configuration file cannot be read (" +
                     std::strerror(errno) + ")");
  }

  std::vector<Parameter> parameters;
  std::map<std::pair<std::string, std::string>, int> seenOnLine;
  std::string group;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    const auto fault = [&](const std::string& what) {
      return UsageError(path + ":" + std::to_string(number) + ": " + what);
    };
    if (number == 1 && startsAsUtf16(line)) {
      throw UsageError(path + ": is UTF-16 text (save it as UTF-8)");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (line.find('\0') != std::string::npos) {
      throw fault("holds a NUL byte (is this a text file?)");
    }
    AnsiConversion converted = ansiFromUtf8(line);
    if (!converted.fault.empty()) throw fault(converted.fault);
    line = std::move(converted.text);
    const std::string text(pxps::trimmed(line));
    if (text.empty() || text[0] == ';' || text[0] == '#') continue;

    if (text[0] == '[') {
      if (text.back() != ']') throw fault("section header without ']'");
      group = pxps::trimmed(std::string_view(text).substr(1, text.size() - 2));
      if (group.empty()) throw fault("section header without a name");
      continue;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
      throw fault("expected [Group] or Name=Value, found '" + text + "'");
    }
    const std::string name(
        pxps::trimmed(std::string_view(text).substr(0, equals)));
    if (name.empty()) throw fault("entry without a name before '='");
    if (group.empty()) {
      throw fault("entry '" + name + "' comes before any [Group] section");
    }
    const auto [earlier, added] =
        seenOnLine.emplace(std::make_pair(group, name), number);
    if (!added) {
      throw fault(name + " is given twice in [" + group + "] (first on line " +
                  std::to_string(earlier->second) + ")");
    }
    const auto value = unquoted(
        std::string(pxps::trimmed(std::string_view(text).substr(equals + 1))));
    if (!value) {
      throw fault("the value of " + name +
                  " has a double quote at one end only");
    }
    parameters.push_back({group, name, *value});
  }
  if (file.bad()) {
    throw UsageError(path + ": configuration file cannot be read");
  }
  return parameters;
}

}  // namespace

std::vector<Parameter> readIniFile(const std::string& path) {
  const std::string windowsPath = windowsPathFor(path);
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (!GetFileAttributesExA(windowsPath.c_str(), GetFileExInfoStandard,
                            &attributes)) {
    throw UsageError(path + ": configuration file does not exist");
  }
  if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    throw UsageError(path + ": is a directory, not a configuration file");
  }
  const ULONGLONG size =
      (ULONGLONG{attributes.nFileSizeHigh} << 32) | attributes.nFileSizeLow;
  if (size > kLargestFile) {
    throw UsageError(path + ": configuration file is too large (" +
                     std::to_string(size) +
                     " bytes; pxhost reads at most 16 MiB)");
  }
  try {
    return parametersIn(path, windowsPath);
  } catch (const std::bad_alloc&) {
    throw UsageError(path + ": configuration file is too large for memory");
  }
}

}  // namespace pxhost
