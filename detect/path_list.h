#pragma once

#include <string>

#include "candidates/ps_plug_dir.h"

namespace pxps {

// The paths of candidates in ascending order of preference, best first,
// each once (paths that differ only in ASCII letter case are one), joined
// with CR LF: the winner's path is the first line, the default directory the
// last unless it came earlier.
std::string preferenceList(const CandidateList& ordered);

}  // namespace pxps
