#pragma once
// The optional "Config" parameters that ask for today's editors: which
// families (Editors), for which plug-in architecture (PluginArchitecture),
// and the variables that receive every candidate's path (PathListVariable)
// and name (NameListVariable).

#include <string>
#include <vector>

#include "candidates/editor_search.h"

namespace pxps {

// The optional parameters as the host expanded them; empty when absent.
struct OptionalParameters {
  std::string editors;
  std::string architecture;
  std::string pathList;
  std::string nameList;
};

struct EditorOptions {
  EditorSearch search;
  std::string pathListVariable;  // empty: no list of paths is written
  std::string nameListVariable;  // empty: no list of names is written
};

// A variable a run writes besides InstallPath, and the parameter naming it.
struct ListVariable {
  const char* parameter;
  std::string name;
};

// Every list variable the options ask for, in the order a run writes them;
// for a host that checks what the run wrote.
inline std::vector<ListVariable> listVariablesOf(const EditorOptions& options) {
  std::vector<ListVariable> lists;
  if (!options.pathListVariable.empty()) {
    lists.push_back({"PathListVariable", options.pathListVariable});
  }
  if (!options.nameListVariable.empty()) {
    lists.push_back({"NameListVariable", options.nameListVariable});
  }
  return lists;
}

// A value not accepted: the parameter, as the box's text names it (wrapped
// to its lines), the value given and the values accepted (in lines).
struct OptionFault {
  const char* parameter;
  const char* parameterLines;
  std::string value;
  const char* accepted;
};

// The configuration box's text for a value not accepted.
std::string configurationBoxText(const OptionFault& fault);

// Fills options from the texts; empty texts leave the first release's
// search. A value that is not accepted makes it false, with what was wrong
// in `fault`.
bool parseEditorOptions(const OptionalParameters& given, EditorOptions& options,
                        OptionFault& fault);

}  // namespace pxps
