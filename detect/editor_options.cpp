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
};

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

std::string faultText(const char* parameterLines, const std::string& value,
                      const char* acceptedLines) {
  std::string text =
      "There appears to be an error in the Pelorin configuration\n"
      "file used to create this installer: the ";
  text += parameterLines;
  text += " the \"Config\" ParamGroup of pxPSPlugin is \"";
  text += value;
  text += "\".\n";
  text += acceptedLines;
  return text;
}

}  // namespace

bool parseEditorOptions(const std::string& editors,
                        const std::string& architecture,
                        const std::string& pathList, EditorOptions& options,
                        std::string& fault) {
  if (!editors.empty()) {
    const auto families = familiesNamedBy(editors);
    if (!families) {
      fault = faultText("Editors parameter\nof", editors,
                        "Give it a comma-separated list of any of Photoshop,\n"
                        "Photoshop Elements and Paint Shop Pro (or PaintShop "
                        "Pro),\nor leave it empty.\n");
      return false;
    }
    options.search.families = *families;
  }
  const std::string_view given = trimmed(architecture);
  if (equalIgnoringAsciiCase(given, "x64")) {
    options.search.architecture = PluginArchitecture::kX64;
  } else if (!architecture.empty() && !equalIgnoringAsciiCase(given, "x86")) {
    fault = faultText("PluginArchitecture\nparameter of", architecture,
                      "Give it x86 or x64, or leave it empty for x86.\n");
    return false;
  }
  options.pathListVariable = pathList;
  return true;
}

}  // namespace pxps
