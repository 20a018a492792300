#pragma once

#include "candidates/ps_plug_dir.h"

namespace pxps {

// The image-processing filter folder of every Paint Shop Pro version
// registered for the current user, in the registry's enumeration order. A
// failure while one version is handled ends in a box and the next version is
// still looked at; any other failure ends in a box and the candidates found
// so far are returned.
CandidateList GetPSPDirectories();

}  // namespace pxps
