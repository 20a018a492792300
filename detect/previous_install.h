#pragma once

#include <string>

#include "candidates/ps_plug_dir.h"
#include "candidates/search_observer.h"

namespace pxps {

// Appends a "PreviousInstall" candidate when the value valueName under the
// key keyText ("HKLM\..." or "HKCU\...") holds an earlier installation's
// directory. Every absence is silent; an observer is told each look.
void appendPreviousInstall(const std::string& keyText,
                           const std::string& valueName,
                           CandidateList& candidates,
                           SearchObserver* observer = nullptr);

}  // namespace pxps
