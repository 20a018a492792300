#pragma once
// The optional "Config" parameters that ask for today's editors: which
// families (Editors), for which plug-in architecture (PluginArchitecture),
// and the variables that receive every candidate's path (PathListVariable)
// and name (NameListVariable).

#include <string>
#include <string_view>
#include <vector>

#include "candidates/editor_search.h"
#include "detect/config_parameters.h"

namespace pxps {

struct EditorOptions {
  EditorSearch search;
  std::string pathListVariable;  // empty: no list of paths is written
  std::string nameListVariable;  // empty: no list of names is written
};

// A variable a run writes besides InstallPath, and the parameter naming it.
struct ListVariable {
  ConfigParameter parameter;
  std::string name;
};

// Every list variable the options ask for, in the order a run writes them;
// for a host that checks what the run wrote.
inline std::vector<ListVariable> listVariablesOf(const EditorOptions& options) {
  std::vector<ListVariable> lists;
  if (!options.pathListVariable.empty()) {
    lists.push_back(
        {ConfigParameter::kPathListVariable, options.pathListVariable});
  }
  if (!options.nameListVariable.empty()) {
    lists.push_back(
        {ConfigParameter::kNameListVariable, options.nameListVariable});
  }
  return lists;
}

// A value not accepted: the parameter, the value given and, for a list, a
// line on the item that is wrong ("Its item 2 is empty.").
struct OptionFault {
  ConfigParameter parameter;
  std::string value;
  std::string whatIsWrong = {};
};

// The families an Editors list names, or the first item that names none.
struct NamedFamilies {
  FamilySet families;
  bool named = true;
  std::string_view faultyItem;  // without the blanks around it
  unsigned faultyNumber = 0;    // from 1
};

// Valid as long as list.
NamedFamilies familiesNamedBy(std::string_view list);

// What an optional parameter accepts, in the configuration box's lines.
const char* acceptedValuesOf(ConfigParameter parameter);

// The configuration box's text for a value not accepted.
std::string configurationBoxText(const OptionFault& fault);

// Fills options from the optional parameters' texts; empty texts leave the
// classic search. A value that is not accepted makes it false, with what
// was wrong in `fault`.
bool parseEditorOptions(const ConfigTexts& given, EditorOptions& options,
                        OptionFault& fault);

}  // namespace pxps
