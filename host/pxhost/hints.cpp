#include "host/pxhost/hints.h"

#include <algorithm>
#include <set>

#include "base/ascii_text.h"
#include "detect/configuration.h"
#include "detect/editor_options.h"
#include "host/pxhost/near_miss.h"
#include "host/pxhost/report.h"

namespace pxhost {
namespace {

// One parameter as the plug-in asked for it: whether the host had it, the
// text given and the text after expansion.
struct AskedParameter {
  std::string group;
  std::string name;
  bool given = false;
  std::string value;
  bool expandedSeen = false;
  std::string expanded;
};

// A parameter request is a size query and a fill call; the expansion of
// the text it gave follows before the next request.
std::vector<AskedParameter> askedParameters(
    const std::vector<HostCall>& calls) {
  std::vector<AskedParameter> asked;
  for (const HostCall& call : calls) {
    if (call.message == pxps::kGetParameterMessage) {
      if (call.extra) {
        if (!asked.empty()) asked.back().value = call.answerText;
        continue;
      }
      const std::size_t dot = call.dataText.find('.');
      AskedParameter parameter;
      parameter.group = call.dataText.substr(0, dot);
      parameter.name =
          dot == std::string::npos ? "" : call.dataText.substr(dot + 1);
      parameter.given = call.answer != 0;
      asked.push_back(parameter);
    } else if (call.message == pxps::kParseTextMessage && call.extra &&
               !asked.empty() && !asked.back().expandedSeen) {
      asked.back().expandedSeen = true;
      asked.back().expanded = call.answerText;
    }
  }
  return asked;
}

// "GIVEN differs from MEANT, WHAT IT IS, only in letter case: ...; did you
// mean MEANT?"
std::string onlyInLetterCase(const std::string& given, const std::string& meant,
                             const std::string& whatItIs) {
  return given + " differs from " + meant + ", " + whatItIs +
         ", only in letter case: the installer matches names exactly" +
         didYouMean(meant);
}

std::vector<std::string> configNames() {
  std::vector<std::string> names;
  for (const pxps::ConfigParameterRow& parameter : pxps::kConfigParameters) {
    names.emplace_back(parameter.name);
  }
  return names;
}

// A hint for the Editors item that names no family, as the plug-in's box
// names it, with the one meant when it is near one.
void editorsItemHint(const AskedParameter& editors, ConfigurationHints& hints) {
  const pxps::NamedFamilies named = pxps::familiesNamedBy(editors.expanded);
  if (named.named) return;
  if (named.faultyItem.empty()) {
    hints.lines.push_back("Config.Editors item " +
                          std::to_string(named.faultyNumber) + " is empty");
    return;
  }
  std::vector<std::string> spellings;
  for (const pxps::EditorFamilyRow& family : pxps::kEditorFamilies) {
    spellings.emplace_back(family.candidateName);
    if (family.otherSpelling) spellings.emplace_back(family.otherSpelling);
  }
  const auto meant = meantName(named.faultyItem, spellings);
  hints.lines.push_back(
      "Config.Editors item " + quoted(std::string(named.faultyItem)) +
      " is no editor family the plug-in knows" + didYouMean(meant));
  if (meant) ++hints.slips;
}

// The names the plug-in reads in a group; for Config every one, also when
// the configuration box ended the run before the optional ones were asked.
std::string namesOf(const std::vector<AskedParameter>& asked,
                    const std::string& group) {
  std::string names;
  const auto add = [&](const std::string& name) {
    names += (names.empty() ? "" : ", ") + name;
  };
  if (group == "Config") {
    for (const pxps::ConfigParameterRow& parameter : pxps::kConfigParameters) {
      add(parameter.name);
    }
    return names;
  }
  for (const AskedParameter& parameter : asked) {
    if (parameter.group == group) add(parameter.name);
  }
  return names;
}

}  // namespace

ConfigurationHints configurationHints(const std::vector<HostCall>& calls,
                                      const ReferenceHost& host,
                                      bool parametersAskedFor) {
  const std::vector<AskedParameter> asked = askedParameters(calls);
  const auto& given = host.parameters();
  ConfigurationHints result;
  std::vector<std::string>& hints = result.lines;
  // Given names already accounted for by a letter-case hint.
  std::set<std::pair<std::string, std::string>> explained;

  std::set<std::string> groupsAsked;
  for (const AskedParameter& parameter : asked) {
    groupsAsked.insert(parameter.group);
  }
  // Asked groups given only in other letter case: their parameters are not
  // named one by one.
  std::set<std::string> groupsMissed;
  for (const std::string& group : groupsAsked) {
    for (const auto& [other, names] : given) {
      if (other == group || !pxps::equalIgnoringAsciiCase(other, group))
        continue;
      hints.push_back(onlyInLetterCase("[" + other + "]", "[" + group + "]",
                                       "the group the plug-in reads"));
      ++result.slips;
      if (!given.count(group)) groupsMissed.insert(group);
    }
  }

  for (const AskedParameter& parameter : asked) {
    const std::string qualified = parameter.group + "." + parameter.name;
    if (!parameter.given) {
      if (groupsMissed.count(parameter.group)) continue;
      bool caseSlip = false;
      const auto group = given.find(parameter.group);
      if (group != given.end()) {
        for (const auto& entry : group->second) {
          if (!pxps::equalIgnoringAsciiCase(entry.first, parameter.name))
            continue;
          hints.push_back(onlyInLetterCase(parameter.group + "." + entry.first,
                                           parameter.name,
                                           "which the plug-in reads"));
          ++result.slips;
          explained.insert({parameter.group, entry.first});
          caseSlip = true;
        }
      }
      // Optional parameters are asked for too; only a box says that one
      // was needed.
      if (!caseSlip && parametersAskedFor) {
        hints.push_back(qualified + " is not given");
      }
      continue;
    }
    if (parametersAskedFor && parameter.value.empty()) {
      hints.push_back(qualified + " is given empty");
    } else if (parametersAskedFor && parameter.expandedSeen &&
               parameter.expanded.empty()) {
      hints.push_back(qualified + " " + quoted(parameter.value) +
                      " expands to nothing");
    }
    if (qualified == "Config.Editors" && parameter.expandedSeen) {
      editorsItemHint(parameter, result);
    }
    for (const std::string& name : unexpandedReferences(parameter.expanded)) {
      hints.push_back(qualified + " still holds %" + name +
                      "% after expansion: no installer variable " + name +
                      " is defined (with pxhost: --var " + name + "=...)");
    }
  }

  for (const std::string& group : groupsAsked) {
    const auto names = given.find(group);
    if (names == given.end()) continue;
    for (const auto& entry : names->second) {
      const bool read = std::any_of(
          asked.begin(), asked.end(), [&](const AskedParameter& parameter) {
            return parameter.group == group && parameter.name == entry.first;
          });
      if (read || explained.count({group, entry.first})) continue;
      const auto caseVariant = std::find_if(
          asked.begin(), asked.end(), [&](const AskedParameter& parameter) {
            return parameter.group == group &&
                   pxps::equalIgnoringAsciiCase(parameter.name, entry.first);
          });
      if (caseVariant != asked.end()) {
        hints.push_back(onlyInLetterCase(group + "." + entry.first,
                                         caseVariant->name,
                                         "which the plug-in reads"));
        ++result.slips;
        continue;
      }
      const auto meant = group == "Config"
                             ? meantName(entry.first, configNames())
                             : std::nullopt;
      if (meant) {
        hints.push_back(group + "." + entry.first +
                        " is given, but the plug-in does not read it" +
                        didYouMean(meant));
        ++result.slips;
        continue;
      }
      hints.push_back(group + "." + entry.first +
                      " is given, but the plug-in does not read it (it reads " +
                      namesOf(asked, group) + ")");
    }
  }
  return result;
}

}  // namespace pxhost
