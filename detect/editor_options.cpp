#include "detect/editor_options.h"

#include <optional>
#include <string_view>

#include "base/ascii_text.h"
#include "base/decimal_text.h"
#include "detect/box_text.h"

namespace pxps {
namespace {

// Names a list variable may not take: the run writes these itself, and
// the installer's own ProductName is part of every editor folder.
constexpr const char* kVariablesOfTheRun[] = {"InstallPath", "ProductName"};

bool namesFamily(std::string_view item, const EditorFamilyRow& family) {
  return equalIgnoringAsciiCase(item, family.candidateName) ||
         (family.otherSpelling &&
          equalIgnoringAsciiCase(item, family.otherSpelling));
}

// The line of the box that says which item of the list is wrong.
std::string faultyItemLine(const NamedFamilies& named) {
  if (named.faultyItem.empty()) {
    std::string line = "Its item ";
    appendDecimal(line, named.faultyNumber);
    return line + " is empty.\n";
  }
  std::string line = "Its item \"";
  line += named.faultyItem;
  return line + "\" is none of the families below.\n";
}

std::optional<PluginArchitecture> architectureNamedBy(
    const std::string& given) {
  if (given.empty()) return kPluginArchitectures[0].architecture;
  for (const ArchitectureRow& architecture : kPluginArchitectures) {
    if (equalIgnoringAsciiCase(trimmed(given), architecture.name)) {
      return architecture.architecture;
    }
  }
  return std::nullopt;
}

// Whether name is one the run writes or reads besides the list (ASCII
// letter case ignored, as the installer's variable names are): its own
// variables, and the list variables read before this one.
bool takenByTheRun(const std::string& name, ConfigParameter list,
                   const ConfigTexts& given) {
  for (const char* taken : kVariablesOfTheRun) {
    if (equalIgnoringAsciiCase(name, taken)) return true;
  }
  for (const ConfigParameterRow& other : kConfigParameters) {
    if (other.parameter == list) break;
    if (other.kind == ParameterKind::kListVariable &&
        !given[other.parameter].empty() &&
        equalIgnoringAsciiCase(name, given[other.parameter])) {
      return true;
    }
  }
  return false;
}

// The list variables read before this one: a list may not take their
// names.
constexpr std::size_t listVariablesBefore(ConfigParameter list) {
  std::size_t count = 0;
  for (const ConfigParameterRow& other : kConfigParameters) {
    if (other.parameter == list) break;
    count += other.kind == ParameterKind::kListVariable;
  }
  return count;
}

// What the box tells an author to give the parameter instead.
template <class Text>
constexpr void addAccepted(Text& box, const ConfigParameterRow& parameter) {
  switch (parameter.kind) {
    case ParameterKind::kText:
      break;
    case ParameterKind::kYesNo:
      box.text("Give it yes or no,");
      break;
    case ParameterKind::kFamilyList: {
      box.text("Give it a comma-separated list of any of ");
      std::size_t i = 0;
      for (const EditorFamilyRow& family : kEditorFamilies) {
        listItem(box, i++, std::size(kEditorFamilies), " and ");
        box.text(family.candidateName);
        if (family.otherSpelling) {
          box.text(" (or ").text(family.otherSpelling).text(")");
        }
      }
      box.text(",");
      break;
    }
    case ParameterKind::kOneOf: {
      box.text("Give it ");
      std::size_t i = 0;
      for (const ArchitectureRow& architecture : kPluginArchitectures) {
        listItem(box, i++, std::size(kPluginArchitectures), " or ");
        box.text(architecture.name);
      }
      box.text(", ")
          .phrase()
          .text("or leave it empty for ")
          .text(kPluginArchitectures[0].name)
          .text(".")
          .endPhrase();
      return;
    }
    case ParameterKind::kListVariable: {
      box.text("Give it the name of an installer variable other than ");
      const std::size_t count = std::size(kVariablesOfTheRun) +
                                listVariablesBefore(parameter.parameter);
      std::size_t i = 0;
      for (const char* taken : kVariablesOfTheRun) {
        listItem(box, i++, count, " and ");
        box.text(taken);
      }
      for (const ConfigParameterRow& other : kConfigParameters) {
        if (other.parameter == parameter.parameter) break;
        if (other.kind != ParameterKind::kListVariable) continue;
        listItem(box, i++, count, " and ");
        box.text("the ").text(other.name);
      }
      box.text(",");
      break;
    }
  }
  box.text(" ").phrase().text("or leave it empty.").endPhrase();
}

constexpr char kFaultOpening[] =
    "There appears to be an error in the Pelorin configuration\n"
    "file used to create this installer:";
constexpr char kFaultMiddle[] =
    " the \"Config\" ParamGroup of pxPSPlugin is \"";

constexpr std::size_t lastLineLength(const char* text) {
  std::size_t length = 0;
  for (; *text; ++text) length = *text == '\n' ? 0 : length + 1;
  return length;
}

// Where an optional parameter's pieces of its box text start: how the box
// names it, after the opening, and what it accepts, after its value.
struct FaultPieces {
  std::uint16_t name = 0;
  std::uint16_t accepted = 0;
};

using PiecesOfEach = FaultPieces[std::size(kConfigParameters)];

template <class Box>
constexpr void writeFaultPieces(Box& box, PiecesOfEach& pieces) {
  for (const ConfigParameterRow& parameter : kConfigParameters) {
    if (parameter.required) continue;
    FaultPieces& own = pieces[static_cast<std::size_t>(parameter.parameter)];
    own.name = static_cast<std::uint16_t>(box.size());
    box.atColumn(lastLineLength(kFaultOpening))
        .text(" the ")
        .text(parameter.name)
        .text(" parameter of")
        .endPiece();
    own.accepted = static_cast<std::uint16_t>(box.size());
    box.atColumn(0);
    addAccepted(box, parameter);
    box.lineBreak().endPiece();
  }
}

constexpr std::size_t kFaultTextsSize = [] {
  BoxText<0> measured;
  PiecesOfEach pieces{};
  writeFaultPieces(measured, pieces);
  return measured.size();
}();

template <std::size_t capacity>
struct FaultTexts {
  char chars[capacity] = {};
  PiecesOfEach pieces{};
};

// Made once, by the compiler: the module holds the finished texts alone.
constexpr FaultTexts<kFaultTextsSize> kFaultTexts = [] {
  FaultTexts<kFaultTextsSize> texts;
  BoxText<kFaultTextsSize> box;
  writeFaultPieces(box, texts.pieces);
  for (std::size_t i = 0; i < kFaultTextsSize; ++i) texts.chars[i] = box[i];
  return texts;
}();

// Reads one optional parameter into options; tells whether its value is
// accepted.
bool readOption(ConfigParameter parameter, const ConfigTexts& given,
                EditorOptions& options) {
  const std::string& value = given[parameter];
  switch (parameter) {
    case ConfigParameter::kInstallPathKey:
    case ConfigParameter::kInstallPathLabel:
    case ConfigParameter::kDefaultPath:
    case ConfigParameter::kCount:
      return true;
    case ConfigParameter::kEditors: {
      if (value.empty()) return true;
      const NamedFamilies named = familiesNamedBy(value);
      options.search.families = named.families;
      return named.named;
    }
    case ConfigParameter::kPluginArchitecture:
      if (const auto architecture = architectureNamedBy(value)) {
        options.search.architecture = *architecture;
        return true;
      }
      return false;
    case ConfigParameter::kVerifyInstalled: {
      const std::string_view verify = trimmed(value);
      options.search.verifyInstalled = equalIgnoringAsciiCase(verify, "yes");
      return value.empty() || options.search.verifyInstalled ||
             equalIgnoringAsciiCase(verify, "no");
    }
    case ConfigParameter::kPathListVariable:
    case ConfigParameter::kNameListVariable: {
      const bool names = parameter == ConfigParameter::kNameListVariable;
      (names ? options.nameListVariable : options.pathListVariable) = value;
      if (names) options.search.names = !value.empty();
      return !takenByTheRun(value, parameter, given);
    }
  }
  return false;
}

}  // namespace

NamedFamilies familiesNamedBy(std::string_view list) {
  NamedFamilies named;
  std::string_view rest = list;
  for (unsigned number = 1;; ++number) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = trimmed(rest.substr(0, comma));
    bool known = false;
    for (const EditorFamilyRow& family : kEditorFamilies) {
      if (namesFamily(item, family)) {
        named.families.add(family.family);
        known = true;
      }
    }
    if (!known) {
      named.named = false;
      named.faultyItem = item;
      named.faultyNumber = number;
      return named;
    }
    if (comma == std::string_view::npos) return named;
    rest.remove_prefix(comma + 1);
  }
}

const char* acceptedValuesOf(ConfigParameter parameter) {
  return kFaultTexts.chars +
         kFaultTexts.pieces[static_cast<std::size_t>(parameter)].accepted;
}

std::string configurationBoxText(const OptionFault& fault) {
  const FaultPieces& pieces =
      kFaultTexts.pieces[static_cast<std::size_t>(fault.parameter)];
  std::string text = kFaultOpening;
  text += kFaultTexts.chars + pieces.name;
  text += kFaultMiddle;
  text += fault.value;
  text += "\".\n";
  text += fault.whatIsWrong;
  text += kFaultTexts.chars + pieces.accepted;
  return text;
}

bool parseEditorOptions(const ConfigTexts& given, EditorOptions& options,
                        OptionFault& fault) {
  for (const ConfigParameterRow& parameter : kConfigParameters) {
    if (parameter.required || !isReadIn(parameter, given)) continue;
    if (!readOption(parameter.parameter, given, options)) {
      const std::string& value = given[parameter.parameter];
      fault = {parameter.parameter, value};
      if (parameter.kind == ParameterKind::kFamilyList) {
        fault.whatIsWrong = faultyItemLine(familiesNamedBy(value));
      }
      return false;
    }
  }
  return true;
}

}  // namespace pxps
