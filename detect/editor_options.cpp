#include "detect/editor_options.h"

#include <optional>
#include <string_view>

#include "base/ascii_text.h"

namespace pxps {
namespace {

struct FamilySpelling {
  const char* name;
  EditorFamily family;
};

constexpr FamilySpelling kFamilySpellings[] = {
    {"photoshop", EditorFamily::kPhotoshop},
    {"photoshop elements", EditorFamily::kPhotoshopElements},
    {"paint shop pro", EditorFamily::kPaintShopPro},
    {"paintshop pro", EditorFamily::kPaintShopPro},
    {"photoshop shared folder", EditorFamily::kPhotoshopSharedFolder},
    {"photoline", EditorFamily::kPhotoLine},
    {"photoplus", EditorFamily::kPhotoPlus},
};

// Names a list variable may not take: the run writes these itself, and
// the installer's own ProductName is part of every editor folder.
constexpr const char* kVariablesOfTheRun[] = {"InstallPath", "ProductName"};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The text with blanks around it dropped.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::uint8_t> familiesNamedBy(const std::string& list) {
  std::uint8_t families = 0;
  std::string_view rest = list;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = trimmed(rest.substr(0, comma));
    bool known = false;
    for (const FamilySpelling& spelling : kFamilySpellings) {
      if (equalIgnoringAsciiCase(item, spelling.name)) {
        families |= familyBit(spelling.family);
        known = true;
      }
    }
    if (!known) return std::nullopt;
    if (comma == std::string_view::npos) return families;
    rest.remove_prefix(comma + 1);
  }
}

// Whether name is one the run writes or reads besides the list (ASCII
// letter case ignored, as the installer's variable names are).
bool takenByTheRun(const std::string& name, const std::string& otherList) {
  for (const char* taken : kVariablesOfTheRun) {
    if (equalIgnoringAsciiCase(name, taken)) return true;
  }
  return !otherList.empty() && equalIgnoringAsciiCase(name, otherList);
}

}  // namespace

std::string configurationBoxText(const OptionFault& fault) {
  std::string text =
      "There appears to be an error in the Pelorin configuration\n"
      "file used to create this installer: the ";
  text += fault.parameterLines;
  text += " the \"Config\" ParamGroup of pxPSPlugin is \"";
  text += fault.value;
  text += "\".\n";
  text += fault.accepted;
  return text;
}

bool parseEditorOptions(const OptionalParameters& given, EditorOptions& options,
                        OptionFault& fault) {
  if (!given.editors.empty()) {
    const auto families = familiesNamedBy(given.editors);
    if (!families) {
      fault = {"Editors", "Editors parameter\nof", given.editors,
               "Give it a comma-separated list of any of Photoshop,\n"
               "Photoshop Elements, Paint Shop Pro (or PaintShop "
               "Pro),\nPhotoshop shared folder, PhotoLine and "
               "PhotoPlus,\nor leave it empty.\n"};
      return false;
    }
    options.search.families = *families;
  }
  const std::string_view architecture = trimmed(given.architecture);
  if (equalIgnoringAsciiCase(architecture, "x64")) {
    options.search.architecture = PluginArchitecture::kX64;
  } else if (!given.architecture.empty() &&
             !equalIgnoringAsciiCase(architecture, "x86")) {
    fault = {"PluginArchitecture", "PluginArchitecture\nparameter of",
             given.architecture,
             "Give it x86 or x64, or leave it empty for x86.\n"};
    return false;
  }
  if (takenByTheRun(given.pathList, {})) {
    fault = {"PathListVariable", "PathListVariable\nparameter of",
             given.pathList,
             "Give it the name of an installer variable other than\n"
             "InstallPath and ProductName, or leave it empty.\n"};
    return false;
  }
  if (takenByTheRun(given.nameList, given.pathList)) {
    fault = {"NameListVariable", "NameListVariable\nparameter of",
             given.nameList,
             "Give it the name of an installer variable other than\n"
             "InstallPath, ProductName and the PathListVariable,\n"
             "or leave it empty.\n"};
    return false;
  }
  options.pathListVariable = given.pathList;
  options.nameListVariable = given.nameList;
  options.search.names = !given.nameList.empty();
  return true;
}

}  // namespace pxps
