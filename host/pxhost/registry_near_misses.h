#pragma once
// Editors registered where the plug-in does not look for them: in the
// other registry view, or under the other root. Read by pxhost itself
// beside the search, which reads only the places of the module's table.

#include <windows.h>

#include <string>
#include <vector>

#include "candidates/editor_layouts.h"

namespace pxhost {

// A registration's key as the search opened it.
struct SearchedRegistration {
  const pxps::EditorRegistration* registration;
  REGSAM view;  // KEY_WOW64_64KEY for the 64-bit view, else 0
};

// One hint for each searched registration whose key holds version keys
// elsewhere that it lacks where the search looked.
std::vector<std::string> registryNearMisses(
    const std::vector<SearchedRegistration>& searched);

}  // namespace pxhost
