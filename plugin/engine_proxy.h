#pragma once

#include "engine/pelorin_engine.h"

namespace pxps {

// The current host proxy: set by the start event, cleared by the end event,
// read by the detection run. Null when no start event is in force.
extern PelorinEngine* engineProxy;

}  // namespace pxps
