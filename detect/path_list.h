#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/ascii_text.h"
#include "base/host_text.h"
#include "candidates/ps_plug_dir.h"

namespace pxps {

// Whether two paths are one line of the lists: they differ at most in
// ASCII letter case.
inline bool sameListPath(std::wstring_view a, std::wstring_view b) {
  return equalIgnoringAsciiCase(a, b);
}

// A candidate's path as the host is given it: the host's own text for the
// default directory, byte for byte, and every other path converted once.
std::string pathForHost(const PSPlugDir& candidate, const HostText& host);

// The lines of the lists, best first: for each path once (paths that differ
// only in ASCII letter case are one, compared in UTF-16), the best
// candidate that has it, whose path and name the line shows. Points into
// `ordered`.
std::vector<const PSPlugDir*> preferenceLines(const CandidateList& ordered);

// The paths of candidates in ascending order of preference, best first,
// each once, joined with CR LF, as the host is given them: the winner's
// path is the first line, the default directory the last unless it came
// earlier.
// With names, it also gives each line's name, joined the same way: a line
// that stands for several candidates takes the better one's.
std::string preferenceList(const CandidateList& ordered, const HostText& host,
                           std::string* names = nullptr);

}  // namespace pxps
