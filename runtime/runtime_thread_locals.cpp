// The host's and the tests' programs keep the runtime's thread-local
// storage, which makes each object on its first use and ends the process
// when it cannot: there is no block to make beforehand.

#include "runtime/thread_locals.h"

namespace pxps {

bool makeThisThreadsLocals() noexcept { return true; }

}  // namespace pxps
