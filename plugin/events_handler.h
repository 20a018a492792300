#pragma once

namespace pxps {

// Frees the proxy of a start event that no end event followed, as the
// module is unloaded: the events handler's part of giving back everything.
void releaseCurrentProxy() noexcept;

}  // namespace pxps
