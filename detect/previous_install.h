#pragma once

#include <string>

#include "candidates/ps_plug_dir.h"

namespace pxps {

// Appends a "PreviousInstall" candidate when the value valueName under the
// key keyText ("HKLM\..." or "HKCU\...") holds an earlier installation's
// directory. Every absence is silent.
void appendPreviousInstall(const std::string& keyText,
                           const std::string& valueName,
                           CandidateList& candidates);

}  // namespace pxps
