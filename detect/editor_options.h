#pragma once
// The optional "Config" parameters that ask for today's editors: which
// families (Editors), for which plug-in architecture (PluginArchitecture),
// and a variable that receives every candidate (PathListVariable).

#include <string>
#include <vector>

#include "candidates/editor_search.h"

namespace pxps {

struct EditorOptions {
  EditorSearch search;
  std::string pathListVariable;  // empty: no list is written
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
  return lists;
}

// Fills options from the three texts as the host expanded them; empty
// texts leave the first release's search. A value that is not accepted
// makes it false, with the configuration box's text for it in `fault`.
bool parseEditorOptions(const std::string& editors,
                        const std::string& architecture,
                        const std::string& pathList, EditorOptions& options,
                        std::string& fault);

}  // namespace pxps
