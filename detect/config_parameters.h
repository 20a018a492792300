#pragma once
// The parameters of the "Config" ParamGroup, one row each: the name an
// installer project gives it, what kind of value it takes and how the run
// reads it. The configuration step, the options, pxhost (its --help, its
// capture and its checks of what a run wrote) and the tests' count of host
// calls all read these rows, so another parameter is another row and the
// case that reads its value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace pxps {

enum class ConfigParameter : std::uint8_t {
  kInstallPathKey,
  kInstallPathLabel,
  kDefaultPath,
  kEditors,
  kPluginArchitecture,
  kPathListVariable,
  kNameListVariable,
  kVerifyInstalled,
  kCount  // not a parameter: the number of them
};

enum class ParameterKind : std::uint8_t {
  kText,          // any text: a registry key, a value's name, a folder
  kFamilyList,    // a comma-separated list of editor families
  kOneOf,         // one of the plug-in architectures' names
  kYesNo,         // yes or no
  kListVariable,  // an installer variable the run writes a list to
};

struct ConfigParameterRow {
  ConfigParameter parameter;
  const char* name;
  ParameterKind kind;
  // Required ones are read first, and the run ends in the configuration
  // box if one is empty; the optional ones are read after them, one size
  // query each when the host has none.
  bool required;
  // Read only when this other parameter is given (kCount: in every run):
  // a parameter that applies to one search alone costs the others nothing.
  ConfigParameter readWith = ConfigParameter::kCount;
};

// In the order the run reads them: the required ones first.
inline constexpr ConfigParameterRow kConfigParameters[] = {
    {ConfigParameter::kInstallPathKey, "InstallPathKey", ParameterKind::kText,
     true},
    {ConfigParameter::kInstallPathLabel, "InstallPathLabel",
     ParameterKind::kText, true},
    {ConfigParameter::kDefaultPath, "DefaultPath", ParameterKind::kText, true},
    {ConfigParameter::kEditors, "Editors", ParameterKind::kFamilyList, false},
    {ConfigParameter::kPluginArchitecture, "PluginArchitecture",
     ParameterKind::kOneOf, false},
    {ConfigParameter::kPathListVariable, "PathListVariable",
     ParameterKind::kListVariable, false},
    {ConfigParameter::kNameListVariable, "NameListVariable",
     ParameterKind::kListVariable, false},
    {ConfigParameter::kVerifyInstalled, "VerifyInstalled",
     ParameterKind::kYesNo, false, ConfigParameter::kEditors},
};

constexpr bool parameterRowsInOrder() {
  std::size_t row = 0;
  bool optionalSeen = false;
  for (const ConfigParameterRow& parameter : kConfigParameters) {
    if (static_cast<std::size_t>(parameter.parameter) != row++) return false;
    if (parameter.required && optionalSeen) return false;
    optionalSeen = optionalSeen || !parameter.required;
  }
  return row == static_cast<std::size_t>(ConfigParameter::kCount);
}
static_assert(parameterRowsInOrder(),
              "one row for each ConfigParameter, in the enum's order, the "
              "required ones first");

constexpr const ConfigParameterRow& parameterRow(ConfigParameter parameter) {
  return kConfigParameters[static_cast<std::size_t>(parameter)];
}

constexpr const char* nameOf(ConfigParameter parameter) {
  return parameterRow(parameter).name;
}

// Whether the search reads it; the others name the variables a run writes,
// which a caller that takes the candidates itself does without.
constexpr bool readBySearch(const ConfigParameterRow& parameter) {
  return parameter.kind != ParameterKind::kListVariable;
}

constexpr std::size_t requiredParameterCount() {
  std::size_t count = 0;
  for (const ConfigParameterRow& parameter : kConfigParameters) {
    count += parameter.required;
  }
  return count;
}

// The host calls of a run that is given the required parameters alone and
// writes only InstallPath: for each required one a size query and a fill
// call for the parameter and two more for its expansion, a size query for
// each optional one, and the write.
constexpr std::size_t hostCallsOfAPlainRun() {
  const std::size_t required = requiredParameterCount();
  std::size_t readAlways = 0;
  for (const ConfigParameterRow& parameter : kConfigParameters) {
    readAlways += parameter.readWith == ConfigParameter::kCount;
  }
  return required * 4 + (readAlways - required) + 1;
}

// Every parameter's text as the host expanded it, empty when absent.
class ConfigTexts {
 public:
  std::string& operator[](ConfigParameter parameter) {
    return texts_[static_cast<std::size_t>(parameter)];
  }
  const std::string& operator[](ConfigParameter parameter) const {
    return texts_[static_cast<std::size_t>(parameter)];
  }

 private:
  std::array<std::string, std::size(kConfigParameters)> texts_;
};

// Whether a run reads the parameter, given the texts of those before it:
// one read only with another is left unread, and unjudged, without it.
inline bool isReadIn(const ConfigParameterRow& parameter,
                     const ConfigTexts& given) {
  return parameter.readWith == ConfigParameter::kCount ||
         !given[parameter.readWith].empty();
}

}  // namespace pxps
