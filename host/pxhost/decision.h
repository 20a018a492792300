#pragma once
// The decision of one run event, made once more inside pxhost by the
// module's own code (its configuration step, its table of editor layouts,
// its search and its order of preference, linked from the same sources as
// the DLL) while an observer notes every place it looks. It tells what was
// found where, why each miss is none, the candidates in order and the rule
// that chose the winner; pxhost then holds it against what the shipped DLL
// wrote.

#include <optional>
#include <string>
#include <vector>

#include "detect/editor_options.h"
#include "host/reference_host.h"

namespace pxhost {

struct Decision {
  std::vector<std::string> lines;  // the block, indented for the report
  // The winner's path; nothing when the configuration ended the run.
  std::optional<std::string> installPath;
  // Near misses seen on the way, one line each.
  std::vector<std::string> hints;
  // Of them, names plainly meant otherwise ("did you mean ...?").
  std::size_t slips = 0;
  // The variables besides InstallPath the configuration has written.
  std::vector<pxps::ListVariable> listVariables;
};

// Asks host for the configuration as the plug-in does (the calls are added
// to its log) and searches this machine's registry.
Decision decide(ReferenceHost& host);

}  // namespace pxhost
