#include "nsis/find_call.h"

#include "base/ascii_text.h"
#include "base/decimal_text.h"
#include "candidates/editor_names.h"
#include "candidates/plugin_folder.h"
#include "detect/configuration.h"
#include "detect/detect_install_dir.h"
#include "detect/path_list.h"

namespace pxps::nsis {
namespace {

// The installer is a Unicode host: the configuration holds the switches'
// values in its bytes, UTF-8, every character as given.
std::wstring widened(std::string_view text) {
  return HostText::unicode().wideOf(text);
}

bool sameName(const std::wstring& a, const char* b) {
  const std::size_t length = std::char_traits<char>::length(b);
  if (a.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (a[i] > 0x7F || asciiLower(static_cast<char>(a[i])) != asciiLower(b[i]))
      return false;
  }
  return true;
}

std::wstring switchList() {
  std::wstring list;
  for (const ConfigParameterRow& parameter : kConfigParameters) {
    if (!readBySearch(parameter)) continue;
    list += L'/';
    list += widened(parameter.name);
    list += L"=, ";
  }
  list += L'/';
  list += widened(kProductNameSwitch);
  list += L"= and /END";
  return list;
}

// "/InstallPathKey=, /InstallPathLabel= and /DefaultPath="
std::wstring requiredSwitches() {
  std::wstring list;
  const std::size_t count = requiredParameterCount();
  std::size_t i = 0;
  for (const ConfigParameterRow& parameter : kConfigParameters) {
    if (!parameter.required) continue;
    if (i > 0) list += i + 1 == count ? L" and " : L", ";
    list += L'/' + widened(parameter.name) + L'=';
    ++i;
  }
  return list;
}

constexpr char kHalfACharacter[] =
    " holds half of a surrogate pair, which is no character of any text.";

std::wstring faultAbout(const std::wstring& name, const char* what) {
  return L"nsPxPS::Find: /" + name + widened(what);
}

constexpr std::size_t indexOf(ConfigParameter parameter) {
  return static_cast<std::size_t>(parameter);
}

// The switches' values by the parameter each gives, and the product's folder.
struct Given {
  std::wstring values[std::size(kConfigParameters)];
  bool seen[std::size(kConfigParameters)] = {};
  std::wstring productName;
  bool productNameSeen = false;
};

// The switches sorted by parameter, or the fault that one of them is.
std::wstring sortSwitches(const std::vector<Switch>& switches, Given& given) {
  for (const Switch& taken : switches) {
    bool* seen = nullptr;
    std::wstring* value = nullptr;
    if (sameName(taken.name, kProductNameSwitch)) {
      seen = &given.productNameSeen;
      value = &given.productName;
    }
    for (const ConfigParameterRow& parameter : kConfigParameters) {
      if (!seen && readBySearch(parameter) &&
          sameName(taken.name, parameter.name)) {
        seen = &given.seen[indexOf(parameter.parameter)];
        value = &given.values[indexOf(parameter.parameter)];
      }
    }
    if (!seen) {
      return faultAbout(taken.name, " is no switch of Find. It takes ") +
             switchList() + L".";
    }
    if (!taken.hasValue) {
      return faultAbout(taken.name, " has no value: write /") + taken.name +
             L"=value.";
    }
    if (*seen) return faultAbout(taken.name, " is given twice.");
    *seen = true;
    *value = taken.value;
  }
  return {};
}

// An editor's folder ends in the product's own folder: productFolder, or
// none when that is empty.
void offerProductFolder(PSPlugDir& candidate,
                        const std::wstring& productFolder) {
  const std::wstring& path = candidate.pathInPlace();
  const std::wstring_view suffix = kProductFolderSuffix;
  const bool editor = candidate.getName() != kDefaultName &&
                      candidate.getName() != kPreviousInstallName;
  if (!editor || path.size() < suffix.size() ||
      path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return;
  }
  std::wstring folder = path.substr(0, path.size() - suffix.size());
  if (!productFolder.empty()) folder += L'\\' + productFolder;
  candidate.setPath(folder);
}

}  // namespace

FindAnswer answerFind(const std::vector<Switch>& switches) {
  FindAnswer answer;
  Given given;
  answer.fault = sortSwitches(switches, given);
  if (!answer.fault.empty()) return answer;

  const HostText installer = HostText::unicode();
  Configuration config;
  for (const ConfigParameterRow& parameter : kConfigParameters) {
    if (!readBySearch(parameter)) continue;
    const std::wstring& value = given.values[indexOf(parameter.parameter)];
    if (installer.firstUnheld(value) != std::wstring::npos) {
      answer.fault = faultAbout(widened(parameter.name), kHalfACharacter);
      return answer;
    }
    config.texts[parameter.parameter] = installer.bytesOf(value);
  }
  for (const ConfigParameterRow& parameter : kConfigParameters) {
    if (!parameter.required || !config.texts[parameter.parameter].empty()) {
      continue;
    }
    answer.fault =
        L"nsPxPS::Find needs " + requiredSwitches() +
        L", each with a value; /" + widened(parameter.name) +
        (given.seen[indexOf(parameter.parameter)] ? L"= is empty."
                                                  : L"= is missing.");
    return answer;
  }
  OptionFault fault;
  if (!parseEditorOptions(config.texts, config.options, fault)) {
    answer.fault = faultAbout(widened(nameOf(fault.parameter)), "= is \"") +
                   widened(fault.value) + L"\". " +
                   widened(acceptedValuesOf(fault.parameter));
    return answer;
  }
  config.options.search.names = true;
  // A box would hold a silent installation until someone clicks it: a
  // failure anywhere in the search is the answer's error instead.
  config.options.search.failures = FailureReport::kPassedOn;

  // The installer takes UTF-16: every folder the registry records is one
  // it can be given.
  CandidateList ordered = orderedCandidates(config, installer);
  for (PSPlugDir& candidate : ordered) {
    offerProductFolder(candidate, given.productName);
  }
  for (const PSPlugDir* line : preferenceLines(ordered)) {
    answer.lines.push_back(
        {line->pathInPlace(), std::wstring(lineNameOf(*line))});
  }
  return answer;
}

std::vector<std::wstring> poppedTexts(const FindAnswer& answer,
                                      std::size_t stringSize) {
  if (!answer.fault.empty()) return {kErrorWord, answer.fault};
  for (const FoundLine& line : answer.lines) {
    if (line.folder.size() >= stringSize) {
      return {kErrorWord,
              L"nsPxPS::Find: a folder found is longer than this installer's "
              L"texts (NSIS_MAX_STRLEN): " +
                  line.folder};
    }
  }
  std::string count;
  appendDecimal(count, static_cast<unsigned>(answer.lines.size()));
  std::vector<std::wstring> texts = {kFoundWord, answer.lines.front().folder,
                                     widened(count)};
  for (const FoundLine& line : answer.lines) {
    texts.push_back(line.folder);
    texts.push_back(line.name);
  }
  return texts;
}

}  // namespace pxps::nsis
