#pragma once
// Whether the installer could use what the plug-in wrote: a run that sets
// InstallPath to a text no folder can have has not chosen a folder, however
// cleanly it ran.

#include <string>
#include <vector>

#include "detect/editor_options.h"
#include "host/reference_host.h"

namespace pxhost {

// Why a text holding c is no path: "holds "?", which no Windows path may
// hold", with the code page's part in it for "?".
std::string characterFault(char c);

// One line for each fault: InstallPath or a line of a list variable that,
// as the installer would expand it, is empty or blanks only, holds a
// character no Windows path may hold, or is longer than a path may be;
// InstallPath's %ProductName% with no variable to expand it; a name list
// that does not line up with the path list.
std::vector<std::string> unusableAnswers(
    const ReferenceHost& host,
    const std::vector<pxps::ListVariable>& listVariables);

}  // namespace pxhost
