#include "runtime/unload.h"

#include "runtime/module_heap.h"
#include "runtime/thread_locals.h"

namespace __gnu_cxx {
// Frees the C++ runtime's emergency exception pool, which it allocates as
// the module loads and otherwise never frees; no public declaration.
void __freeres();
}  // namespace __gnu_cxx

namespace pxps {

void releaseRuntimeAtUnload() noexcept {
  releaseAllThreadLocals();
  destroyModuleHeap();
  __gnu_cxx::__freeres();
}

}  // namespace pxps
