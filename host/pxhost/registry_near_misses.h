#pragma once
// Editors registered where the plug-in does not look for them: in the
// other registry view, under the other root, or in forms only the search
// for today's editors reads; and an earlier installation recorded in the
// view the plug-in does not read. Read by pxhost itself beside the search,
// which reads only the places of the module's table. A hint that proposes
// a change names every change needed, tried first with the module's own
// search: the next run then finds the folder.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "candidates/editor_layouts.h"
#include "candidates/editor_search.h"

namespace pxhost {

// A registration as the search treated it.
struct SearchedRegistration {
  const pxps::EditorRegistration* registration;
  REGSAM view;       // KEY_WOW64_64KEY for the 64-bit view, else 0
  bool read = true;  // false: the search left it out
};

// One hint for each registration whose editors the search could find with
// other settings, or that holds version keys elsewhere that it lacks where
// the search looked.
std::vector<std::string> registryNearMisses(
    const std::vector<SearchedRegistration>& searched,
    const pxps::EditorSearch& search);

// When the earlier installation's key is there without the value named, a
// hint listing the values it holds (at most ten, the nearest name first);
// `slip` tells whether one is plainly the name meant.
std::vector<std::string> valuesBesideTheLabel(const std::string& keyText,
                                              const std::string& valueName,
                                              bool& slip);

// A hint when the earlier installation that won is a folder that only the
// search for the other architecture offers: a plug-in shipped in both
// builds whose two installers record one earlier installation sends the
// second build to the first one's editor. expand is the installer's.
std::vector<std::string> earlierInstallationOfTheOtherBuild(
    const pxps::EditorSearch& search, const std::string& earlierPath,
    const std::function<std::string(const std::string&)>& expand);

// A hint when the earlier installation, not found, is recorded in the
// other view of HKLM; nothing otherwise.
std::vector<std::string> earlierInstallationElsewhere(
    const std::string& keyText, const std::string& valueName);

}  // namespace pxhost
