#pragma once

#include "candidates/ps_plug_dir.h"

namespace pxps {

// The plug-in folder of every Photoshop version registered for the machine,
// in the registry's enumeration order. Failures end in a box and the
// candidates found so far are returned.
CandidateList GetPhotoshopDirectories();

}  // namespace pxps
