#pragma once

#include <string>
#include <vector>

#include "candidates/ps_plug_dir.h"

namespace pxps {

// The lines of the lists, best first: for each path once (paths that differ
// only in ASCII letter case are one), the best candidate that has it, whose
// path and name the line shows. Points into `ordered`.
std::vector<const PSPlugDir*> preferenceLines(const CandidateList& ordered);

// The paths of candidates in ascending order of preference, best first,
// each once (paths that differ only in ASCII letter case are one), joined
// with CR LF: the winner's path is the first line, the default directory the
// last unless it came earlier.
// With names, it also gives each line's name, joined the same way: a line
// that stands for several candidates takes the better one's.
std::string preferenceList(const CandidateList& ordered,
                           std::string* names = nullptr);

}  // namespace pxps
