#pragma once

#include <string>

#include "base/host_text.h"
#include "candidates/ps_plug_dir.h"
#include "candidates/search_observer.h"

namespace pxps {

// Appends a "PreviousInstall" candidate when the value valueName under the
// key keyText ("HKLM\..." or "HKCU\...") holds an earlier installation's
// directory that host can be given exactly. The key and value names are
// the host's texts, read in the registry as the host's code page has them.
// Every absence is silent; an observer is told each look.
void appendPreviousInstall(const std::string& keyText,
                           const std::string& valueName, const HostText& host,
                           CandidateList& candidates,
                           SearchObserver* observer = nullptr);

}  // namespace pxps
