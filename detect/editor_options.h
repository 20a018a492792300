#pragma once
// The optional "Config" parameters that ask for today's editors: which
// families (Editors), for which plug-in architecture (PluginArchitecture),
// and a variable that receives every candidate (PathListVariable).

#include <optional>
#include <string>

#include "candidates/editor_search.h"

namespace pxps {

struct EditorOptions {
  EditorSearch search;
  std::string pathListVariable;  // empty: no list is written
};

// The options from the three texts as the host expanded them; empty texts
// leave the first release's search. A value that is not accepted yields
// nothing, with the configuration box's text for it in `fault`.
std::optional<EditorOptions> parseEditorOptions(const std::string& editors,
                                                const std::string& architecture,
                                                const std::string& pathList,
                                                std::string& fault);

}  // namespace pxps
