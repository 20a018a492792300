#pragma once
// Hints for an installer author's near misses, read from what the plug-in
// asked the host during one run event and from what the host was given:
// parameters not found because of their letter case, names the plug-in
// never asks for, parameters missing or empty, %Name% references left
// unexpanded.

#include <string>
#include <vector>

#include "host/reference_host.h"

namespace pxhost {

struct ConfigurationHints {
  std::vector<std::string> lines;
  // Of them, the names an author plainly meant otherwise ("did you mean
  // ...?"): a run with one is no success.
  std::size_t slips = 0;
};

// One line each, in the order of the parameters the plug-in asked for.
// Parameters missing or empty are named only when the box asking for the
// parameters was shown: the plug-in also asks for optional ones.
ConfigurationHints configurationHints(const std::vector<HostCall>& calls,
                                      const ReferenceHost& host,
                                      bool parametersAskedFor);

}  // namespace pxhost
